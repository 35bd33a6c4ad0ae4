#include "SketchEngine.h"
#include "TestSketchServices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <random>

using namespace sketch;
using sketch::test::TestSketchServices;
using Picture = std::vector<std::string>;

namespace {

// Which of the window's fast views the fake offers: the engine must give the same result
// whichever it gets. GreyBlocks makes the grey levels a few columns and one row at a time, as
// for a huge picture, so that the blocks' edges fall inside these small ones.
struct Access {
    bool SourceBuffer;
    bool ResultBuffer;
    bool EffectValue = false;
    bool GreyBlocks = false;
};

std::string AccessName(const ::testing::TestParamInfo<Access>& info) {
    return std::string(info.param.SourceBuffer ? "SourceView" : "SourcePixels")
        + (info.param.ResultBuffer ? "ResultView" : "ResultPixels")
        + (info.param.EffectValue ? "EffectValue" : "") + (info.param.GreyBlocks ? "GreyBlocks" : "");
}

// A run state whose grey levels are made as `access` asks.
SketchRunState RunStateFor(const Access& access) {
    SketchRunState state;
    if (access.GreyBlocks) {
        state.Grey.WholePixels = 0;
        state.Grey.BlockColumns = 3;
    }
    return state;
}

class Sketch : public ::testing::TestWithParam<Access> {
protected:
    void SetUp() override {
        fake_.OfferSourceBuffer = GetParam().SourceBuffer;
        fake_.OfferResultBuffer = GetParam().ResultBuffer;
        fake_.OfferEffectValue = GetParam().EffectValue;
        state_ = RunStateFor(GetParam());
    }
    // Effect index reads are counted only when it is read through the call.
    bool CountsEffectReads() const { return !GetParam().EffectValue; }
    void UseGrey(const std::vector<std::vector<int>>& rows) {
        fake_.SetGreySource(rows);
        fake_.MatchResultToSource();
    }
    SketchResult RunOne() { return SketchPattern1(fake_, state_); }
    SketchResult RunTwo() { return SketchPattern2(fake_, state_); }

    TestSketchServices fake_;
    SketchRunState state_;
};

// Pattern 1 written out plainly over a grid of grey levels: the column pass for columns
// [0, columns), then the row pass for rows [0, rows).
Picture ReferencePatternOne(const std::vector<std::vector<int>>& grey, int d, int columns, int rows) {
    const int h = static_cast<int>(grey.size());
    const int w = h ? static_cast<int>(grey[0].size()) : 0;
    Picture out(static_cast<std::size_t>(h), std::string(static_cast<std::size_t>(w), '.'));
    for (int x = 0; x < columns; ++x)
        for (int y = 0; y + 1 < h; ++y)
            if (std::abs(grey[y][x] - grey[y + 1][x]) > d)
                out[y][x] = '#';
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x + 1 < w; ++x)
            if (std::abs(grey[y][x] - grey[y][x + 1]) > d)
                out[y][x] = '#';
    return out;
}

