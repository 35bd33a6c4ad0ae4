// The view's zoom apart from the window: its steps and limits, the sizes it shows, and the
// zoomed pixels against a slow, obvious area average, every part of a view as in the whole.
#include "PicturePane.h"
#include "ViewZoom.h"
#include "ZoomedPixels.h"

#include "Numbers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QTest>

#include <random>
#include <vector>

namespace {

using app::ViewZoom;
using app::ZoomMapping;

TEST(ZoomSteps, StepByAQuarterStoppingAtActualSizeAndTheLimits) {
    // A step multiplies or divides by 1.25, so one step out from 1.0 gives 1 / 1.25 = 0.8.
    EXPECT_DOUBLE_EQ(ViewZoom::In(1.0), 1.25);
    EXPECT_DOUBLE_EQ(ViewZoom::Out(1.0), 0.8);
    // 0.9 x 1.25 would be 1.125 and 1.1 / 1.25 would be 0.88. Both cross 1.0, so both must land on
    // it instead.
    EXPECT_DOUBLE_EQ(ViewZoom::In(0.9), 1.0) << "a step that passes 100 % stops there";
    EXPECT_DOUBLE_EQ(ViewZoom::Out(1.1), 1.0);
    // 7.0 x 1.25 = 8.75 and 0.11 / 1.25 = 0.088 lie outside the limits and are held at 8.0 and
    // 0.1. A step taken at a limit returns the limit itself.
    EXPECT_DOUBLE_EQ(ViewZoom::In(7.0), 8.0);
    EXPECT_DOUBLE_EQ(ViewZoom::Out(0.11), 0.1);
    EXPECT_DOUBLE_EQ(ViewZoom::In(8.0), 8.0);
    EXPECT_DOUBLE_EQ(ViewZoom::Out(0.1), 0.1);
    // From 100 % the steps come back to it exactly.
    double zoom = 1.0;
    for (int i = 0; i < 5; ++i)
        zoom = ViewZoom::Out(zoom);
    for (int i = 0; i < 5; ++i)
        zoom = ViewZoom::In(zoom);
    // Compared with EXPECT_EQ, not EXPECT_DOUBLE_EQ: after 0.8, 0.64 and so on down to 0.32768 and
    // back, no rounding residue may remain, since 1.0 is the zoom that has to be met exactly.
    EXPECT_EQ(zoom, 1.0);
}

TEST(ZoomSteps, FittingShowsThePictureWholeAtMostAtActualSize) {
    struct Case {
        int Width, Height, RoomWidth, RoomHeight;
    };
    // In the first case the width is tighter: 492 / 4032 is about 0.122 against 684 / 3024, about
    // 0.226. For 1001 x 667 the two ratios nearly agree (0.32967 and 0.32984), so rounding either
    // side up too far would overflow its room. 7 x 5 would fit enlarged but must stay at 1.0, and
    // 5000 x 10 fits at just 0.1.
    const Case cases[] = { { 4032, 3024, 492, 684 }, { 4032, 3024, 624, 877 }, { 3024, 4032, 492, 684 },
        { 1001, 667, 330, 220 }, { 7, 5, 100, 100 }, { 5000, 10, 500, 500 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height));
        const double zoom = ViewZoom::Fitting(c.Width, c.Height, c.RoomWidth, c.RoomHeight);
        EXPECT_LE(zoom, 1.0);
        EXPECT_LE(ViewZoom::Shown(c.Width, zoom), c.RoomWidth);
        EXPECT_LE(ViewZoom::Shown(c.Height, zoom), c.RoomHeight);
        // The tighter side fills its room.
        EXPECT_TRUE(zoom == 1.0 || ViewZoom::Shown(c.Width, zoom) == c.RoomWidth
            || ViewZoom::Shown(c.Height, zoom) == c.RoomHeight);
    }
    // 600 / 32767 is about 0.018, so the lower limit wins and the shown picture is larger than its
    // room.
    EXPECT_EQ(ViewZoom::Fitting(32767, 32767, 600, 600), ViewZoom::Smallest) << "no whole view below 10 %";
    // An empty picture has no ratio to its room, so the answer is plain 1.0.
    EXPECT_EQ(ViewZoom::Fitting(0, 0, 600, 600), 1.0);
    // 5 x 0.1 is only half a pixel, yet a side that has pixels shows at least one; only a side of
    // 0 shows as 0.
    EXPECT_EQ(ViewZoom::Shown(5, 0.1), 1) << "a picture never shows as nothing";
    EXPECT_EQ(ViewZoom::Shown(0, 4.0), 0);
    EXPECT_EQ(ViewZoom::Shown(32767, 8.0), 262136);
}

