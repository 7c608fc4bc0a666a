// Where the unused media begins, as work is cut and the user places the next job: the next job at
// the offset never lies over earlier work, and work at the roll's edge starts past all of it.
#include "cutting/UnusedMedia.h"
#include "document/cMainFrameLink.h"
#include "../device/PortTestSupport.h"
#include "TestEnv.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct Expect {
    double along, across, clear, edge;
};

void ExpectState(const UnusedMedia& m, const Expect& e)
{
    EXPECT_DOUBLE_EQ(m.along, e.along);
    EXPECT_DOUBLE_EQ(m.across, e.across);
    EXPECT_DOUBLE_EQ(m.clearAlong, e.clear);
    EXPECT_DOUBLE_EQ(m.EdgeAlong(), e.edge);
}

// A job 200 mm along and 160 mm across (its gap of 2 mm included along), cut at (along, across).
MediaUse Job(double along, double across, double length = 202, double width = 160)
{
    return {along, along + length, across, across + width};
}

TEST(UnusedMedia, EachStepLeavesTheOffsetWhereTheMediaIsUnused)
{
    struct Step {
        const char* what;
        std::function<void(UnusedMedia&)> act;
        Expect after;
    };
    const std::vector<Step> walk = {
        {"new media", [](UnusedMedia& m) { m.SetByUser(0, 0); }, {0, 0, 0, 0}},
        {"a job at the offset", [](UnusedMedia& m) { m.Used(Job(0, 0)); }, {202, 0, 202, 202}},
        {"the next job beside it", [](UnusedMedia& m) { m.NextAt(162, Job(0, 0)); }, {0, 162, 202, 202}},
        {"a shorter job beside", [](UnusedMedia& m) { m.Used(Job(0, 162, 102)); }, {102, 162, 202, 202}},
        // Tiles start at the roll's edge, past all work; the place beside the jobs stays free.
        {"tiles at the roll's edge", [](UnusedMedia& m) { m.Used(Job(202, 0, 202, 150)); }, {102, 162, 404, 404}},
        // Past all work nothing lies beside the place any more: the next job starts at the roll's
        // edge again.
        {"tiles across the whole roll", [](UnusedMedia& m) { m.Used(Job(404, 0, 100, 600)); }, {504, 0, 504, 504}},
        // An offset nearer the roll's edge than the free media: past all work.
        {"a job beside, then an offset nearer the edge",
         [](UnusedMedia& m) {
             m.Used(Job(504, 162));
             m.NextAt(40, Job(504, 162));
         },
         {706, 40, 706, 706}},
        {"the offset the job had, after it", [](UnusedMedia& m) {
             m.Used(Job(706, 40));
             m.NextAt(40, Job(706, 40));
         },
         {908, 40, 908, 908}},
        {"a page feed keeps the offset across", [](UnusedMedia& m) { m.NewOrigin(910); }, {0, 40, 0, 0}},
        {"the jog's place", [](UnusedMedia& m) { m.SetByUser(95, 12); }, {95, 12, 95, 95}},
        {"an offset typed beside earlier work keeps it",
         [](UnusedMedia& m) {
             m.Used(Job(95, 12));
             m.SetByUser(0, 400);
         },
         {0, 400, 297, 297}},
        {"a cut-off takes all before it", [](UnusedMedia& m) { m.CutOff(350); }, {350, 400, 350, 350}},
        {"back to the edge: past all work", [](UnusedMedia& m) { m.NextAt(0, Job(350, 400)); }, {350, 0, 350, 350}},
    };
    UnusedMedia m;
    m.SetByUser(500, 300);
    for (const Step& s : walk) {
        SCOPED_TRACE(s.what);
        s.act(m);
        ExpectState(m, s.after);
    }
}

// Page feeds move the cutter's origin along the roll: the roll ends that much sooner, until the
// user says new media is loaded. 0, 0 typed on such a roll asks.
TEST(UnusedMedia, PageFeedsUseUpTheRollUntilNewMedia)
{
    UnusedMedia m;
    m.Used(Job(0, 0));
    m.NewOrigin(202);
    m.Used(Job(0, 0));
    m.NewOrigin(210.5);
    EXPECT_DOUBLE_EQ(m.fedAlong, 412.5);
    EXPECT_DOUBLE_EQ(m.along, 0);
    EXPECT_FALSE(m.PlaceAt(30, 0).Asks()) << "past the origin the roll is unused";
    m.SetByUser(30, 0);
    EXPECT_DOUBLE_EQ(m.fedAlong, 412.5) << "an offset on the same roll";
    EXPECT_TRUE(m.PlaceAt(0, 0).fedRoll);
    m.SetByUser(0, 0);
    EXPECT_DOUBLE_EQ(m.fedAlong, 412.5) << "0, 0 on the same roll";
    m.NewMedia(0, 0);
    EXPECT_DOUBLE_EQ(m.fedAlong, 0) << "new media";
    EXPECT_FALSE(m.PlaceAt(0, 0).Asks());
}

