#include "TextPrefixes.h"

namespace platform {

UnprefixedText WithoutPrefixes(std::string_view caption) {
    UnprefixedText out;
    out.Text.reserve(caption.size());
    // '&' is ASCII and never part of a longer UTF-8 sequence, so bytes can be taken one by one.
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] != '&') {
            out.Text += caption[i];
            continue;
        }
        if (i + 1 >= caption.size())
            break;
        if (caption[i + 1] == '&') {
            out.Text += '&';
            ++i;
            continue;
        }
        if (!out.AccessKeyAt)
            out.AccessKeyAt = out.Text.size();
    }
    return out;
}

} // namespace platform