// The slow, obvious view: each display pixel the rounded mean of the picture pixels whose
// centres its span covers, computed in floating point.
std::uint32_t ReferencePixel(const platform::Surface& picture, const ZoomMapping& m, int x, int y) {
    // Spans are half-open, First included and End not. Each must hold at least one picture pixel,
    // even when enlarging, or the mean below would divide by zero.
    const ZoomMapping::Span columns = m.Column(x);
    const ZoomMapping::Span rows = m.Row(y);
    double sum[3] = {};
    for (int sy = rows.First; sy < rows.End; ++sy)
        for (int sx = columns.First; sx < columns.End; ++sx) {
            const std::uint32_t p = picture.Bits()[sy * picture.Width() + sx];
            sum[0] += p & 0xFF;
            sum[1] += (p >> 8) & 0xFF;
            sum[2] += (p >> 16) & 0xFF;
        }
    const double n = static_cast<double>(columns.End - columns.First) * (rows.End - rows.First);
    // The tests compare pixels for equality, so a mean halfway between two values has to round
    // here the same way as in the renderer.
    auto channel = [&](int c) { return static_cast<std::uint32_t>(platform::RoundHalfEven(sum[c] / n)); };
    // The surface keeps its first channel in the low byte, while QImage wants it in bits 16 to 23,
    // so the outer two change places: 0x030201 becomes 0xFF010203. The top byte is the opaque
    // alpha that pixel() reports for Format_RGB32.
    return 0xFF000000u | channel(0) << 16 | channel(1) << 8 | channel(2);
}

TEST(ZoomedPixels, EveryViewIsTheAreaAverageAndEveryPartAsInTheWhole) {
    // A fixed seed gives the same noise on every run, so a failing size and zoom can be repeated.
    std::mt19937 random(7);
    for (int width = 1; width <= 13; width += 3)
        for (int height = 1; height <= 11; height += 2)
            for (double zoom : { 0.1, 0.3, 0.5, 0.8, 1.25, 2.0, 3.7, 8.0 }) {
                platform::Surface picture(width, height);
                for (int i = 0; i < width * height; ++i)
                    picture.Bits()[i] = random() & 0xFFFFFF;
                // The mapping takes whole shown sizes, not the zoom, so after rounding the two
                // directions may be scaled slightly differently.
                const ZoomMapping m { width, height, ViewZoom::Shown(width, zoom),
                    ViewZoom::Shown(height, zoom) };
                SCOPED_TRACE(
                    std::to_string(width) + "x" + std::to_string(height) + " at " + std::to_string(zoom));
                QImage whole(m.ShownWidth, m.ShownHeight, QImage::Format_RGB32);
                app::RenderZoomed(picture, m, { 0, 0, m.ShownWidth, m.ShownHeight }, whole, {});
                for (int y = 0; y < m.ShownHeight; ++y)
                    for (int x = 0; x < m.ShownWidth; ++x)
                        ASSERT_EQ(whole.pixel(x, y), ReferencePixel(picture, m, x, y)) << x << "," << y;
                // A part rendered alone, somewhere else in its image.
                const platform::Rect part { m.ShownWidth / 3, m.ShownHeight / 4, m.ShownWidth,
                    m.ShownHeight - 1 };
                // The part leaves out the last shown row, so a view only one row high leaves
                // nothing to render.
                if (part.IsEmpty())
                    continue;
                QImage alone(part.Width() + 2, part.Height() + 1, QImage::Format_RGB32);
                // The part is given in display pixels, and { 2, 1 } is where its top left corner
                // goes in the target. A 13 x 11 picture at 2.0 shows as 26 x 22: the part is 18 x
                // 16 from (8, 5), in an image of 20 x 17. The margin is never filled, so it is not
                // compared.
                app::RenderZoomed(picture, m, part, alone, { 2, 1 });
                for (int y = part.Top; y < part.Bottom; ++y)
                    for (int x = part.Left; x < part.Right; ++x)
                        ASSERT_EQ(alone.pixel(x - part.Left + 2, y - part.Top + 1), whole.pixel(x, y));
            }
}

TEST(ZoomedPixels, ShownAreaHoldsExactlyTheDisplayPixelsOfAPictureArea) {
    // The mappings cover reducing, enlarging, the same size, and one that reduces the width while
    // enlarging the height.
    for (const ZoomMapping m : { ZoomMapping { 10, 7, 3, 2 }, ZoomMapping { 4, 3, 13, 10 },
             ZoomMapping { 9, 9, 9, 9 }, ZoomMapping { 17, 5, 6, 15 } })
        for (int left = 0; left < m.Width; ++left)
            for (int right = left + 1; right <= m.Width; ++right) {
                const platform::Rect area { left, 1, right, m.Height };
                const platform::Rect shown = m.ShownArea(area);
                for (int x = 0; x < m.ShownWidth; ++x) {
                    const ZoomMapping::Span s = m.Column(x);
                    // Two half-open ranges overlap when each starts before the other ends. The
                    // equality below works both ways: an area too small would leave stale pixels
                    // after a write, and one too large fails as well.
                    const bool touches = s.First < right && s.End > left;
                    ASSERT_EQ(touches, x >= shown.Left && x < shown.Right)
                        << left << ".." << right << " x " << x;
                }
                for (int y = 0; y < m.ShownHeight; ++y) {
                    const ZoomMapping::Span s = m.Row(y);
                    // The area runs from picture row 1 to the bottom, so only display rows made
                    // from row 0 alone fall outside it.
                    ASSERT_EQ(s.First < m.Height && s.End > 1, y >= shown.Top && y < shown.Bottom);
                }
            }
}

