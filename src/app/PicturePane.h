// A picture pane: a borderless raster widget whose persistent image is all it shows. What is
// drawn stays and is what pixel reads return. The widget shows the image at the view's zoom:
// at 100 % (always, unless SetViewZoom says otherwise) the widget has the image's size in
// pixels and shows it pixel for pixel; at another zoom it has the shown size
// (ViewZoom::Shown) and shows the image scaled as ZoomedPixels says, its pixels unchanged.
// Sizes, pixel reads and writes are always in image pixels; the widget's geometry (its offset
// in the viewport, its mouse events) in shown pixels.
//
// Panes draw through the image only. Writes made straight into EditImage() are shown after
// ImageChanged; SetPixel and ImageChanged repaint at most about 60 times a second and only
// the region that changed, so a long run of single-pixel writes costs no per-pixel painting.
//
// A big picture is costly to fill and copy, so the image's memory is made only when needed:
// a cleared pane holds none until its pixels are read or written (it paints, reads and saves
// as the background it stands for), and SharePicture lets two panes show the same memory
// until either is written, when the writer first takes a copy of its own.
#pragma once

#include "Color.h"
#include "Geometry.h"
#include "PaneImage.h"
#include "PaneSnapshot.h"
#include "Surface.h"
#include "ViewZoom.h"
#include "ZoomedPaneView.h"
#include "ZoomedPixels.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>

namespace app {

class PicturePane : public QWidget {
public:
    // backColor may be a system-colour reference (translated when clearing). autoSize: the
    // pane takes the size of a picture assigned to it.
    PicturePane(QWidget* parent, platform::Color backColor, bool autoSize);

    int ScaleWidth() const { return image_.Width(); }
    int ScaleHeight() const { return image_.Height(); }
    // The image's size as shown at the view's zoom: the widget's size.
    int ShownWidth() const { return ViewZoom::Shown(ScaleWidth(), zoom_); }
    int ShownHeight() const { return ViewZoom::Shown(ScaleHeight(), zoom_); }
    double Zoom() const { return zoom_; }
    // Shows the image at zoom (within ViewZoom's limits); the widget takes the shown size,
    // its top-left staying where it is.
    void SetViewZoom(double zoom);
    platform::Color BackColor() const { return backColor_; }
    bool AutoSize() const { return autoSize_; }

    // Colour value at (x, y), or -1 outside the image.
    std::int64_t Point(int x, int y) const { return image_.Pixel(x, y); }
    void SetPixel(int x, int y, platform::Color c);
    // Fills the whole image with the background colour. An image shared with another pane,
    // or not made yet, is dropped instead: the pane stands for its background again.
    void Cls();
    // SetPaneSize followed by Cls, in one step that neither copies nor fills: the image becomes
    // width x height of its background (negative sizes count as 0).
    void ClearAtSize(int width, int height);
    // Forgets the assigned picture; the drawn image stays as it is.
    void RemovePicture() { hasPicture_ = false; }
    bool HasPicture() const { return hasPicture_; }
    // Makes picture the pane's picture: an auto-sizing pane takes its size; the image shows
    // it at the top-left over the background.
    void SetPicture(const platform::Surface& picture);
    // As above; an auto-sizing pane takes picture's memory as its image, without a copy.
    void SetPicture(platform::Surface&& picture);
    // As SetPicture(other's image), with an auto-sizing pane showing other's memory until
    // either pane is written.
    void SharePicture(const PicturePane& other);
    // Makes image the pane's whole image, with its size; the assigned picture is kept.
    void ReplaceImage(platform::Surface&& image);
    // Whether the image has its memory yet (see the top of this file).
    bool HoldsMemory() const { return image_.Memory() != nullptr; }
    // The colour a cleared image holds, as a pixel value.
    platform::Color ImageBackground() const { return image_.Background(); }
    // Gives a pane that holds no memory blank, made elsewhere at the pane's size and filled
    // with ImageBackground(), as its memory: what it shows stays the same. Ignored when the
    // pane has memory by now or another size.
    void TakeBlankMemory(platform::Surface&& blank);
    // New image size in pixels (negative sizes count as 0), content kept at the top-left.
    void SetPaneSize(int width, int height);
    void Move(int left, int top) { move(left, top); }

    // The persistent image, to read. A pane that holds no memory makes it here, filled with
    // its background.
    const platform::Surface& Image() const { return image_.Read(); }
    // The persistent image, to write into: made or copied first if it is not the pane's own.
    // Call ImageChanged after writing into it.
    platform::Surface& EditImage();
    // As EditImage, for a writer that calls BeforeWrite before each write (a run): memory of
    // the pane's own is handed out as it is, while the zoomed view may still be reading it.
    platform::Surface& RunImage();
    // Before pixels in area (image pixels) are written through RunImage().
    void BeforeWrite(const platform::Rect& area) { zoomed_.BeforeWrite(area); }
    // Whether a zoomed view shows the image as it is now (always at 100 %).
    bool ViewSettled() const { return zoom_ == 1.0 || zoomed_.Settled(); }
    // Makes a zoomed view show the image as it is now, before returning.
    void SettleView();
    // The image as it is now, for work on another thread; the pane's writes meanwhile leave
    // it as it was.
    PaneSnapshot Snapshot() const { return PaneSnapshot(image_); }
    // Whether this pane shows other's memory (SharePicture, until either is written).
    bool SharesImageWith(const PicturePane& other) const { return image_.SharesWith(other.image_); }
    void ImageChanged(const platform::Rect& r);
    // Counts every change of the image other than single pixels (clear, resize, picture,
    // ImageChanged), so that a cached copy can tell it is stale.
    std::uint64_t Generation() const { return generation_; }
    // Paints what is pending now instead of at the next repaint tick.
    void FlushRepaint();

    // Pointer events, client pixels; button is the vb mask (1 left, 2 right, 4 middle).
    std::function<void(int button, int shift, int x, int y)> MouseDown;
    std::function<void(int button, int shift, int x, int y)> MouseMove;
    std::function<void(int button, int shift, int x, int y)> MouseUp;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // r (image pixels) is to be repainted; picture: its pixels changed (not only cleared).
    void MarkDirty(const platform::Rect& r, bool picture = true);
    void Changed();
    // The widget takes the image's shown size.
    void FollowImageSize();
    // Shown pixels (at a zoom other than 100 %) to repaint at the next tick.
    void RepaintShown(const platform::Rect& r);
    ZoomMapping Mapping() const { return { ScaleWidth(), ScaleHeight(), ShownWidth(), ShownHeight() }; }

    platform::Color backColor_;
    PaneImage image_;
    bool autoSize_;
    bool hasPicture_ = false;
    std::uint64_t generation_ = 0;
    double zoom_ = 1.0;
    // What is shown at a zoom other than 100 %.
    ZoomedPaneView zoomed_;
    // Pending repaint, in image pixels at 100 % and in shown pixels at another zoom; painted by
    // repaintTimer_ at most every RepaintPeriodMs.
    platform::Rect dirty_;
    platform::Rect shownDirty_;
    QTimer repaintTimer_;
    static constexpr int RepaintPeriodMs = 16;
};

} // namespace app
