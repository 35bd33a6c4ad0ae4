/*
 * Shows an image pixel for pixel at zoom 1, and otherwise through zoomed_, whose worker reads the
 * same pixels on another thread. Code that replaces or freely writes the memory therefore waits
 * for that worker first, then changes image_, then reports the changed area. Reports do not paint:
 * they gather in dirty_ (image pixels) or shownDirty_ (widget pixels) until repaintTimer_ fires
 * and FlushRepaint passes them to Qt. Where the image's size may have changed, FollowImageSize
 * brings the widget to it.
 */
#include "PicturePane.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace app {

namespace {

// The bits add up: left and middle held together give 1 + 4 = 5. Other buttons add nothing.
int VbButtonMask(Qt::MouseButtons buttons) {
    int mask = 0;
    if (buttons & Qt::LeftButton)
        mask |= 1;
    if (buttons & Qt::RightButton)
        mask |= 2;
    if (buttons & Qt::MiddleButton)
        mask |= 4;
    return mask;
}

// Control with Alt gives 2 + 4 = 6; other modifiers are dropped.
int VbShiftMask(Qt::KeyboardModifiers modifiers) {
    int mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= 1;
    if (modifiers & Qt::ControlModifier)
        mask |= 2;
    if (modifiers & Qt::AltModifier)
        mask |= 4;
    return mask;
}

} // namespace

PicturePane::PicturePane(QWidget* parent, platform::Color backColor, bool autoSize)
    : QWidget(parent)
    , backColor_(backColor)
    , image_(platform::TranslateColorOrBlack(backColor))
    , autoSize_(autoSize)
    , zoomed_(image_, [this](const platform::Rect& r) { RepaintShown(r); }) {
    // With these two set Qt erases nothing beforehand, so paintEvent has to cover its whole area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // Moves arrive with no button held too; MouseMove then gets a button mask of 0.
    setMouseTracking(true);
    // One shot, and the marking methods start it only while it is idle: a steady stream of changes
    // cannot keep pushing the repaint back.
    repaintTimer_.setSingleShot(true);
    repaintTimer_.setInterval(RepaintPeriodMs);
    QObject::connect(&repaintTimer_, &QTimer::timeout, this, [this] { FlushRepaint(); });
}

void PicturePane::SetPixel(int x, int y, platform::Color c) {
    if (x < 0 || y < 0 || x >= ScaleWidth() || y >= ScaleHeight())
        return;
    // Memory of the pane's own is written in place, so the zoomed view's worker need only be told
    // of this one pixel.
    if (image_.OwnsMemory())
        zoomed_.BeforeWrite({ x, y, x + 1, y + 1 });
    else
        zoomed_.WaitForWork(); // Edit() makes or copies the memory
    image_.Edit().SetPixel(x, y, c);
    MarkDirty({ x, y, x + 1, y + 1 });
}

void PicturePane::Cls() {
    zoomed_.WaitForWork();
    image_.Clear();
    ++generation_;
    // Every pixel is the background now: a zoomed view shows it without reading the picture.
    zoomed_.PictureCleared(image_.Background());
    MarkDirty({ 0, 0, ScaleWidth(), ScaleHeight() }, false);
}

void PicturePane::ClearAtSize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    zoomed_.WaitForWork();
    image_.ClearAtSize(width, height);
    FollowImageSize();
    Changed();
}

// The two overloads pass on to each other for opposite values of autoSize_, so they cannot call
// each other in a circle.
void PicturePane::SetPicture(const platform::Surface& picture) {
    if (autoSize_) {
        // The picture covers the whole image: a copy of its pixels, nothing filled first.
        platform::Surface copy;
        copy.ResizeUnfilled(picture.Width(), picture.Height());
        copy.BitBlt(0, 0, picture.Width(), picture.Height(), picture, 0, 0);
        SetPicture(std::move(copy));
        return;
    }
    platform::Surface& image = EditImage();
    // A fixed-size pane keeps its size: a 40 x 30 picture in a 100 x 80 pane covers the top-left
    // corner and leaves the rest background.
    image.Clear(image_.Background());
    image.BitBlt(0, 0, picture.Width(), picture.Height(), picture, 0, 0);
    hasPicture_ = true;
    Changed();
}

