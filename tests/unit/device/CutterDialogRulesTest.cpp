// Rules of the cutter dialog, the calibration and jogging that need no window: lists built from a
// driver package and a made-up system tree, port kinds, serial mappings, driver defaults, the
// calibration text and rectangle, the jog direction tables, the ramp and the move limits.
#include "PlotterTestSupport.h"
#include "device/Calibration.h"
#include "device/CutterSetup.h"
#include "device/JogControl.h"
#include "MediaModel.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

#include <cmath>
#include <string>
#include <unistd.h>
#include <vector>

using namespace plottertest;

namespace {

// Each name becomes a Plotter element holding nothing but its Name. Names go into the XML
// unescaped, so a test name must not contain characters such as & or <.
std::string Models(std::initializer_list<const char*> names)
{
    std::string s = "  <Models>\n";
    for (const char* n : names)
        s += std::string("    <Plotter><Name>") + n + "</Name></Plotter>\n";
    return s + "  </Models>\n";
}

// Turns the list into plain strings so that a whole list can be compared with one literal, order
// included.
std::vector<std::string> Std(const cutter::Names& names)
{
    std::vector<std::string> out;
    for (const wxString& n : names)
        out.push_back(n.ToStdString());
    return out;
}

// The path is built anew at each call, so nothing is carried from one test to the next.
wxString Package()
{
    return cXmlStore::GetResourcesDir() + "/drivers.pkg";
}

TEST(CutterLists, ManufacturersAndModelsFromThePackage)
{
    // The members are given out of alphabetical order, so a sorted result shows that the lists do
    // not just follow the package. The member that is not XML and the one ending in .txt must add
    // no entry and must not stop the others from being read.
    ScopedDriverPackage pkg({
        {"b.xml", Definition("summa", Models({"S2", "D60"}))},
        {"a.xml", Definition("Zeta", Models({"Z2", "z2", "A1", "Z2"}))},
        {"c.xml", Definition("ZETA", Models({"Other"}))},           // same name without case
        {"d.xml", "<?xml version=\"1.0\"?>\n<Driver>" + Models({"Carried"}) + "</Driver>\n"},
        {"e.xml", "not xml"},
        {"readme.txt", Definition("Text", "")},
        {"f.xml", Definition("Zeta", Models({"Second definition"}))},
    });
    // Capitals before small letters; one entry per name without case; a member naming no
    // manufacturer counts as the one before it.
    EXPECT_EQ(Std(cutter::ListManufacturers(Package())), (std::vector<std::string>{"Zeta", "summa"}));
    // Z2, z2, A1, Z2 shrink to two names: the first spelling stays and the rest is sorted. "Other"
    // (ZETA) and "Second definition" (a later Zeta) are absent, so the models come from the first
    // definition with exactly this name and are not merged from several.
    EXPECT_EQ(Std(cutter::ListModels(Package(), "Zeta")), (std::vector<std::string>{"A1", "Z2"}));
    EXPECT_EQ(Std(cutter::ListModels(Package(), "summa")), (std::vector<std::string>{"D60", "S2"}));
    EXPECT_TRUE(cutter::ListModels(Package(), "zeta").empty()) << "the definition is found by its exact name";
    EXPECT_TRUE(cutter::ListModels(Package(), "Nobody").empty());
}

TEST(CutterLists, FirstMemberWithoutManufacturerGivesAnEmptyEntry)
{
    // There is no earlier member to take a name from here, so the carried name is still empty and
    // is listed as it is. It sorts ahead of "Roland".
    ScopedDriverPackage pkg({{"a.xml", "<Driver/>"}, {"b.xml", Definition("Roland", "")}});
    EXPECT_EQ(Std(cutter::ListManufacturers(Package())), (std::vector<std::string>{"", "Roland"}));
}

TEST(CutterLists, NoPackageGivesEmptyLists)
{
    // A package that cannot be opened counts as one without definitions: the caller gets an empty
    // list and has no error to handle.
    EXPECT_TRUE(cutter::ListManufacturers("/nonexistent/drivers.pkg").empty());
    EXPECT_TRUE(cutter::ListModels("/nonexistent/drivers.pkg", "Roland").empty());
}

TEST(CutterLists, PortListFromASystemTree)
{
    // The lister takes the root of the tree as an argument, so the result does not depend on the
    // ports of the machine that runs the test.
    wxString root = testenv::MakeTempDir("orvane-sys");
    // wxPATH_MKDIR_FULL creates missing parents too, so each call can name a deep path straight
    // away.
    auto dir = [](const wxString& p) { wxFileName::Mkdir(p, 0755, wxPATH_MKDIR_FULL); };
    dir(root + "/sys/devices/usb1/ttyUSB0");
    dir(root + "/sys/class/tty/ttyUSB0");
    dir(root + "/sys/class/tty/ttyACM1");
    dir(root + "/sys/devices/usb2/ttyACM1");
    // The target is relative to the directory holding the link: three steps up from
    // sys/class/tty/ttyUSB0 lead to sys, then down to devices/usb1/ttyUSB0. The link therefore
    // stays inside the temporary tree. ASSERT is used because the checks below mean nothing
    // without it.
    ASSERT_EQ(symlink("../../../devices/usb1/ttyUSB0", (root + "/sys/class/tty/ttyUSB0/device").fn_str()), 0);
    ASSERT_EQ(symlink("../../../devices/usb2/ttyACM1", (root + "/sys/class/tty/ttyACM1/device").fn_str()), 0);
    dir(root + "/dev");
    // Empty plain files are enough as device nodes, so the test needs neither hardware nor special
    // rights.
    testenv::WriteFile((root + "/dev/ttyUSB0").ToStdString(), "");
    testenv::WriteFile((root + "/dev/ttyACM1").ToStdString(), "");

    // The names come back without the temporary root, as the dialog shows and stores them, and
    // sorted: ttyACM1 is ahead although ttyUSB0 was created first.
    cutter::Names serial = cutter::ListSerialPorts(root);
    EXPECT_EQ(Std(serial), (std::vector<std::string>{"/dev/ttyACM1", "/dev/ttyUSB0"}));

    // The tail is what has to follow the serial ports. "TCP/IP" is there in each case; the vendor
    // id decides whether no USB entry, one, or four numbered ones come after it.
    const struct {
        const char* name;
        uint32_t vendor;
        std::vector<std::string> tail;
    } cases[] = {
        {"no USB id", 0, {"TCP/IP"}},
        {"one USB entry", 1999, {"TCP/IP", "Roland-USB"}},
        {"numbered entries of vendor 2463", 2463,
         {"TCP/IP", "Roland-USB 1", "Roland-USB 2", "Roland-USB 3", "Roland-USB 4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A device the system reports twice (in another case) is listed once.
        cutter::Names withTwice = serial;
        withTwice.push_back("/DEV/TTYUSB0");
        // The first spelling wins: "/DEV/TTYUSB0" was appended last and is the one dropped. The
        // order of the serial entries stays as it came in.
        std::vector<std::string> expected = {"/dev/ttyACM1", "/dev/ttyUSB0"};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(Std(cutter::BuildPortList(withTwice, "Roland", c.vendor)), expected);
    }
}

TEST(CutterLists, PortRulesAndStoredSelection)
{
    // The port name is the text itself, except that "TCP/IP" loses its slash. "Graphtec-USB" has a
    // type of its own only as the whole text: with a number after it, it gets 2 like the other USB
    // entries. Text that fits no rule, the empty one included, gets 4.
    const struct {
        const char* text;
        const char* portName;
        int32_t type;
    } cases[] = {
        {"TCP/IP", "TCPIP", 8},
        {"Graphtec-USB", "Graphtec-USB", 9},
        {"Roland-USB", "Roland-USB", 2},
        {"Graphtec-USB 2", "Graphtec-USB 2", 2},
        {"/dev/ttyUSB0", "/dev/ttyUSB0", 1},
        {"COM1", "COM1", 1},
        {"/dev/serial/by-id/usb-COM-USB", "/dev/serial/by-id/usb-COM-USB", 1},   // later rules win
        {"", "", 4},
        {"somewhere", "somewhere", 4},
        {"tcp/ip", "tcp/ip", 4},   // case-sensitive
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        cutter::PortKind k = cutter::PortRules(c.text);
        EXPECT_EQ(k.portName, c.portName);
        EXPECT_EQ(k.deviceType, c.type);
        // What is stored shows the same entry when the dialog opens again.
        if (*c.text) {
            // For "TCP/IP" this has to undo the renaming: "TCPIP" with type 8 reads "TCP/IP"
            // again. The empty text is left out, as it names no entry to show.
            EXPECT_EQ(cutter::StoredPortText(k.portName, k.deviceType), c.text);
        }
    }
    EXPECT_TRUE(cutter::IsSerialPortText("/dev/ttyS0"));
    EXPECT_FALSE(cutter::IsSerialPortText("TCP/IP"));
    EXPECT_FALSE(cutter::IsSerialPortText("Roland-USB"));
}

TEST(CutterSettingsTable, SerialMappings)
{
    // The result is the index in the table, so 115200 is the last of nine entries. A rate that is
    // not listed gives -1 and is not rounded to a neighbour: 9601 does not become 9600.
    EXPECT_EQ(cutter::NumberEntry(cutter::kBaudEntries, 9, 9600), 4);
    EXPECT_EQ(cutter::NumberEntry(cutter::kBaudEntries, 9, 115200), 8);
    EXPECT_EQ(cutter::NumberEntry(cutter::kBaudEntries, 9, 9601), -1);
    EXPECT_EQ(cutter::NumberEntry(cutter::kDataBitEntries, 2, 7), 0);
    EXPECT_EQ(cutter::NumberEntry(cutter::kStopBitEntries, 2, 2), 1);
    // The stored value is not the index in the list: entries 0, 1 and 2 stand for 1, 2 and 0. Both
    // directions are checked, since a change to one alone would make the dialog store something
    // other than it shows.
    const int32_t hardware[] = {1, 2, 0};
    for (int entry = 0; entry < 3; ++entry) {
        EXPECT_EQ(cutter::HandshakeEntry(hardware[entry]), entry);
        // The second argument is the value to fall back on. 7 is no valid setting, so it would
        // show up if a known entry were not looked up.
        EXPECT_EQ(cutter::HandshakeOfEntry(entry, 7), hardware[entry]);
    }
    // Together with the next check this keeps an unknown setting alive: it selects no entry (-1),
    // and no entry leaves the value alone when the dialog is stored.
    EXPECT_EQ(cutter::HandshakeEntry(5), -1);
    EXPECT_EQ(cutter::HandshakeOfEntry(-1, 2), 2) << "no entry keeps the value";

    // "None" clears the four lines; a handshake then raises DTR and RTS only.
    cutter::Lines lines{true, true, true, true};
    // All four lines start raised, so each one has to be cleared by the call itself.
    lines = cutter::HandshakeLines(2, lines);
    EXPECT_FALSE(lines.rts || lines.cts || lines.dtr || lines.dsr);
    // This goes on from the cleared lines, so RTS and DTR can only have been raised by this call,
    // and CTS and DSR show that it leaves the others down.
    lines = cutter::HandshakeLines(1, lines);
    EXPECT_TRUE(lines.rts && lines.dtr);
    EXPECT_FALSE(lines.cts || lines.dsr);

    // The slider runs against the resolution: the value is 120 minus the position, so 0 gives 120
    // and 100 gives 20. The way back is the same sum, 120 - 25 = 95.
    EXPECT_EQ(cutter::ResolutionOfSlider(0), 120);
    EXPECT_EQ(cutter::ResolutionOfSlider(100), 20);
    EXPECT_EQ(cutter::SliderOfResolution(25), 95);
}

TEST(CutterSettingsTable, DriverDefaultsOfAModel)
{
    // Wherever the last block of this test checks a fallback, the value given here differs from it
    // (baud 19200 against 9600, curve resolution 40 against 25). A field that is never read from
    // the definition therefore fails. RTS alone is 0 among the four lines, so swapping it with
    // another would show.
    ScopedDriverPackage pkg({{"m.xml", Definition("Maker",
        "  <Config><DefaultBladeOffset>0.25</DefaultBladeOffset><ForwardAfterCut>20</ForwardAfterCut>"
        "<RewindAfterForward>5</RewindAfterForward><Rotate90>0</Rotate90><DefaultBaud>19200</DefaultBaud>"
        "<RTS>0</RTS><CTS>1</CTS><DTR>1</DTR><DSR>1</DSR><VendorID>1234</VendorID><ProductID>77</ProductID>"
        "<CalibrationLength>600</CalibrationLength><CalibrationWidth>400</CalibrationWidth>"
        "<LaserXOffset>1.5</LaserXOffset><CurveResolution>40</CurveResolution>"
        "<OptimizeDataStream>1</OptimizeDataStream></Config>\n"
        "  <Models><Plotter><Name>M1</Name><Information>https://maker.example/m1</Information>"
        "<Config><ActAsPrinterDriver>1</ActAsPrinterDriver><NoDialogAfterCut>1</NoDialogAfterCut></Config>"
        "</Plotter><Plotter><Name>M2</Name></Plotter></Models>\n")}});
    WriteFilePortConfig();
    cutter::ModelDefaults d = cutter::ReadModelDefaults(nullptr, "Maker", "M1");
    EXPECT_DOUBLE_EQ(d.bladeOffset, 0.25);
    EXPECT_DOUBLE_EQ(d.forwardAfterCut, 20);
    EXPECT_DOUBLE_EQ(d.rewindAfterForward, 5);
    EXPECT_FALSE(d.rotate90);
    EXPECT_EQ(d.baud, 19200);
    EXPECT_FALSE(d.lines.rts);
    EXPECT_TRUE(d.lines.cts && d.lines.dtr && d.lines.dsr);
    EXPECT_EQ(d.vendorId, 1234u);
    EXPECT_EQ(d.productId, 77u);
    EXPECT_DOUBLE_EQ(d.calibrationLength, 600);
    EXPECT_DOUBLE_EQ(d.calibrationWidth, 400);
    EXPECT_DOUBLE_EQ(d.laserX, 1.5);
    EXPECT_EQ(d.curveResolution, 40);
    EXPECT_TRUE(d.optimizeData);
    EXPECT_EQ(d.information, "https://maker.example/m1");
    // The two switches stand in M1's own Config, not in the driver's. M2 has no Config and keeps
    // the dialog, so one model's settings must not reach its neighbours.
    EXPECT_FALSE(d.feedDialogAllowed);
    EXPECT_TRUE(cutter::ReadModelDefaults(nullptr, "Maker", "M2").feedDialogAllowed);

    // Without a definition: the device's own defaults.
    cutter::ModelDefaults none = cutter::ReadModelDefaults(nullptr, "", "");
    // The package is still in place here; the empty names simply match no definition in it. These
    // numbers are what a cutter gets when its driver says nothing, so changing one changes the
    // behaviour of such cutters.
    EXPECT_DOUBLE_EQ(none.forwardAfterCut, 110);
    EXPECT_DOUBLE_EQ(none.rewindAfterForward, 90);
    EXPECT_TRUE(none.rotate90);
    EXPECT_EQ(none.baud, 9600);
    EXPECT_DOUBLE_EQ(none.calibrationLength, 500);
    EXPECT_DOUBLE_EQ(none.calibrationWidth, 300);
    EXPECT_DOUBLE_EQ(none.laserMark, 10);
    EXPECT_EQ(none.curveResolution, 25);
    EXPECT_EQ(none.vendorId, 0u);
}

TEST(CutterSettingsTable, AModelPickKeepsOrAsksForTheUsersValues)
{
    // The first two values are the calibrated sizes and the next two the laser offsets. Each set
    // departs from the nominal one in a single respect, so a case shows which difference counts.
    cutter::UserValues nominal{500, 300, 0, 0, 10};
    cutter::UserValues calibrated{501.5, 299, 0, 0, 10};
    cutter::UserValues laser{500, 300, 2.5, -1, 10};
    cutter::UserValues uncalibrated{0, 0, 0, 0, 10};
    using cutter::KeepRule;
    // The same maker and model keep the values whatever they are. For another cutter they are
    // asked about only if they differ from the nominal ones, as 501.5 does from 500 or a laser
    // offset of 2.5 from 0. Sizes of 0 mean that nothing was measured: they differ from 500 and
    // 300 too, but are replaced without asking.
    const struct {
        const char* name;
        const char* manufacturer;
        const char* model;
        cutter::UserValues current;
        KeepRule expected;
    } cases[] = {
        {"same model, calibrated", "Roland", "GX-24", calibrated, KeepRule::Keep},
        {"same model picked again", "Roland", "GX-24", laser, KeepRule::Keep},
        {"other model, calibrated", "Roland", "GX-500", calibrated, KeepRule::Ask},
        {"other maker, laser offsets", "Summa", "D60", laser, KeepRule::Ask},
        {"other model, nominal values", "Roland", "GX-500", nominal, KeepRule::Replace},
        {"other model, never calibrated", "Roland", "GX-500", uncalibrated, KeepRule::Replace},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cutter::DecideUserValues("Roland", "GX-24", c.manufacturer, c.model, c.current, nominal),
                  c.expected);
    }
    // A first choice (nothing chosen before) has nothing to keep.
    EXPECT_EQ(cutter::DecideUserValues("", "", "Roland", "GX-24", uncalibrated, nominal), KeepRule::Replace);
}

// ---- calibration ----

TEST(CutterSettingsTable, ModelTitlesNameTheMakerOnce)
{
    // The maker is put in front unless the model already begins with it, whatever the case; the
    // model's own spelling is then kept, as in "graphtec CE6000-60". An empty maker must not leave
    // a blank at the start.
    const struct {
        const char* maker;
        const char* model;
        const char* title;
    } cases[] = {
        {"Roland", "Roland GX-300", "Roland GX-300"},
        {"Graphtec", "graphtec CE6000-60", "graphtec CE6000-60"},
        {"Generic", "HP-GL cutter 600 mm", "Generic HP-GL cutter 600 mm"},
        {"GCC", "Expert 24", "GCC Expert 24"},
        {"", "Cutter", "Cutter"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cutter::ModelTitle(c.maker, c.model), c.title) << c.model;
}

TEST(Calibration, InstructionTextTakesTheNominalSizes)
{
    // The text holds sample numbers: 300 and 500 mm and the same in inches. Each sample is
    // replaced once, which is why the closing "300 again" stays. 500 mm comes out as 19.69 because
    // 500 / 25.4 = 19.685 is rounded, while the sample says 19.68.
    const wxString text = "Cut the test rectangle (300 x 500 mm, 11.81 x 19.68 inch), then 300 again.";
    EXPECT_EQ(calibration::InstructionText(text, 300, 500),
              "Cut the test rectangle (300.00 x 500.00 mm, 11.81 x 19.69 inch), then 300 again.");
    // The inch figures follow from the sizes passed in: 400 / 25.4 = 15.748 and 600 / 25.4 =
    // 23.622, both shown with two decimals.
    EXPECT_EQ(calibration::InstructionText(text, 400, 600),
              "Cut the test rectangle (400.00 x 600.00 mm, 15.75 x 23.62 inch), then 300 again.");
    // The sides named the other way round (without "Rotate90" the 500 mm side runs across): a
    // number put in is never taken for the next one to replace.
    EXPECT_EQ(calibration::InstructionText(text, 500, 300),
              "Cut the test rectangle (500.00 x 300.00 mm, 19.69 x 11.81 inch), then 300 again.");
    // A text without the sample numbers comes back unchanged; nothing is appended to it.
    EXPECT_EQ(calibration::InstructionText("No numbers.", 400, 600), "No numbers.");
}

TEST(Calibration, MeasuredValuesMustBeNumbersAboveZero)
{
    // The whole text has to be one number: blanks around it and a decimal comma are accepted, but
    // "12abc" and "1.2.3" are refused and not cut short. Zero is refused in any spelling, since no
    // side of a rectangle can measure 0.
    const struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"501.5", true, 501.5}, {" 19,7 ", true, 19.7}, {"300", true, 300},
        {"0", false, 0},        {"0.00", false, 0},     {"", false, 0},
        {"abc", false, 0},      {"12abc", false, 0},    {"-5", false, 0},
        {"1.2.3", false, 0},    {".", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Starting from -1 shows up a parse that reports success without writing a value. After a
        // refusal the value is not looked at, so callers must not count on it either.
        double v = -1;
        EXPECT_EQ(calibration::ParseMeasured(c.text, &v), c.ok);
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value);
        }
    }
}

