// The trace's checks, its refusal for memory, its cancel, and what it gives for simple shapes.
#include "VectorTestSupport.h"

#include "pictures/Trace.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>

namespace {

using pictures::InkBitmap;
using pictures::TraceOutcome;

// Noise: a dense drawing whose trace needs hundreds of megabytes and takes a while.
InkBitmap Noise(int width, int height) {
    InkBitmap bitmap = InkBitmap::Create(width, height).value();
    std::mt19937_64 random(5);
    // Writes whole words of 64 pixels. At width 3000 a row has 47 words and the last holds 56
    // pixels, so its random bits are masked to keep the padding clear.
    for (int y = 0; y < height; ++y)
        for (int i = 0; i < bitmap.WordsPerRow(); ++i)
            bitmap.Row(y)[i] = random() & (i + 1 == bitmap.WordsPerRow() ? bitmap.LastWordMask() : ~0ul);
    return bitmap;
}

// With WNOHANG, waitpid gives 0 while a child still runs and its id when it has ended but was not
// yet collected. Only -1 with ECHILD shows that every child is both ended and collected.
bool NoChildLeft() {
    return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

TEST(Trace, RefusesJunkParametersAndAnEmptyBitmap) {
    const InkBitmap bitmap = vectortest::FromRows({ "##", "##" });
    const struct {
        pictures::TraceParameters Parameters;
        const char* Message;
    } cases[] = {
        { { -1, 1.0, true, 0.2 }, "The turdsize must be 0 or more." },
        { { 2, -0.5, true, 0.2 }, "The alphamax must be a number of 0 or more." },
        { { 2, std::nan(""), true, 0.2 }, "The alphamax must be a number of 0 or more." },
        { { 2, 1.0, true, INFINITY }, "The opttolerance must be a number of 0 or more." },
    };
    // NaN compares false with every number, so a plain "less than 0" check would let it through;
    // infinity is not below 0 either. Both have to be refused by name of the parameter.
    for (const auto& c : cases) {
        const pictures::TraceResult result = pictures::Trace(bitmap, c.Parameters);
        EXPECT_EQ(result.Outcome, TraceOutcome::Failed);
        EXPECT_EQ(result.Message, c.Message);
    }
    EXPECT_EQ(pictures::Trace(InkBitmap {}, {}).Outcome, TraceOutcome::Failed);
}

TEST(Trace, ADrawingThatDoesNotFitIsRefusedBeforeAnythingBig) {
    const InkBitmap bitmap = Noise(3000, 2000);
    // Taken after the bitmap exists, so its own memory is not counted. ru_maxrss is the peak so
    // far, in kilobytes on Linux, which makes the limit below 32 MB.
    rusage before {};
    getrusage(RUSAGE_SELF, &before);
    bool progressed = false;
    pictures::TraceControl control;
    // Appears as "50 MB" in the expected message, so a megabyte there is a million bytes. The
    // estimate must come out more than ten times as large.
    control.AvailableBytes = 50'000'000;
    control.Progress = [&](double) { progressed = true; };
    const pictures::TraceResult result = pictures::Trace(bitmap, {}, control);
    rusage after {};
    getrusage(RUSAGE_SELF, &after);

    EXPECT_EQ(result.Outcome, TraceOutcome::NotEnoughMemory);
    EXPECT_THAT(result.Message,
        testing::MatchesRegex("There is not enough memory to trace it \\(it needs about [0-9]+ MB; 50 MB are "
                              "available\\); a larger turdsize needs less\\."));
    EXPECT_GT(result.EstimatedBytes, 500'000'000u);
    EXPECT_TRUE(result.Drawing.Curves.empty());
    EXPECT_FALSE(progressed) << "potrace ran";
    // The estimate needs two planes of 0.8 MB; nothing near the hundreds of megabytes of a trace.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 32 * 1024);
    // A larger turdsize lowers the estimate.
    pictures::TraceParameters coarse;
    coarse.TurdSize = 20;
    EXPECT_LT(pictures::EstimateTraceBytes(bitmap, coarse), result.EstimatedBytes);
}

TEST(Trace, CancellingEndsTheTraceAndItsProcess) {
    const InkBitmap bitmap = Noise(2500, 2500);
    std::atomic<bool> cancel { false };
    pictures::TraceControl control;
    control.Cancel = &cancel;
    // Raising the flag from the progress callback makes the cancel arrive during the trace, not
    // before it. The large noise bitmap leaves work still to do at that moment.
    control.Progress = [&](double) { cancel = true; }; // as soon as potrace is under way
    const pictures::TraceResult result = pictures::Trace(bitmap, {}, control);
    EXPECT_EQ(result.Outcome, TraceOutcome::Cancelled);
    EXPECT_EQ(result.Message, "The trace was cancelled.");
    EXPECT_TRUE(result.Drawing.Curves.empty());
    EXPECT_TRUE(NoChildLeft());
}

TEST(Trace, ASquareWithAHoleIsAnOutlineAndAHoleInPictureCoordinates) {
    InkBitmap bitmap = InkBitmap::Create(40, 30).value();
    // Ink covers columns 10 to 29 and rows 5 to 24, less a hole at columns 15 to 24 and rows 10 to
    // 19.
    for (int y = 5; y < 25; ++y)
        for (int x = 10; x < 30; ++x)
            bitmap.SetInk(x, y, x < 15 || x >= 25 || y < 10 || y >= 20);
    bool done = false;
    double last = 0;
    pictures::TraceControl control;
    // Fractions may repeat but not fall. As done is overwritten at each call, it ends up true only
    // if the last report was exactly 1.
    control.Progress = [&](double fraction) {
        EXPECT_GE(fraction, last);
        last = fraction;
        done = fraction == 1.0;
    };
    const pictures::TraceResult result = pictures::Trace(bitmap, {}, control);
    ASSERT_EQ(result.Outcome, TraceOutcome::Traced) << result.Message;
    EXPECT_TRUE(done);
    EXPECT_TRUE(NoChildLeft());
    const pictures::TracedDrawing& drawing = result.Drawing;
    EXPECT_EQ(drawing.Width, 40);
    EXPECT_EQ(drawing.Height, 30);
    // An assertion that stops the test, since the lines below index both curves.
    ASSERT_EQ(drawing.Curves.size(), 2u);
    EXPECT_FALSE(drawing.Curves[0].Hole);
    EXPECT_TRUE(drawing.Curves[1].Hole);
    // Each curve's points lie on its square's outline, top-left origin, y downwards.
    const float boxes[2][4] = { { 10, 5, 30, 25 }, { 15, 10, 25, 20 } };
    // The boxes run along pixel edges: ink columns 10 to 29 span x from 10 to 30. The order
    // matches the curves, outline first and then the hole.
    for (int c = 0; c < 2; ++c) {
        const pictures::TracedCurve& curve = drawing.Curves[c];
        for (std::uint32_t s = curve.First; s < curve.First + curve.Segments; ++s) {
            // A segment owns three points in the shared array and the third is its end, so segment
            // 4 ends at Points[14]. The other two are not checked.
            const pictures::TracedPoint& end = drawing.Points[3 * s + 2];
            EXPECT_GE(end.X, boxes[c][0] - 0.01f);
            EXPECT_GE(end.Y, boxes[c][1] - 0.01f);
            EXPECT_LE(end.X, boxes[c][2] + 0.01f);
            EXPECT_LE(end.Y, boxes[c][3] + 0.01f);
        }
    }
}

} // namespace
