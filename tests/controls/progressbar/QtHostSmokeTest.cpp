// The bar inside the program's Qt host widget, offscreen: it draws into the host's surface
// when created from stored properties, and redraws for the new size when the widget resizes.
#include "GradientProgressBar.h"
#include "QtControlHost.h"

#include <gtest/gtest.h>

TEST(QtHost, DrawsAndFollowsTheWidgetSize) {
    platform::QtControlHost host(nullptr, 141, 21);
    auto& bar = host.Emplace<controls::GradientProgressBar>();
    platform::PropertyBag bag;
    bag.Set("BorderStyle", std::int64_t { 5 });
    bag.Set("Value", std::int64_t { 100 });
    bar.ReadProperties(bag);
    EXPECT_EQ(host.PaintSurface().GetPixel(2, 10), platform::Rgb(53, 213, 56));
    EXPECT_EQ(host.PaintSurface().GetPixel(2, 2), platform::Rgb(171, 237, 172));

    int resizes = 0;
    bar.Resize = [&] { ++resizes; };
    host.resize(301, 30);
    host.show();
    host.repaint();
    EXPECT_EQ(resizes, 1);
    EXPECT_EQ(bar.BarRect(), (platform::Rect { 0, 0, 297, 26 }));
    EXPECT_EQ(host.PaintSurface().GetPixel(2 + 296, 15), platform::Rgb(53, 213, 56));
    host.hide();
}
