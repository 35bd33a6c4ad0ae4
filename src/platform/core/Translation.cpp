/*
 * Fixes a message's wording at construction, from the installed lookup or else the source,
 * collects arguments as strings, and substitutes them only when the text is requested.
 */
#include "Translation.h"

#include <atomic>

namespace platform {

namespace {

std::atomic<TranslationLookup> installed { nullptr };

} // namespace

void SetTranslationLookup(TranslationLookup lookup) {
    installed.store(lookup, std::memory_order_release);
}

Translated::Translated(const char* context, const char* source) {
    const TranslationLookup lookup = installed.load(std::memory_order_acquire);
    const char* translation = lookup != nullptr ? lookup(context, source) : nullptr;
    // Copied into a string, so neither pointer has to outlive the constructor.
    format_ = translation != nullptr ? translation : source;
}

Translated& Translated::Arg(std::string_view value) {
    args_.emplace_back(value);
    return *this;
}

Translated& Translated::Arg(long long value) {
    return Arg(std::to_string(value));
}

std::string Translated::Text() const {
    std::string text;
    text.reserve(format_.size());
    for (std::size_t i = 0; i < format_.size(); ++i) {
        const char c = format_[i];
        // Only one digit is read: "%12" is argument 1 followed by "2", while "%0" and a final '%'
        // stay literal.
        const bool marker
            = c == '%' && i + 1 < format_.size() && format_[i + 1] >= '1' && format_[i + 1] <= '9';
        const std::size_t index = marker ? static_cast<std::size_t>(format_[i + 1] - '1') : 0;
        // With one argument, "%2" gives index 1, fails this test and is printed unchanged.
        if (marker && index < args_.size()) {
            text += args_[index];
            ++i;
        } else {
            text += c;
        }
    }
    return text;
}

} // namespace platform
