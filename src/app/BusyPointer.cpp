/*
 * Each guard sets one override cursor and takes it off at most once, so that nested guards stay
 * balanced.
 */
#include "BusyPointer.h"

#include <QCursor>
#include <QGuiApplication>

namespace app {

BusyPointer::BusyPointer(bool interactive) {
    QGuiApplication::setOverrideCursor(QCursor(interactive ? Qt::BusyCursor : Qt::WaitCursor));
    shown_ = true;
}

void BusyPointer::End() {
    if (!shown_)
        return;
    shown_ = false;
    QGuiApplication::restoreOverrideCursor();
}

} // namespace app
