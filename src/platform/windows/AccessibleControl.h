// What a screen reader learns of a control that draws itself, and what it may do with it. A
// hosted control that implements this is shown through the desktop's accessibility layer as
// what it is (the Qt host gives it a QAccessibleInterface, QtAccessibleControl.h) instead of
// as an anonymous surface. Texts are UTF-8; values are the control's own numbers.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

enum class AccessibleRole { PushButton, ScrollBar, ProgressBar };

class AccessibleControl {
public:
    virtual ~AccessibleControl() = default;

    virtual AccessibleRole AccessibleRoleOf() const = 0;
    // The name read out; empty: the name the host widget was given.
    virtual std::string AccessibleName() const { return {}; }

    // A value control's range and value (the scroll bar and the progress bar).
    virtual bool HasAccessibleValue() const { return false; }
    virtual std::int32_t AccessibleValue() const { return 0; }
    virtual std::int32_t AccessibleMinimum() const { return 0; }
    virtual std::int32_t AccessibleMaximum() const { return 0; }
    // The smallest step the user makes (0: none).
    virtual std::int32_t AccessibleStep() const { return 0; }
    // Sets the value as the keyboard would, events included; false when the control takes no
    // value from outside.
    virtual bool SetAccessibleValue(std::int32_t /*value*/) { return false; }

    // Whether the control has a press action (a push button), and the press itself: what a
    // click raises. The press does nothing while the control is disabled.
    virtual bool HasAccessiblePress() const { return false; }
    virtual void AccessiblePress() { }
};

} // namespace platform
