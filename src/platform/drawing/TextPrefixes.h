// Captions with access-key prefixes, as buttons and labels take them: "&&" stands for one '&',
// a single '&' marks the character after it as the access key and is not shown, and a
// trailing '&' marks nothing and is not shown either.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct UnprefixedText {
    std::string Text; // what is shown: the caption without its prefixes
    // Byte offset in Text of the first character marked as the access key; empty when none is.
    std::optional<std::size_t> AccessKeyAt;
};

UnprefixedText WithoutPrefixes(std::string_view caption);

// The caption as shown, without its prefixes.
inline std::string TextWithoutPrefixes(std::string_view caption) {
    return WithoutPrefixes(caption).Text;
}

} // namespace platform