void PicturePane::SetPicture(platform::Surface&& picture) {
    if (!autoSize_) {
        SetPicture(static_cast<const platform::Surface&>(picture));
        return;
    }
    ReplaceImage(std::move(picture));
    hasPicture_ = true;
}

// Sharing takes over the other image's size as well, which a fixed-size pane allows only when the
// sizes agree already; otherwise the pixels are copied into its own image.
void PicturePane::SharePicture(const PicturePane& other) {
    if (!autoSize_ && (ScaleWidth() != other.ScaleWidth() || ScaleHeight() != other.ScaleHeight())) {
        SetPicture(other.Image());
        return;
    }
    zoomed_.WaitForWork();
    image_.Share(other.image_);
    FollowImageSize();
    hasPicture_ = true;
    Changed();
}

void PicturePane::ReplaceImage(platform::Surface&& image) {
    zoomed_.WaitForWork();
    image_.Take(std::move(image));
    FollowImageSize();
    Changed();
}

// Does not call Changed(): the pane read as background before and still does, so neither the
// generation nor the screen has to move. When the sizes differ or the pane holds memory already,
// blank stays with the caller untouched.
void PicturePane::TakeBlankMemory(platform::Surface&& blank) {
    if (HoldsMemory() || blank.Width() != ScaleWidth() || blank.Height() != ScaleHeight())
        return;
    zoomed_.WaitForWork();
    image_.Take(std::move(blank), true);
}

void PicturePane::SetPaneSize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (ScaleWidth() != width || ScaleHeight() != height) {
        zoomed_.WaitForWork();
        image_.ResizeKeep(width, height);
        Changed();
    }
    // Done even when the image keeps its size, since the widget's own size may still differ from
    // it.
    FollowImageSize();
}

platform::Surface& PicturePane::EditImage() {
    zoomed_.WaitForWork();
    return image_.Edit();
}

// Unlike EditImage(), this does not wait while the memory stays in place, so the caller announces
// an area with BeforeWrite() before writing it and reports it with ImageChanged() afterwards.
platform::Surface& PicturePane::RunImage() {
    // Memory of the pane's own stays where it is; else Edit() makes or copies it.
    if (!image_.OwnsMemory())
        zoomed_.WaitForWork();
    return image_.Edit();
}

void PicturePane::SettleView() {
    if (zoom_ != 1.0)
        zoomed_.Settle();
}

void PicturePane::SetViewZoom(double zoom) {
    zoom = ViewZoom::Clamped(zoom);
    if (zoom == zoom_)
        return;
    zoom_ = zoom;
    zoomed_.Reset();
    // Areas gathered under the old zoom no longer fit; the full update() below covers them.
    dirty_ = {};
    shownDirty_ = {};
    FollowImageSize();
    update();
}

void PicturePane::FollowImageSize() {
    if (width() != ShownWidth() || height() != ShownHeight())
        resize(ShownWidth(), ShownHeight());
}

void PicturePane::ImageChanged(const platform::Rect& r) {
    ++generation_;
    MarkDirty(r);
}

void PicturePane::Changed() {
    ++generation_;
    MarkDirty({ 0, 0, ScaleWidth(), ScaleHeight() });
}

// Right and Bottom are exclusive, and at zoom 1 changes grow one enclosing box: pixels (10, 10)
// and (100, 50) give { 10, 10, 101, 51 }, so 91 x 41 pixels are repainted for two.
void PicturePane::MarkDirty(const platform::Rect& r, bool picture) {
    if (r.IsEmpty())
        return;
    if (zoom_ != 1.0) {
        // Zoomed, changed pixels show once made anew; a cleared picture shows at once.
        if (picture) {
            zoomed_.PictureChanged(r);
            zoomed_.RoundAsChanged();
        } else
            RepaintShown(Mapping().ShownArea(r));
        if (!repaintTimer_.isActive())
            repaintTimer_.start();
        return;
    }
    if (dirty_.IsEmpty())
        dirty_ = r;
    else
        dirty_ = { std::min(dirty_.Left, r.Left), std::min(dirty_.Top, r.Top),
            std::max(dirty_.Right, r.Right), std::max(dirty_.Bottom, r.Bottom) };
    if (!repaintTimer_.isActive())
        repaintTimer_.start();
}

