// A loaded 65 x 29 button in a test host whose client origin is at screen (100, 200), with
// its parent window active, and counters for its events.
#pragma once

#include "ccXPButton.h"

#include "TestHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace buttontest {

using controls::ButtonState;
using controls::ccXPButton;

struct MouseMoveArgs {
    std::int16_t Button;
    std::int16_t Shift;
    float X;
    float Y;
};

// Members are public: the step tables of the tests drive them from outside.
class ButtonFixture : public ::testing::Test {
public:
    explicit ButtonFixture(int width = 65, int height = 29)
        : host(width, height, { 100, 200 })
        , button(std::make_unique<ccXPButton>(host)) {
        host.Attach(*button);
        button->Click = [this] { ++clicks; };
        button->DblClick = [this] { ++dblClicks; };
        button->MouseMove = [this](std::int16_t b, std::int16_t s, float x, float y) {
            moves.push_back({ b, s, x, y });
        };
        button->FormActivate = [this](std::int32_t& state) { activations.push_back(state); };
    }

    // Loads the button from a bag and activates the parent, as the main window's start-up does.
    void Load(const platform::PropertyBag& bag = {}) {
        button->ReadProperties(bag);
        host.ActivateParent(true);
        activations.clear();
    }

    ButtonState Look() const { return button->CurrentLook(); }

    platform::TestHost host;
    std::unique_ptr<ccXPButton> button;
    int clicks = 0;
    int dblClicks = 0;
    std::vector<MouseMoveArgs> moves;
    std::vector<std::int32_t> activations;
};

} // namespace buttontest