std::vector<std::vector<int>> NoiseGrey(int w, int h, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::vector<int>> grey(
        static_cast<std::size_t>(h), std::vector<int>(static_cast<std::size_t>(w)));
    for (auto& row : grey)
        for (int& g : row)
            g = static_cast<int>(random() % 256);
    return grey;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(AllAccess, Sketch,
    ::testing::Values(Access { false, false }, Access { true, false }, Access { false, true },
        Access { true, true }, Access { true, true, true }, Access { true, false, false, true },
        Access { true, true, true, true }),
    AccessName);

TEST_P(Sketch, PatternOneMarksTheUpperAndLeftPixelOfEachEdge) {
    UseGrey({ { 10, 10, 50 }, { 10, 40, 50 }, { 80, 40, 50 } });
    fake_.Effect = 20;
    EXPECT_EQ(RunOne().Outcome, SketchOutcome::Finished);
    EXPECT_EQ(fake_.ResultPicture(), (Picture { ".#.", "#..", "#.." }));
    // Each comparison reads the effect index: 3 columns x 2 pairs, 3 rows x 2 pairs.
    if (CountsEffectReads()) {
        EXPECT_EQ(fake_.EffectReads, 12);
    }
}

TEST_P(Sketch, PatternOneTestIsStrict) {
    for (int d : { 19, 20 }) {
        SCOPED_TRACE(d);
        UseGrey({ { 100 }, { 120 } });
        fake_.Effect = d;
        RunOne();
        EXPECT_EQ(fake_.ResultPicture(), (d == 19 ? Picture { "#", "." } : Picture { ".", "." }));
    }
}

TEST_P(Sketch, PatternOneLeavesAUniformPictureEmpty) {
    UseGrey(std::vector<std::vector<int>>(5, std::vector<int>(7, 77)));
    for (int d : { 1, 50, 111 }) {
        fake_.Effect = d;
        RunOne();
        EXPECT_EQ(fake_.ResultPicture(), Picture(5, "......."));
    }
}

TEST_P(Sketch, PatternOneOnThinPicturesMakesOnlyOnePassesComparisons) {
    UseGrey({ { 0 }, { 200 }, { 200 }, { 0 } }); // one pixel wide: only the column pass compares
    fake_.Effect = 10;
    RunOne();
    EXPECT_EQ(fake_.ResultPicture(), (Picture { "#", ".", "#", "." }));
    if (CountsEffectReads()) {
        EXPECT_EQ(fake_.EffectReads, 3);
    }
    EXPECT_EQ(state_.ProgressCount, 5);

    UseGrey({ { 0, 200, 200, 0 } }); // one pixel high: only the row pass compares
    fake_.EffectReads = 0;
    RunOne();
    EXPECT_EQ(fake_.ResultPicture(), (Picture { "#.#." }));
    if (CountsEffectReads()) {
        EXPECT_EQ(fake_.EffectReads, 3);
    }
}

TEST_P(Sketch, PatternOneAgreesWithThePlainRuleOnNoise) {
    auto grey = NoiseGrey(37, 23, 5);
    UseGrey(grey);
    fake_.Effect = 90;
    RunOne();
    EXPECT_EQ(fake_.ResultPicture(), ReferencePatternOne(grey, 90, 37, 23));
}

TEST_P(Sketch, PatternTwoThresholdsAndLeavesTheBottomRow) {
    fake_.Background = platform::Rgb(1, 2, 3);
    UseGrey({ { 51, 50, 200 }, { 0, 255, 49 }, { 255, 0, 10 } });
    fake_.Effect = 61; // threshold 50
    EXPECT_EQ(RunTwo().Outcome, SketchOutcome::Finished);
    EXPECT_EQ(fake_.ResultPicture(), (Picture { "o#o", "#o#", "..." }));
    EXPECT_EQ(state_.Colour, platform::Black); // the last pixel set, (2, 1)
}

TEST_P(Sketch, PatternTwoAtTheEndsOfTheEffectRange) {
    fake_.Background = platform::Rgb(1, 2, 3);
    UseGrey({ { 0, 1, 110, 111 }, { 0, 0, 0, 0 } });
    fake_.Effect = 111; // threshold 0: only pure black stays black
    RunTwo();
    EXPECT_EQ(fake_.ResultPicture()[0], "#ooo");
    fake_.Effect = 1; // threshold 110
    RunTwo();
    EXPECT_EQ(fake_.ResultPicture()[0], "###o");
    EXPECT_EQ(fake_.ResultPicture()[1], "....");
}

TEST_P(Sketch, ProgressIsReportedBeforeEachStep) {
    UseGrey({ { 0, 0, 0 }, { 0, 0, 0 } });
    RunOne();
    const std::vector<std::string> start
        = { "Start:off", "Cancel:on", "Bar:shown", "Clear:off", "ClearResult" };
    EXPECT_EQ(std::vector<std::string>(fake_.Log.begin(), fake_.Log.begin() + 5), start);
    std::vector<std::string> expected = start;
    for (int p : { 20, 40, 60, 80, 100 }) {
        expected.push_back("Caption: " + std::to_string(p) + "%");
        expected.push_back("Value:" + std::to_string(p));
        expected.push_back("Yield");
    }
    EXPECT_EQ(fake_.Log, expected);
    EXPECT_EQ(state_.ProgressTotal, 5);
    EXPECT_EQ(state_.ProgressCount, 5);

    fake_.Log.clear();
    RunTwo();
    EXPECT_EQ(fake_.Steps("Caption:"), (std::vector<std::string> { " 33%", " 66%", " 100%" }));
    EXPECT_EQ(fake_.Steps("Value:"), (std::vector<std::string> { "33", "66", "100" }));
}

TEST_P(Sketch, CancelDuringTheRowPassKeepsWhatWasDrawn) {
    auto grey = NoiseGrey(6, 5, 11);
    UseGrey(grey);
    fake_.Effect = 60;
    // Steps 1-6 are the columns, 7-11 the rows: cancel in the yield of row 2's step.
    fake_.OnYield = [&](int step) {
        if (step == 8)
            state_.CancelRequested = true;
    };
    EXPECT_EQ(RunOne().Outcome, SketchOutcome::Cancelled);
    EXPECT_EQ(fake_.ResultPicture(), ReferencePatternOne(grey, 60, 6, 1));
    EXPECT_EQ(fake_.Yields, 8);
    EXPECT_EQ(state_.ProgressCount, 8);
}

TEST_P(Sketch, CancelAtTheLastColumnOfPatternTwo) {
    fake_.Background = platform::Rgb(1, 2, 3);
    UseGrey({ { 200, 200, 200 }, { 0, 0, 0 } });
    fake_.Effect = 50;
    fake_.OnYield = [&](int step) { state_.CancelRequested = step == 3; };
    EXPECT_EQ(RunTwo().Outcome, SketchOutcome::Cancelled);
    EXPECT_EQ(fake_.ResultPicture(), (Picture { "oo.", "..." }));
}

TEST_P(Sketch, EffectIndexMovedDuringAYieldAppliesFromThen) {
    UseGrey({ { 0, 0, 0, 0 }, { 200, 200, 200, 200 } });
    fake_.Effect = 10;
    fake_.OnYield = [&](int step) {
        if (step == 2)
            fake_.Effect = 250;
    };
    RunOne();
    EXPECT_EQ(fake_.ResultPicture(), (Picture { "#...", "...." }));
}

TEST_P(Sketch, EffectIndexIsReadAtEveryComparison) {
    if (!CountsEffectReads())
        GTEST_SKIP() << "the effect index is a variable here";
    UseGrey({ { 0 }, { 200 }, { 0 }, { 200 } });
    fake_.Effect = 10;
    fake_.OnEffectRead = [&](long read) {
        if (read == 1)
            fake_.Effect = 250;
    };
    RunOne();
    EXPECT_EQ(fake_.ResultPicture(), (Picture { "#", ".", ".", "." }));
}

TEST_P(Sketch, SourceShrunkDuringAYield) {
    auto before = NoiseGrey(6, 4, 1);
    auto after = NoiseGrey(3, 2, 2);
    UseGrey(before);
    fake_.Effect = 40;
    // A reduction in the yield of column 2's step: both panes smaller, the result cleared.
    fake_.OnYield = [&](int step) {
        if (step == 3)
            UseGrey(after);
    };
    EXPECT_EQ(RunOne().Outcome, SketchOutcome::Finished);
    // The column loop still runs to the old width (reading -1 beyond the new one); the row
    // loop takes the new height and width.
    Picture expected = ReferencePatternOne(after, 40, 0, 2);
    Picture columns = ReferencePatternOne(after, 40, 3, 0);
    for (int y = 0; y < 2; ++y)
        expected[y][2] = columns[y][2] == '#' ? '#' : expected[y][2];
    EXPECT_EQ(fake_.ResultPicture(), expected);
    EXPECT_EQ(state_.ProgressTotal, 10);
    EXPECT_EQ(fake_.Yields, 6 + 2);
}

TEST_P(Sketch, SourceGrownDuringAYield) {
    auto after = NoiseGrey(6, 5, 4);
    UseGrey(NoiseGrey(3, 2, 3));
    fake_.Effect = 40;
    fake_.OnYield = [&](int step) {
        if (step == 2)
            UseGrey(after);
    };
    RunOne();
    // Columns 1 and 2 of the new picture, then all its rows.
    Picture expected = ReferencePatternOne(after, 40, 0, 5);
    Picture columns = ReferencePatternOne(after, 40, 3, 0);
    for (int x = 1; x < 3; ++x)
        for (int y = 0; y < 5; ++y)
            if (columns[y][x] == '#')
                expected[y][x] = '#';
    EXPECT_EQ(fake_.ResultPicture(), expected);
    // The total stays 5 while 8 steps are made: the figures go past 100.
    EXPECT_EQ(fake_.Steps("Caption:"),
        (std::vector<std::string> { " 20%", " 40%", " 60%", " 80%", " 100%", " 120%", " 140%", " 160%" }));
}

TEST_P(Sketch, ResultSmallerThanTheSourceIgnoresWritesOutside) {
    fake_.SetGreySource(NoiseGrey(8, 6, 9));
    fake_.ResizeResult(3, 2);
    fake_.Effect = 1;
    RunOne();
    RunTwo();
    EXPECT_EQ(fake_.Result.size(), 6u);
}

TEST_P(Sketch, PaneEmptiedDuringAYield) {
    UseGrey(NoiseGrey(5, 5, 8));
    fake_.OnYield = [&](int step) {
        if (step == 2) {
            fake_.SetSource(0, 0, {});
            fake_.ResizeResult(0, 0);
        }
    };
    EXPECT_EQ(RunTwo().Outcome, SketchOutcome::Finished);
    EXPECT_EQ(fake_.Yields, 5);
}

TEST_P(Sketch, TooLargeIsRefusedBeforeAnyWork) {
    for (auto [w, h] : { std::pair { 32768, 1 }, std::pair { 1, 32768 } }) {
        fake_.SetSource(w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w) * h, 0));
        fake_.Log.clear();
        SketchResult one = RunOne();
        SketchResult two = RunTwo();
        EXPECT_EQ(one.Outcome, SketchOutcome::TooLarge);
        EXPECT_EQ(two.Outcome, SketchOutcome::TooLarge);
        EXPECT_NE(one.Message.find("32767"), std::string::npos);
        EXPECT_TRUE(fake_.Log.empty());
    }
    fake_.SetSource(32767, 1, std::vector<std::uint32_t>(32767, 0));
    fake_.MatchResultToSource();
    EXPECT_EQ(RunTwo().Outcome, SketchOutcome::Finished);
}

