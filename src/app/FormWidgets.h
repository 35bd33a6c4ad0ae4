// The plain window elements of the main window that Qt has no ready widget for: a picture
// box frame with a sunken 3-D border whose children sit in its inner area, and a rectangle
// outline.
#pragma once

#include "Color.h"

#include <QImage>
#include <QWidget>

namespace app {

// A picture box with the sunken 3-D border (two pixels on every side). Its width and height
// are the outer size; children belong in Inner(), whose origin is the inner top-left and
// which clips them to the inner area.
class SunkenPictureBox : public QWidget {
public:
    static constexpr int Border = 2;
    SunkenPictureBox(QWidget* parent, platform::Color backColor);
    QWidget* Inner() const { return inner_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* inner_;
    platform::Color backColor_;
    // The border as drawn for the current size.
    QImage edge_;
};

// A one-pixel rectangle outline along the widget's edges; the inside stays transparent and
// lets the pointer through.
class RectangleShape : public QWidget {
public:
    RectangleShape(QWidget* parent, platform::Color borderColor);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    platform::Color borderColor_;
};

// Fills the widget's background with a colour value (system colours translated).
void SetBackColor(QWidget* widget, platform::Color color);

} // namespace app
