// The mouse wheel over a hosted control, as the desktop platform's wheel messages.
#include "QtControlHost.h"

#include "QtInputCodes.h"

#include <QApplication>
#include <QWheelEvent>

#include <cmath>

namespace platform {

int QtControlHost::WheelScrollLines() const {
    return QApplication::wheelScrollLines();
}

void QtControlHost::wheelEvent(QWheelEvent* event) {
    const QPoint angle = event->angleDelta();
    const QPointF global = event->globalPosition();
    const WPARAM keys = MouseKeyState(event->buttons(), event->modifiers());
    const LPARAM where
        = MakeLParam(static_cast<int>(std::floor(global.x())), static_cast<int>(std::floor(global.y())));
    // Qt counts eighths of a degree, 120 a notch as the platform does, with a turn away from the
    // user positive; its horizontal wheel is positive to the left, the platform's to the right.
    if (angle.y() != 0)
        Send(WM_MOUSEWHEEL, MakeWheelWParam(keys, angle.y()), where);
    if (angle.x() != 0)
        Send(WM_MOUSEHWHEEL, MakeWheelWParam(keys, -angle.x()), where);
    // The wheel is this control's: it never scrolls what lies beneath it.
    event->accept();
}

} // namespace platform
