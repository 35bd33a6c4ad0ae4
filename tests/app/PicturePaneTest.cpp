// The picture pane: pixel reads outside the image, sizes kept with the content, and many
// single-pixel writes coalesced into one repaint of the changed area.
#include "PicturePane.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPaintEvent>

#include <vector>

namespace {

// Exercises panes on their own, without the application's window, through their pixel, size and
// picture calls. Each test builds its own panes, so nothing carries over between them. The repaint
// test also hangs an event filter on its pane that notes the rectangle of every paint event and
// lets the event through, so the pane still paints as usual.
class PaintLog : public QObject {
public:
    std::vector<QRect> Rects;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            Rects.push_back(static_cast<QPaintEvent*>(event)->rect());
        return false;
    }
};

TEST(PicturePane, ReadsMinusOneOutsideAndKeepsContentOnResize) {
    app::PicturePane pane(nullptr, 0x80000005u, false);
    pane.SetPaneSize(4, 3);
    pane.Cls();
    pane.SetPixel(1, 2, platform::Black);
    pane.SetPixel(4, 0, platform::Black); // outside: ignored
    EXPECT_EQ(pane.Point(1, 2), platform::Black);
    EXPECT_EQ(pane.Point(0, 0), platform::White);
    // -1 cannot be mistaken for a pixel, since it is no colour platform::Rgb gives.
    EXPECT_EQ(pane.Point(4, 0), -1);
    EXPECT_EQ(pane.Point(-1, 0), -1);
    pane.SetPaneSize(6, 6);
    EXPECT_EQ(pane.Point(1, 2), platform::Black);
    EXPECT_EQ(pane.Point(5, 5), platform::White);
    // A negative width counts as 0, which leaves no pixel inside, not even (0, 0).
    pane.SetPaneSize(-3, 2);
    EXPECT_EQ(pane.ScaleWidth(), 0);
    EXPECT_EQ(pane.Point(0, 0), -1);
}

TEST(PicturePane, AutoSizingPaneTakesThePictureSize) {
    platform::Surface picture(7, 5);
    picture.Clear(platform::Rgb(1, 2, 3));
    app::PicturePane sizing(nullptr, platform::White, true);
    app::PicturePane fixed(nullptr, platform::White, false);
    // Smaller than the 7 x 5 picture, so this pane keeps its size and shows only the part that
    // fits.
    fixed.SetPaneSize(3, 3);
    sizing.SetPicture(picture);
    fixed.SetPicture(picture);
    EXPECT_EQ(sizing.ScaleWidth(), 7);
    EXPECT_EQ(sizing.ScaleHeight(), 5);
    EXPECT_EQ(fixed.ScaleWidth(), 3);
    EXPECT_EQ(fixed.Point(2, 2), platform::Rgb(1, 2, 3));
    EXPECT_TRUE(sizing.HasPicture());
    sizing.RemovePicture();
    EXPECT_FALSE(sizing.HasPicture());
}

TEST(PicturePane, ManyPixelWritesRepaintOnceWhatChanged) {
    app::PicturePane pane(nullptr, platform::White, false);
    pane.SetPaneSize(200, 100);
    pane.show();
    PaintLog log;
    pane.installEventFilter(&log);
    // Gets the painting caused by showing the pane out of the way, so that only the writes below
    // are counted.
    pane.FlushRepaint();
    QCoreApplication::processEvents();
    log.Rects.clear();

    // 1000 writes covering x 30 to 129 and y 10 to 19, which is the QRect(30, 10, 100, 10) checked
    // at the end.
    for (int y = 10; y < 20; ++y)
        for (int x = 30; x < 130; ++x)
            pane.SetPixel(x, y, platform::Black);
    QCoreApplication::processEvents();
    // At most one repaint tick can have passed; the rest waits for the tick or a flush.
    EXPECT_LE(log.Rects.size(), 1u);
    pane.FlushRepaint();
    QCoreApplication::processEvents();
    ASSERT_GE(log.Rects.size(), 1u);
    ASSERT_LE(log.Rects.size(), 2u);
    for (const QRect& r : log.Rects)
        EXPECT_TRUE(QRect(30, 10, 100, 10).contains(r))
            << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}

} // namespace
