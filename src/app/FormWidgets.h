// The plain window elements of the main window that Qt has no ready widget for: a picture
// box frame with a sunken 3-D border whose children sit in its inner area, a captioned group
// frame in the classic desktop look, and a rectangle outline.
#pragma once

#include "Color.h"
#include "Font.h"

#include <string>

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

// A group frame drawn as the classic desktop group box. The widget covers the frame's whole
// rectangle and is filled with its background colour; children keep their positions relative
// to the widget's top-left (no inner area). The etched edge is a 3-D shadow rectangle with a
// 3-D highlight rectangle one pixel right and down, so on the left and top the shadow is
// outside and on the right and bottom the highlight is; its top row is LineTop() (half the
// caption font's pixel height, truncated). The caption is one line in the caption font and
// button-text colour at x = CaptionLeft, y = 0, on the background colour, over the edge.
class GroupFrame : public QWidget {
public:
    static constexpr int CaptionLeft = 8;
    GroupFrame(QWidget* parent, const std::string& caption, platform::Color backColor, platform::Font font);

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    // The row of the edge's top (shadow) line, in widget pixels.
    int LineTop() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Render();

    std::string caption_;
    platform::Color backColor_;
    platform::Font font_;
    // The face as drawn for the current size and caption; redrawn when the size differs.
    QImage face_;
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