TEST_P(Sketch, GrowingTooLargeDuringARunEndsIt) {
    UseGrey({ { 0, 0, 0 }, { 200, 200, 200 } });
    fake_.Effect = 10;
    fake_.OnYield = [&](int step) {
        if (step == 2) {
            fake_.SetSource(1, 40000, std::vector<std::uint32_t>(40000, 0));
        }
    };
    EXPECT_EQ(RunOne().Outcome, SketchOutcome::TooLarge);
    EXPECT_EQ(fake_.ResultPicture(), (Picture { "#..", "..." }));
    EXPECT_EQ(fake_.Yields, 2);
}

TEST_P(Sketch, FastViewsGiveTheSameRunAsPixelAccess) {
    // The same run with plain pixel access, for comparison: D moves at some yields.
    auto grey = NoiseGrey(41, 29, 21);
    auto run = [&](TestSketchServices& fake, bool patternOne) {
        fake.SetGreySource(grey);
        fake.MatchResultToSource();
        fake.Effect = 30;
        fake.OnYield = [&fake](int step) { fake.Effect = 1 + (step * 37) % 111; };
        SketchRunState state = RunStateFor(GetParam());
        patternOne ? SketchPattern1(fake, state) : SketchPattern2(fake, state);
    };
    for (bool patternOne : { true, false }) {
        SCOPED_TRACE(patternOne);
        TestSketchServices plain;
        run(plain, patternOne);
        TestSketchServices fast;
        fast.OfferSourceBuffer = GetParam().SourceBuffer;
        fast.OfferResultBuffer = GetParam().ResultBuffer;
        fast.OfferEffectValue = GetParam().EffectValue;
        run(fast, patternOne);
        EXPECT_EQ(fast.ResultPicture(), plain.ResultPicture());
        EXPECT_EQ(fast.Log, plain.Log);
        if (CountsEffectReads()) {
            EXPECT_EQ(fast.EffectReads, plain.EffectReads);
        }
        if (GetParam().ResultBuffer) {
            // Every pixel written through the view lies in a reported area.
            for (int y = 0; y < fast.ResultHeight; ++y)
                for (int x = 0; x < fast.ResultWidth; ++x) {
                    if (fast.ResultAt(x, y) == fast.Background)
                        continue;
                    bool reported = false;
                    for (const platform::Rect& r : fast.Changed)
                        reported |= x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
                    ASSERT_TRUE(reported) << x << "," << y;
                }
        }
    }
}

