#include "QtFormWindow.h"

#include <QEvent>
#include <QWidget>

namespace platform {

QtFormWindow::QtFormWindow(QWidget* topLevel)
    : QObject(topLevel)
    , topLevel_(topLevel) {
    window_.SetTimerService(&timers_);
    topLevel_->installEventFilter(this);
}

QtFormWindow::~QtFormWindow() {
    window_.SetTimerService(nullptr);
}

QtFormWindow& QtFormWindow::For(QWidget* widget) {
    QWidget* top = widget->window();
    if (auto* existing = top->findChild<QtFormWindow*>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new QtFormWindow(top);
}

bool QtFormWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == topLevel_
        && (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)) {
        bool active = event->type() == QEvent::WindowActivate;
        window_.SendMessage(WM_NCACTIVATE, active ? 1 : 0, 0);
        window_.SendMessage(WM_ACTIVATE, active ? WA_ACTIVE : WA_INACTIVE, 0);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace platform