// A job stopped part-way counts as used to its whole extent; a job beside it ends with a page feed,
// which takes the media past everything the head reached since the last feed: the stopped job's
// part among it. The roll is counted from past both, never from past the job beside alone.
TEST(UnusedMedia, APageFeedAfterAStoppedJobGoesPastItToo)
{
    UnusedMedia m;
    m.Used(Job(0, 0, 8102, 200));
    m.NextAt(202, Job(0, 0, 8102, 200));
    ASSERT_DOUBLE_EQ(m.along, 0) << "beside the stopped job";
    m.Used(Job(0, 202, 166));
    m.NewOrigin(166);
    EXPECT_DOUBLE_EQ(m.fedAlong, 8102);
    EXPECT_DOUBLE_EQ(m.along, 0);
    EXPECT_DOUBLE_EQ(m.across, 0) << "fresh media: nothing to go beside";
    // Work past the feed's own reach counts; work behind it changes nothing.
    m.Used(Job(0, 0, 300));
    m.NewOrigin(450);
    EXPECT_DOUBLE_EQ(m.fedAlong, 8552);
}

// A job placed beside the last one (the feed dialog's next free offset) takes the strip beside it;
// once the work lies behind the place (a job that reaches past it, a page feed, a cut-off) the
// next job starts at the offset across the user works from again: 0, or a margin typed.
TEST(UnusedMedia, APlaceBesideLastsWhileWorkLiesBesideIt)
{
    for (const double margin : {0.0, 25.0}) {
        SCOPED_TRACE(margin);
        UnusedMedia m;
        m.SetByUser(0, margin);
        m.Used(Job(0, margin));
        m.NextAt(margin + 162, Job(0, margin));
        EXPECT_DOUBLE_EQ(m.across, margin + 162) << "beside the first job";
        EXPECT_DOUBLE_EQ(m.EdgeAcross(), margin);
        // A shorter job beside: the next one still goes beside the first, behind it.
        m.Used(Job(0, margin + 162, 102));
        EXPECT_DOUBLE_EQ(m.along, 102);
        EXPECT_DOUBLE_EQ(m.across, margin + 162);
        // One that reaches past the first job: from its end on the whole width is free.
        m.Used(Job(102, margin + 162, 202));
        EXPECT_DOUBLE_EQ(m.along, 304);
        EXPECT_DOUBLE_EQ(m.across, margin) << "back where the user works from";

        // A page feed while the next job is to go beside the last one.
        m.Used(Job(304, margin));
        m.NextAt(margin + 162, Job(304, margin));
        ASSERT_DOUBLE_EQ(m.across, margin + 162);
        m.NewOrigin(506);
        EXPECT_DOUBLE_EQ(m.along, 0);
        EXPECT_DOUBLE_EQ(m.across, margin) << "fresh media";
        // The feed dialog's choice on fresh media: the place it offers lasts for one job, a value
        // of the user's own from then on.
        m.ChooseAcross(margin + 162, true);
        EXPECT_DOUBLE_EQ(m.across, margin + 162);
        m.NewOrigin(210);
        EXPECT_DOUBLE_EQ(m.across, margin);
        m.ChooseAcross(40, false);
        m.NewOrigin(210);
        EXPECT_DOUBLE_EQ(m.across, 40) << "the user's own";
        // A cut-off leaves fresh media too; the user's typed place is the user's own.
        m.SetByUser(0, margin);
        m.Used(Job(0, margin));
        m.NextAt(margin + 162, Job(0, margin));
        m.CutOff(202);
        m.ChooseAcross(m.EdgeAcross(), false);
        EXPECT_DOUBLE_EQ(m.across, margin);
    }
}