TEST_P(Sketch, KeptGreyLevelsAreRenewedWhenThePictureChanges) {
    fake_.Background = platform::Rgb(1, 2, 3);
    UseGrey({ { 200, 0 }, { 0, 0 } });
    fake_.Effect = 11; // threshold 100
    RunTwo();
    EXPECT_EQ(fake_.ResultPicture(), (Picture { "o#", ".." }));
    // New content in the same buffer, as a reduction into the same pane may leave it.
    fake_.Source[0] = platform::Rgb(0, 0, 0);
    fake_.Source[1] = platform::Rgb(255, 255, 255);
    ++fake_.SourceGeneration;
    RunTwo();
    EXPECT_EQ(fake_.ResultPicture(), (Picture { "#o", ".." }));
}

TEST_P(Sketch, ValuesWithATopByteAreReadByTheGeneralRule) {
    // Not plain colours: a grey level of their low bytes (top byte 1), or a negative one (top
    // bit set), which the kept byte levels cannot hold.
    for (std::uint32_t odd : { 0x01FFFFFFu, 0x80000005u, 0xFFFFFF01u }) {
        SCOPED_TRACE(odd);
        std::vector<std::uint32_t> pixels = { platform::Rgb(90, 90, 90), odd, platform::Rgb(10, 10, 10), 0u,
            platform::Rgb(200, 200, 200), odd };
        auto run = [&](TestSketchServices& fake, bool patternOne) {
            fake.SetSource(3, 2, pixels);
            fake.MatchResultToSource();
            fake.Effect = 5;
            SketchRunState state = RunStateFor(GetParam());
            patternOne ? SketchPattern1(fake, state) : SketchPattern2(fake, state);
            return fake.ResultPicture();
        };
        for (bool patternOne : { true, false }) {
            TestSketchServices plain;
            EXPECT_EQ(run(fake_, patternOne), run(plain, patternOne));
        }
    }
}

