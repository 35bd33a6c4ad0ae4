#include "FormWidgets.h"

#include "Surface.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPalette>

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
    inner_->move(Border, Border);
}

void SunkenPictureBox::resizeEvent(QResizeEvent*) {
    inner_->setGeometry(
        Border, Border, std::max(0, width() - 2 * Border), std::max(0, height() - 2 * Border));
    // The edge comes from the platform's own 3-D edge routine, drawn once per size.
    platform::Surface edge(width(), height());
    edge.Clear(platform::TranslateColorOrBlack(backColor_));
    edge.DrawEdge(edge.Bounds(), platform::EDGE_SUNKEN, platform::BF_RECT);
    edge_ = QImage(reinterpret_cast<const uchar*>(edge.Bits()), edge.Width(), edge.Height(), edge.Width() * 4,
        QImage::Format_RGBX8888)
                .copy();
}

void SunkenPictureBox::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.drawImage(event->rect().topLeft(), edge_, event->rect());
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
    painter.fillRect(0, 0, width(), 1, c);
    painter.fillRect(0, height() - 1, width(), 1, c);
    painter.fillRect(0, 0, 1, height(), c);
    painter.fillRect(width() - 1, 0, 1, height(), c);
}

} // namespace app