// Takes widget pixels. The zoomed view calls this too, through the function handed to it in the
// constructor.
void PicturePane::RepaintShown(const platform::Rect& r) {
    if (r.IsEmpty())
        return;
    shownDirty_ = shownDirty_.IsEmpty()
        ? r
        : platform::Rect { std::min(shownDirty_.Left, r.Left), std::min(shownDirty_.Top, r.Top),
              std::max(shownDirty_.Right, r.Right), std::max(shownDirty_.Bottom, r.Bottom) };
    if (!repaintTimer_.isActive())
        repaintTimer_.start();
}

void PicturePane::FlushRepaint() {
    repaintTimer_.stop();
    if (zoom_ != 1.0) {
        // What the zoomed view's worker made, and a clear, is painted; what changed goes to the
        // worker, and the ticks go on while it works.
        zoomed_.Round();
        // Looked at only after Round(), so that an area reported through RepaintShown() during it
        // goes out with this same tick.
        if (!shownDirty_.IsEmpty())
            update(QRect(shownDirty_.Left, shownDirty_.Top, shownDirty_.Width(), shownDirty_.Height()));
        shownDirty_ = {};
        if (zoomed_.Working())
            repaintTimer_.start();
        return;
    }
    if (dirty_.IsEmpty())
        return;
    // At zoom 1 image and widget pixels coincide, so the area needs no mapping.
    update(QRect(dirty_.Left, dirty_.Top, dirty_.Width(), dirty_.Height()));
    dirty_ = {};
}

void PicturePane::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect area = event->rect();
    if (zoom_ != 1.0) {
        zoomed_.Paint(painter, area, visibleRegion().boundingRect(), Mapping());
        return;
    }
    // Stays empty when the image has no memory, and the loop at the end then fills the whole area.
    QRect inside;
    // An image without memory is all background: painted as such, without making it.
    if (const platform::Surface* memory = image_.Memory()) {
        // The image's memory is shown as it is: 0x00BBGGRR words are R, G, B, X bytes.
        const QImage view(reinterpret_cast<const uchar*>(memory->Bits()), memory->Width(), memory->Height(),
            memory->Width() * 4, QImage::Format_RGBX8888);
        // The view only refers to the image's memory, without a copy, so it must not outlive this
        // block. Cutting the area to the image keeps the drawing within that memory.
        inside = area.intersected(QRect(0, 0, memory->Width(), memory->Height()));
        if (!inside.isEmpty())
            painter.drawImage(inside.topLeft(), view, inside);
    }
    // Outside the image (never, while the image follows the widget's size) the background.
    const QRegion rest = QRegion(area).subtracted(QRegion(inside));
    const platform::Color back = image_.Background();
    for (const QRect& r : rest)
        painter.fillRect(r, QColor(platform::RedOf(back), platform::GreenOf(back), platform::BlueOf(back)));
}

// Here button() is the one that went down, so the mask has at most one bit. The position is in
// widget pixels, not divided by the zoom.
void PicturePane::mousePressEvent(QMouseEvent* event) {
    if (MouseDown)
        MouseDown(VbButtonMask(event->button()), VbShiftMask(event->modifiers()),
            event->position().toPoint().x(), event->position().toPoint().y());
}

// A move has no button of its own, so this passes the ones held: left and right together give 3.
void PicturePane::mouseMoveEvent(QMouseEvent* event) {
    if (MouseMove)
        MouseMove(VbButtonMask(event->buttons()), VbShiftMask(event->modifiers()),
            event->position().toPoint().x(), event->position().toPoint().y());
}

void PicturePane::mouseReleaseEvent(QMouseEvent* event) {
    if (MouseUp)
        MouseUp(VbButtonMask(event->button()), VbShiftMask(event->modifiers()),
            event->position().toPoint().x(), event->position().toPoint().y());
}

} // namespace app