TEST(ZoomedPixels, ABigAreaSharedOutBetweenThreadsIsTheSame) {
    platform::Surface picture(3000, 1700);
    std::mt19937 random(3);
    for (int i = 0; i < picture.Width() * picture.Height(); ++i)
        picture.Bits()[i] = random() & 0xFFFFFF;
    const ZoomMapping m { 3000, 1700, 977, 554 };
    QImage whole(m.ShownWidth, m.ShownHeight, QImage::Format_RGB32);
    app::RenderZoomed(picture, m, { 0, 0, m.ShownWidth, m.ShownHeight }, whole, {});
    // The reference is slow, so only every 37th row is checked, 15 of the 554, each over its full
    // width.
    for (int y = 0; y < m.ShownHeight; y += 37)
        for (int x = 0; x < m.ShownWidth; ++x)
            ASSERT_EQ(whole.pixel(x, y), ReferencePixel(picture, m, x, y)) << x << "," << y;
}

// A pane shown zoomed paints the zoomed view of its pixels, the parts a write changed made
// anew, a clear as its background; its pixels and size stay its own.
TEST(ZoomedPane, PaintsItsPixelsZoomedAndFollowsWhatChanges) {
    app::PicturePane pane(nullptr, platform::White, false);
    pane.SetPaneSize(300, 200);
    platform::Surface& image = pane.EditImage();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            image.SetPixel(x, y, platform::Rgb(x % 256, y, (x * y) % 256));
    // Writes through EditImage are reported by the caller, with a rectangle in picture pixels,
    // whatever the zoom.
    pane.ImageChanged({ 0, 0, 300, 200 });
    pane.SetViewZoom(0.37);
    EXPECT_EQ(pane.ScaleWidth(), 300);
    EXPECT_EQ(pane.size(), QSize(111, 74));
    // Renders from the pane's current pixels on each call, so it owes nothing to the view the pane
    // has kept and updated in parts.
    auto expected = [&] {
        const ZoomMapping m { 300, 200, pane.ShownWidth(), pane.ShownHeight() };
        QImage view(m.ShownWidth, m.ShownHeight, QImage::Format_RGB32);
        app::RenderZoomed(pane.Image(), m, { 0, 0, m.ShownWidth, m.ShownHeight }, view, {});
        return view;
    };
    // What the pane shows once what changed is made (on the view's own thread, shown when done).
    auto shown = [&] {
        // The view is made on another thread; without waiting here the grab could catch it before
        // the latest change.
        pane.SettleView();
        return pane.grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    EXPECT_EQ(shown(), expected());

    // A column written as a run writes it.
    for (int y = 0; y < 200; ++y)
        pane.EditImage().SetPixel(150, y, platform::Black);
    pane.ImageChanged({ 150, 0, 151, 200 });
    // The pane's own SetPixel needs no ImageChanged after it, unlike the column above.
    pane.SetPixel(3, 4, platform::Black);
    EXPECT_EQ(shown(), expected());

    // Shown, the pane makes what changed on its own thread and paints it once made.
    pane.show();
    for (int y = 0; y < 200; ++y)
        pane.EditImage().SetPixel(40, y, platform::Black);
    pane.ImageChanged({ 40, 0, 41, 200 });
    pane.FlushRepaint();
    // Waits by running the event loop instead of calling SettleView, so the finished view has to
    // arrive as it would in a running window.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pane.ViewSettled(); }));
    EXPECT_EQ(pane.grab().toImage().convertToFormat(QImage::Format_RGB32), expected());
    pane.hide();

    pane.Cls();
    // Built without RenderZoomed, so the cleared view is checked against plain white and not
    // against the renderer's own result.
    QImage white(pane.size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_EQ(shown(), white);

    pane.SetViewZoom(3.0);
    EXPECT_EQ(pane.size(), QSize(900, 600));
    // The last pixel covers the last 3 x 3 display pixels at this zoom, which tests the far edges
    // of the enlarged view.
    pane.SetPixel(299, 199, platform::Black);
    EXPECT_EQ(shown(), expected());
    pane.SetViewZoom(1.0);
    EXPECT_EQ(pane.size(), QSize(300, 200));
    // The pixel set at 3.0 is read back at the same coordinates: both calls count in picture
    // pixels, not display pixels.
    EXPECT_EQ(pane.Point(299, 199), platform::Black);
}

} // namespace
