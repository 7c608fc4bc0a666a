// Registration-mark readings by brand, against a pseudo-terminal peer that answers like a
// cutter; questions are answered by the recording stand-in of the main window.
#include "CutterPeer.h"
#include "PlotterTestSupport.h"
#include "cFakeFrame.h"
#include "cutting/cRegMarks.h"
#include "cutting/cSegments.h"
#include "document/cDocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace plottertest;

namespace {

const uint64_t kBlack = MakeColourWord(0, 0, 0, COLOUR_GIVEN);
const double kPointsPerMm = 72.0 / 25.4;

// A 500 by 300 mm artwork (in points) asking for a contour cut, with the window stand-in.
struct Job {
    Job()
    {
        doc.regMarks = new cRegMarks(&doc);
        doc.segments = new cSegments(&doc);
        doc.segments->AllocBuffers();
        doc.ResetCurrentObject();
        doc.NewObject();
        doc.SetObjects(doc.GetCurrentObject());
        doc.size[0] = 500;
        doc.size[1] = 300;
        doc.scaleX = doc.scaleY = kPointsPerMm;
        const float r[4] = {0, 0, float(500 * kPointsPerMm), float(300 * kPointsPerMm)};
        doc.SetRange(r);
        doc.contourCutRequest = 1;
        doc.SetMainFrame(&frame);
    }
    ~Job()
    {
        doc.SetMainFrame(nullptr);
        doc.ExitDocument();
    }
    PathObject* Rect(float x0, float y0, float x1, float y1)
    {
        PathObject* o = doc.GetCurrentObject();
        doc.PathMoveTo(x0, y0);
        doc.PathLineTo(x1, y0);
        doc.PathLineTo(x1, y1);
        doc.PathLineTo(x0, y1);
        doc.PathLineTo(x0, y0);
        doc.PathClose(kBlack, kBlack);
        return o;
    }
    cDocument doc;
    cFakeFrame frame;
};

// All seven routines in the order the cut job runs them.
void RunAll(cPlotter& p, float offset[2])
{
    p.ContourCutSaga();
    p.ContourCutTeneth(offset);
    p.ContourCutHelitin();
    p.ContourCutKaxing();
    p.ContourCutCotek();
    p.ContourCutHaiwojia();
    p.ContourCutFoison();
}

struct BrandCase {
    const char* name;
    std::function<void(cPlotter&)> enable;
    bool yes;
    const char* bytes;
    bool read, refused;
    std::vector<std::string> shown;
};

TEST(PlotterMarks, CommandsAndAnswersOfEachBrand)
{
    const std::string confirm = "Confirm: Is the marks detected properly?";
    const std::string reset = "Message: Click the reset-button on the cutter.";
    const BrandCase cases[] = {
        {"Foison, yes", [](cPlotter& p) { p.foisonContourcut = 1; }, true, "TB25,20000,12000;CT1;", true, false, {}},
        {"Haiwojia, yes", [](cPlotter& p) { p.haiwojiaContourcut = 1; }, true, "TB25,20000,12000;CT1;", true, false, {}},
        {"Kaxing, yes", [](cPlotter& p) { p.kaxingContourcut = 1; }, true, "TB25,20000,12000;CT1;", true, false, {}},
        {"Cotek, yes", [](cPlotter& p) { p.cotekContourcut = 1; }, true, "TB25,20000,12000;CT1;", true, false, {}},
        {"Foison, no", [](cPlotter& p) { p.foisonContourcut = 1; }, false, "TB25,20000,12000;CT1;TB24;", false, true, {reset}},
        {"Cotek, no", [](cPlotter& p) { p.cotekContourcut = 1; }, false, "TB25,20000,12000;CT1;TB24;", false, true, {reset}},
        {"Saga", [](cPlotter& p) { p.sagaContourcut = 1; }, false, "MK20,20,19960,11960;", true, false, {}},
        {"Helitin by model name", [](cPlotter& p) { p.modelName = "HELITIN H-720"; }, false,
         "MS;MK20,20,19960,11960;", true, false, {}},
        {"Teneth, no", [](cPlotter& p) { p.tenethContourcut = 1; }, false, "TB24,12000,20000;", false, true, {}},
        {"Saga and Kaxing, Saga first", [](cPlotter& p) { p.sagaContourcut = 1; p.kaxingContourcut = 1; }, true,
         "MK20,20,19960,11960;TB25,20000,12000;CT1;", true, false, {}},
        {"nothing switched on", [](cPlotter&) {}, true, "", false, false, {}},
    };
    for (const BrandCase& c : cases) {
        SCOPED_TRACE(c.name);
        CutterPeer peer("", {});
        WriteConfig({{"DeviceType", "1"}, {"PortName", peer.slave}});
        Job job;
        job.frame.answerYes = c.yes;
        cPlotter p(&job.doc);
        p.ResetDriverDefaults();
        c.enable(p);
        float offset[2] = {0, 0};
        p.BeginJob();
        RunAll(p, offset);
        p.FinishJob();
        EXPECT_EQ(peer.Received(), c.bytes);
        EXPECT_EQ(p.MarksRead(), c.read);
        EXPECT_EQ(p.HasCommError(), c.refused);
        EXPECT_EQ(job.frame.messages, c.shown);
        bool asked = std::string(c.bytes).find("TB2") != std::string::npos;
        EXPECT_EQ(job.frame.questions.size(), asked ? 1u : 0u);
        if (asked) {
            EXPECT_EQ(job.frame.questions[0], confirm);
        }
        // Every reading first takes the printed corner marks out of the cut, which fits the
        // tiles to the artwork's own range.
        EXPECT_EQ(job.doc.GetFitArea() != 0, !std::string(c.bytes).empty());
    }
}

TEST(PlotterMarks, NothingWithoutAContourCutRequest)
{
    CutterPeer peer("", {});
    WriteConfig({{"DeviceType", "1"}, {"PortName", peer.slave}});
    Job job;
    job.doc.contourCutRequest = 0;
    job.frame.answerYes = true;
    cPlotter p(&job.doc);
    p.ResetDriverDefaults();
    p.sagaContourcut = p.kaxingContourcut = p.cotekContourcut = 1;
    p.tenethContourcut = p.haiwojiaContourcut = p.foisonContourcut = 1;
    p.modelName = "Helitin";
    float offset[2] = {0, 0};
    p.BeginJob();
    RunAll(p, offset);
    p.FinishJob();
    EXPECT_EQ(peer.Received(), "");
    EXPECT_TRUE(job.frame.questions.empty());
    EXPECT_FALSE(p.MarksRead());
    EXPECT_FALSE(p.HasCommError());
}

// The units of the read-back are 40 per millimetre, whatever the model's resolution.
struct TenethCase {
    const char* name;
    std::vector<CutterPeer::Answer> answers;
    double height;
    bool ok;
    double p1x, p1y;
    double skew;               // degrees
};

TEST(PlotterMarks, TenethReadsTheMarksBack)
{
    const std::string spec = "P1:400,400;P2:20400,400;P3:20400,12400;P4:440,12400;OVER;";
    const TenethCase cases[] = {
        {"four points", {{{spec}}}, 300, true, 10, 10, std::atan(1.0 / 300) * 180 / M_PI},
        {"four points in two pieces", {{{"P1:400,400;P2:2", "0400,400;P3:20400,12400;P4:440,12400;OVER;"}, 0, 100}},
         300, true, 10, 10, std::atan(1.0 / 300) * 180 / M_PI},
        {"eight numbers without the markers and CR", {{{"400,400,1,2,3,4,1600,12400\r"}}}, 300, true, 10, 10,
         std::atan(30.0 / 300) * 180 / M_PI},
        // A reading whose end never comes may hold any part of a mark's numbers.
        {"eight numbers without the markers, no end", {{{"400,400,1,2,3,4,1600,12400"}}}, 300, false, 0, 0, 0},
        // A mark missing would stand at 0,0 and turn the artwork by a made-up angle.
        {"three numbers", {{{"P1:400,400;P2:20400;"}}}, 300, false, 0, 0, 0},
        {"two marks and CR LF", {{{"P1:400,400;P2:800,400;\r\n"}}}, 300, false, 0, 0, 0},
        {"one mark and a blank", {{{"P1:400,400; \r\n"}}}, 300, false, 0, 0, 0},
        {"three marks", {{{"P1:400,400;P2:20400,400;P3:20400,12400;OVER;"}}}, 300, false, 0, 0, 0},
        {"seven numbers", {{{"400,400,1,2,3,4,1600"}}}, 300, false, 0, 0, 0},
        {"a mark that is no number", {{{"P1:400,400;P2:20400,400;P3:20400,12400;P4:ab,12400;OVER;"}}}, 300, false,
         0, 0, 0},
        {"a question mark", {{{"?"}}}, 300, false, 0, 0, 0},
        {"two numbers", {{{"P1:400,400;"}}}, 300, false, 0, 0, 0},
        // A line end is no field, whichever the cutter sends.
        {"two numbers and CR", {{{"P1:400,400;\r"}}}, 300, false, 0, 0, 0},
        {"two numbers and CR LF", {{{"P1:400,400;\r\n"}}}, 300, false, 0, 0, 0},
        {"four points and CR LF", {{{spec + "\r\n"}}}, 300, true, 10, 10, std::atan(1.0 / 300) * 180 / M_PI},
        {"no reply", {}, 300, false, 0, 0, 0},
        {"first and fourth mark on one spot", {{{"P1:400,400;P2:1,1;P3:2,2;P4:400,400;OVER;"}}}, 300, false, 0, 0, 0},
    };
    for (const TenethCase& c : cases) {
        SCOPED_TRACE(c.name);
        CutterPeer peer("GP;", c.answers);
        WriteConfig({{"DeviceType", "1"}, {"PortName", peer.slave}});
        Job job;
        job.doc.size[1] = float(c.height);
        job.frame.answerYes = true;
        // The reference object covers the lower-left corner of the artwork.
        PathObject* reference = job.Rect(0, 0, 100, 50);
        job.Rect(200, 200, 300, 300);
        float y0 = reference->bbox[1];
        cPlotter p(&job.doc);
        p.ResetDriverDefaults();
        p.stepsPerMm[0] = p.stepsPerMm[1] = 100;   // the read-back stays at 40 per millimetre
        p.tenethContourcut = 1;
        float offset[2] = {-1, -1};
        p.BeginJob();
        p.ContourCutTeneth(offset);
        p.FinishJob();
        std::string sent = peer.Received();
        EXPECT_EQ(sent.substr(0, sent.find(';') + 1),
                  "TB24," + std::to_string(long(c.height * 100 + 0.5)) + ",50000;");
        EXPECT_EQ(job.frame.questions.size(), 1u);
        if (!c.ok) {
            EXPECT_TRUE(p.HasCommError());
            EXPECT_FALSE(p.MarksRead());
            // A reading that broke off says what came as well.
            ASSERT_EQ(job.frame.messages.size(), 1u);
            EXPECT_EQ(job.frame.messages[0].rfind("Message: Detection failed.", 0), 0u) << job.frame.messages[0];
            EXPECT_DOUBLE_EQ(job.doc.GetRotation(), 0.0);
            continue;
        }
        EXPECT_EQ(sent.substr(sent.find(';') + 1), "GP;");
        EXPECT_FALSE(p.HasCommError());
        EXPECT_TRUE(p.MarksRead());
        EXPECT_TRUE(job.frame.messages.empty());
        EXPECT_NEAR(job.doc.GetRotation(), -c.skew, 1e-9);
        EXPECT_TRUE(reference->flags & OBJ_MARK_REFERENCE);
        // The offset is P1 less the shift of the reference object, both in millimetres.
        double shift = std::fabs(reference->bbox[1] - y0) / kPointsPerMm;
        EXPECT_NEAR(offset[0], c.skew <= 0 ? c.p1x - shift : c.p1x, 1e-4);
        EXPECT_NEAR(offset[1], c.skew <= 0 ? c.p1y : c.p1y - shift, 1e-4);
    }
}

// A flag left on another object by an earlier reading must not stand in for the reference.
TEST(PlotterMarks, TenethIgnoresAStaleReference)
{
    CutterPeer peer("GP;", {{{"P1:400,400;P2:20400,400;P3:20400,12400;P4:400,12400;OVER;"}},
                            {{"P1:400,400;P2:20400,400;P3:20400,12400;P4:400,12400;OVER;"}}});
    WriteConfig({{"DeviceType", "1"}, {"PortName", peer.slave}});
    Job job;
    job.frame.answerYes = true;
    PathObject* stale = job.Rect(600, 600, 700, 900);
    stale->flags |= OBJ_MARK_REFERENCE;
    PathObject* reference = job.Rect(0, 0, 100, 50);
    cPlotter p(&job.doc);
    p.ResetDriverDefaults();
    p.tenethContourcut = 1;
    float offset[2] = {-1, -1};
    p.BeginJob();
    p.ContourCutTeneth(offset);
    p.FinishJob();
    EXPECT_FALSE(stale->flags & OBJ_MARK_REFERENCE);
    EXPECT_TRUE(reference->flags & OBJ_MARK_REFERENCE);
    // No skew: the artwork is not turned, so the reference object did not move.
    EXPECT_FLOAT_EQ(offset[0], 10);
    EXPECT_FLOAT_EQ(offset[1], 10);
}

}  // namespace
