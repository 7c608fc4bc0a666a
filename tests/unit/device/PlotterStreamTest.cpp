// The command stream, byte for byte, through the file port kind: coordinates, axes, merged
// tool-down runs, single commands, speed and force.
#include "PlotterTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <regex>
#include <string>
#include <vector>

using namespace plottertest;

namespace {

// Drives a cutter device through short jobs and compares the text its file port wrote with the
// exact stream expected. The settings are written first, because the device takes its options from
// them when it is constructed; fields are then set directly and the drawing calls go to Capture,
// which wraps them in BeginJob and FinishJob and reads the file back. One large table covers the
// formatting of commands. Later tests follow state carried between calls: the step the tool stands
// on, the reported positions and the remainder of truncated relative moves. A few query the device
// without a job.
struct StreamCase {
    // Goes into the failure trace, since the cases share one test body.
    const char* name;
    // Runs before Capture, so BeginJob already sees the fields set here.
    std::function<void(cPlotter&)> setup;
    // Runs between BeginJob and FinishJob, after HoldOutput has been set.
    std::function<void(cPlotter&)> ops;
    // Compared with the whole file, so a missing terminator or a stray byte fails the case.
    std::string expected;
};

// The minimal command set: PU, PD, "!PG", ";" at 40 steps per millimetre.
void Minimal(cPlotter& p) { p.ResetDriverDefaults(); }

// Millimetres times stepsPerMm plus the origin offset give steps, which are brought to hundredths
// and then cut off towards zero: 10 x 40 is 400, 0.0249 x 40 is 0.996, which becomes 1.00 and is
// sent as 1, while -0.01 x 40 is -0.4 and is sent as 0. In relative mode a pair is the difference
// from the step before, so going from (20, 5) to (20, 0) sends 0,-200.
TEST(PlotterStream, BytesOnTheWire)
{
    // With optimizeData set, consecutive lines share one tool-down command, and the run stays open
    // until something else is sent. The pending terminator must then come out first, or the next
    // command would run into the coordinates: PD40,40 followed by raw XY has to read PD40,40;XY.
    // Targets of 1e300 mm are held at 4e18 steps, which still fits a signed 64-bit integer.
    const StreamCase cases[] = {
        {"move", Minimal, [](cPlotter& p) { p.MoveToRaw(10, 20); }, "PU400,800;"},
        {"swapped move", [](cPlotter& p) { Minimal(p); p.swapAxis = 1; },
         [](cPlotter& p) { p.MoveToRaw(10, 20); }, "PU800,400;"},
        {"swapped line", [](cPlotter& p) { Minimal(p); p.swapAxis = 1; },
         [](cPlotter& p) { p.DrawTo(11, 20); }, "PD800,440;"},
        {"merged run ended by a move", [](cPlotter& p) { Minimal(p); p.optimizeData = 1; },
         [](cPlotter& p) { p.DrawTo(11, 20); p.DrawTo(12, 20); p.MoveToRaw(0, 0); },
         "PD440,800,480,800;PU0,0;"},
        {"merged run ended by a single command", [](cPlotter& p) { Minimal(p); p.optimizeData = 1; p.initialise = "IN"; },
         [](cPlotter& p) { p.DrawTo(1, 1); p.DrawTo(2, 1); p.SendInitialise(); p.DrawTo(3, 1); },
         "PD40,40,80,40;IN;PD120,40;"},
        {"merged run ended by raw text", [](cPlotter& p) { Minimal(p); p.optimizeData = 1; },
         [](cPlotter& p) { p.DrawTo(1, 1); p.SendRaw("XY"); }, "PD40,40;XY"},
        {"lines after a move open a new run", [](cPlotter& p) { Minimal(p); p.optimizeData = 1; },
         [](cPlotter& p) { p.DrawTo(1, 0); p.MoveToRaw(5, 5); p.DrawTo(6, 5); p.DrawTo(7, 5); },
         "PD40,0;PU200,200;PD240,200,280,200;"},
        {"document axes exchanged without Rotate90", [](cPlotter& p) { Minimal(p); p.rotate90 = 0; },
         [](cPlotter& p) { p.MoveTo(10, 20); }, "PU800,400;"},
        {"document axes kept with Rotate90", Minimal, [](cPlotter& p) { p.MoveTo(10, 20); }, "PU400,800;"},
        {"rounding to two decimals, then truncation", Minimal,
         [](cPlotter& p) { p.MoveToRaw(10.126, -0.01); p.DrawTo(-10.126, 0.0249); }, "PU405,0;PD-405,1;"},
        {"relative coordinates", [](cPlotter& p) { Minimal(p); p.coordinateMode = 1; },
         [](cPlotter& p) { p.MoveToRaw(10, 0); p.MoveToRaw(20, 5); p.DrawTo(20, 0); }, "PU400,0;PU400,200;PD0,-200;"},
        {"mode command before every move", [](cPlotter& p) { Minimal(p); p.cutAbsolute = "PA"; },
         [](cPlotter& p) { p.MoveToRaw(10, 20); p.DrawTo(0, 0); p.MoveToRaw(0, 0); }, "PA;PU400,800;PD0,0;PA;PU0,0;"},
        {"relative mode command", [](cPlotter& p) { Minimal(p); p.coordinateMode = 1; p.cutRelative = "PR"; },
         [](cPlotter& p) { p.MoveToRaw(1, 1); }, "PR;PU40,40;"},
        {"no definition: bare pairs", [](cPlotter&) {},
         [](cPlotter& p) { p.MoveToRaw(10, 20); p.DrawTo(11, 20); p.SendInitialise(); }, "400,800440,800"},
        {"numbers of every length and sign", [](cPlotter& p) { Minimal(p); p.stepsPerMm[0] = p.stepsPerMm[1] = 1; },
         [](cPlotter& p) { p.MoveToRaw(0, -1); p.DrawTo(9, -10); p.DrawTo(99, 100); p.DrawTo(12345, -987654); },
         "PU0,-1;PD9,-10;PD99,100;PD12345,-987654;"},
        {"coordinates beyond any cutter", Minimal, [](cPlotter& p) { p.MoveToRaw(1e300, -1e300); },
         "PU4000000000000000000,-4000000000000000000;"},
        {"other resolution", [](cPlotter& p) { Minimal(p); p.stepsPerMm[0] = 100; p.stepsPerMm[1] = 80; },
         [](cPlotter& p) { p.MoveToRaw(1.5, 2); }, "PU150,160;"},
        // 363.5 mm x 39.37 is 14310.994999... in double: the document's rounding (x 1000, + 5,
        // / 10, truncated) keeps 14310.99, where round() to hundredths would give 14311.
        {"rounding of a thousandth inch resolution", [](cPlotter& p) { Minimal(p); p.stepsPerMm[0] = p.stepsPerMm[1] = 39.37; },
         [](cPlotter& p) { p.MoveToRaw(363.5, 363.5); p.DrawTo(363.5, 0); }, "PU14310,14310;PD14310,0;"},
        {"origin offset in absolute mode", [](cPlotter& p) { Minimal(p); p.originOffset[0] = 1000; p.originOffset[1] = -40; },
         [](cPlotter& p) { p.MoveToRaw(1, 1); p.DrawTo(2, 2); }, "PU1040,0;PD1080,40;"},
        {"laser", [](cPlotter& p) { Minimal(p); p.enableLaser = "LS"; },
         [](cPlotter& p) { p.SendLaserEnable(1); p.SendLaserEnable(0); }, "LS1;LS0;"},
        {"no laser command", Minimal, [](cPlotter& p) { p.SendLaserEnable(1); }, ""},
        {"page feed with a length", [](cPlotter& p) { Minimal(p); p.feedLength = 1; p.pageFeed = "PG"; },
         [](cPlotter& p) { p.SendPageFeedLength(100.9); }, "PG4036;"},
        {"page feed without a length", Minimal, [](cPlotter& p) { p.SendPageFeedLength(100.9); }, "!PG;"},
        {"single commands", [](cPlotter& p) {
             // The page feed text is not set here; the !PG in the result comes from the defaults
             // that Minimal loads.
             Minimal(p); p.initialise = "IN"; p.cutoffTool = "CO"; p.afterCutCmd = "AC"; p.endCmd = "";
         },
         [](cPlotter& p) { p.SendInitialise(); p.SendCutoff(); p.SendPageFeed(); p.SendAfterCut(); p.SendEndCmd(); },
         "IN;CO;!PG;AC;"},
        {"blank terminator", [](cPlotter& p) { Minimal(p); p.terminator = " "; },
         [](cPlotter& p) { p.MoveToRaw(1, 2); p.DrawTo(3, 4); }, "PU40,80 PD120,160 "},
        {"speed and force mapped", [](cPlotter& p) {
             // These texts are plain prefixes: the mapped number follows directly, then the
             // terminator, as in VS7;.
             Minimal(p); p.velocityCmd = "VS"; p.forceCmd = "FS";
             // Speed 42 is (42 - 5) / 5 = 7.4, sent as 7. Force 125 is (125 - 20) / 10 = 10.5, cut
             // to 10, and force steps count from one, so 11 is sent.
             p.minSpeed = 5; p.maxSpeed = 80; p.stepSpeed = 5; p.minForce = 20; p.maxForce = 400; p.stepForce = 10;
         },
         [](cPlotter& p) { p.SendVelocity(42); p.SendForce(125); }, "VS7;FS11;"},
        {"speed and force unmapped", [](cPlotter& p) { Minimal(p); p.velocityCmd = "VS"; p.forceCmd = "FS"; },
         [](cPlotter& p) { p.SendVelocity(42); p.SendForce(125); }, "VS42;FS125;"},
        {"speed and force only with the user option", [](cPlotter& p) {
             // The settings file turns this option on, so the case has to clear it on the device.
             // Both commands stay defined, which shows that the option alone silences them.
             Minimal(p); p.velocityCmd = "VS"; p.forceCmd = "FS"; p.useSoftwareForceSpeed = 0;
         },
         [](cPlotter& p) { p.SendVelocity(42); p.SendForce(125); }, ""},
        {"FOISON speed and force", [](cPlotter& p) { Minimal(p); p.velocityCmd = "FOISON"; p.forceCmd = "FOISON"; },
         [](cPlotter& p) { p.SendVelocity(30); p.SendVelocity(12); p.SendVelocity(9); p.SendForce(125); },
         "P1;US13;VS13;P1;US10;VS10;P1;US9;VS9;P1;!FS125;"},
        {"command strings with characters above 127", [](cPlotter& p) {
             // One underscore replaces one character, not one byte: the two UTF-8 bytes after P
             // give P_, and the three bytes of the tool-down text give a single underscore.
             Minimal(p); p.toolUp = wxString::FromUTF8("P\xC3\xBC"); p.toolDown = wxString::FromUTF8("\xE2\x82\xAC");
             // The terminator becomes ;_ and is followed by the tool-down underscore, hence the
             // double underscore before 120 in the result. Merging is on so that the run's opening
             // and closing take the same conversion.
             p.terminator = wxString::FromUTF8(";\xC3\xA9"); p.optimizeData = 1;
         },
         [](cPlotter& p) { p.MoveToRaw(1, 2); p.DrawTo(3, 4); p.DrawTo(5, 6); p.MoveToRaw(0, 0); },
         "P_40,80;__120,160,200,240;_P_0,0;_"},
        {"merged run ended by speed", [](cPlotter& p) { Minimal(p); p.optimizeData = 1; p.velocityCmd = "VS"; },
         [](cPlotter& p) { p.DrawTo(1, 1); p.SendVelocity(3); }, "PD40,40;VS3;"},
        {"numbers on both sides of every power of ten", Minimal,
         [](cPlotter& p) {
             // Whole steps of the origin, exact in a double, beside a line to its zero.
             for (double v = 10; v <= 1e15; v *= 10) {
                 // One less than a power of ten is the largest number of its length, 9 at v = 10
                 // and 999 at v = 1000, so a digit count that is off by one shows here.
                 p.originOffset[0] = v - 1;
                 // The power itself is the shortest number of the next length, and the sign adds a
                 // character to it.
                 p.originOffset[1] = -v;
                 // A target of zero leaves the offset as the entire coordinate. The offset changes
                 // on each pass, so the same target still produces a new pair.
                 p.DrawTo(0, 0);
             }
         },
         "PD9,-10;PD99,-100;PD999,-1000;PD9999,-10000;PD99999,-100000;PD999999,-1000000;PD9999999,-10000000;"
         "PD99999999,-100000000;PD999999999,-1000000000;PD9999999999,-10000000000;PD99999999999,-100000000000;"
         "PD999999999999,-1000000000000;PD9999999999999,-10000000000000;PD99999999999999,-100000000000000;"
         "PD999999999999999,-1000000000000000;"},
        {"long tool-down command", [](cPlotter& p) { Minimal(p); p.toolDown = wxString('D', 60); },
         [](cPlotter& p) { p.DrawTo(1, 2); }, std::string(60, 'D') + "40,80;"},
        {"long tool-down command opening a merged run", [](cPlotter& p) {
             // The 60 characters appear once although two lines are drawn, because the second line
             // adds just its coordinates to the open run.
             Minimal(p); p.toolDown = wxString('D', 60); p.optimizeData = 1;
         },
         [](cPlotter& p) { p.DrawTo(1, 2); p.DrawTo(3, 4); p.MoveToRaw(0, 0); }, std::string(60, 'D') + "40,80,120,160;PU0,0;"},
        {"long terminator", [](cPlotter& p) { Minimal(p); p.terminator = wxString(';', 40); },
         [](cPlotter& p) { p.DrawTo(1, 2); }, "PD40,80" + std::string(40, ';')},
        {"terminator with characters above 127 after a plain tool-down command", [](cPlotter& p) {
             // The tool-down text here is plain, so the conversion has to happen for the
             // terminator on its own account.
             Minimal(p); p.terminator = wxString::FromUTF8("\xC3\xA9");
         },
         [](cPlotter& p) { p.DrawTo(1, 2); }, "PD40,80_"},
    };
    // Each case as a procedure sends it (every text at once) and as a cut job holds it.
    for (bool held : {false, true}) {
        // Holding may change when bytes leave but not which bytes, so both passes compare with the
        // same expected text.
        for (const StreamCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (held ? ", held" : ""));
            // Starts a fresh user folder for the case and selects the file port. It has to come
            // before the constructor, which reads these settings.
            WriteFilePortConfig();
            cPlotter p(nullptr);
            c.setup(p);
            // Capture finishes the job before it reads the file, so a merged run that is still
            // open at the end of the calls has been closed by then.
            EXPECT_EQ(Capture(p, [&](cPlotter& d) {
                          // Set inside the job but ahead of the first drawing call, so the whole
                          // sequence goes out in one mode.
                          d.HoldOutput(held);
                          c.ops(d);
                      }),
                      c.expected);
        }
    }
}