TEST_P(Sketch, EffectIndexOutsideItsRangeDoesNotOverflow) {
    fake_.Background = platform::Rgb(1, 2, 3);
    UseGrey({ { 5, 5 }, { 5, 5 } });
    fake_.Effect = std::numeric_limits<int>::min();
    RunOne();
    EXPECT_EQ(fake_.ResultPicture(), (Picture { "##", "#." }));
    RunTwo();
    EXPECT_EQ(fake_.ResultPicture(), (Picture { "##", ".." }));
    fake_.Effect = std::numeric_limits<int>::max();
    RunOne();
    EXPECT_EQ(fake_.ResultPicture(), (Picture { "..", ".." }));
    RunTwo();
    EXPECT_EQ(fake_.ResultPicture(), (Picture { "oo", ".." }));
}

// Yields that process no events let the engine hold result columns back. Whenever events are
// processed the result must show exactly what the steps so far made, and a new effect index or a
// cancel given there must apply as at any yield.
struct QuietCase {
    const char* Name;
    bool PatternOne;
    int Width;
    // Events are processed in the yield of every step that is a multiple of this.
    int Every;
    // The step in whose yield D becomes 70 (0: never), and the one that cancels (0: never).
    int EffectAt;
    int CancelAt;
    bool EffectValue;
};

