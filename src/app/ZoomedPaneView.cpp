#include "ZoomedPaneView.h"

#include <QPainter>
#include <QRect>

#include <algorithm>
#include <array>
#include <cstring>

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

ZoomedPaneView::ZoomedPaneView(
    const PaneImage& image, std::function<void(const platform::Rect& area)> repaint)
    : image_(image)
    , repaint_(std::move(repaint)) { }

void ZoomedPaneView::Round() {
    Land();
    StartWork();
    sinceRound_.start();
}

void ZoomedPaneView::RoundAsChanged() {
    if (!sinceRound_.isValid() || sinceRound_.elapsed() >= RoundMs)
        Round();
}

void ZoomedPaneView::Reset() {
    WaitForWork();
    kept_ = QImage();
    keptArea_ = {};
    stale_ = QRegion();
    deferred_ = QRegion();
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
    WaitForWork();
    stale_ = QRegion();
    deferred_ = QRegion();
    if (!kept_.isNull())
        kept_.fill(Rgb32(background));
}

void ZoomedPaneView::BeforeWrite(const platform::Rect& area) {
    if (worker_.Busy() && worker_.Reads(area))
        WaitForWork();
}

void ZoomedPaneView::WaitForWork() {
    if (!worker_.Busy())
        return;
    worker_.Wait();
    Land();
}

void ZoomedPaneView::Land() {
    std::optional<ZoomedViewWorker::Work> work = worker_.Take();
    if (!work || !(work->Mapping == mapping_) || kept_.isNull())
        return;
    for (std::size_t i = 0; i < work->Areas.size(); ++i) {
        const platform::Rect& area = work->Areas[i];
        const platform::Rect into = area.Intersected(keptArea_);
        if (into.IsEmpty())
            continue;
        const QImage& made = work->Made[i];
        if (made.isNull()) {
            // Not made for want of memory: tried again in the next round.
            stale_ += ToQRect(work->Reads[i]);
            continue;
        }
        for (int y = into.Top; y < into.Bottom; ++y)
            std::memcpy(kept_.scanLine(y - keptArea_.Top) + 4 * (into.Left - keptArea_.Left),
                made.constScanLine(y - area.Top) + 4 * (into.Left - area.Left),
                4 * static_cast<std::size_t>(into.Width()));
        repaint_(into);
    }
}

void ZoomedPaneView::Make(const platform::Rect& area) {
    if (area.IsEmpty())
        return;
    const platform::Point at { area.Left - keptArea_.Left, area.Top - keptArea_.Top };
    if (const platform::Surface* memory = image_.Memory()) {
        // Without the memory for it, tried again in the next round.
        if (!RenderZoomed(*memory, mapping_, area, kept_, at))
            stale_ += ToQRect({ mapping_.Column(area.Left).First, mapping_.Row(area.Top).First,
                mapping_.Column(area.Right - 1).End, mapping_.Row(area.Bottom - 1).End });
        return;
    }
    // A picture without memory is its background throughout.
    QPainter fill(&kept_);
    fill.fillRect(QRect(at.X, at.Y, area.Width(), area.Height()), QColor(Rgb32(image_.Background())));
}

void ZoomedPaneView::StartWork() {
    if (worker_.Busy() || kept_.isNull() || (stale_.isEmpty() && deferred_.isEmpty()))
        return;
    const platform::Surface* memory = image_.Memory();
    ZoomedViewWorker::Work work;
    work.Picture = memory;
    work.Mapping = mapping_;
    QRegion later;
    // The display pixels over a changed area; one that also stands for pixels past the area's
    // right or bottom end waits for the next round (where a run goes on next), unless it has
    // waited once already.
    auto take = [&](const QRect& changed, bool whole) {
        const platform::Rect area = FromQRect(changed);
        platform::Rect shown = mapping_.ShownArea(area).Intersected(keptArea_);
        if (shown.IsEmpty())
            return;
        if (!whole && area.Right < mapping_.Width && mapping_.Column(shown.Right - 1).End > area.Right) {
            --shown.Right;
            later += ToQRect({ mapping_.Column(shown.Right).First, area.Top, area.Right, area.Bottom });
        }
        if (!whole && area.Bottom < mapping_.Height && mapping_.Row(shown.Bottom - 1).End > area.Bottom) {
            --shown.Bottom;
            later += ToQRect({ area.Left, mapping_.Row(shown.Bottom).First, area.Right, area.Bottom });
        }
        if (shown.IsEmpty())
            return;
        if (memory == nullptr) {
            Make(shown); // the background: nothing to read
            repaint_(shown);
            return;
        }
        work.Areas.push_back(shown);
        work.Reads.push_back({ mapping_.Column(shown.Left).First, mapping_.Row(shown.Top).First,
            mapping_.Column(shown.Right - 1).End, mapping_.Row(shown.Bottom - 1).End });
    };
    for (const QRect& changed : stale_)
        take(changed, false);
    for (const QRect& changed : deferred_)
        take(changed, true);
    stale_ = QRegion();
    deferred_ = QRegion();
    // Left for the next round, which comes while the worker is at work; when it is not, there is
    // no next round to wait for.
    if (work.Areas.empty()) {
        for (const QRect& changed : later)
            take(changed, true);
    } else {
        deferred_ = later;
    }
    if (!work.Areas.empty())
        worker_.Start(std::move(work));
}

void ZoomedPaneView::Settle() {
    WaitForWork();
    // Taken out first: an area without the memory to be made goes back into stale_.
    const QRegion changed = stale_ + deferred_;
    stale_ = QRegion();
    deferred_ = QRegion();
    for (const QRect& r : changed) {
        const platform::Rect shown = mapping_.ShownArea(FromQRect(r)).Intersected(keptArea_);
        Make(shown);
        repaint_(shown);
    }
}

void ZoomedPaneView::Paint(
    QPainter& painter, const QRect& area, const QRect& visible, const ZoomMapping& mapping) {
    if (!(mapping == mapping_)) {
        Reset();
        mapping_ = mapping;
    }
    const platform::Rect view { 0, 0, mapping.ShownWidth, mapping.ShownHeight };
    const platform::Rect wanted = FromQRect(area).Intersected(view);
    if (wanted.IsEmpty())
        return;

    if (!Covers(keptArea_, wanted)) {
        // Kept afresh: the visible part with the area, what was kept of it copied, the rest made.
        const platform::Rect fresh = United(FromQRect(visible).Intersected(view), wanted);
        QImage made(fresh.Width(), fresh.Height(), QImage::Format_RGB32);
        if (made.isNull()) {
            // No memory for the view: the background, until a repaint finds some.
            painter.fillRect(area, QColor(Rgb32(image_.Background())));
            return;
        }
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
            Make(fresh);
        } else {
            // The bands above and below the overlap, and beside it.
            const std::array<platform::Rect, 4> rest
                = { platform::Rect { fresh.Left, fresh.Top, fresh.Right, overlap.Top },
                      { fresh.Left, overlap.Bottom, fresh.Right, fresh.Bottom },
                      { fresh.Left, overlap.Top, overlap.Left, overlap.Bottom },
                      { overlap.Right, overlap.Top, fresh.Right, overlap.Bottom } };
            for (const platform::Rect& part : rest)
                Make(part);
        }
    }
    painter.drawImage(
        QPoint(wanted.Left, wanted.Top), kept_, ToQRect(wanted.Offset(-keptArea_.Left, -keptArea_.Top)));
}

} // namespace app