// A line that ends on the step the tool stands on is not sent: with absolute coordinates (also
// with an origin moved by a fraction of a step) and with relative ones, merged or not.
TEST(PlotterStream, ALineWithinTheToolsStepIsLeftOut)
{
    // Comparison is made on truncated steps, not on millimetres. From step 40, a target at 40.4 is
    // still 40 and is left out, 41.2 is 41 and is sent, 41.4 is 41 again and is left out, and the
    // last line moves y alone to 41.
    const struct {
        const char* name;
        // Becomes coordinateMode; at 1 the pairs are differences, so the same two lines read PD1,0
        // and PD0,1.
        int relative;
        // Becomes optimizeData. The line left out between the two that are sent must not break the
        // run.
        int merged;
        // In steps, x axis only. At 0.7 the x targets are 41.1, 41.9 and 42.1, so the first and
        // third lines cross into a new step and the second does not.
        double origin;
        const char* expected;
    } cases[] = {
        {"absolute", 0, 0, 0, "PU40,40;PD41,40;PD41,41;"},
        {"absolute, origin a fraction of a step on", 0, 0, 0.7, "PU40,40;PD41,40;PD42,40;PD42,41;"},
        {"relative", 1, 0, 0, "PU40,40;PD1,0;PD0,1;"},
        {"merged", 0, 1, 0, "PU40,40;PD41,40,41,41;"},
    };
    for (bool held : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (held ? ", held" : ""));
            WriteFilePortConfig();
            cPlotter p(nullptr);
            p.ResetDriverDefaults();
            p.coordinateMode = c.relative;
            p.optimizeData = c.merged;
            p.originOffset[0] = c.origin;
            std::vector<bool> sent;
            std::string bytes = Capture(p, [&](cPlotter& d) {
                d.HoldOutput(held);
                // Gives the tool a known step, (40, 40) with either origin, for the first line to
                // be compared with.
                d.MoveToRaw(1.0, 1.0);
                // Steps 40.4, 41.2, 41.4 and (41.4, 41.2) of the x axis and then the y axis.
                for (const auto& q : {std::make_pair(1.01, 1.0), std::make_pair(1.03, 1.0), std::make_pair(1.035, 1.0),
                                      std::make_pair(1.035, 1.03)})
                    sent.push_back(d.DrawToIfMoving(q.first, q.second));
            });
            // The bytes and the returned flags are checked separately, so a line reported as sent
            // but missing from the stream is noticed.
            EXPECT_EQ(bytes, c.expected);
            // The order follows the four targets. The fraction in the origin shifts where a step
            // begins, so the first and third answers change while the second and fourth are
            // swapped or kept accordingly.
            const std::vector<bool> expected =
                c.origin != 0 ? std::vector<bool>{true, false, true, true} : std::vector<bool>{false, true, false, true};
            EXPECT_EQ(sent, expected);
        }
    }
}

