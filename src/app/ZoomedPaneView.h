// A picture pane's view at a zoom other than 100 %: the display pixels of the part of the view
// last on the screen, kept, so that a repaint copies them rather than averaging the picture
// again (a 100-megapixel picture shown whole reads 100 million pixels for a full view). What
// the picture changes (a run, column by column or row by row) is made anew for those pixels
// alone, when it is next painted; a cleared picture fills what is kept with its background.
// Memory: one 32-bit word for each display pixel kept, at most the visible part's.
#pragma once

#include "Color.h"
#include "Geometry.h"
#include "PaneImage.h"
#include "ZoomedPixels.h"

#include <QImage>
#include <QRegion>

class QPainter;
class QRect;

namespace app {

class ZoomedPaneView {
public:
    // Lets go of what is kept.
    void Reset();
    // The picture's pixels in area (picture pixels, half-open) changed.
    void PictureChanged(const platform::Rect& area);
    // Every pixel of the picture is background (a pixel value, 0x00BBGGRR) now.
    void PictureCleared(platform::Color background);
    // Paints area (display pixels, inside the view of image at mapping) from what is kept,
    // made first where it is missing or stale. visible: the part of the view on the screen,
    // kept whole for the repaints to come.
    void Paint(QPainter& painter, const QRect& area, const QRect& visible, const PaneImage& image,
        const ZoomMapping& mapping);

private:
    // Makes the kept pixels of area (display pixels, inside keptArea_).
    void Make(const platform::Rect& area, const PaneImage& image);

    ZoomMapping mapping_;
    QImage kept_;
    platform::Rect keptArea_;
    // Picture pixels changed since the kept pixels over them were made: a few rectangles (a run
    // changes a band of columns, then of rows), their bounding one when they grow many.
    QRegion stale_;
};

} // namespace app