// The roll goes on under another cutter: the page feeds of the last one are part of the offset
// along now, so the panel and the question before a job past the roll's end name one number; all
// before the old origin counts as used.
TEST(UnusedMedia, AnotherCutterCountsTheFedRollInTheOffset)
{
    UnusedMedia m;
    m.Used(Job(0, 0));
    m.NewOrigin(202);
    m.Used(Job(0, 0, 300));
    m.NewOrigin(300);
    m.SetByUser(50, 0);
    ASSERT_DOUBLE_EQ(m.fedAlong, 502);
    m.OtherCutter();
    EXPECT_DOUBLE_EQ(m.fedAlong, 0);
    EXPECT_DOUBLE_EQ(m.along, 552);
    EXPECT_DOUBLE_EQ(m.EdgeAlong(), 552);
    EXPECT_TRUE(m.PlaceAt(10, 0).overWork) << "the media the page feeds took is used";
    EXPECT_DOUBLE_EQ(m.PlaceAt(10, 0).reach, 502);
    EXPECT_FALSE(m.PlaceAt(560, 0).Asks());
    // Nothing fed: nothing changes.
    const UnusedMedia before = m;
    m.OtherCutter();
    EXPECT_DOUBLE_EQ(m.along, before.along);
    EXPECT_DOUBLE_EQ(m.workAlong, before.workAlong);
}