// Reported positions are in millimetres and absolute in both coordinate modes, while the stream
// carries steps.
TEST(PlotterStream, ReportedPositions)
{
    WriteFilePortConfig();
    cPlotter p(nullptr);
    p.ResetDriverDefaults();
    float x = 0, y = 0;
    Capture(p, [&](cPlotter& d) {
        d.MoveToRaw(10, 20);
        d.GetMovePosition(&x, &y);
        EXPECT_FLOAT_EQ(x, 10);
        EXPECT_FLOAT_EQ(y, 20);
        // The offset is in steps: 400 / 40 is 10 mm, so the line to x = 1 is reported at 11. The y
        // axis has no offset and stays at 2.
        d.originOffset[0] = 400;
        d.DrawTo(1, 2);
        d.GetDrawPosition(&x, &y);
        EXPECT_FLOAT_EQ(x, 11);
        EXPECT_FLOAT_EQ(y, 2);
    });

    WriteFilePortConfig();
    cPlotter r(nullptr);
    r.ResetDriverDefaults();
    r.coordinateMode = 1;
    // Places the head at step 400, or 10 mm, before the job. The move to x = 20 is then 800 - 400
    // = 400 steps.
    r.currentPoint[0] = 400;
    // Relative steps are sent, but the positions reported are where the head stands.
    const std::string relative = Capture(r, [&](cPlotter& d) {
        d.MoveToRaw(20, 5);
        d.GetMovePosition(&x, &y);
        EXPECT_FLOAT_EQ(x, 20);
        EXPECT_FLOAT_EQ(y, 5);
        d.DrawTo(21, 7);
        d.GetDrawPosition(&x, &y);
        EXPECT_FLOAT_EQ(x, 21);
        EXPECT_FLOAT_EQ(y, 7);
        // A second line after the first checks that the reported position is replaced by the new
        // target rather than added to it.
        d.DrawTo(21, 7.5);
        d.GetDrawPosition(&x, &y);
        EXPECT_FLOAT_EQ(x, 21);
        EXPECT_FLOAT_EQ(y, 7.5);
    });
    // The move from step (400, 0) to (800, 200).
    EXPECT_NE(relative.find("400,200"), std::string::npos) << relative;
    // The line from (20, 5) to (21, 7) mm is 1 and 2 mm, thus 40 and 80 steps; absolute output
    // would have read 840,280.
    EXPECT_NE(relative.find("40,80"), std::string::npos) << relative;
}