class QuietYields : public ::testing::TestWithParam<QuietCase> { };

TEST_P(QuietYields, EventsSeeExactlyTheStepsDone) {
    const QuietCase& c = GetParam();
    constexpr int Height = 9;
    const auto grey = NoiseGrey(c.Width, Height, 31);
    TestSketchServices fake;
    fake.OfferSourceBuffer = true;
    fake.OfferResultBuffer = true;
    fake.OfferEffectValue = c.EffectValue;
    fake.Background = platform::Rgb(1, 2, 3);
    fake.SetGreySource(grey);
    fake.MatchResultToSource();
    fake.Effect = 40;
    // What the steps before `step` made; D is 40 for columns before EffectAt - 1, then 70.
    auto expected = [&](int step) {
        const int done = step - 1;
        if (c.PatternOne)
            return ReferencePatternOne(grey, 40, std::min(done, c.Width), std::max(done - c.Width, 0));
        Picture out(Height, std::string(static_cast<std::size_t>(c.Width), '.'));
        for (int x = 0; x < std::min(done, c.Width); ++x) {
            const int d = c.EffectAt > 0 && x >= c.EffectAt - 1 ? 70 : 40;
            for (int y = 0; y + 1 < Height; ++y)
                out[y][x] = grey[y][x] > 111 - d ? 'o' : '#';
        }
        return out;
    };
    SketchRunState state;
    int seen = 0;
    fake.ProcessesEvents = [&](int step) { return step % c.Every == 0; };
    fake.OnYield = [&](int step) {
        ++seen;
        EXPECT_EQ(step % c.Every, 0);
        EXPECT_EQ(fake.ResultPicture(), expected(step)) << "at step " << step;
        if (step == c.EffectAt)
            fake.Effect = 70;
        if (step == c.CancelAt)
            state.CancelRequested = true;
    };
    const SketchResult result = c.PatternOne ? SketchPattern1(fake, state) : SketchPattern2(fake, state);
    const int steps = c.CancelAt > 0 ? c.CancelAt : c.Width + (c.PatternOne ? Height : 0);
    EXPECT_EQ(result.Outcome, c.CancelAt > 0 ? SketchOutcome::Cancelled : SketchOutcome::Finished);
    EXPECT_EQ(fake.Yields, steps);
    EXPECT_EQ(seen, steps / c.Every);
    EXPECT_EQ(fake.ResultPicture(), expected(c.CancelAt > 0 ? c.CancelAt : steps + 1));
}

INSTANTIATE_TEST_SUITE_P(Cases, QuietYields,
    ::testing::Values(QuietCase { "PatternTwoEverySeventh", false, 100, 7, 0, 0, true },
        QuietCase { "PatternTwoNewEffectThenCancel", false, 100, 5, 35, 80, true },
        QuietCase { "PatternTwoNewEffectThroughCalls", false, 100, 5, 35, 0, false },
        QuietCase { "PatternTwoNoEventsAtAll", false, 100, 1000, 0, 0, true },
        QuietCase { "PatternOneCancelInTheRowPass", true, 70, 4, 0, 76, true },
        QuietCase { "PatternOneThroughCalls", true, 70, 6, 0, 0, false }),
    [](const ::testing::TestParamInfo<QuietCase>& info) { return std::string(info.param.Name); });

TEST(SketchCaption, BlankForTheSign) {
    EXPECT_EQ(PercentCaption(37), " 37%");
    EXPECT_EQ(PercentCaption(0), " 0%");
    EXPECT_EQ(PercentCaption(100), " 100%");
    EXPECT_EQ(PercentCaption(-5), "-5%");
}
