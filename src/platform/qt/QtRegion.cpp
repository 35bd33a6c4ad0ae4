#include "QtRegion.h"

#include <QRect>

namespace platform {

QRegion ToQRegion(const Region& region) {
    QRegion result;
    const auto& spans = region.Spans();
    std::size_t i = 0;
    while (i < spans.size()) {
        const Region::Span& first = spans[i];
        std::size_t j = i + 1;
        // A run of spans on consecutive rows with the same extent is one rectangle.
        while (j < spans.size() && spans[j].Y == spans[j - 1].Y + 1 && spans[j].Left == first.Left
            && spans[j].Right == first.Right)
            ++j;
        if (first.Right > first.Left)
            result += QRect(first.Left, first.Y, first.Right - first.Left, static_cast<int>(j - i));
        i = j;
    }
    return result;
}

} // namespace platform