// A value is limited to its range, the minimum is subtracted, and the rest is divided by the step
// and truncated. Speed uses that result and force adds one: 200 is limited to 80, (80 - 5) / 5 is
// 15, so speed gives 15 and force 16.
TEST(PlotterStream, SpeedAndForceMapping)
{
    const struct {
        // Used for speed and force alike. When the range is reversed, as with 10 and 5, the input
        // 7 becomes 5 and is not raised to the minimum afterwards, so speed gives 5 - 10 = -5.
        int minV, maxV, step;
        int in;
        // With the mapping off both equal the input; the extra one for force belongs to the
        // mapping.
        int speed, force;
    } cases[] = {
        {5, 80, 5, 42, 7, 8},
        {5, 80, 5, 1, 0, 1},
        {5, 80, 5, 200, 15, 16},
        {20, 400, 10, 125, 10, 11},
        {-1, 80, 5, 42, 42, 42},     // any -1 switches the mapping off
        {5, -1, 5, 42, 42, 42},
        {5, 80, -1, 42, 42, 42},
        {10, 5, 1, 7, -5, -4},       // a minimum above the maximum clamps to the maximum first
        {1, 250, 1, 120, 119, 120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minV << "/" << c.maxV << "/" << c.step << " " << c.in);
        WriteFilePortConfig();
        cPlotter p(nullptr);
        // Both ranges are the same, so any difference between the two results comes from the
        // functions and not from the limits.
        p.minSpeed = p.minForce = c.minV;
        p.maxSpeed = p.maxForce = c.maxV;
        p.stepSpeed = p.stepForce = c.step;
        EXPECT_EQ(p.SpeedToStep(c.in), c.speed);
        EXPECT_EQ(p.ForceToStep(c.in), c.force);
    }
}

