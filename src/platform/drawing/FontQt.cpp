#include "FontQt.h"

#include <algorithm>

namespace platform {

QFont ToQFont(const Font& font) {
    QFont q;
    q.setFamily(QString::fromStdString(ResolveFontFamily(font.Name)));
    q.setPixelSize(FontPixelSize(font));
    // Weight 0 is the platform's "don't care", which it draws as normal.
    int weight = font.Weight <= 0 ? 400 : std::min(font.Weight, 1000);
    if (font.Bold)
        weight = std::max(weight, 700);
    q.setWeight(static_cast<QFont::Weight>(weight));
    q.setItalic(font.Italic);
    q.setUnderline(font.Underline);
    q.setStrikeOut(font.Strikethrough);
    q.setStyleStrategy(QFont::NoAntialias);
    // Full hinting rounds every advance to whole pixels, so measured and drawn widths agree.
    q.setHintingPreference(QFont::PreferFullHinting);
    return q;
}

} // namespace platform
