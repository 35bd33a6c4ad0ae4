// ccXPButton as a screen reader sees it: a push button named by its caption, with a press.
#include "ccXPButton.h"

namespace controls {

std::string CaptionText(const std::string& caption) {
    std::string text;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        // "&&" is a literal ampersand; a single '&' only marks the access key.
        if (caption[i] == '&' && i + 1 < caption.size())
            ++i;
        else if (caption[i] == '&')
            continue;
        text += caption[i];
    }
    return text;
}

platform::AccessibleRole ccXPButton::AccessibleRoleOf() const {
    return platform::AccessibleRole::PushButton;
}

std::string ccXPButton::AccessibleName() const {
    return CaptionText(caption_);
}

void ccXPButton::AccessiblePress() {
    // The Click a click raises; a disabled button takes no input.
    if (enabled_)
        RaiseClick();
}

} // namespace controls