// Sums the relative pairs of every PU and PD command.
void SumRelative(const std::string& bytes, long* x, long* y)
{
    *x = *y = 0;
    // The optional minus belongs to the number, so relative steps backwards are subtracted from
    // the sums.
    std::regex pair("(-?\\d+),(-?\\d+)");
    for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), pair); it != std::sregex_iterator(); ++it) {
        *x += std::stol((*it)[1]);
        *y += std::stol((*it)[2]);
    }
}

// Truncating every relative step must not add up: after many small moves the head stands where
// the last target is, within one step.
TEST(PlotterStream, RelativeMovesDoNotDrift)
{
    // At 40 steps per millimetre, 0.0125 mm is half a step. Truncating each move on its own would
    // send 0 a thousand times, although the last target is 12.5 mm, or 500 steps away.
    const struct {
        const char* name;
        double stepX, stepY;
        int count;
    } cases[] = {
        {"half steps", 0.0125, 0.0125, 1000},
        {"fractional steps", 0.0371, -0.0529, 1000},
        {"mixed", 1.0137, 0.0061, 997},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFilePortConfig();
        cPlotter p(nullptr);
        p.ResetDriverDefaults();
        p.coordinateMode = 1;
        // Kept outside the job because the last target is needed after the stream has been read.
        double tx = 0, ty = 0;
        std::string bytes = Capture(p, [&](cPlotter& d) {
            for (int i = 1; i <= c.count; ++i) {
                // Multiplied from the index rather than summed, so that the targets themselves
                // gather no floating-point error.
                tx = i * c.stepX;
                ty = i * c.stepY;
                // Two lines, then a move. Both kinds must count from one shared position, or steps
                // would be lost where they change over.
                if (i % 3)
                    d.DrawTo(tx, ty);
                else
                    d.MoveToRaw(tx, ty);
            }
        });
        long sx = 0, sy = 0;
        SumRelative(bytes, &sx, &sy);
        // The relative pairs add up to the distance from zero, where the device starts. One step
        // of tolerance allows for the final truncation but for no accumulated loss.
        EXPECT_NEAR(double(sx), tx * 40.0, 1.0);
        EXPECT_NEAR(double(sy), ty * 40.0, 1.0);
    }
}

