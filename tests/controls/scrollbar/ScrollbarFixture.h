// A scroll bar in a test host, built from stored properties in run mode (so its hook is
// installed), with every event written to a log as it is raised.
#pragma once

#include "PropertyBag.h"
#include "TestHost.h"
#include "ucScrollbar.h"

#include <string>
#include <utility>
#include <vector>

namespace scrollbar_test {

using controls::ucScrollbar;

struct Bar {
    platform::TestHost host;
    ucScrollbar bar;
    std::vector<std::string> log;

    // width x height pixels; the bag holds the stored properties (empty: all defaults).
    Bar(int width, int height, const platform::PropertyBag& bag = {},
        controls::VisualStyleService* styles = nullptr)
        : host(width, height)
        , bar(host, styles) {
        host.Attach(bar);
        bar.ReadProperties(bag);
        bar.Change = [this] { log.push_back("Change " + std::to_string(bar.Value())); };
        bar.Scroll = [this] { log.push_back("Scroll " + std::to_string(bar.Value())); };
        bar.ThemeChanged = [this] { log.push_back("ThemeChanged"); };
        bar.MouseDown = [this](std::int16_t& button, std::int16_t&, float& x, float& y) {
            log.push_back("MouseDown " + std::to_string(button) + " " + std::to_string(static_cast<int>(x))
                + "," + std::to_string(static_cast<int>(y)));
        };
        bar.MouseUp = [this](std::int16_t& button, std::int16_t&, float&, float&) {
            log.push_back("MouseUp " + std::to_string(button));
        };
    }

    std::vector<std::string> TakeLog() { return std::exchange(log, {}); }
};

// Stored properties from a list of integer keys (Booleans go through Set directly).
inline platform::PropertyBag Stored(std::initializer_list<std::pair<const char*, std::int64_t>> ints) {
    platform::PropertyBag bag;
    for (const auto& [key, value] : ints)
        bag.Set(key, value);
    return bag;
}

} // namespace scrollbar_test
