// The bar inside the program's Qt host widget, offscreen: laid out and drawn through its
// hook when the widget resizes and paints, stepped by a real mouse press, and told of a
// style change.
#include "QtControlHost.h"
#include "ucScrollbar.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

TEST(ScrollbarQtHost, LaysOutPaintsStepsAndHearsStyleChanges) {
    platform::QtControlHost host(nullptr, 17, 200);
    auto& bar = host.Emplace<controls::ucScrollbar>();
    platform::PropertyBag bag;
    bag.Set("Value", std::int64_t { 50 });
    bar.ReadProperties(bag);
    int changes = 0;
    int themeChanges = 0;
    bar.Change = [&] { ++changes; };
    bar.ThemeChanged = [&] { ++themeChanges; };

    host.resize(17, 100);
    host.show();
    host.grab(); // renders the widget, so its paint event runs now
    EXPECT_EQ(bar.SecondArrowRect(), (platform::Rect { 0, 84, 17, 100 }));
    const platform::Rect thumb = bar.ThumbRect();
    EXPECT_EQ(host.PaintSurface().GetPixel(8, (thumb.Top + thumb.Bottom) / 2),
        static_cast<std::int64_t>(*platform::SystemColor(platform::COLOR_BTNFACE)));

    const QPointF at(8, 92);
    QMouseEvent press(QEvent::MouseButtonPress, at, host.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(&host, &press);
    QMouseEvent release(
        QEvent::MouseButtonRelease, at, host.mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(&host, &release);
    EXPECT_EQ(bar.Value(), 51);
    EXPECT_EQ(changes, 1);

    std::unique_ptr<QStyle> style(QStyleFactory::create("Fusion"));
    host.setStyle(style.get());
    EXPECT_GE(themeChanges, 1);
    EXPECT_FALSE(bar.IsThemed());
    host.setStyle(nullptr);
    host.hide();
}

TEST(ScrollbarQtHost, ATapOnAnArrowOfAnInactiveFormStepsOnce) {
    platform::QtControlHost host(nullptr, 17, 100);
    auto& bar = host.Emplace<controls::ucScrollbar>();
    bar.ReadProperties(platform::PropertyBag());
    int changes = 0;
    bar.Change = [&] { ++changes; };
    host.show();
    QCoreApplication::processEvents(); // the platform's own activation of a new window
    QApplication::setActiveWindow(nullptr);
    // Press and release of the second arrow in one pass of the event loop.
    QTest::mouseClick(host.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 92));
    EXPECT_EQ(bar.Value(), 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(QApplication::activeWindow(), &host);
    QApplication::setActiveWindow(nullptr);
}
