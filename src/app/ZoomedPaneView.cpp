#include "ZoomedPaneView.h"

#include <QPainter>
#include <QRect>

#include <algorithm>
#include <array>

namespace app {

namespace {

platform::Rect FromQRect(const QRect& r) {
    return { r.left(), r.top(), r.left() + r.width(), r.top() + r.height() };
}

QRect ToQRect(const platform::Rect& r) {
    return { r.Left, r.Top, r.Width(), r.Height() };
}

bool Covers(const platform::Rect& outer, const platform::Rect& inner) {
    return inner.IsEmpty()
        || (inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right
            && inner.Bottom <= outer.Bottom);
}

platform::Rect United(const platform::Rect& a, const platform::Rect& b) {
    if (a.IsEmpty())
        return b;
    if (b.IsEmpty())
        return a;
    return { std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
        std::max(a.Bottom, b.Bottom) };
}

constexpr int MostStaleRectangles = 16;

QRgb Rgb32(platform::Color c) {
    return qRgb(platform::RedOf(c), platform::GreenOf(c), platform::BlueOf(c));
}

} // namespace

void ZoomedPaneView::Reset() {
    kept_ = QImage();
    keptArea_ = {};
    stale_ = {};
}

void ZoomedPaneView::PictureChanged(const platform::Rect& area) {
    if (keptArea_.IsEmpty() || area.IsEmpty())
        return;
    stale_ += ToQRect(area);
    // Single pixels written here and there would make the region costly to keep.
    if (stale_.rectCount() > MostStaleRectangles)
        stale_ = stale_.boundingRect();
}

void ZoomedPaneView::PictureCleared(platform::Color background) {
    stale_ = {};
    if (!kept_.isNull())
        kept_.fill(Rgb32(background));
}

void ZoomedPaneView::Make(const platform::Rect& area, const PaneImage& image) {
    if (area.IsEmpty())
        return;
    const platform::Point at { area.Left - keptArea_.Left, area.Top - keptArea_.Top };
    if (const platform::Surface* memory = image.Memory()) {
        RenderZoomed(*memory, mapping_, area, kept_, at);
        return;
    }
    // A picture without memory is its background throughout.
    QPainter fill(&kept_);
    fill.fillRect(QRect(at.X, at.Y, area.Width(), area.Height()), QColor(Rgb32(image.Background())));
}

void ZoomedPaneView::Paint(QPainter& painter, const QRect& area, const QRect& visible, const PaneImage& image,
    const ZoomMapping& mapping) {
    if (!(mapping == mapping_)) {
        Reset();
        mapping_ = mapping;
    }
    const platform::Rect view { 0, 0, mapping.ShownWidth, mapping.ShownHeight };
    const platform::Rect wanted = FromQRect(area).Intersected(view);
    if (wanted.IsEmpty())
        return;

    // What the picture changed, where it is kept.
    for (const QRect& changed : stale_)
        Make(mapping_.ShownArea(FromQRect(changed)).Intersected(keptArea_), image);
    stale_ = QRegion();

    if (!Covers(keptArea_, wanted)) {
        // Kept afresh: the visible part with the area, what was kept of it copied, the rest made.
        const platform::Rect fresh = United(FromQRect(visible).Intersected(view), wanted);
        QImage made(fresh.Width(), fresh.Height(), QImage::Format_RGB32);
        const platform::Rect overlap = keptArea_.Intersected(fresh);
        if (!overlap.IsEmpty()) {
            QPainter copy(&made);
            copy.setCompositionMode(QPainter::CompositionMode_Source);
            copy.drawImage(QPoint(overlap.Left - fresh.Left, overlap.Top - fresh.Top), kept_,
                ToQRect(overlap.Offset(-keptArea_.Left, -keptArea_.Top)));
        }
        kept_ = std::move(made);
        keptArea_ = fresh;
        if (overlap.IsEmpty()) {
            Make(fresh, image);
        } else {
            // The bands above and below the overlap, and beside it.
            const std::array<platform::Rect, 4> rest
                = { platform::Rect { fresh.Left, fresh.Top, fresh.Right, overlap.Top },
                      { fresh.Left, overlap.Bottom, fresh.Right, fresh.Bottom },
                      { fresh.Left, overlap.Top, overlap.Left, overlap.Bottom },
                      { overlap.Right, overlap.Top, fresh.Right, overlap.Bottom } };
            for (const platform::Rect& part : rest)
                Make(part, image);
        }
    }
    painter.drawImage(
        QPoint(wanted.Left, wanted.Top), kept_, ToQRect(wanted.Offset(-keptArea_.Left, -keptArea_.Top)));
}

} // namespace app