// The step a line is known to end on before it is drawn is the one the cutter receives, with
// absolute coordinates (and an origin moved by a fraction of a step) and with relative ones,
// counted from the step before.
TEST(PlotterStream, TheStepOfALineIsTheOneSent)
{
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode ? "relative" : "absolute");
        WriteFilePortConfig();
        cPlotter p(nullptr);
        p.ResetDriverDefaults();
        p.coordinateMode = mode;
        std::vector<std::array<int64_t, 2>> expected;
        std::string bytes = Capture(p, [&](cPlotter& d) {
            // With 0.4 on the x axis, the first target of 1 mm lies at 40.4 and is sent as 40; the
            // whole offset of 7 moves y to 47.
            d.originOffset[0] = 0.4;
            d.originOffset[1] = 7.0;
            std::array<int64_t, 2> at;
            // There is no step before the first point, so none is passed.
            d.StepOf(1.0, 1.0, nullptr, &at[0], &at[1]);
            d.MoveToRaw(1.0, 1.0);
            expected.push_back(at);
            for (int i = 1; i < 60; ++i) {
                // Back and forth by a few hundredths of a millimetre, as the ends of short moves.
                const double x = 1.0 + 0.0371 * i - 0.05 * (i % 3), y = 1.0 - 0.0529 * (i % 4) + 0.013 * i;
                // The same array supplies the step before and receives the new one, so StepOf has
                // to work with both in one place. It runs ahead of DrawTo because the step must be
                // known before the line is drawn.
                d.StepOf(x, y, at.data(), &at[0], &at[1]);
                d.DrawTo(x, y);
                expected.push_back(at);
            }
        });
        // Where each command leaves the tool: relative pairs add up from the first move.
        std::vector<std::array<int64_t, 2>> sent;
        std::regex pair("(-?[0-9]+),(-?[0-9]+)");
        for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), pair); it != std::sregex_iterator(); ++it) {
            std::array<int64_t, 2> v = {std::stoll((*it)[1]), std::stoll((*it)[2])};
            // Relative pairs are turned back into absolute steps by adding the previous result.
            // The first pair is taken as it stands, since it counts from zero.
            if (mode == 1 && !sent.empty())
                v = {sent.back()[0] + v[0], sent.back()[1] + v[1]};
            sent.push_back(v);
        }
        // Comparing whole vectors also checks the count: one move and 59 lines must give 60 pairs.
        EXPECT_EQ(sent, expected) << bytes;
    }
}

