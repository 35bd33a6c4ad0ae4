// A picture pane: a borderless raster widget whose persistent image is all it shows. What is
// drawn stays and is what pixel reads return. The image always has the widget's size in
// pixels; growing the widget keeps the top-left content and fills the new area with the
// background colour.
//
// Panes draw through the image only. Writes made straight into Image() are shown after
// ImageChanged; SetPixel and ImageChanged repaint at most about 60 times a second and only
// the region that changed, so a long run of single-pixel writes costs no per-pixel painting.
#pragma once

#include "Color.h"
#include "Geometry.h"
#include "Surface.h"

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
    platform::Color BackColor() const { return backColor_; }
    bool AutoSize() const { return autoSize_; }

    // Colour value at (x, y), or -1 outside the image.
    std::int64_t Point(int x, int y) const { return image_.GetPixel(x, y); }
    void SetPixel(int x, int y, platform::Color c);
    // Fills the whole image with the background colour.
    void Cls();
    // Forgets the assigned picture; the drawn image stays as it is.
    void RemovePicture() { hasPicture_ = false; }
    bool HasPicture() const { return hasPicture_; }
    // Makes picture the pane's picture: an auto-sizing pane takes its size; the image shows
    // it at the top-left over the background.
    void SetPicture(const platform::Surface& picture);
    // New pixel size (negative sizes count as 0), content kept at the top-left.
    void SetPaneSize(int width, int height);
    void Move(int left, int top) { move(left, top); }

    // The persistent image. Call ImageChanged after writing into it directly.
    platform::Surface& Image() { return image_; }
    const platform::Surface& Image() const { return image_; }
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
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void ResizeImage(int width, int height);
    void MarkDirty(const platform::Rect& r);
    void Changed();

    platform::Surface image_;
    platform::Color backColor_;
    bool autoSize_;
    bool hasPicture_ = false;
    std::uint64_t generation_ = 0;
    // Pending repaint, in image pixels; painted by repaintTimer_ at most every RepaintPeriodMs.
    platform::Rect dirty_;
    QTimer repaintTimer_;
    static constexpr int RepaintPeriodMs = 16;
};

} // namespace app