// Where the user may place the next job without a question: past all work, beside and behind the
// offset, beyond the work across. Anywhere else the work it would lie over is named, and the place
// past it at that offset across.
TEST(UnusedMedia, APlaceOverEarlierWorkIsFoundWithHowFarTheWorkReaches)
{
    UnusedMedia m;
    m.Used(Job(0, 0, 502.5, 150));     // job 1: 0-502.5 along, 0-150 across
    m.NextAt(152, Job(0, 0, 502.5, 150));   // the next job beside it
    ASSERT_DOUBLE_EQ(m.along, 0);
    ASSERT_DOUBLE_EQ(m.across, 152);
    const struct {
        const char* what;
        double along, across;
        bool over;
        double reach;
    } cases[] = {
        {"where the offset stands", 0, 152, false, 0},
        {"beside job 1, further across", 40, 300, false, 0},
        {"0 across, the along field untouched", 0, 0, true, 502.5},
        {"nearer the edge, part way along job 1", 200, 100, true, 502.5},
        {"past job 1 at the edge", 502.5, 0, false, 0},
        {"past job 1, across", 600, 20, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const UnusedMedia::Placing p = m.PlaceAt(c.along, c.across);
        EXPECT_EQ(p.overWork, c.over);
        if (c.over) {
            EXPECT_DOUBLE_EQ(p.reach, c.reach);
            EXPECT_FALSE(m.PlaceAt(p.reach, c.across).Asks()) << "past the work nothing is asked";
            EXPECT_NE(PlacingQuestion(m, p, c.along, c.across).Find("reaches 502.50 mm along"), wxNOT_FOUND);
        }
    }
    // A job beside job 1 moves the offset past it; behind the beside place the work is job 2.
    m.Used(Job(0, 152, 202, 100));
    const UnusedMedia::Placing behind = m.PlaceAt(100, 160);
    EXPECT_TRUE(behind.overWork);
    EXPECT_DOUBLE_EQ(behind.reach, 202);
    // Beyond all work across, the whole length is unused.
    EXPECT_FALSE(m.PlaceAt(0, 260).Asks());
    // New media: nothing is over anything.
    m.NewMedia(30, 0);
    EXPECT_FALSE(m.PlaceAt(0, 0).Asks());
    EXPECT_DOUBLE_EQ(m.EdgeAlong(), 30);
}

// A sign cut 300 mm across from the roll's edge leaves the strip at the edge beside it free: a place
// there is taken without a question; a job too wide for the strip has the sign in its way, one that
// fits has not; tiles, which start at the roll's edge over its whole width, still start past the
// sign. Once a job is cut beside it, the edge is work too.
TEST(UnusedMedia, APlaceBesideWorkNearerTheEdgeIsFree)
{
    UnusedMedia m;
    m.SetByUser(0, 300);
    m.Used(Job(0, 300, 502.5, 150.5));
    EXPECT_FALSE(m.PlaceAt(0, 0).Asks());
    EXPECT_FALSE(m.PlaceAt(100, 200).Asks());
    EXPECT_TRUE(m.PlaceAt(100, 350).overWork);
    m.SetByUser(0, 0);
    ExpectState(m, {0, 0, 502.5, 502.5});
    EXPECT_DOUBLE_EQ(m.WorkInTheWay(0, 0, 350), 502.5) << "a job 350 mm across reaches the sign";
    EXPECT_DOUBLE_EQ(m.WorkInTheWay(0, 0, 250), 0) << "one 250 mm across fits beside it";
    EXPECT_DOUBLE_EQ(m.WorkInTheWay(502.5, 0, 600), 0) << "past the sign";
    m.Used(Job(0, 0, 402, 250));
    EXPECT_GE(m.along, 502.5);
    EXPECT_TRUE(m.PlaceAt(0, 0).overWork);
    EXPECT_DOUBLE_EQ(m.PlaceAt(0, 0).reach, 502.5);
}

// A job stopped part-way (counted to its whole extent, 20-4070.5 mm along, 77-277.5 mm across) and
// the offset then placed beside it, nearer the roll's edge than it begins (82 x 55 mm). Whatever is
// cut next (a job in the strip beside it, one the user let reach it, a contour cut from the cutter's
// origin, test cuts at the roll's edge; then the feed dialog's place beside the job or the offset it
// had), a job at the stored offset afterwards, narrow or wide, lies over no earlier work unless it is
// asked about first.
TEST(UnusedMedia, WorkBesideEarlierWorkLeavesTheNextJobOffBoth)
{
    const MediaUse stopped{20, 4070.5, 77, 277.5};
    const MediaUse strip{82, 104, 55, 75};
    const struct {
        const char* what;
        std::vector<MediaUse> cut;
        double nextAcross;   // the feed dialog's offset after the last piece, or -1 for none
    } cases[] = {
        {"a job in the strip beside it", {strip}, -1},
        {"a job let reach it", {{82, 244, 55, 255}}, -1},
        {"a contour cut from the cutter's origin", {{0, 162, 0, 140}}, -1},
        {"a job in the strip, then the place beside it", {strip}, 75},
        {"a job in the strip, then the offset it had", {strip}, 55},
        {"a contour cut, then a job in the strip", {{0, 162, 0, 140}, {162, 184, 55, 75}}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UnusedMedia m;
        m.SetByUser(20, 77);
        m.Used(stopped);
        ASSERT_FALSE(m.PlaceAt(82, 55).Asks()) << "beside the stopped job, nearer the edge";
        m.SetByUser(82, 55);
        std::vector<MediaUse> work = {stopped};
        for (const MediaUse& w : c.cut) {
            m.Used(w);
            work.push_back(w);
        }
        if (c.nextAcross >= 0)
            m.NextAt(c.nextAcross, c.cut.back());
        // Test cuts at the roll's edge start past all work and leave it so.
        for (const bool testCuts : {false, true}) {
            if (testCuts) {
                const MediaUse patterns{m.EdgeAlong(), m.EdgeAlong() + 30, 0, 40};
                m.Used(patterns);
                work.push_back(patterns);
            }
            for (const double width : {15.0, 200.0}) {
                const MediaUse next{m.along, m.along + 100, m.across, m.across + width};
                const bool asked = m.WorkInTheWay(m.along, m.across, m.across + width) > 0;
                for (const MediaUse& w : work) {
                    const bool over = next.alongStart < w.alongEnd - 0.05 && w.alongStart < next.alongEnd - 0.05 &&
                                      next.acrossStart < w.acrossEnd - 0.05 && w.acrossStart < next.acrossEnd - 0.05;
                    EXPECT_TRUE(!over || asked)
                        << (testCuts ? "after test cuts, " : "") << "a job " << width << " mm across at the offset "
                        << m.along << " x " << m.across << " lies over work at " << w.alongStart << "-" << w.alongEnd
                        << " x " << w.acrossStart << "-" << w.acrossEnd << " without a question";
                }
            }
        }
    }
}

// The placing question speaks the user's display unit.
TEST(UnusedMedia, ThePlacingQuestionSpeaksTheDisplayUnit)
{
    UnusedMedia m;
    m.Used(Job(0, 0, 202, 160));
    const UnusedMedia::Placing p = m.PlaceAt(25.4, 0);
    ASSERT_TRUE(p.overWork);
    const wxString inch = PlacingQuestion(m, p, 25.4, 0, 2, 4);
    EXPECT_NE(inch.Find("reaches 7.9528 inch along"), wxNOT_FOUND) << inch;
    EXPECT_NE(inch.Find("a job at 1.0000 inch along and 0.0000 inch across"), wxNOT_FOUND) << inch;
    EXPECT_EQ(inch.Find(" mm"), wxNOT_FOUND) << inch;
    const wxString mm = PlacingQuestion(m, p, 25.4, 0);
    EXPECT_NE(mm.Find("a job at 25.40 mm along and 0.00 mm across"), wxNOT_FOUND) << mm;
}

// Where the head went since the last page feed (a jog, the move to a typed offset) is where the
// next page feed takes the media from, when it lies past the work; the feed starts the count anew.
TEST(UnusedMedia, APageFeedGoesPastWhereTheHeadWent)
{
    UnusedMedia m;
    m.HeadWent(40);
    m.HeadWent(10);
    EXPECT_DOUBLE_EQ(m.headAlong, 40);
    m.Used(Job(0, 0, 18, 68));
    m.NewOrigin(18);
    EXPECT_DOUBLE_EQ(m.fedAlong, 40);
    EXPECT_DOUBLE_EQ(m.headAlong, 0);
    m.NewOrigin(20);
    EXPECT_DOUBLE_EQ(m.fedAlong, 60);
}

// Without a frame to ask, a place over earlier work goes past it; the answers Yes and No.
TEST(UnusedMedia, PlacingOverEarlierWorkGoesPastItUnlessTheUserSaysNewMedia)
{
    struct Answer : cMainFrameLink {
        bool yes = false;
        int asked = 0;
        bool AskYesNo(const wxString&, const wxString&) override
        {
            ++asked;
            return yes;
        }
    };
    UnusedMedia start;
    start.Used(Job(0, 0, 405, 160));
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "new media" : "the same roll");
        UnusedMedia m = start;
        Answer frame;
        frame.yes = yes;
        double along = 100, across = 0;
        PlaceByUser(m, &along, &across, &frame);
        EXPECT_EQ(frame.asked, 1);
        EXPECT_DOUBLE_EQ(along, yes ? 100 : 405);
        EXPECT_DOUBLE_EQ(m.along, along);
        EXPECT_DOUBLE_EQ(m.workAlong, yes ? 0 : 405);
    }
    UnusedMedia m = start;
    double along = 10, across = 0;
    PlaceByUser(m, &along, &across, nullptr);
    EXPECT_DOUBLE_EQ(along, 405) << "no one to ask: past the work";
}

