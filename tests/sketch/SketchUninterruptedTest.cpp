// The uninterrupted run against the step-by-step run: the same pixels, scan variables and
// progress count for both patterns, whatever the shape, the panes' sizes, the effect index,
// the kind of values and the number of threads, also when the result replaces the source.
#include "SketchEngine.h"
#include "TestSketchServices.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

using namespace sketch;
using sketch::test::TestSketchServices;

namespace {

struct UninterruptedCase {
    const char* Name;
    int Width, Height;
    int ResultWidth, ResultHeight; // -1: the source's size
    int Effect;
    int Threads;
    bool OddValues; // some values with a top byte, read by the general rule
};

std::vector<std::uint32_t> Pixels(int width, int height, bool odd, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (std::uint32_t& p : pixels) {
        // Smooth bands with noise, so that differences fall on both sides of the effect index.
        const std::uint32_t base = random() % 4 * 60 + random() % 30;
        p = platform::Rgb(static_cast<int>(base), static_cast<int>((base + random() % 20) & 0xFF),
            static_cast<int>(base / 2));
        if (odd && random() % 97 == 0)
            p |= random() % 2 ? 0x80000000u : 0x01000000u;
    }
    return pixels;
}

void Prepare(TestSketchServices& fake, const UninterruptedCase& c, const std::vector<std::uint32_t>& pixels) {
    fake.OfferSourceBuffer = true;
    fake.OfferResultBuffer = true;
    fake.OfferEffectValue = true;
    fake.Background = platform::Rgb(1, 2, 3);
    fake.Effect = c.Effect;
    fake.SetSource(c.Width, c.Height, pixels);
    fake.ResizeResult(
        c.ResultWidth < 0 ? c.Width : c.ResultWidth, c.ResultHeight < 0 ? c.Height : c.ResultHeight);
}

class Uninterrupted : public ::testing::TestWithParam<UninterruptedCase> { };

TEST_P(Uninterrupted, GivesTheStepByStepRun) {
    const UninterruptedCase c = GetParam();
    const auto pixels = Pixels(c.Width, c.Height, c.OddValues, 99);
    for (int pattern : { 1, 2 }) {
        SCOPED_TRACE("pattern " + std::to_string(pattern));
        auto run = [pattern](TestSketchServices& fake, SketchRunState& state) {
            return pattern == 1 ? SketchPattern1(fake, state) : SketchPattern2(fake, state);
        };
        TestSketchServices stepped;
        Prepare(stepped, c, pixels);
        SketchRunState steppedState;
        steppedState.Colour = 0x123456; // kept when no pixel is compared
        const SketchResult expected = run(stepped, steppedState);

        TestSketchServices whole;
        Prepare(whole, c, pixels);
        whole.Uninterrupted = true;
        whole.Threads = c.Threads;
        SketchRunState wholeState;
        wholeState.Colour = 0x123456;
        const SketchResult got = run(whole, wholeState);

        EXPECT_EQ(got.Outcome, expected.Outcome);
        ASSERT_EQ(whole.Result, stepped.Result);

        // The same run with the result written over the source.
        if (c.ResultWidth < 0 && c.ResultHeight < 0 && c.Width > 0 && c.Height > 0) {
            TestSketchServices replaced;
            Prepare(replaced, c, pixels);
            replaced.Uninterrupted = true;
            replaced.Threads = c.Threads;
            replaced.ReplaceSource = true;
            SketchRunState replacedState;
            replacedState.Colour = 0x123456;
            run(replaced, replacedState);
            EXPECT_EQ(replaced.Source, stepped.Result);
            EXPECT_EQ(replaced.Yields, 0);
            EXPECT_EQ(replacedState.X, steppedState.X);
            EXPECT_EQ(replacedState.Y, steppedState.Y);
            EXPECT_EQ(replacedState.A, steppedState.A);
            EXPECT_EQ(replacedState.B, steppedState.B);
            EXPECT_EQ(replacedState.Colour, steppedState.Colour);
        }
        EXPECT_EQ(whole.Yields, 0);
        EXPECT_EQ(wholeState.X, steppedState.X);
        EXPECT_EQ(wholeState.Y, steppedState.Y);
        EXPECT_EQ(wholeState.A, steppedState.A);
        EXPECT_EQ(wholeState.B, steppedState.B);
        EXPECT_EQ(wholeState.Colour, steppedState.Colour);
        EXPECT_EQ(wholeState.ProgressCount, steppedState.ProgressCount);
        EXPECT_EQ(wholeState.ProgressTotal, steppedState.ProgressTotal);
        // The run starts as the stepped one does and, when it has rows to do, ends at 100%.
        ASSERT_GE(whole.Log.size(), 5u);
        EXPECT_EQ(std::vector<std::string>(whole.Log.begin(), whole.Log.begin() + 5),
            std::vector<std::string>(stepped.Log.begin(), stepped.Log.begin() + 5));
        if (whole.Log.size() > 5) {
            EXPECT_EQ(whole.Log.back(), "Value:100");
        }
        // Every pixel written lies in a reported area.
        for (int y = 0; y < whole.ResultHeight; ++y)
            for (int x = 0; x < whole.ResultWidth; ++x) {
                if (whole.ResultAt(x, y) == whole.Background)
                    continue;
                bool reported = false;
                for (const platform::Rect& r : whole.Changed)
                    reported |= x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
                ASSERT_TRUE(reported) << x << "," << y;
            }
    }
}

constexpr int IntMin = std::numeric_limits<int>::min();
constexpr int IntMax = std::numeric_limits<int>::max();

INSTANTIATE_TEST_SUITE_P(Cases, Uninterrupted,
    ::testing::Values(UninterruptedCase { "Noise", 67, 45, -1, -1, 10, 1, false },
        UninterruptedCase { "NoiseStrict", 67, 45, -1, -1, 0, 1, false },
        UninterruptedCase { "HighEffect", 67, 45, -1, -1, 111, 1, false },
        UninterruptedCase { "OddValues", 53, 40, -1, -1, 7, 1, true },
        UninterruptedCase { "NegativeEffect", 20, 9, -1, -1, -3, 1, true },
        UninterruptedCase { "EffectIntMin", 9, 7, -1, -1, IntMin, 1, false },
        UninterruptedCase { "EffectIntMax", 9, 7, -1, -1, IntMax, 1, false },
        UninterruptedCase { "OneRow", 31, 1, -1, -1, 5, 1, false },
        UninterruptedCase { "OneColumn", 1, 31, -1, -1, 5, 1, false },
        UninterruptedCase { "OnePixel", 1, 1, -1, -1, -1, 1, false },
        UninterruptedCase { "Empty", 0, 0, -1, -1, 10, 1, false },
        UninterruptedCase { "ResultSmaller", 40, 30, 25, 12, 10, 1, false },
        UninterruptedCase { "ResultLarger", 40, 30, 50, 41, 10, 1, false },
        // Large enough for the threads to share the rows, with a band cut short at the end.
        UninterruptedCase { "Threads", 1201, 1003, -1, -1, 12, 4, true },
        UninterruptedCase { "ThreadsResultSmaller", 1201, 1003, 1100, 977, 12, 5, false }),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(UninterruptedWithoutViews, RunsStepByStep) {
    // Without the fast views the run cannot be made whole; it goes step by step.
    TestSketchServices fake;
    fake.Uninterrupted = true;
    fake.Background = platform::Rgb(1, 2, 3);
    fake.SetGreySource({ { 200, 0, 90 }, { 0, 0, 0 } });
    fake.MatchResultToSource();
    SketchRunState state;
    SketchPattern2(fake, state);
    EXPECT_EQ(fake.Yields, 3);
    EXPECT_EQ(fake.ResultPicture(), (std::vector<std::string> { "o##", "..." }));
}

} // namespace