// Stopping the output cuts off the port while the device keeps tracking its position, as a preview
// needs.
TEST(PlotterStream, StoppedOutputReachesNothing)
{
    WriteFilePortConfig();
    cPlotter p(nullptr);
    p.ResetDriverDefaults();
    p.isColourPrinter = 1;
    p.startCmd = "IN";
    // Comes before Capture, so BeginJob already runs with the output stopped.
    p.StopOutput();
    std::string bytes = Capture(p, [](cPlotter& d) {
        d.MoveToRaw(10, 20);
        d.DrawTo(11, 20);
        d.SendRaw("X");
        d.SendInitialise();
    });
    // Capture returns an empty text both for an empty file and for no file at all, so the path is
    // checked next to tell the two apart.
    EXPECT_EQ(bytes, "");
    // A preview never opens the real line.
    EXPECT_EQ(p.GetPort()->GetTempPath(), "");
    EXPECT_FALSE(p.GetPort()->IsOpen());
    EXPECT_FALSE(p.HasCommError());
    // Positions still advance.
    float x, y;
    // Read after the job has finished; 11 is the x of the suppressed line.
    p.GetDrawPosition(&x, &y);
    EXPECT_FLOAT_EQ(x, 11);
}

TEST(PlotterQueries, SmallOperations)
{
    WriteFilePortConfig();
    cPlotter p(nullptr);
    // The four combinations of the two flags; the dialog is refused just when both are set.
    const struct { bool printer, noDialog, allowed; } feed[] = {
        {false, false, true}, {true, false, true}, {false, true, true}, {true, true, false}};
    for (const auto& f : feed) {
        p.actAsPrinterDriver = f.printer;
        p.noDialogAfterCut = f.noDialog;
        EXPECT_EQ(p.ShowFeedDialogAllowed(), f.allowed) << f.printer << f.noDialog;
    }
    // The search ignores case and may match inside the name. The text must fit completely, so a
    // model name that is one character shorter than the text does not contain it.
    const struct { const char* model; const char* text; bool contains; } names[] = {
        {"HELITIN 720", "Helitin", true}, {"Roland GX-24", "gx-24", true}, {"Roland GX-24", "", true},
        {"GX-2", "GX-24", false}, {"", "a", false}, {"Mutoh Ultima SC-1000", "mutoh ultima", true}};
    for (const auto& n : names) {
        p.modelName = n.model;
        EXPECT_EQ(p.ModelNameContains(n.text), n.contains) << n.model << " / " << n.text;
    }
    // Adding 2 leaves the sum at 0 and adding 1 raises it to 1, so the sum does not simply grow by
    // the argument.
    p.AddTileFlag(2);
    EXPECT_EQ(p.tileFlagSum, 0);
    p.AddTileFlag(1);
    EXPECT_EQ(p.tileFlagSum, 1);
    // 3 is stored as 1 and 2 as 0, which matches the lowest bit of either number.
    p.SetTileFlag(3);
    EXPECT_EQ(p.tileFlag, 1);
    p.SetTileFlag(2);
    EXPECT_EQ(p.tileFlag, 0);
    EXPECT_TRUE(p.IsSupported());
    EXPECT_EQ(p.GetMediaReadMode(), 0);
}

TEST(PlotterQueries, UserOptionsFromTheSettings)
{
    // Keys left out of a case show the defaults: rotation on, merging and software speed off,
    // device type 0. A value of "true" for Rotate90 reads as off, unlike the "1" used elsewhere.
    const struct {
        plottertest::Keys keys;
        bool rotate90, optimize, softwareSpeed;
        int deviceType;
    } cases[] = {
        {{{"DeviceType", "4"}}, true, false, false, 4},
        {{{"DeviceType", "6"}, {"Rotate90", "0"}, {"OptimizeData", "1"}, {"UseSoftwareForceSpeed", "1"}}, false, true, true, 6},
        {{{"Rotate90", "true"}}, false, false, false, 0},
    };
    for (const auto& c : cases) {
        // Writes exactly the listed keys. WriteFilePortConfig would fill in the missing ones and
        // hide the defaults.
        WriteConfig(c.keys);
        cPlotter p(nullptr);
        EXPECT_EQ(p.IsRotated90(), c.rotate90);
        EXPECT_EQ(p.optimizeData != 0, c.optimize);
        EXPECT_EQ(p.useSoftwareForceSpeed != 0, c.softwareSpeed);
        EXPECT_EQ(p.deviceType, c.deviceType);
    }
}

}  // namespace
