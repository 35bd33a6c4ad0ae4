// ucScrollbar as a screen reader sees it: a scroll bar with its range and value.
#include "ucScrollbar.h"

namespace controls {

platform::AccessibleRole ucScrollbar::AccessibleRoleOf() const {
    return platform::AccessibleRole::ScrollBar;
}

bool ucScrollbar::SetAccessibleValue(std::int32_t value) {
    // As a key press: nothing on a disabled bar; limited to the range; Change when it moved.
    if (!Enabled())
        return false;
    StepTo(value < min_ ? min_ : (value > max_ ? max_ : value), false);
    return true;
}

} // namespace controls
