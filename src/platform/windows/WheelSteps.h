// Mouse-wheel turns into whole steps. A notch is WHEEL_DELTA (120) of turn, in Qt's units
// too; a fine wheel sends parts of one, which add up. What is left over is dropped when the
// direction turns, so that a reversal answers at once.
#pragma once

#include "Messages.h"

#include <cstdint>

namespace platform {

class WheelSteps {
public:
    // Adds distance (in the wheel's units, either sign) at stepsPerNotch steps a notch and
    // returns the whole steps it completes, with distance's sign.
    std::int64_t Add(std::int64_t distance, std::int64_t stepsPerNotch) {
        if ((distance > 0 && remainder_ < 0) || (distance < 0 && remainder_ > 0))
            remainder_ = 0;
        remainder_ += distance * stepsPerNotch;
        const std::int64_t steps = remainder_ / WHEEL_DELTA;
        remainder_ %= WHEEL_DELTA;
        return steps;
    }

private:
    std::int64_t remainder_ = 0;
};

} // namespace platform
