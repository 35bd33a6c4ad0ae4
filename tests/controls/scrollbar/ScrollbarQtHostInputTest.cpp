// Keys and the wheel reach the bar through the program's Qt host widget: Qt's key and wheel
// events become the bar's messages, and a wheel over the bar stays the bar's.
#include "QtControlHost.h"
#include "ucScrollbar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

void Wheel(QWidget& host, QPoint angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPointF at(8, 50);
    QWheelEvent wheel(
        at, host.mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&host, &wheel);
}

TEST(ScrollbarQtHost, KeysAndTheWheelStepTheBar) {
    QWidget parent;
    int parentWheels = 0;
    struct Counter : QObject {
        int* Count;
        bool eventFilter(QObject*, QEvent* e) override {
            *Count += e->type() == QEvent::Wheel;
            return false;
        }
    } counter;
    counter.Count = &parentWheels;
    parent.installEventFilter(&counter);

    auto* host = new platform::QtControlHost(&parent, 17, 200);
    auto& bar = host->Emplace<controls::ucScrollbar>();
    platform::PropertyBag bag;
    bag.Set("Value", std::int64_t { 50 });
    bar.ReadProperties(bag);

    QKeyEvent pageDown(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(host, &pageDown);
    EXPECT_EQ(bar.Value(), 60);
    QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
    QApplication::sendEvent(host, &home);
    EXPECT_EQ(bar.Value(), 0);

    const int lines = QApplication::wheelScrollLines();
    Wheel(*host, { 0, -120 }); // towards the user: down
    EXPECT_EQ(bar.Value(), lines);
    Wheel(*host, { -120, 0 }); // Qt's horizontal wheel to the right
    EXPECT_EQ(bar.Value(), 2 * lines);
    Wheel(*host, { 0, 120 }, Qt::ShiftModifier);
    EXPECT_EQ(bar.Value(), lines);
    EXPECT_EQ(parentWheels, 0) << "the wheel over the bar is the bar's";
}

} // namespace
