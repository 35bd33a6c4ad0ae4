// ccXPButton as a screen reader sees it: a push button named by its caption, with a press.
#include "ccXPButton.h"

#include "TextPrefixes.h"

namespace controls {

platform::AccessibleRole ccXPButton::AccessibleRoleOf() const {
    return platform::AccessibleRole::PushButton;
}

std::string ccXPButton::AccessibleName() const {
    // The caption as it reads, without its access-key marks, as it is drawn.
    return platform::TextWithoutPrefixes(caption_);
}

void ccXPButton::AccessiblePress() {
    // The Click a click raises; a disabled button takes no input.
    if (enabled_)
        RaiseClick();
}

} // namespace controls
