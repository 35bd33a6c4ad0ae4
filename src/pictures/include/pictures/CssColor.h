// Colours as CSS writes them, for the ink: "#RRGGBB" (hex digits in any case) or one of the 148
// CSS named colours (CSS Color Module Level 4, "rebeccapurple" among them), in any case.
// Nothing else is taken: no "#RGB", no rgb(), no spaces around, no "transparent".
#pragma once

#include "Color.h"

#include <optional>
#include <string_view>

namespace pictures {

// The colour as 0x00BBGGRR; empty when text is not such a colour.
std::optional<platform::Color> ParseCssColor(std::string_view text);

} // namespace pictures
