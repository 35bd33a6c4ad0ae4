/*
 * Draws the form's plain widgets. The picture box and the group frame each render their look once
 * into a QImage through a platform surface, and their paint events then only copy the exposed part
 * of it. The box renders in resizeEvent; the frame waits until a paint finds that its image does
 * not match the widget's size. The outline keeps no image and fills four strips at each paint.
 * Colours pass through TranslateColorOrBlack before they are used for drawing.
 */
#include "FormWidgets.h"

#include "Surface.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPalette>

#include <utility>

namespace app {

namespace {

QColor ToQColor(platform::Color c) {
    const platform::Color rgb = platform::TranslateColorOrBlack(c);
    return QColor(platform::RedOf(rgb), platform::GreenOf(rgb), platform::BlueOf(rgb));
}

} // namespace

void SetBackColor(QWidget* widget, platform::Color color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, ToQColor(color));
    // Button is set along with Window, so a child that inherits the palette and paints from either
    // role shows the same colour.
    palette.setColor(QPalette::Button, ToQColor(color));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

SunkenPictureBox::SunkenPictureBox(QWidget* parent, platform::Color backColor)
    : QWidget(parent)
    , inner_(new QWidget(this))
    , backColor_(backColor) {
    SetBackColor(this, backColor);
    SetBackColor(inner_, backColor);
    // Places the inner area at once, because Qt may hold back the first resizeEvent until the box
    // is shown.
    inner_->move(Border, Border);
}

void SunkenPictureBox::resizeEvent(QResizeEvent*) {
    // A box narrower than both borders gives a negative size, such as 3 - 4 = -1, which is held at
    // 0.
    inner_->setGeometry(
        Border, Border, std::max(0, width() - 2 * Border), std::max(0, height() - 2 * Border));
    // The edge comes from the platform's own 3-D edge routine, drawn once per size.
    platform::Surface edge(width(), height());
    edge.Clear(platform::TranslateColorOrBlack(backColor_));
    edge.DrawEdge(edge.Bounds(), platform::EDGE_SUNKEN, platform::BF_RECT);
    // The QImage only wraps the surface's pixels, and the surface ends with this function, so
    // copy() is needed to give edge_ memory of its own.
    edge_ = QImage(reinterpret_cast<const uchar*>(edge.Bits()), edge.Width(), edge.Height(), edge.Width() * 4,
        QImage::Format_RGBX8888)
                .copy();
}

void SunkenPictureBox::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.drawImage(event->rect().topLeft(), edge_, event->rect());
}

GroupFrame::GroupFrame(
    QWidget* parent, const std::string& caption, platform::Color backColor, platform::Font font)
    : QWidget(parent)
    , caption_(caption)
    , backColor_(backColor)
    , font_(std::move(font)) {
    // The face covers every pixel, so nothing needs clearing first; the palette still
    // carries the colour for anything that asks the widget for its background.
    SetBackColor(this, backColor);
    // Undoes the automatic fill that SetBackColor has just switched on.
    setAutoFillBackground(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GroupFrame::SetCaption(const std::string& caption) {
    if (caption == caption_)
        return;
    caption_ = caption;
    // A null image has size 0 x 0, which differs from that of any visible frame, so the next
    // paintEvent renders the new caption.
    face_ = QImage();
    update();
}

int GroupFrame::LineTop() const {
    // A 13-pixel font puts the line in row 6, behind the middle of the caption.
    return platform::FontPixelSize(font_) / 2;
}

void GroupFrame::Render() {
    const platform::Color back = platform::TranslateColorOrBlack(backColor_);
    platform::Surface face(width(), height());
    face.Clear(back);
    // EDGE_ETCHED is a sunken outer ring (shadow top-left, highlight bottom-right) around a
    // raised inner one (highlight top-left, shadow bottom-right): the two offset rectangles
    // of the classic group box.
    face.DrawEdge(
        platform::Rect { 0, LineTop(), width(), height() }, platform::EDGE_ETCHED, platform::BF_RECT);
    face.SetFont(font_);
    face.SetTextColor(platform::TranslateColorOrBlack(platform::SystemColorRef(platform::COLOR_BTNTEXT)));
    face.SetBkColor(back);
    // Opaque text paints its own background, which breaks the etched line behind the caption. This
    // works only because the edge is drawn first.
    face.SetBkMode(platform::BackgroundMode::Opaque);
    face.DrawText(caption_, platform::Rect { CaptionLeft, 0, width(), height() }, platform::DT_SINGLELINE);
    // Copied for the same reason as edge_: the wrapped surface is local.
    face_ = QImage(reinterpret_cast<const uchar*>(face.Bits()), face.Width(), face.Height(), face.Width() * 4,
        QImage::Format_RGBX8888)
                .copy();
}

void GroupFrame::paintEvent(QPaintEvent* event) {
    if (face_.size() != size())
        Render();
    QPainter painter(this);
    painter.drawImage(event->rect().topLeft(), face_, event->rect());
}

RectangleShape::RectangleShape(QWidget* parent, platform::Color borderColor)
    : QWidget(parent)
    , borderColor_(borderColor) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RectangleShape::paintEvent(QPaintEvent*) {
    if (width() <= 0 || height() <= 0)
        return;
    QPainter painter(this);
    const QColor c = ToQColor(borderColor_);
    // The strips overlap at the corners, which does no harm because the colour is opaque.
    painter.fillRect(0, 0, width(), 1, c);
    painter.fillRect(0, height() - 1, width(), 1, c);
    painter.fillRect(0, 0, 1, height(), c);
    painter.fillRect(width() - 1, 0, 1, height(), c);
}

} // namespace app
