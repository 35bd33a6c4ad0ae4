// The mouse wheel over the two viewports: each wheel event over a watched widget becomes a
// scroll of that side's panes by whole pixels.
//
// A notch scrolls QApplication::wheelScrollLines() lines (3 unless the desktop says
// otherwise) of PixelsPerLine pixels: 60 pixels a notch. Over a viewport or its pane the
// vertical wheel scrolls vertically, and horizontally with Shift held; a horizontal wheel
// scrolls horizontally. Over one of the viewport's own scroll bars the wheel moves that bar,
// whichever wheel turns. With Ctrl held, anywhere over them, a notch is a step of the view's
// zoom instead, larger away from the user. Parts of a notch from a fine wheel add up.
#pragma once

#include "Geometry.h"
#include "WheelSteps.h"

#include <QObject>

#include <array>
#include <functional>

class QWidget;

namespace app {

class ViewWheel : public QObject {
public:
    // A line of a picture pane, in pixels (as a Qt scroll area steps).
    static constexpr int PixelsPerLine = 20;

    // scroll(index, horizontal, pixels): pixels > 0 scrolls towards the picture's end (right,
    // or down), as the scroll bar's Value grows. zoom(index, steps, global): steps > 0 larger,
    // around global, the pointer in screen pixels.
    ViewWheel(QObject* parent, std::function<void(int index, bool horizontal, int pixels)> scroll,
        std::function<void(int index, int steps, platform::Point global)> zoom);

    // Wheel events over widget (and those its children pass on) scroll side index.
    void WatchViewport(QWidget* widget, int index);
    // Wheel events over bar move side index along the bar's own axis.
    void WatchBar(QWidget* bar, int index, bool horizontal);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Scroll(int index, bool horizontal, int delta);

    std::function<void(int, bool, int)> scroll_;
    std::function<void(int, int, platform::Point)> zoom_;
    // Wheel turns into pixels, per axis (0 vertical, 1 horizontal), and into zoom steps.
    std::array<platform::WheelSteps, 2> steps_;
    platform::WheelSteps zoomSteps_;
};

} // namespace app
