// ucScrollbar's keys and mouse wheel: the same steps an arrow or a track press makes, so each
// raises Change exactly as those do, when the value moved.
#include "ucScrollbar.h"

#include "Messages.h"

#include <algorithm>

namespace controls {

using namespace platform;

void ucScrollbar::OnKeyDown(WPARAM key) {
    // As the platform's scroll bar: Left and Up towards Min, Right and Down towards Max,
    // whatever the orientation.
    switch (key) {
    case VK_LEFT:
    case VK_UP:
        StepDown(smallChange_, false);
        break;
    case VK_RIGHT:
    case VK_DOWN:
        StepUp(smallChange_, false);
        break;
    case VK_PRIOR:
        StepDown(largeChange_, false);
        break;
    case VK_NEXT:
        StepUp(largeChange_, false);
        break;
    case VK_HOME:
        StepTo(min_, false);
        break;
    case VK_END:
        StepTo(max_, false);
        break;
    default:
        break;
    }
}

void ucScrollbar::OnWheel(int delta, bool horizontalWheel) {
    // The vertical wheel turned away from the user scrolls towards Min (up, or left); the
    // horizontal wheel turned right scrolls towards Max.
    const std::int64_t towardsMax = horizontalWheel ? delta : -static_cast<std::int64_t>(delta);
    const std::int64_t lines = wheelSteps_.Add(towardsMax, host_.WheelScrollLines());
    // Limited as StepUp and StepDown limit their steps.
    const std::int64_t next = value_ + lines * smallChange_;
    if (lines > 0)
        StepTo(std::min<std::int64_t>(next, max_), false);
    else if (lines < 0)
        StepTo(std::max<std::int64_t>(next, min_), false);
}

} // namespace controls
