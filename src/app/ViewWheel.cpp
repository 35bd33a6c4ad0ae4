/*
 * Filters wheel events of the watched widgets and turns them into calls of scroll_ or zoom_. Each
 * widget carries its side's index, and a bar also its axis, as dynamic properties that the filter
 * reads back. Turns too small for a whole pixel or step are gathered in steps_ and zoomSteps_,
 * which both sides share.
 */
#include "ViewWheel.h"

#include <QApplication>
#include <QVariant>
#include <QWheelEvent>
#include <QWidget>

namespace app {

namespace {

constexpr const char* IndexProperty = "quillmarrowWheelIndex";
constexpr const char* AxisProperty = "quillmarrowWheelAxis"; // absent: the viewport's rule

} // namespace

ViewWheel::ViewWheel(QObject* parent, std::function<void(int index, bool horizontal, int pixels)> scroll,
    std::function<void(int index, int steps, platform::Point global)> zoom)
    : QObject(parent)
    , scroll_(std::move(scroll))
    , zoom_(std::move(zoom)) { }

void ViewWheel::WatchViewport(QWidget* widget, int index) {
    widget->setProperty(IndexProperty, index);
    widget->installEventFilter(this);
}

void ViewWheel::WatchBar(QWidget* bar, int index, bool horizontal) {
    bar->setProperty(IndexProperty, index);
    // A vertical bar stores false, which is still a valid QVariant; the filter tells a bar from a
    // viewport by validity, not by value.
    bar->setProperty(AxisProperty, horizontal);
    bar->installEventFilter(this);
}

bool ViewWheel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Wheel)
        return QObject::eventFilter(watched, event);
    auto* wheel = static_cast<QWheelEvent*>(event);
    const int index = watched->property(IndexProperty).toInt();
    const QPoint angle = wheel->angleDelta();
    // Qt's deltas are positive away from the user and to the left: towards the picture's start.
    const QVariant axis = watched->property(AxisProperty);
    // Tested first, so that Ctrl zooms over bars as well as over viewports.
    if (wheel->modifiers() & Qt::ControlModifier) {
        // A wheel event may carry its turn in x alone, so x stands in when y is 0.
        const std::int64_t steps = zoomSteps_.Add(angle.y() != 0 ? angle.y() : angle.x(), 1);
        const QPoint at = wheel->globalPosition().toPoint();
        if (steps != 0)
            zoom_(index, static_cast<int>(steps), platform::Point { at.x(), at.y() });
    } else if (axis.isValid()) {
        Scroll(index, axis.toBool(), angle.y() != 0 ? angle.y() : angle.x());
    } else if (angle.x() != 0) {
        Scroll(index, true, angle.x());
    } else {
        Scroll(index, wheel->modifiers() & Qt::ShiftModifier, angle.y());
    }
    // Taken even when no whole pixel or step came of it; otherwise the widget would also scroll by
    // itself.
    wheel->accept();
    return true;
}

void ViewWheel::Scroll(int index, bool horizontal, int delta) {
    // The sign turns round because Qt counts away from the user as positive, while scroll_ counts
    // towards the picture's end. With 3 lines, a notch of 120 becomes -60 pixels.
    const std::int64_t pixels = steps_[horizontal ? 1 : 0].Add(
        -static_cast<std::int64_t>(delta), std::int64_t { QApplication::wheelScrollLines() } * PixelsPerLine);
    if (pixels != 0)
        scroll_(index, horizontal, static_cast<int>(pixels));
}

} // namespace app
