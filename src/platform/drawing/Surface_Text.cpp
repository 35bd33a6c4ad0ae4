// One line of text through QPainter on the surface's own memory.
#include "FontQt.h"
#include "Surface.h"
#include "TextPrefixes.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>

namespace platform {

namespace {

// AccessIndex counts UTF-16 units, as QString does, not the bytes that WithoutPrefixes reports.
struct PreparedLine {
    QString Text; // what is drawn, prefixes removed
    qsizetype AccessIndex = -1; // first marked character in Text, or -1
};

PreparedLine Prepare(const std::string& text, unsigned flags) {
    PreparedLine line;
    if (flags & DT_NOPREFIX) {
        line.Text = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        return line;
    }
    const UnprefixedText shown = WithoutPrefixes(text);
    line.Text = QString::fromUtf8(shown.Text.data(), static_cast<qsizetype>(shown.Text.size()));
    // Decoding just the bytes before the mark turns its byte offset into a QString index: for
    // "é&x" the offset is 2 bytes, but the index is 1.
    if (shown.AccessKeyAt)
        line.AccessIndex
            = QString::fromUtf8(shown.Text.data(), static_cast<qsizetype>(*shown.AccessKeyAt)).size();
    return line;
}

Rect Place(const QFontMetrics& metrics, const PreparedLine& line, const Rect& r, unsigned flags) {
    const int width = metrics.horizontalAdvance(line.Text);
    const int height = metrics.height();
    int left = r.Left;
    if (flags & DT_CENTER)
        left = r.Left + (r.Width() - width) / 2;
    else if (flags & DT_RIGHT)
        left = r.Right - width;
    int top = r.Top;
    if ((flags & DT_SINGLELINE) && (flags & DT_VCENTER))
        top = r.Top + (r.Height() - height) / 2;
    return { left, top, left + width, top + height };
}

QRect ToQRect(const Rect& r) {
    return QRect(r.Left, r.Top, r.Width(), r.Height());
}
QColor ToQColor(Color c) {
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

} // namespace

// Uses the same Prepare and Place steps as DrawText. Without a GUI application the result is an
// empty rectangle at r's top-left corner.
Rect Surface::MeasureText(const std::string& text, const Rect& r, unsigned flags) const {
    if (!QGuiApplication::instance())
        return { r.Left, r.Top, r.Left, r.Top };
    const PreparedLine line = Prepare(text, flags);
    return Place(QFontMetrics(ToQFont(font_)), line, r, flags);
}

void Surface::DrawText(const std::string& text, const Rect& r, unsigned flags) {
    // Fonts need the GUI application; without one there is nothing to draw with.
    if ((flags & DT_CALCRECT) || !QGuiApplication::instance() || width_ == 0 || height_ == 0)
        return;
    const PreparedLine line = Prepare(text, flags);
    if (line.Text.isEmpty())
        return;

    const QFont font = ToQFont(font_);
    // The image wraps pixels_ without copying, so painting lands directly in the surface, and
    // pixels_ must not be reallocated while the image is in use. Rows are width_ * 4 bytes with no
    // padding.
    QImage image(
        reinterpret_cast<uchar*>(pixels_.data()), width_, height_, width_ * 4, QImage::Format_RGBX8888);
    const QFontMetrics metrics(font, &image);
    const Rect box = Place(metrics, line, r, flags);

    // Without clipping to r, glyph overhangs are still kept near the line's box so that the
    // pixels touched are known and can be put back into the surface's format afterwards.
    Rect area = (flags & DT_NOCLIP) ? box.Inflated(box.Height(), box.Height()) : r;
    // The loops below index rows directly, so the area must lie within the surface.
    area = area.Intersected(Bounds());
    if (area.IsEmpty())
        return;

    // The image format wants its fourth byte opaque; the surface keeps it 0.
    for (int y = area.Top; y < area.Bottom; ++y)
        for (int x = area.Left; x < area.Right; ++x)
            Row(y)[x] |= 0xFF000000u;
    {
        // The inner scope ends the painter before the pixels are read back.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        // Without smoothing no blended shades arise at glyph edges; on a monochrome surface the
        // last loop would turn each of them White.
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setClipRect(ToQRect(area));
        painter.setFont(font);
        if (bkMode_ == BackgroundMode::Opaque)
            painter.fillRect(ToQRect(box), ToQColor(bkColor_));
        painter.setPen(ToQColor(textColor_));
        // drawText takes the baseline for a point, not the top of the line.
        const int baseline = box.Top + metrics.ascent();
        painter.drawText(QPoint(box.Left, baseline), line.Text);
        if (line.AccessIndex >= 0) {
            // A character beyond the basic plane takes two UTF-16 units, and the underline has to
            // span both.
            qsizetype length = line.Text[line.AccessIndex].isHighSurrogate() ? 2 : 1;
            const int x = box.Left + metrics.horizontalAdvance(line.Text.left(line.AccessIndex));
            const int w = metrics.horizontalAdvance(line.Text.mid(line.AccessIndex, length));
            const int thickness = std::max(1, metrics.lineWidth());
            // The underline is held inside the box: with top 0, ascent 12, underline position 3,
            // height 14 and thickness 1 it goes to row 13, not 15.
            const int y = std::min(baseline + std::max(1, metrics.underlinePos()), box.Bottom - thickness);
            painter.fillRect(QRect(x, y, w, thickness), ToQColor(textColor_));
        }
    }
    for (int y = area.Top; y < area.Bottom; ++y) {
        std::uint32_t* row = Row(y);
        for (int x = area.Left; x < area.Right; ++x) {
            // Clears the fourth byte again and brings a monochrome surface back to pure Black and
            // White.
            std::uint32_t c = row[x] & 0xFFFFFFu;
            row[x] = monochrome_ && c != Black ? White : c;
        }
    }
}

} // namespace platform
