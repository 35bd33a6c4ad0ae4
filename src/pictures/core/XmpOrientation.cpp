// A scan for one property, rather than an XML parser: XMP packets are UTF-8 RDF, in which the
// property takes one of two plain forms, and nothing else of the packet is used.
#include "XmpOrientation.h"

#include <string>

namespace pictures {

namespace {

constexpr std::string_view TiffNamespace = "http://ns.adobe.com/tiff/1.0/";

bool Space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool NameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
        || c == '.';
}

std::size_t SkipSpace(std::string_view text, std::size_t at) {
    while (at < text.size() && Space(text[at]))
        ++at;
    return at;
}

// The prefix of the first declaration xmlns:PREFIX="http://ns.adobe.com/tiff/1.0/".
std::string_view TiffPrefix(std::string_view xmp) {
    for (std::size_t at = xmp.find(TiffNamespace); at != std::string_view::npos;
         at = xmp.find(TiffNamespace, at + 1)) {
        // Back from the namespace: its quote, '=' between spaces, the prefix, "xmlns:".
        if (at == 0 || (xmp[at - 1] != '"' && xmp[at - 1] != '\''))
            continue;
        std::size_t end = at - 1;
        while (end > 0 && Space(xmp[end - 1]))
            --end;
        if (end == 0 || xmp[end - 1] != '=')
            continue;
        --end;
        while (end > 0 && Space(xmp[end - 1]))
            --end;
        std::size_t start = end;
        while (start > 0 && NameChar(xmp[start - 1]))
            --start;
        constexpr std::string_view Declaration = "xmlns:";
        if (start == end)
            continue;
        if (start >= Declaration.size()
            && xmp.substr(start - Declaration.size(), Declaration.size()) == Declaration)
            return xmp.substr(start, end - start);
    }
    return "tiff";
}

// The value of a property whose name ends at `at`: an attribute's ="6" or an element's >6<.
int ValueAfter(std::string_view xmp, std::size_t at) {
    at = SkipSpace(xmp, at);
    char close = '<';
    if (at < xmp.size() && xmp[at] == '=') {
        at = SkipSpace(xmp, at + 1);
        if (at >= xmp.size() || (xmp[at] != '"' && xmp[at] != '\''))
            return 1;
        close = xmp[at++];
    } else {
        // The element's own attributes, if any, then its text.
        at = xmp.find('>', at);
        if (at == std::string_view::npos || xmp[at - 1] == '/')
            return 1;
        ++at;
    }
    at = SkipSpace(xmp, at);
    int value = 0;
    std::size_t digits = 0;
    for (; at < xmp.size() && xmp[at] >= '0' && xmp[at] <= '9' && digits < 3; ++at, ++digits)
        value = value * 10 + (xmp[at] - '0');
    at = SkipSpace(xmp, at);
    if (digits == 0 || at >= xmp.size() || xmp[at] != close || value < 1 || value > 8)
        return 1;
    return value;
}

} // namespace

int XmpOrientation(std::string_view xmp) {
    const std::string name = std::string(TiffPrefix(xmp)) + ":Orientation";
    for (std::size_t at = xmp.find(name); at != std::string_view::npos; at = xmp.find(name, at + 1)) {
        // A whole name: after '<' or a space, and followed by neither more of a name nor ':'.
        const std::size_t end = at + name.size();
        if (at == 0 || (xmp[at - 1] != '<' && !Space(xmp[at - 1])))
            continue;
        if (end < xmp.size() && (NameChar(xmp[end]) || xmp[end] == ':'))
            continue;
        return ValueAfter(xmp, end);
    }
    return 1;
}

} // namespace pictures