// "config.xml" that cannot be written: the session keeps what was to be stored, and a new session
// reads the file again; the session's end stores what it kept once the file can be written.
TEST(UnusedMedia, WhatCannotBeStoredIsKeptForTheSession)
{
    const wxString dir = testenv::UseFreshHome();
    porttest::WriteConfig({{"FolieOffsetX", "12"}});
    UnusedMedia::NewSession();
    UnusedMedia m = UnusedMedia::Stored();
    m.Used(Job(12, 0, 300));
    ASSERT_TRUE(wxMkdir(dir + "/config.xml.tmp"));
    EXPECT_FALSE(m.Store());
    EXPECT_DOUBLE_EQ(UnusedMedia::Stored().along, 312) << "kept";
    EXPECT_EQ(porttest::ReadKey("FolieOffsetX"), "12");
    ASSERT_TRUE(wxRmdir(dir + "/config.xml.tmp"));
    UnusedMedia::EndSession();
    EXPECT_EQ(porttest::ReadKey("FolieOffsetX"), "312.000000") << "stored at the session's end";
    ASSERT_TRUE(wxMkdir(dir + "/config.xml.tmp"));
    m.Used(Job(312, 0, 100));
    EXPECT_FALSE(m.Store());
    UnusedMedia::NewSession();
    EXPECT_DOUBLE_EQ(UnusedMedia::Stored().along, 312) << "a new session reads the file";
    // Kept as the file holds it: a place worked out to more digits than the file keeps is the
    // same in this session and, once stored, after the next start.
    m = UnusedMedia::Stored();
    m.SetByUser(17965.474609375, 10.0002002716064);
    EXPECT_FALSE(m.Store());
    const UnusedMedia session = UnusedMedia::Stored();
    ASSERT_TRUE(wxRmdir(dir + "/config.xml.tmp"));
    UnusedMedia::EndSession();
    EXPECT_EQ(porttest::ReadKey("FolieOffsetX"), "17965.474609");
    const UnusedMedia next = UnusedMedia::Stored();
    EXPECT_EQ(session.along, next.along);
    EXPECT_EQ(session.across, next.across);
    EXPECT_EQ(session.clearAlong, next.clearAlong);
}

TEST(UnusedMedia, SurvivesAsStoredAndSaysWhereTheNextJobStarts)
{
    testenv::UseFreshHome();
    porttest::WriteConfig({{"FolieOffsetX", "12"}});
    UnusedMedia m = UnusedMedia::Stored();
    EXPECT_DOUBLE_EQ(m.along, 12);
    EXPECT_DOUBLE_EQ(m.clearAlong, 0);
    m.Used(Job(12, 0, 300.25));
    ASSERT_TRUE(m.Store());
    const UnusedMedia back = UnusedMedia::Stored();
    EXPECT_DOUBLE_EQ(back.along, 312.25);
    EXPECT_DOUBLE_EQ(back.clearAlong, 312.25);
    EXPECT_EQ(porttest::ReadKey("FolieOffsetX"), "312.250000");
    EXPECT_NE(NextJobStartsText(back).Find("The next job starts 312.25 mm along"), wxNOT_FOUND)
        << NextJobStartsText(back);
}

} // namespace
