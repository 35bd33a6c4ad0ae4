// Placeholders until the 3D edges, scroll arrows, text and regions are written.
#include "Region.h"
#include "Surface.h"

namespace platform {
void Surface::DrawEdge(Rect, unsigned, unsigned) { }
void Surface::DrawScrollArrow(const Rect&, unsigned) { }
void Surface::DrawText(const std::string&, const Rect&, unsigned) { }
Region::Region(Rect) { }
Region Region::RoundRect(int, int, int, int, int, int) { return {}; }
bool Region::Contains(int, int) const { return false; }
bool Region::IsEmpty() const { return spans_.empty(); }
Rect Region::Bounds() const { return {}; }
std::string ResolveFontFamily(const std::string& name) { return name; }
Font JapaneseUiFont() { return Font { "ＭＳ Ｐゴシック", 9.75, 400, 128 }; }
} // namespace platform
