// The group frames: the classic etched edge with its top line half a caption height down,
// the caption over that line on the frame's background, and children that leave the edge
// alone.
#include "AppFixture.h"

#include "FontQt.h"
#include "FormWidgets.h"

#include <QFontMetrics>
#include <QImage>
#include <QRadioButton>

namespace apptest {
namespace {

constexpr platform::Color Back = 0x00E0E0E0u;

QRgb Rgb(platform::Color c) {
    const platform::Color rgb = platform::TranslateColorOrBlack(c);
    return qRgb(platform::RedOf(rgb), platform::GreenOf(rgb), platform::BlueOf(rgb));
}
const QRgb BackRgb = qRgb(224, 224, 224);
QRgb ShadowRgb() {
    return Rgb(platform::SystemColorRef(platform::COLOR_BTNSHADOW));
}
QRgb HighlightRgb() {
    return Rgb(platform::SystemColorRef(platform::COLOR_BTNHIGHLIGHT));
}

QImage Grab(QWidget* widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The columns the caption's box covers: from CaptionLeft over the text's advance.
int CaptionRight(const std::string& caption) {
    const QFontMetrics metrics(platform::ToQFont(platform::JapaneseUiFont()));
    return app::GroupFrame::CaptionLeft + metrics.horizontalAdvance(QString::fromStdString(caption));
}

// Checks the etched edge of a w x h frame image whose top line is at row top, leaving the
// columns [captionLeft, captionRight) of the top two rows to the caption.
void ExpectEtchedEdge(const QImage& image, int top, int captionLeft, int captionRight) {
    const int w = image.width();
    const int h = image.height();
    const QRgb shadow = ShadowRgb();
    const QRgb highlight = HighlightRgb();
    // Left and right: shadow outside on the left, highlight outside on the right.
    for (int y = top + 2; y < h - 2; ++y) {
        SCOPED_TRACE(y);
        EXPECT_EQ(image.pixel(0, y), shadow);
        EXPECT_EQ(image.pixel(1, y), highlight);
        EXPECT_EQ(image.pixel(w - 2, y), shadow);
        EXPECT_EQ(image.pixel(w - 1, y), highlight);
        EXPECT_EQ(image.pixel(2, y), BackRgb);
        EXPECT_EQ(image.pixel(w - 3, y), BackRgb);
    }
    for (int x = 2; x < w - 2; ++x) {
        SCOPED_TRACE(x);
        EXPECT_EQ(image.pixel(x, h - 2), shadow);
        EXPECT_EQ(image.pixel(x, h - 1), highlight);
        if (x >= captionLeft && x < captionRight)
            continue;
        EXPECT_EQ(image.pixel(x, top), shadow);
        EXPECT_EQ(image.pixel(x, top + 1), highlight);
        EXPECT_EQ(image.pixel(x, top - 1), BackRgb) << "above the line is the frame's background";
        EXPECT_EQ(image.pixel(x, top + 2), BackRgb);
    }
    // Corners as the two offset rectangles leave them.
    EXPECT_EQ(image.pixel(0, top), shadow);
    EXPECT_EQ(image.pixel(1, top + 1), highlight);
    EXPECT_EQ(image.pixel(w - 1, top), highlight);
    EXPECT_EQ(image.pixel(0, h - 1), highlight);
    EXPECT_EQ(image.pixel(w - 1, h - 1), highlight);
    EXPECT_EQ(image.pixel(0, top - 1), BackRgb);
}

// The caption's box: the frame's background and black glyphs only, so the edge does not show
// through the text, and some glyph pixels in it.
void ExpectCaptionBox(const QImage& image, int captionLeft, int captionRight, int rows) {
    int glyphPixels = 0;
    for (int y = 0; y < rows; ++y)
        for (int x = captionLeft; x < captionRight; ++x) {
            const QRgb p = image.pixel(x, y);
            if (p == qRgb(0, 0, 0))
                ++glyphPixels;
            else
                ASSERT_EQ(p, BackRgb) << x << "," << y;
        }
    EXPECT_GT(glyphPixels, 20);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < captionLeft; ++x)
            ASSERT_NE(image.pixel(x, y), qRgb(0, 0, 0)) << "caption starts at CaptionLeft: " << x << "," << y;
}

TEST(GroupFrame, DrawsTheEtchedEdgeAndTheCaptionOnItsTopLine) {
    const std::string caption = "表示画像の縮小";
    app::GroupFrame frame(nullptr, caption, Back, platform::JapaneseUiFont());
    frame.resize(233, 57);
    // The caption font is 13 pixels high: the line is 6 rows down.
    EXPECT_EQ(frame.LineTop(), 6);
    const QImage image = Grab(&frame);
    ASSERT_EQ(image.size(), QSize(233, 57));
    ExpectEtchedEdge(image, 6, app::GroupFrame::CaptionLeft, CaptionRight(caption));
    ExpectCaptionBox(image, app::GroupFrame::CaptionLeft, CaptionRight(caption), 13);
    EXPECT_EQ(image.pixel(100, 30), BackRgb);
}

TEST(GroupFrame, RedrawsForANewSizeAndCaption) {
    app::GroupFrame frame(nullptr, "表示画像の縮小", Back, platform::JapaneseUiFont());
    frame.resize(233, 57);
    (void)Grab(&frame);
    frame.resize(120, 40);
    frame.SetCaption("効果指数");
    EXPECT_EQ(frame.Caption(), "効果指数");
    const QImage image = Grab(&frame);
    ASSERT_EQ(image.size(), QSize(120, 40));
    ExpectEtchedEdge(image, 6, app::GroupFrame::CaptionLeft, CaptionRight("効果指数"));
    // The old, longer caption's last columns are plain line again.
    ASSERT_LT(CaptionRight("効果指数"), CaptionRight("表示画像の縮小") - 1);
    EXPECT_EQ(image.pixel(CaptionRight("表示画像の縮小") - 1, 6), ShadowRgb());
}

TEST(GroupFrame, TinyFramesDrawWithoutFailing) {
    for (const QSize size : { QSize(0, 0), QSize(1, 1), QSize(3, 5), QSize(40, 6) }) {
        SCOPED_TRACE(size.width() * 100 + size.height());
        app::GroupFrame frame(nullptr, "効果指数", Back, platform::JapaneseUiFont());
        frame.resize(size);
        EXPECT_EQ(Grab(&frame).size(), size.isEmpty() ? QSize(0, 0) : size);
    }
}

using WindowFrames = AppFixture;

TEST_F(WindowFrames, ChildrenLeaveTheEdgeAndShareTheBackground) {
    app::Quillmarrow_m& w = MakeWindow(1016);
    const char* const captions[] = { "表示画像の縮小", "効果指数", "ｽｹｯﾁﾊﾟﾀｰﾝ" };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        app::GroupFrame* frame = w.Frame[i];
        EXPECT_EQ(frame->Caption(), captions[i]);
        const QImage image = Grab(frame);
        ExpectEtchedEdge(image, frame->LineTop(), app::GroupFrame::CaptionLeft, CaptionRight(captions[i]));
        ExpectCaptionBox(image, app::GroupFrame::CaptionLeft, CaptionRight(captions[i]), 13);
    }
    // The option buttons sit below the edge and show the frame's colour around their text,
    // so no lighter or darker box stands out around them.
    const QImage image = Grab(w.Frame[2]);
    for (QRadioButton* option : w.Opt) {
        const QRect r = option->geometry();
        SCOPED_TRACE(r.y());
        EXPECT_GE(r.top(), w.Frame[2]->LineTop() + 2);
        EXPECT_EQ(image.pixel(r.right(), r.top()), BackRgb);
        EXPECT_EQ(image.pixel(r.right(), r.bottom()), BackRgb);
        EXPECT_EQ(image.pixel(r.left() - 1, r.top()), BackRgb);
    }
}

} // namespace
} // namespace apptest