// A measurement 10 % or more off the test rectangle is asked about before it is stored.
TEST(Calibration, MeasurementsFarFromTheRectangle)
{
    // The limit itself still passes: 270 and 330 are exactly 10 % off 300 and are not asked about,
    // while 269.9 and 330.1 are. The entries ten times off are what a slip between centimetres and
    // millimetres gives, such as 50.15 for 501.5.
    const struct { double measured, nominal; bool far; } cases[] = {
        {300, 300, false}, {299.4, 300, false}, {270, 300, false}, {330, 300, false},
        {269.9, 300, true}, {330.1, 300, true}, {30, 300, true},  {3000, 300, true},
        {501.5, 500, false}, {50.15, 500, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(calibration::FarFromNominal(c.measured, c.nominal), c.far) << c.measured << " of " << c.nominal;
}

// The rectangle is cut in the cutter's own axes in both rotations; the feed after it goes along
// the feed: the first axis with "Rotate90", the second without. The page feed gives the cutter its
// new origin past the rectangle and the gap jobs keep (2 mm), however short the feed after it: the
// head goes at least that far first, and that is where the next job is counted to start.
TEST(Calibration, RectangleIsTheSameInBothRotationsAndTheFeedAfterItGoesAlong)
{
    // A resolution of 0.025 mm makes 40 steps per mm, so the 400 x 200 mm rectangle spans 16000 x
    // 8000 steps. The coordinates expected below all rest on this.
    ScopedDriverPackage pkg({{"t.xml", Definition("Test",
        "  <Config><XResolution>0.025</XResolution><YResolution>0.025</YResolution>"
        "<CalibrationLength>400</CalibrationLength><CalibrationWidth>200</CalibrationWidth></Config>\n"
        "  <Commands><StartCmd>IN</StartCmd><EndCmd>SP0</EndCmd><Initialise>IW</Initialise>"
        "<PageFeed>PG</PageFeed><Tool_Up>PU</Tool_Up><Tool_Down>PD</Tool_Down><Terminator>;</Terminator>"
        "</Commands>\n"
        "  <Models><Plotter><Name>T1</Name></Plotter></Models>\n")}});
    // With "Rotate90" the feed starts from the 400 mm side: 400 + 110 = 510 mm, or 20400 steps.
    // Without it the 200 mm side counts: 310 mm, or 12400 steps. With a feed of 0 or 1 mm the head
    // stops short of the 2 mm gap, so a second move to 402 mm (16080) comes before PG. With 110 mm
    // the gap is already passed and no second move is sent.
    const struct {
        const char* rotate;
        double feedAfter;
        const char* end;
        double fed;   // where the cutter's new origin lies, mm along the media
    } cases[] = {
        {"1", 110, "PU20400,0;PG;SP0;", 510},
        {"0", 110, "PU0,12400;PG;SP0;", 310},
        {"1", 0, "PU16000,0;PU16080,0;PG;SP0;", 402},
        {"0", 0, "PU0,8000;PU0,8080;PG;SP0;", 202},
        {"1", 1, "PU16040,0;PU16080,0;PG;SP0;", 402},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("Rotate90 ") + c.rotate + ", feed after " + std::to_string(c.feedAfter));
        // TileDistance is the 2 mm gap in the expected numbers. The stored feed is set back to 0
        // for each case, because the cut writes MediaFedAlong and the next case would otherwise
        // start from it.
        WriteFilePortConfig({{"Rotate90", c.rotate}, {"TileDistance", "2"}, {"FolieOffsetX", "0"},
                             {"FolieOffsetY", "0"}, {"MediaFedAlong", "0"}, {"MediaClearAlong", "0"}});
        cPlotter q(nullptr);
        q.LoadDriverDefinition("Test", "T1");
        // The definition says 400 where the fallback is 500, so this stops the test if the
        // definition was not found.
        ASSERT_DOUBLE_EQ(q.GetCalibrationLength(), 400);
        // The file port names its file when the job opens.
        q.BeginJob();
        // The name has to be fetched while the job is open, since CutRectangle also ends the job;
        // the file is read only after that, when the closing SP0 is in it.
        wxString out = q.GetPort()->GetTempPath();
        // CutRectangle's own BeginJob finds the job open and adds nothing.
        calibration::CutRectangle(q, q.GetCalibrationLength(), q.GetCalibrationWidth(), c.feedAfter);
        std::string bytes = testenv::ReadFile(out.ToStdString());
        wxRemoveFile(out);
        // The outline is the same text in each case and returns to 0,0, so the rectangle is
        // closed. Only the tail depends on the rotation and the feed.
        EXPECT_EQ(bytes, std::string("IN;IW;PU0,0;PD16000,0;PD16000,8000;PD0,8000;PD0,0;") + c.end);
        // The argument is the axis the media moves along: the first with "Rotate90", the second
        // without. The model reads the bytes as a cutter would, so the origin is checked apart
        // from the code that wrote them.
        media::Model cutter(c.rotate[0] == '1' ? 0 : 1);
        cutter.Read(bytes, "the rectangle");
        // The origin is in steps and the table in mm: 20400 / 40 = 510.
        EXPECT_DOUBLE_EQ(cutter.Origin() / 40, c.fed);
        double fed = -1;
        // The stored number is read with a decimal point whatever the locale. The start value of
        // -1 cannot pass for a real feed.
        ASSERT_TRUE(ReadConfigKey("MediaFedAlong").ToCDouble(&fed));
        EXPECT_NEAR(fed, c.fed, 0.01) << "what is stored is where the next job starts";
    }
}

// ---- jogging ----

TEST(JogTables, KeysAndButtonsWithTheSamePictureMoveAlike)
{
    using jog::Arrow;
    // For a step of 2, "Rotate90" turns the picture by a quarter: (dx, dy) becomes (dy, -dx). Up
    // goes from (0, 2) to (2, 0) and Left from (-2, 0) to (0, 2).
    const struct {
        Arrow arrow;
        bool rotate;
        double dx, dy;
    } cases[] = {
        {Arrow::Up, false, 0, 2},    {Arrow::Left, false, -2, 0}, {Arrow::Right, false, 2, 0},
        {Arrow::Down, false, 0, -2}, {Arrow::Up, true, 2, 0},     {Arrow::Left, true, 0, 2},
        {Arrow::Right, true, 0, -2}, {Arrow::Down, true, -2, 0},
    };
    // The codes are written out as numbers, not taken from the tables under test, so a changed
    // entry there shows up here. One picture must give one arrow, by its button and by each of its
    // three keys.
    const struct {
        Arrow arrow;
        int button;
        std::vector<int> keys;
    } pictures[] = {
        {Arrow::Up, 3002, {315, 332, 377}},
        {Arrow::Left, 3003, {314, 328, 376}},
        {Arrow::Right, 3005, {316, 330, 378}},
        {Arrow::Down, 3006, {317, 326, 379}},
    };
    for (const auto& p : pictures) {
        EXPECT_EQ(jog::ArrowOfButton(p.button), p.arrow);
        for (int k : p.keys)
            EXPECT_EQ(jog::ArrowOfKey(k), p.arrow) << k;
    }
    EXPECT_EQ(jog::ArrowOfKey('A'), Arrow::None);
    // 3004 lies between the ids of Left and Right but is no arrow, so the arrow buttons must not
    // be treated as one unbroken range.
    EXPECT_EQ(jog::ArrowOfButton(3004), Arrow::None);
    for (const auto& c : cases) {
        jog::Delta d = jog::ArrowDelta(c.arrow, c.rotate, 2.0);
        EXPECT_DOUBLE_EQ(d.dx, c.dx) << int(c.arrow) << " " << c.rotate;
        EXPECT_DOUBLE_EQ(d.dy, c.dy) << int(c.arrow) << " " << c.rotate;
    }
}

// The jog dialogs name each arrow and position field by the axis of the side panel's cutter
// picture: the picture's X is the device's first axis. The jog dialog's own X is the device's
// second axis without Rotate90; the jog-to-mark dialog uses the cut job's axes.
TEST(JogTables, ArrowsAreNamedAsTheCutterPictureNamesTheirAxes)
{
    // The labels use the real minus sign (U+2212), not the hyphen; a label written as "X-" would
    // not compare equal.
    const wxString minus = wxString::FromUTF8("\xe2\x88\x92");
    // The labels are the same in both dialogs although their axes differ, because they name the
    // direction in the picture and not the field that changes.
    for (bool cutJobAxes : {false, true}) {
        const struct {
            bool rotate;
            jog::Arrow arrow;
            wxString label;
        } cases[] = {
            {true, jog::Arrow::Up, "X+"},     {true, jog::Arrow::Down, "X" + minus},
            {true, jog::Arrow::Left, "Y+"},   {true, jog::Arrow::Right, "Y" + minus},
            {false, jog::Arrow::Up, "X+"},    {false, jog::Arrow::Down, "X" + minus},
            {false, jog::Arrow::Left, "Y" + minus}, {false, jog::Arrow::Right, "Y+"},
            {false, jog::Arrow::None, ""},
        };
        for (const auto& c : cases)
            EXPECT_EQ(jog::ArrowLabel(c.arrow, c.rotate, cutJobAxes), c.label)
                << int(c.arrow) << " " << c.rotate << " " << cutJobAxes;
    }
    // Without "Rotate90", Up raises the jog dialog's Y, and axis 1 maps to the picture's axis 0,
    // hence "X+". Left lowers the dialog's X, and axis 0 maps to 1, hence the minus label for Y.
    // With the cut job's axes (last argument) nothing is swapped.
    EXPECT_EQ(jog::PictureAxis(0, true), 0);
    EXPECT_EQ(jog::PictureAxis(0, false), 1) << "the jog dialog's X runs along the picture's Y";
    EXPECT_EQ(jog::PictureAxis(1, false), 0);
    EXPECT_EQ(jog::PictureAxis(0, false, true), 0);
}

TEST(JogTables, KeyStepsModesAndClamp)
{
    // The arguments after the mode are Shift, Control and Alt. A modifier overrides the mode: Alt
    // gives 0.1 even in the 10 mm mode. Shift and Control each win over Alt, so the order in which
    // they are tested matters.
    EXPECT_DOUBLE_EQ(jog::KeyStep(0, false, false, false), 10.0);
    EXPECT_DOUBLE_EQ(jog::KeyStep(1, false, false, false), 1.0);
    EXPECT_DOUBLE_EQ(jog::KeyStep(2, false, false, false), 0.1);
    EXPECT_DOUBLE_EQ(jog::KeyStep(2, true, false, true), 50.0) << "Shift with Alt";
    EXPECT_DOUBLE_EQ(jog::KeyStep(0, false, true, true), 1.0) << "Control with Alt";
    EXPECT_DOUBLE_EQ(jog::KeyStep(0, false, false, true), 0.1);
    // The modes go round: from 0 (10 mm) to 1 mm, 0.1 mm and back to 10 mm. The loop ends where it
    // began, which checks the wrap.
    int mode = 0;
    for (double step : {1.0, 0.1, 10.0}) {
        mode = jog::NextMode(mode);
        EXPECT_DOUBLE_EQ(jog::ModeStep(mode), step);
    }
    EXPECT_TRUE(jog::IsModeKey(329));
    EXPECT_TRUE(jog::IsModeKey(305));
    EXPECT_FALSE(jog::IsModeKey(315));

    // The third argument limits the change, not the position: 3 + 10 with a tile of 4 gives 3 + 4
    // = 7, not 4. Going back is bounded only by 0, so 30 - 20 = 10 although 20 is more than the
    // tile.
    EXPECT_DOUBLE_EQ(jog::ApplyChange(3, -10, 0), 0.0) << "never below 0";
    EXPECT_DOUBLE_EQ(jog::ApplyChange(3, 10, 4), 7.0) << "an increase is held to the tile size";
    EXPECT_DOUBLE_EQ(jog::ApplyChange(3, 2, 4), 5.0);
    EXPECT_DOUBLE_EQ(jog::ApplyChange(3, 10, 0), 13.0) << "no tile size, no limit";
    EXPECT_DOUBLE_EQ(jog::ApplyChange(30, -20, 4), 10.0) << "a decrease is never limited";
}

TEST(JogRamp, DistanceGrowsByTheClockNotByTimerTicks)
{
    EXPECT_DOUBLE_EQ(jog::RampDistance(0), 0.0);
    // The first millisecond adds 0.000001 and each later one 0.000018 more than the one before.
    // Over n milliseconds that is 0.000001 n + 0.000009 n (n - 1): 8.992 for 1000 and 224.96 for
    // 5000, which is why the two checks below allow a small tolerance.
    EXPECT_NEAR(jog::RampDistance(1), 0.000001, 1e-12);
    EXPECT_NEAR(jog::RampDistance(2), 0.000001 * 2 + 0.000018, 1e-12);
    EXPECT_NEAR(jog::RampDistance(1000), 9.0, 0.01);
    EXPECT_NEAR(jog::RampDistance(5000), 225.0, 0.05);

    // Ticks at any rhythm add up to the same distance.
    jog::Ramp fine, coarse;
    // Both ramps start at 100, so a time of 1100 means 1000 ms of holding.
    fine.Press(100);
    coarse.Press(100);
    double a = 0, b = 0;
    for (int64_t t = 101; t <= 1100; ++t)
        a += fine.Advance(t);
    // The steps of 37 ms end at 1099; the extra call after the loop adds the last millisecond.
    // Advance returns only the distance since the call before, so the parts can be summed, and the
    // tolerance is there for rounding alone.
    for (int64_t t = 137; t <= 1100; t += 37)
        b += coarse.Advance(t);
    b += coarse.Advance(1100);
    EXPECT_NEAR(a, jog::RampDistance(1000), 1e-9);
    EXPECT_NEAR(b, jog::RampDistance(1000), 1e-9);

    // The head follows every 64 ms of holding; a release restarts the ramp.
    jog::Ramp r;
    r.Press(0);
    // HeadDue changes state: a "yes" uses up the interval. After the one at 64, asking at 100 is
    // only 36 ms later and gives no; 128 is a full 64 ms later.
    EXPECT_FALSE(r.HeadDue(63));
    EXPECT_TRUE(r.HeadDue(64));
    EXPECT_FALSE(r.HeadDue(100));
    EXPECT_TRUE(r.HeadDue(128));
    r.Release();
    EXPECT_FALSE(r.IsPressed());
    // Once released, the time passed since counts for nothing, so a late timer tick cannot move
    // the head.
    EXPECT_EQ(r.Advance(5000), 0.0);
    EXPECT_FALSE(r.HeadDue(5000));
    r.Press(5000);
    // One millisecond after the new press the distance is again that of the very first one; the
    // ramp does not go on from its former speed.
    EXPECT_NEAR(r.Advance(5001), 0.000001, 1e-12);
}

TEST(JogRamp, LinksGetMovesNoFasterThanTheyCarry)
{
    // The serial values fit the time that 640 bits take: 640000 / 9600 = 66.7 gives 67 ms and
    // 640000 / 600 gives 1067. At 115200 that would be under 6 ms, so the floor of 50 applies.
    EXPECT_EQ(jog::MinMoveInterval(cPort::kSerial, 9600, false), 67);
    EXPECT_EQ(jog::MinMoveInterval(cPort::kSerial, 600, false), 1067);
    EXPECT_EQ(jog::MinMoveInterval(cPort::kSerial, 115200, false), 50);
    EXPECT_EQ(jog::MinMoveInterval(cPort::kUsb, 0, false), 20);
    EXPECT_EQ(jog::MinMoveInterval(cPort::kTcpIp, 0, false), 200);
    EXPECT_EQ(jog::MinMoveInterval(cPort::kFile, 0, false), 0);
    // The last argument says that the port is closed between moves; it lifts the USB interval from
    // 20 to 200 ms.
    EXPECT_EQ(jog::MinMoveInterval(cPort::kUsb, 0, true), 200) << "every move opens and closes the port";
}

// A recorder of what a head move does.
struct Recorder {
    // One entry per call, in order: M for a move, D for a stroke, B and F for the job's begin and
    // finish.
    std::vector<std::string> ops;
    bool rotate = true;
    // The callbacks hold a pointer to this recorder, so it has to outlive the controller and must
    // not be moved. The tests declare it before the controller, which is then destroyed first.
    jog::Device Device()
    {
        jog::Device d;
        // One decimal, with a point in any locale. Smaller changes do not show in the recorded
        // text: 0.02 reads "0.0", so tests of tiny moves have to count the moves instead.
        auto f = [](double v) { return wxString::FromCDouble(v, 1).ToStdString(); };
        d.moveTo = [this, f](double x, double y) { ops.push_back("M" + f(x) + "," + f(y)); };
        d.drawTo = [this, f](double x, double y) { ops.push_back("D" + f(x) + "," + f(y)); };
        d.beginJob = [this] { ops.push_back("B"); };
        d.finishJob = [this] { ops.push_back("F"); };
        d.rotated90 = [this] { return rotate; };
        return d;
    }
};

using Ops = std::vector<std::string>;

TEST(JogMoves, SequencesOfOneMove)
{
    // The forced stroke goes to (3, 5), draws 1 mm and returns. Without "Rotate90" a move is given
    // in the dialog's axes but the stroke in the device's, so 1 mm along the dialog's Y appears as
    // (5 + 1, 3) = (6, 3). In the cut job's axes nothing is swapped and the stroke stays (3, 6).
    const struct {
        const char* name;
        bool timer, force, close, rotate;
        Ops expected;
        bool cutJobAxes = false;
    } cases[] = {
        {"plain", false, false, false, true, {"M3.0,5.0"}},
        {"forced stroke, Rotate90", false, true, false, true, {"M3.0,5.0", "D3.0,6.0", "M3.0,5.0"}},
        {"forced stroke, no Rotate90", false, true, false, false, {"M3.0,5.0", "D6.0,3.0", "M3.0,5.0"}},
        // In the cut job's axes Y is the device's second axis with either setting.
        {"forced stroke, cut job axes", false, true, false, false, {"M3.0,5.0", "D3.0,6.0", "M3.0,5.0"}, true},
        {"closed between moves", false, false, true, true, {"F", "M3.0,5.0", "B"}},
        // With the jog timer the forced stroke still starts where the head was moved to.
        {"timer and forced stroke", true, true, false, true, {"M3.0,5.0", "D3.0,6.0", "M3.0,5.0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder rec;
        rec.rotate = c.rotate;
        jog::Controller jc(rec.Device(), {c.timer, c.force, c.close, 0, c.cutJobAxes});
        jc.Reset(0);
        // Reset sends a move to the origin itself; it is dropped here so that only the move under
        // test is compared.
        rec.ops.clear();
        jc.SetPosition(3, 5);
        jc.RequestMove(10);
        if (c.timer) {
            EXPECT_TRUE(rec.ops.empty()) << "the jog timer sends the move";
            // With the timer, RequestMove only leaves the move pending and Tick sends it; without
            // it, RequestMove sends at once.
            jc.Tick(200);
        }
        EXPECT_EQ(rec.ops, c.expected);
    }
}

TEST(JogMoves, OnlyChangesAreSentAndNeverFasterThanTheLimit)
{
    Recorder rec;
    // The last option is the shortest time between two moves, here 100 ms.
    jog::Controller jc(rec.Device(), {false, false, false, 100});
    jc.Reset(0);
    EXPECT_EQ(rec.ops, (Ops{"M0.0,0.0"})) << "the dialog opens at (0, 0)";
    jc.Tick(500);
    EXPECT_EQ(jc.MovesSent(), 1) << "an unchanged position is not sent again";

    jc.ApplyArrow(jog::Arrow::Up, 10, 0, 0);   // Rotate90: X + 10
    // The move goes out at 520. The request at 560 and the tick at 600 are 40 and 80 ms later and
    // are held back; at 620 the 100 ms are full and the newest position goes out. With the one
    // from Reset that makes three moves.
    jc.RequestMove(520);
    jc.ApplyArrow(jog::Arrow::Up, 10, 0, 0);
    jc.RequestMove(560);                        // too soon after the last move
    EXPECT_EQ(rec.ops.back(), "M10.0,0.0");
    EXPECT_TRUE(jc.HasPendingMove());
    jc.Tick(600);
    EXPECT_EQ(rec.ops.back(), "M10.0,0.0");
    jc.Tick(620);
    EXPECT_EQ(rec.ops.back(), "M20.0,0.0");
    EXPECT_EQ(jc.MovesSent(), 3);

    // A short click: the fields changed, the head has not yet; closing sends it.
    jc.ApplyArrow(jog::Arrow::Left, 0.02, 0, 0);
    EXPECT_TRUE(jc.HasPendingMove());
    // Flush takes no time and so does not wait for the interval; a position changed just before
    // closing is not lost.
    jc.Flush();
    // The text is the same as before because 0.02 is rounded away in the record; the count of
    // moves is what shows that one was sent.
    EXPECT_EQ(rec.ops.back(), "M20.0,0.0");
    EXPECT_EQ(jc.MovesSent(), 4);
    EXPECT_NEAR(jc.Y(), 0.02, 1e-12);
    jc.Flush();
    EXPECT_EQ(jc.MovesSent(), 4) << "nothing more to send";
}

// A held arrow goes on only while the head can move that way: at 0 or at the media's end it stops,
// and so it does when the button is up or the pointer off the arrow.
TEST(JogHold, EndsWhereTheHeadCannotGoFurther)
{
    Recorder rec;
    jog::Controller::Options options{false, false, false, 0};
    // The limits are set after the brace list, which covers only the first four options.
    options.maxX = 100;
    options.maxY = 50;
    jog::Controller jc(rec.Device(), options);
    // The result tells whether the position changed, which is what a held arrow goes by. No move
    // is requested in this test; only the fields are looked at.
    EXPECT_FALSE(jc.ApplyArrow(jog::Arrow::Down, 1, 0, 0)) << "X is 0 already";   // Rotate90: X - 1
    EXPECT_TRUE(jc.ApplyArrow(jog::Arrow::Up, 99.5, 0, 0));
    // 99.5 + 1 is held to 100. Half a millimetre was still gained, so this counts as moved; only
    // the next try reports the end.
    EXPECT_TRUE(jc.ApplyArrow(jog::Arrow::Up, 1, 0, 0)) << "up to the media's end";
    EXPECT_EQ(jc.X(), 100.0);
    EXPECT_FALSE(jc.ApplyArrow(jog::Arrow::Up, 0.001, 0, 0)) << "at the media's end";
    // This is the distance of a ramp's first millisecond. If so small a step counted as no change,
    // a hold would end at its first tick.
    EXPECT_TRUE(jc.ApplyArrow(jog::Arrow::Left, 0.000001, 0, 0)) << "the smallest step of a hold moves";
    EXPECT_TRUE(jc.ApplyArrow(jog::Arrow::Left, 80, 0, 0));   // Rotate90: Y + 80, held to 50
    EXPECT_EQ(jc.Y(), 50.0);
    EXPECT_FALSE(jc.ApplyArrow(jog::Arrow::Left, 1, 0, 0)) << "at the media's end across";

    struct Case {
        bool down, onArrow, moved, goesOn;
    };
    // All three conditions have to hold. Each case after the first switches off just one of them,
    // so none can be dropped unnoticed.
    for (const Case& c : {Case{true, true, true, true}, Case{false, true, true, false}, Case{true, false, true, false},
                          Case{true, true, false, false}})
        EXPECT_EQ(jog::HoldGoesOn(c.down, c.onArrow, c.moved), c.goesOn) << c.down << c.onArrow << c.moved;
}

TEST(JogMoves, GoldenStreamThroughTheFilePort)
{
    // No resolution is given here, and the stream below shows 40 steps per mm.
    ScopedDriverPackage pkg({{"j.xml", Definition("Jog",
        "  <Config><UseJogTimer>1</UseJogTimer></Config>\n"
        "  <Commands><StartCmd>IN</StartCmd><EndCmd>SP0</EndCmd><Initialise>IW</Initialise>"
        "<Tool_Up>PU</Tool_Up><Tool_Down>PD</Tool_Down><Terminator>;</Terminator></Commands>\n"
        "  <Models><Plotter><Name>J1</Name></Plotter></Models>\n")}});
    for (const char* rotate : {"1", "0"}) {
        SCOPED_TRACE(rotate);
        WriteFilePortConfig({{"Rotate90", rotate}});
        cPlotter p(nullptr);
        p.LoadDriverDefinition("Jog", "J1");
        ASSERT_TRUE(p.UseJogTimer());
        p.BeginJob();
        wxString out = p.GetPort()->GetTempPath();
        // The forced stroke is on and the minimum interval is 0, so only the jog timer decides
        // when a move leaves.
        jog::Controller jc(jog::DeviceOf(&p), {p.UseJogTimer(), true, false, 0});
        // Reset sends at once even with the timer: the stream holds the move to 0,0 although no
        // tick comes before the arrow changes the position.
        jc.Reset(0);
        jc.ApplyArrow(jog::Arrow::Up, 10, 0, 0);
        jc.RequestMove(1);   // waits for the timer
        jc.Tick(200);
        jc.Tick(400);        // nothing changed: nothing sent
        // The job has to be finished before the file is read, as this writes the closing SP0.
        p.FinishJob();
        std::string bytes = testenv::ReadFile(out.ToStdString());
        wxRemoveFile(out);
        // Each position gives three commands: the move, the 1 mm stroke (40 steps) and the way
        // back. Up by 10 mm ends at 400,0 in both settings: with "Rotate90" it changes X, without
        // it Y, and the device then swaps the axes of the move. The stroke is not swapped again,
        // so it runs to 400,40 in one and to 440,0 in the other.
        if (*rotate == '1')
            EXPECT_EQ(bytes, "IN;PU0,0;PD0,40;PU0,0;PU400,0;PD400,40;PU400,0;SP0;");
        else
            EXPECT_EQ(bytes, "IN;PU0,0;PD40,0;PU0,0;PU400,0;PD440,0;PU400,0;SP0;");
    }
}

TEST(JogText, InfoTextInInch)
{
    const wxString text = "10 mm per key, with Shift 50 mm, with Ctrl 1 mm, with Alt 0.1 mm; again 10 mm.";
    // The arguments are the unit's name, its length in mm and the decimals: 10 / 25.4 = 0.3937 and
    // 0.1 / 25.4 = 0.0039. Each step is replaced once, so the closing "10 mm" stays.
    EXPECT_EQ(jog::JogInfoText(text, "inch", 25.4, 4),
              "0.3937 inch per key, with Shift 1.9685 inch, with Ctrl 0.0394 inch, with Alt 0.0039 inch; "
              "again 10 mm.");
    EXPECT_EQ(jog::JogInfoText(text, "mm", 1.0, 2), text);
    // Centimetres leave the text as it is, just like millimetres, even though a factor of 10 is
    // passed.
    EXPECT_EQ(jog::JogInfoText(text, "cm", 10.0, 3), text);
    // "0.1 mm" standing first is not mistaken for "1 mm".
    EXPECT_EQ(jog::JogInfoText("Alt 0.1 mm, Ctrl 1 mm", "inch", 25.4, 4), "Alt 0.0039 inch, Ctrl 0.0394 inch");
}

}  // namespace
