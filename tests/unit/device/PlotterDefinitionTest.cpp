// Reading driver definitions from "drivers.pkg": member and model search, value rules, the
// post-processing of the command strings, and definitions that must be refused.
#include "PlotterTestSupport.h"
#include "cFakeFrame.h"
#include "document/cDocument.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <string>

using namespace plottertest;

namespace {

// Loads driver definitions from small packages written by the tests and checks the values a
// cPlotter ends up with. Each test writes the settings first, then sets up the package, and only
// then creates the device that reads both. The fixture's tests share one package with several
// makers, while the others build packages of their own. The last tests go the other way and read
// the settings back after the device is gone. In the sample below, model values are laid over the
// manufacturer's, so M1 gets 1 / 0.01 = 100 steps per mm on X and keeps 1 / 0.02 = 50 on Y.
const std::string kAcme = Definition("Acme", R"(
  <Config>
    <XResolution>0.025</XResolution>
    <YResolution>0.02</YResolution>
    <Language>DMPL</Language>
    <SwapAxis>true</SwapAxis>
    <CoordinateMode>abs</CoordinateMode>
  </Config>
  <Commands>
    <StartCmd>0x1BE</StartCmd>
    <Initialise>IN\SP1</Initialise>
    <Tool_Up>PU</Tool_Up>
    <Tool_Down>PD</Tool_Down>
    <Velocity default="VS"/>
    <Force></Force>
    <Terminator>;</Terminator>
  </Commands>
  <Models>
    <!-- a comment before the first model must not end the search -->
    <Plotter>
      <Name>M1</Name>
      <Information>https://example.org/m1</Information>
      <MaxWidth>700</MaxWidth>
      <MaxLength>30000</MaxLength>
      <Config><XResolution>0.01</XResolution></Config>
      <Commands><Tool_Down>-</Tool_Down></Commands>
    </Plotter>
    <!-- nor one between models -->
    <Plotter>
      <Name>M2</Name>
      <Config><CoordinateMode>REL</CoordinateMode></Config>
      <Commands><Terminator>0x20</Terminator></Commands>
    </Plotter>
    <Plotter/>
    <Plotter>
      <Name>M3</Name>
      <MaxWidth>900</MaxWidth>
    </Plotter>
  </Models>
)");

// The order of the members is part of the test, because a search for "Acme" has to get past three
// of them before it reaches Acme.xml. The text file names Acme too, so reading it as a definition
// would leave the tool-down command empty instead of "PD". The caller owns the returned object.
ScopedDriverPackage* MakePackage()
{
    return new ScopedDriverPackage({
        {"Other.xml", Definition("Other", "<Commands><Tool_Down>OD</Tool_Down></Commands>")},
        {"readme.txt", "<Driver><Manufacturer>Acme</Manufacturer></Driver>"},
        // ETX cannot appear in XML 1.0: this member does not parse and never matches.
        {"Broken.xml", Definition("Acme", "<Commands><Tool_Down>&#3;</Tool_Down></Commands>")},
        {"Acme.xml", kAcme},
        {"Acme2.xml", Definition("Acme", "<Commands><Tool_Down>SECOND</Tool_Down></Commands>")},
    });
}

class PlotterDefinitionTest : public testing::Test {
protected:
    // Googletest makes a new fixture object for each test, so the package is set up again every
    // time and stays in place until the test body has ended.
    void SetUp() override
    {
        WriteConfig({{"DeviceType", "4"}});
        package.reset(MakePackage());
    }
    std::unique_ptr<ScopedDriverPackage> package;
};

// One row is a manufacturer and model to ask for, followed by what the device must hold
// afterwards. An empty modelName means that no model matched and only the manufacturer's values,
// or the defaults, apply.
struct LoadCase {
    const char* manufacturer;
    const char* model;
    // Steps per mm are the reciprocal of the resolution in the definition: 0.025 gives 40 and 0.02
    // gives 50. As 40 is also the default, the 50 on Y is what shows that Acme's values were read.
    double stepsX, stepsY;
    // This text tells which member was used: "PD" comes from Acme.xml, "SECOND" would come from
    // Acme2.xml and "OD" comes from Other.xml.
    const char* toolDown;
    int language;
    int coordinateMode;
    double maxWidth;
    const char* modelName;
    const char* terminator;
};

TEST_F(PlotterDefinitionTest, FindsManufacturerAndModel)
{
    const LoadCase cases[] = {
        // First valid member of the manufacturer wins; the broken one and the later one are
        // not used.
        {"Acme", "", 40.0, 50.0, "PD", 3, 0, 600.0, "", ";"},
        // Model values replace the manufacturer's key by key; "-" empties a string.
        {"Acme", "M1", 100.0, 50.0, "", 3, 0, 700.0, "M1", ";"},
        {"Acme", "M2", 40.0, 50.0, "PD", 3, 1, 600.0, "M2", " "},
        // Model names compare exactly.
        {"Acme", "m1", 40.0, 50.0, "PD", 3, 0, 600.0, "", ";"},
        // An empty "Plotter" ends the search, even with a match after it.
        {"Acme", "M3", 40.0, 50.0, "PD", 3, 0, 600.0, "", ";"},
        {"Other", "", 40.0, 40.0, "OD", 0, 0, 600.0, "", ""},
        // Manufacturer names compare exactly; no match leaves every default.
        {"acme", "", 40.0, 40.0, "", 0, 0, 600.0, "", ""},
        {"Nobody", "M1", 40.0, 40.0, "", 0, 0, 600.0, "", ""},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(std::string(c.manufacturer) + "/" + c.model);
        // A new device for each row keeps the rows independent, so a value left by an earlier load
        // cannot satisfy a later one.
        cPlotter p(nullptr);
        p.LoadDriverDefinition(c.manufacturer, c.model);
        EXPECT_DOUBLE_EQ(p.stepsPerMm[0], c.stepsX);
        EXPECT_DOUBLE_EQ(p.stepsPerMm[1], c.stepsY);
        EXPECT_EQ(p.toolDown, c.toolDown);
        EXPECT_EQ(p.language, c.language);
        EXPECT_EQ(p.coordinateMode, c.coordinateMode);
        EXPECT_DOUBLE_EQ(p.GetMaxWidth(), c.maxWidth);
        EXPECT_EQ(p.GetModelName(), c.modelName);
        EXPECT_EQ(p.terminator, c.terminator);
    }
}

// Definitions are looked through quickly for the manufacturer's name; a name written with
// character references, a definition in UTF-16 and one whose comment names another maker are
// still read the way the program reads XML.
TEST(PlotterDefinitionSearch, NamesOnlyReadingTheDefinitionFinds)
{
    WriteConfig({{"DeviceType", "4"}});
    const std::string plain = Definition("Omega", "<Commands><Tool_Down>UTF16</Tool_Down></Commands>");
    // FF FE is the byte order mark of little-endian UTF-16, so the low byte of each character has
    // to come first in the loop below.
    std::string utf16 = "\xFF\xFE";
    // Everything before the first newline is replaced by a declaration that names UTF-16, so that
    // the declared encoding agrees with the bytes.
    const std::string declared = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + plain.substr(plain.find('\n'));
    // Adding a zero byte after each character is a correct conversion only while the text is plain
    // ASCII. "Om" becomes 4F 00 6D 00, so a plain byte search for "Omega" finds nothing in this
    // member.
    for (char c : declared) {
        utf16 += c;
        utf16 += '\0';
    }
    // Mention.xml stands first on purpose: a search that trusted the raw text would stop at its
    // comment and return "BETA" for Zeta-Cut. In Refs.xml the hyphen is written as &#45;, so the
    // name appears only once the XML has been parsed.
    ScopedDriverPackage package({
        {"Mention.xml", Definition("Beta", "<!-- made for Zeta-Cut owners too --><Commands><Tool_Down>BETA</Tool_Down></Commands>")},
        {"Refs.xml", Definition("Zeta&#45;Cut", "<Commands><Tool_Down>REFS</Tool_Down></Commands>")},
        {"Wide.xml", utf16},
    });
    // Asking for Beta as well shows that the member with the misleading comment is still found
    // under its own name.
    const std::pair<const char*, const char*> cases[] = {{"Zeta-Cut", "REFS"}, {"Omega", "UTF16"}, {"Beta", "BETA"}};
    for (const auto& c : cases) {
        cPlotter p(nullptr);
        p.LoadDriverDefinition(c.first, "");
        EXPECT_EQ(p.toolDown, c.second) << c.first;
    }
}

TEST_F(PlotterDefinitionTest, ValueRulesAndPostProcessing)
{
    cPlotter p(nullptr);
    p.LoadDriverDefinition("Acme", "M2");
    // "true" is not a number, so the switch stays off.
    EXPECT_EQ(p.swapAxis, 0);
    // An empty element takes its "default" attribute; an empty one without it keeps the value.
    EXPECT_EQ(p.velocityCmd, "VS");
    EXPECT_EQ(p.forceCmd, "");
    // Only the two digits after "0x" form the character code: 1B is 27, the escape character, and
    // the E after it stays a letter.
    EXPECT_EQ(p.startCmd, wxString(wxUniChar(27)) + "E");
    // The backslash became the manufacturer's Terminator; the model's later blank Terminator
    // does not change the already converted string.
    EXPECT_EQ(p.initialise, "IN;SP1");

    // M1 is loaded into a second device because the information text and the maximum length are
    // given by that model and not by M2.
    cPlotter m1(nullptr);
    m1.LoadDriverDefinition("Acme", "M1");
    EXPECT_EQ(m1.modelInformation, "https://example.org/m1");
    EXPECT_DOUBLE_EQ(m1.GetMaxLength(), 30000.0);
}

TEST_F(PlotterDefinitionTest, EmptyManufacturerKeepsWhatWasLoaded)
{
    cPlotter p(nullptr);
    p.LoadDriverDefinition("Acme", "M1");
    // With no manufacturer the call must return before it resets anything. A reset would bring
    // back 40 steps per mm and an empty model name, and a search by model alone could turn the
    // name into "M2".
    p.LoadDriverDefinition("", "M2");
    EXPECT_EQ(p.GetModelName(), "M1");
    EXPECT_DOUBLE_EQ(p.stepsPerMm[0], 100.0);
}

TEST_F(PlotterDefinitionTest, LoadingResetsThePreviousModel)
{
    cPlotter p(nullptr);
    p.LoadDriverDefinition("Acme", "M1");
    // The reset has to happen even though no member matches, otherwise M1's width of 700 and its
    // 100 steps per mm would remain under a maker that was not found.
    p.LoadDriverDefinition("Nobody", "");
    EXPECT_EQ(p.GetModelName(), "");
    EXPECT_EQ(p.toolDown, "");
    EXPECT_DOUBLE_EQ(p.GetMaxWidth(), 600.0);
    EXPECT_DOUBLE_EQ(p.stepsPerMm[0], 40.0);
}

// Every one of the 51 driver settings, each given a value that differs from its default.
TEST(PlotterConfigKeys, EveryKeyIsRead)
{
    struct Key {
        const char* key;
        const char* text;
        // The fields have different types, so each lambda converts its field to double and one
        // comparison serves all rows. Whole numbers of this size convert exactly.
        std::function<double(const cPlotter&)> field;
        // This is the value the device stores, which can differ from the text: a YResolution of
        // 0.0125 becomes 80 steps per mm, "REL" becomes 1 and "WILD" becomes 7.
        double expected;
        double defaultValue;
    };
    const Key keys[] = {
        {"IsColourPrinter", "1", [](const cPlotter& p) { return p.isColourPrinter; }, 1, 0},
        {"NoDialogAfterCut", "1", [](const cPlotter& p) { return p.noDialogAfterCut; }, 1, 0},
        {"ActAsPrinterDriver", "1", [](const cPlotter& p) { return p.actAsPrinterDriver; }, 1, 0},
        {"CurveResolution", "40", [](const cPlotter& p) { return p.curveResolution; }, 40, 25},
        {"SwapAxis", "1", [](const cPlotter& p) { return p.swapAxis; }, 1, 0},
        {"ReadoffTimer", "0", [](const cPlotter& p) { return p.readoffTimer; }, 0, 250},
        {"VendorID", "2933", [](const cPlotter& p) { return p.vendorID; }, 2933, 0},
        {"ProductID", "4097", [](const cPlotter& p) { return p.productID; }, 4097, 0},
        {"InPipe", "2", [](const cPlotter& p) { return p.inPipe; }, 2, 0},
        {"OutPipe", "1", [](const cPlotter& p) { return p.outPipe; }, 1, 0},
        {"ForcedMovement", "1", [](const cPlotter& p) { return p.forcedMovement; }, 1, 0},
        {"ForcedPenDown", "1", [](const cPlotter& p) { return p.forcedPenDown; }, 1, 0},
        {"ForcedWriteInitCmd", "1", [](const cPlotter& p) { return p.forcedWriteInitCmd; }, 1, 0},
        {"ForcedWriteStartCmd", "1", [](const cPlotter& p) { return p.forcedWriteStartCmd; }, 1, 0},
        {"ForcedWriteEndCmd", "1", [](const cPlotter& p) { return p.forcedWriteEndCmd; }, 1, 0},
        {"UseJogTimer", "1", [](const cPlotter& p) { return p.useJogTimer; }, 1, 0},
        {"EnableManualReadoff", "0", [](const cPlotter& p) { return p.enableManualReadoff; }, 0, 1},
        {"EnableTestfeed", "0", [](const cPlotter& p) { return p.enableTestfeed; }, 0, 1},
        {"EnableTestcut", "0", [](const cPlotter& p) { return p.enableTestcut; }, 0, 1},
        {"OptimizeDataStream", "1", [](const cPlotter& p) { return p.optimizeDataStream; }, 1, 0},
        {"ForwardAfterCut", "120.5", [](const cPlotter& p) { return p.forwardAfterCut; }, 120.5, 110},
        {"RewindAfterForward", "80.25", [](const cPlotter& p) { return p.rewindAfterForward; }, 80.25, 90},
        {"Rotate90", "0", [](const cPlotter& p) { return p.driverRotate90; }, 0, 1},
        {"DefaultBladeOffset", "0.3", [](const cPlotter& p) { return p.defaultBladeOffset; }, 0.3, 0},
        {"DefaultBaud", "38400", [](const cPlotter& p) { return p.GetDefaultBaud(); }, 38400, 9600},
        {"RTS", "0", [](const cPlotter& p) { return p.rts; }, 0, 1},
        {"CTS", "0", [](const cPlotter& p) { return p.cts; }, 0, 1},
        {"DTR", "0", [](const cPlotter& p) { return p.dtr; }, 0, 1},
        {"DSR", "1", [](const cPlotter& p) { return p.dsr; }, 1, 0},
        {"CoordinateMode", "REL", [](const cPlotter& p) { return p.coordinateMode; }, 1, 0},
        {"Language", "WILD", [](const cPlotter& p) { return p.language; }, 7, 0},
        {"LaserXOffset", "1.5", [](const cPlotter& p) { return p.laserXOffset; }, 1.5, 0},
        {"LaserYOffset", "-2.5", [](const cPlotter& p) { return p.laserYOffset; }, -2.5, 0},
        {"LaserRegmarkSize", "5", [](const cPlotter& p) { return p.laserRegmarkSize; }, 5, 10},
        {"XResolution", "0.01", [](const cPlotter& p) { return p.stepsPerMm[0]; }, 100, 40},
        {"YResolution", "0.0125", [](const cPlotter& p) { return p.stepsPerMm[1]; }, 80, 40},
        {"MinSpeed", "5", [](const cPlotter& p) { return p.minSpeed; }, 5, -1},
        {"MaxSpeed", "80", [](const cPlotter& p) { return p.maxSpeed; }, 80, -1},
        {"StepSpeed", "5", [](const cPlotter& p) { return p.stepSpeed; }, 5, -1},
        {"MinForce", "20", [](const cPlotter& p) { return p.minForce; }, 20, -1},
        {"MaxForce", "400", [](const cPlotter& p) { return p.maxForce; }, 400, -1},
        {"StepForce", "10", [](const cPlotter& p) { return p.stepForce; }, 10, -1},
        {"SagaContourcut", "1", [](const cPlotter& p) { return p.IsSagaContourCut(); }, 1, 0},
        {"KaxingContourcut", "1", [](const cPlotter& p) { return p.IsKaxingContourCut(); }, 1, 0},
        {"CotekContourcut", "1", [](const cPlotter& p) { return p.cotekContourcut; }, 1, 0},
        {"TenethContourcut", "1", [](const cPlotter& p) { return p.IsTenethContourCut(); }, 1, 0},
        {"HaiwojiaContourcut", "1", [](const cPlotter& p) { return p.haiwojiaContourcut; }, 1, 0},
        {"FoisonContourcut", "1", [](const cPlotter& p) { return p.foisonContourcut; }, 1, 0},
        {"CalibrationWidth", "250", [](const cPlotter& p) { return p.GetCalibrationWidth(); }, 250, 300},
        {"CalibrationLength", "450", [](const cPlotter& p) { return p.GetCalibrationLength(); }, 450, 500},
        {"FeedLength", "1", [](const cPlotter& p) { return p.HasFeedLength(); }, 1, 0},
    };
    // The count guards the table against a row being dropped unnoticed. Whoever adds a row has to
    // raise this number too.
    ASSERT_EQ(std::size(keys), 51u);

    WriteConfig({{"DeviceType", "4"}});
    std::string config;
    for (const Key& k : keys)
        config += std::string("<") + k.key + ">" + k.text + "</" + k.key + ">\n";
    ScopedDriverPackage package({{"Full.xml", Definition("Full", "<Config>\n" + config + "</Config>\n")}});

    // This device never loads a definition, so it supplies the defaults. Checking them against the
    // table proves that a key which was not read cannot pass by chance.
    cPlotter fresh(nullptr);
    cPlotter p(nullptr);
    p.LoadDriverDefinition("Full", "");
    for (const Key& k : keys) {
        SCOPED_TRACE(k.key);
        EXPECT_DOUBLE_EQ(k.field(fresh), k.defaultValue);
        EXPECT_DOUBLE_EQ(k.field(p), k.expected);
    }
}

TEST(PlotterConfigKeys, ClearAndUnknownTexts)
{
    WriteConfig({{"DeviceType", "4"}});
    ScopedDriverPackage package({{"A.xml", Definition("A", R"(
  <Config>
    <CurveResolution>CLEAR</CurveResolution>
    <ForwardAfterCut>-</ForwardAfterCut>
    <Language>hpgl</Language>
    <CoordinateMode>REL</CoordinateMode>
  </Config>
  <Commands><Tool_Up>PU</Tool_Up><Terminator>;</Terminator></Commands>
  <Models>
    <Plotter><Name>Abs</Name><Config><CoordinateMode>abs</CoordinateMode><Language>KONG</Language></Config></Plotter>
  </Models>)")}});
    cPlotter p(nullptr);
    p.LoadDriverDefinition("A", "Abs");
    // "CLEAR" and "-" set a number to zero instead of leaving it alone; the untouched defaults
    // would be 25 here and 110 for the feed below.
    EXPECT_EQ(p.curveResolution, 0);
    EXPECT_DOUBLE_EQ(p.forwardAfterCut, 0.0);
    // Only the exact texts change the mode and the language.
    EXPECT_EQ(p.coordinateMode, 1);
    // The model is read after the manufacturer, so its "KONG" decides the language. Its lower-case
    // "abs" changes nothing, which is why the manufacturer's "REL" survives above.
    EXPECT_EQ(p.language, 6);
}

// Definitions that would make every conversion meaningless or divide by zero are refused with
// a message; the device keeps the defaults.
TEST(PlotterConfigKeys, UnusableDefinitionsAreRefused)
{
    // Each row spoils one value, on the manufacturer's level or the model's. A resolution of 1000
    // is positive but gives 1 / 1000 = 0.001 steps per mm, which rounds to none.
    const struct {
        const char* name;
        const char* config;
        const char* modelConfig;
    } cases[] = {
        {"zero resolution", "<XResolution>0</XResolution>", ""},
        {"negative resolution", "<YResolution>-0.025</YResolution>", ""},
        {"no steps after rounding", "<XResolution>1000</XResolution>", ""},
        {"zero speed step", "<MinSpeed>1</MinSpeed><MaxSpeed>10</MaxSpeed><StepSpeed>0</StepSpeed>", ""},
        {"zero force step", "<StepForce>0</StepForce>", ""},
        {"model-level zero resolution", "", "<XResolution>0</XResolution>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteConfig({{"DeviceType", "4"}});
        ScopedDriverPackage package({{"Bad.xml", Definition("Bad", std::string("<Config>") + c.config +
            "</Config><Commands><Tool_Up>PU</Tool_Up><Terminator>;</Terminator></Commands>"
            "<Models><Plotter><Name>X</Name><Config>" + c.modelConfig + "</Config></Plotter></Models>")}});
        cDocument doc;
        cFakeFrame frame;
        // The frame has to be attached before the load, because the refusal message is collected
        // there.
        doc.SetMainFrame(&frame);
        cPlotter p(&doc);
        p.LoadDriverDefinition("Bad", "X");
        // Exactly one message is expected, and the test must stop here otherwise, since the next
        // line reads the first element.
        ASSERT_EQ(frame.messages.size(), 1u);
        EXPECT_NE(frame.messages[0].find("cannot be used"), std::string::npos) << frame.messages[0];
        EXPECT_DOUBLE_EQ(p.stepsPerMm[0], 40.0);
        EXPECT_DOUBLE_EQ(p.stepsPerMm[1], 40.0);
        // The "PU" in this definition is valid by itself; finding it absent shows that the whole
        // definition is dropped and not just the bad value.
        EXPECT_EQ(p.toolUp, "");
        EXPECT_EQ(p.GetModelName(), "");
        // Without a speed range the number passes through unchanged. Had the step of 0 from the
        // speed row been kept, this call is where it would matter.
        EXPECT_EQ(p.SpeedToStep(7), 7);
        // The frame is declared after the document and so is destroyed before it; detaching it
        // keeps the document from holding a pointer to a dead frame.
        doc.SetMainFrame(nullptr);
    }
}

// The ids of the chosen model end up in "config.xml"; a definition without ids leaves the
// user's own ids alone.
TEST(PlotterUsbIds, OnlyGivenIdsReachTheSettings)
{
    const struct {
        const char* name;
        const char* config;
        const char* vendor;
        const char* product;
    } cases[] = {
        {"no ids", "", "77", "88"},
        {"both ids", "<VendorID>2933</VendorID><ProductID>4097</ProductID>", "2933", "4097"},
        // A vendor id alone means any device of that vendor: product id 0.
        {"vendor only", "<VendorID>2007</VendorID>", "2007", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings are written anew for each row, because a row with ids changes the stored 77
        // and 88.
        WriteConfig({{"DeviceType", "4"}, {"VendorID", "77"}, {"ProductID", "88"}});
        ScopedDriverPackage package({{"U.xml", Definition("U", std::string("<Config>") + c.config + "</Config>")}});
        {
            // The inner block ends the device's life before the settings are read, so anything it
            // stores on destruction is included in the check.
            cPlotter p(nullptr);
            p.LoadDriverDefinition("U", "");
        }
        EXPECT_EQ(ReadConfigKey("VendorID"), c.vendor);
        EXPECT_EQ(ReadConfigKey("ProductID"), c.product);
    }
}

}  // namespace

namespace {

// A device that lives across a dialog's save (the limits query, a preview) must not put its
// stale copy of the port keys back.
TEST(PlotterUsbIds, ShortLivedDeviceKeepsWhatADialogSaved)
{
    WriteConfig({{"DeviceType", "1"}, {"PortName", "/dev/ttyS0"}, {"Baud", "9600"}, {"VendorID", "77"}});
    ScopedDriverPackage package({{"U.xml", Definition("U", "<Config><VendorID>2933</VendorID></Config>")}});
    {
        cPlotter p(nullptr);
        p.LoadDriverDefinition("U", "");
        // Output is stopped while the device still exists, so what follows is a save made by
        // someone else during its lifetime.
        p.StopOutput();
        {
            // The block closes this store before the device is destroyed, which makes the device
            // the last one able to write the settings.
            cXmlStore store;
            ASSERT_TRUE(store.OpenConfigForUpdate());
            store.SetInt("DeviceType", 8);
            store.SetString("PortName", "TCPIP");
            store.SetInt("Baud", 19200);
            store.SaveConfig();
        }
    }
    // If the device wrote back all it had read at the start, these three would again be 1,
    // /dev/ttyS0 and 9600.
    EXPECT_EQ(ReadConfigKey("DeviceType"), "8");
    EXPECT_EQ(ReadConfigKey("PortName"), "TCPIP");
    EXPECT_EQ(ReadConfigKey("Baud"), "19200");
    // What the device itself changed is still stored.
    EXPECT_EQ(ReadConfigKey("VendorID"), "2933");
}

}  // namespace
