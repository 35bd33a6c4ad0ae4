// A progress bar on a test host, created from a stored layout the way the main window
// creates it, and pixel helpers for reading what it painted.
#pragma once

#include "GradientProgressBar.h"
#include "TestHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace progressbar_test {

using platform::Color;
using platform::Rgb;

struct StoredProperty {
    std::string Key;
    platform::PropertyValue Value;
};

inline std::vector<StoredProperty> With(std::vector<StoredProperty> p) {
    return p;
}

class HostedBar {
public:
    // Creates the control on a width x height host and reads the given stored properties.
    HostedBar(int width, int height, const std::vector<StoredProperty>& stored)
        : host(width, height)
        , bar(host) {
        host.Attach(bar);
        platform::PropertyBag bag;
        for (const auto& p : stored)
            bag.Set(p.Key, p.Value);
        bar.ReadProperties(bag);
    }

    platform::TestHost host;
    controls::GradientProgressBar bar;

    std::int64_t Screen(int x, int y) { return host.PaintSurface().GetPixel(x, y); }
    std::int64_t Frame(int x, int y) const { return bar.FrameSurface().GetPixel(x, y); }
    std::int64_t BarImage(int x, int y) const { return bar.BarSurface().GetPixel(x, y); }
};

// What the control shows: the frame image everywhere, then the bar image's first len
// columns (horizontal) or last len rows (vertical, anchored at the control's height) over it.
inline void ExpectComposition(HostedBar& b, int len) {
    const auto& bar = b.bar;
    const int w = bar.ClientRect().Right;
    const int h = bar.ClientRect().Bottom;
    const int barW = bar.BarRect().Right;
    const int barH = bar.BarRect().Bottom;
    const bool horizontal = bar.Orientation() == 0;
    int mismatches = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::int64_t expected = b.Frame(x, y);
            if (horizontal) {
                int bx = x - bar.BarLeft();
                int by = y - bar.BarTop();
                if (bx >= 0 && bx < len && bx < barW && by >= 0 && by < barH)
                    expected = b.BarImage(bx, by);
            } else {
                int top = h - len - bar.BarTop(); // first painted row
                int bx = x - bar.BarLeft();
                int by = (barH - len) + (y - top);
                if (len > 0 && y >= top && y < top + len && bx >= 0 && bx < barW && by >= 0 && by < barH)
                    expected = b.BarImage(bx, by);
            }
            if (b.Screen(x, y) != expected && ++mismatches <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << b.Screen(x, y)
                              << " expected " << expected;
        }
}

} // namespace progressbar_test
