#include "QtControlHost.h"

#include "Numbers.h"
#include "QtInputCodes.h"
#include "QtRegion.h"
#include "Twips.h"

#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>

#include <bit>
#include <cctype>
#include <cmath>

namespace platform {

// Surfaces hold 0x00BBGGRR values: byte order R, G, B, X in memory on a little-endian machine.
static_assert(std::endian::native == std::endian::little, "surface pixels are shown as RGBX8888");

namespace {
int ClientCoordinate(double v) {
    return static_cast<int>(std::floor(v));
}

std::uint32_t ButtonMessage(
    Qt::MouseButton button, std::uint32_t left, std::uint32_t right, std::uint32_t middle) {
    switch (button) {
    case Qt::LeftButton:
        return left;
    case Qt::RightButton:
        return right;
    case Qt::MiddleButton:
        return middle;
    default:
        return 0;
    }
}

constexpr Qt::MouseButtons TrackedButtons = Qt::LeftButton | Qt::RightButton | Qt::MiddleButton;
} // namespace

QtControlHost::QtControlHost(QWidget* parent, int width, int height)
    : QWidget(parent)
    , surface_(std::max(width, 0), std::max(height, 0))
    , preferredSize_(std::max(width, 0), std::max(height, 0))
    , extentTwips_ { std::max(width, 0) * TwipsPerPixel, std::max(height, 0) * TwipsPerPixel }
    , extentPixels_(preferredSize_) {
    window_.SetTimerService(this);
    InstallAccessibleControlFactory();
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // The surface covers every pixel; Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(preferredSize_);
}

QtControlHost::~QtControlHost() {
    Detach();
    owned_.reset();
    StopAllTimers(window_.Handle());
}

void QtControlHost::Attach(HostedControl& control) {
    control_ = &control;
    window_.SetProc([&control](HWND, std::uint32_t msg, WPARAM wParam, LPARAM lParam) {
        return UserControlWindowProc(control, msg, wParam, lParam);
    });
}

void QtControlHost::Detach() {
    window_.SetProc(nullptr);
    control_ = nullptr;
}

QtFormWindow& QtControlHost::Form() {
    return form_ ? *form_ : QtFormWindow::For(this);
}

void QtControlHost::SetDisplayAsDefault(bool value) {
    if (value == displayAsDefault_)
        return;
    displayAsDefault_ = value;
    if (control_)
        control_->UserControl_AmbientChanged("DisplayAsDefault");
}

LRESULT QtControlHost::Send(std::uint32_t msg, WPARAM wParam, LPARAM lParam) {
    return window_.SendMessage(msg, wParam, lParam);
}

void QtControlHost::SendMouse(std::uint32_t msg, const QMouseEvent& event) {
    QPointF p = event.position();
    Send(msg, MouseKeyState(event.buttons(), event.modifiers()),
        MakeLParam(ClientCoordinate(p.x()), ClientCoordinate(p.y())));
}

void QtControlHost::SyncSurfaceSize() {
    QSize s = size();
    if (s.width() == surface_.Width() && s.height() == surface_.Height())
        return;
    surface_.ResizeKeep(s.width(), s.height());
    Send(WM_SIZE, 0, MakeLParam(s.width(), s.height()));
}

void QtControlHost::CancelMode() {
    if (!(heldButtons_ & TrackedButtons))
        return;
    heldButtons_ = Qt::NoButton;
    Send(WM_CANCELMODE);
}

// --- Size -------------------------------------------------------------------------------

Size QtControlHost::ExtentTwips() const {
    if (size() == extentPixels_)
        return extentTwips_;
    return { width() * TwipsPerPixel, height() * TwipsPerPixel };
}

void QtControlHost::SetExtentTwips(int widthTwips, int heightTwips) {
    int w = std::max(0, static_cast<int>(RoundHalfEven(PixelsFromTwips(widthTwips))));
    int h = std::max(0, static_cast<int>(RoundHalfEven(PixelsFromTwips(heightTwips))));
    extentTwips_ = { widthTwips, heightTwips };
    extentPixels_ = QSize(w, h);
    preferredSize_ = extentPixels_;
    updateGeometry();
    resize(w, h);
    // The desktop platform sends WM_SIZE before the size request returns; Qt delivers a
    // hidden widget's resize event only when it is shown, so the surface follows here.
    SyncSurfaceSize();
}

void QtControlHost::resizeEvent(QResizeEvent*) {
    SyncSurfaceSize();
}

// --- Painting ---------------------------------------------------------------------------

void QtControlHost::paintEvent(QPaintEvent*) {
    SyncSurfaceSize();
    Send(WM_PAINT);
    if (surface_.Width() <= 0 || surface_.Height() <= 0)
        return;
    const QImage image(reinterpret_cast<const uchar*>(surface_.Bits()), surface_.Width(), surface_.Height(),
        static_cast<qsizetype>(surface_.Width()) * 4, QImage::Format_RGBX8888);
    QPainter painter(this);
    painter.drawImage(0, 0, image);
}

// --- Mouse ------------------------------------------------------------------------------

void QtControlHost::mousePressEvent(QMouseEvent* event) {
    // A press that Qt turns into a double click is delivered as the double click alone.
    if (event->flags() & Qt::MouseEventCreatedDoubleClick)
        return;
    heldButtons_ = event->buttons() & TrackedButtons;
    if (std::uint32_t msg = ButtonMessage(event->button(), WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN))
        SendMouse(msg, *event);
}

void QtControlHost::mouseReleaseEvent(QMouseEvent* event) {
    heldButtons_ = event->buttons() & TrackedButtons;
    pointerInside_ = rect().contains(event->position().toPoint());
    if (std::uint32_t msg = ButtonMessage(event->button(), WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP))
        SendMouse(msg, *event);
}

void QtControlHost::mouseDoubleClickEvent(QMouseEvent* event) {
    heldButtons_ = event->buttons() & TrackedButtons;
    if (std::uint32_t msg
        = ButtonMessage(event->button(), WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK))
        SendMouse(msg, *event);
}

void QtControlHost::mouseMoveEvent(QMouseEvent* event) {
    if (rect().contains(event->position().toPoint()))
        pointerInside_ = true;
    SendMouse(WM_MOUSEMOVE, *event);
}

void QtControlHost::enterEvent(QEnterEvent*) {
    pointerInside_ = true;
}

void QtControlHost::leaveEvent(QEvent*) {
    pointerInside_ = false;
    DeliverMouseLeave();
}

void QtControlHost::TrackMouseLeave() {
    leaveTracked_ = true;
    // As on the desktop platform, a request made while the pointer is already elsewhere is
    // answered at once (through the event queue).
    if (!pointerInside_)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!pointerInside_)
                    DeliverMouseLeave();
            },
            Qt::QueuedConnection);
}

void QtControlHost::DeliverMouseLeave() {
    if (!leaveTracked_)
        return;
    leaveTracked_ = false;
    Send(WM_MOUSELEAVE);
}

void QtControlHost::InjectLeftButtonDown() {
    // Like an injected input event, the press goes to the control under the pointer (this
    // one when the pointer is over no other control) and arrives later through the queue.
    QPoint global = QCursor::pos();
    QWidget* target = this;
    if (auto* under = qobject_cast<QtControlHost*>(QApplication::widgetAt(global)))
        target = under;
    QPointF local = target->mapFromGlobal(QPointF(global));
    QCoreApplication::postEvent(target,
        new QMouseEvent(QEvent::MouseButtonPress, local, QPointF(global), Qt::LeftButton, Qt::LeftButton,
            QGuiApplication::keyboardModifiers()));
}

// --- Keys and focus ---------------------------------------------------------------------

void QtControlHost::keyPressEvent(QKeyEvent* event) {
    auto vk = VirtualKeyFromQt(event->key());
    if (!vk) {
        QWidget::keyPressEvent(event);
        return;
    }
    Send(WM_KEYDOWN, static_cast<WPARAM>(*vk), ShiftMask(event->modifiers()));
}

void QtControlHost::keyReleaseEvent(QKeyEvent* event) {
    // Qt reports a held key as release and press pairs; the desktop platform repeats the
    // key-down only, so a held Space or Enter must not look like a release.
    if (event->isAutoRepeat())
        return;
    auto vk = VirtualKeyFromQt(event->key());
    if (!vk) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    Send(WM_KEYUP, static_cast<WPARAM>(*vk), ShiftMask(event->modifiers()));
}

void QtControlHost::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Also on activation: the first activation of a form gives its first control the focus.
    if (controlHasFocus_)
        return;
    controlHasFocus_ = true;
    Send(WM_SETFOCUS);
}

void QtControlHost::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // Switching windows or opening a popup leaves the form's focus where it is.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) {
        CancelMode();
        return;
    }
    if (!controlHasFocus_)
        return;
    controlHasFocus_ = false;
    Send(WM_KILLFOCUS);
}

bool QtControlHost::focusNextPrevChild(bool next) {
    // Qt asks a widget that is being disabled with the focus to hand it on; refusing makes
    // Qt clear the focus instead.
    if (!isEnabled())
        return false;
    return QWidget::focusNextPrevChild(next);
}

void QtControlHost::MoveFocus(bool forward) {
    // The desktop platform's synthesised Tab arrives after the current handler returns.
    QMetaObject::invokeMethod(
        this, [this, forward] { focusNextPrevChild(forward); }, Qt::QueuedConnection);
}

void QtControlHost::SetAccessKeys(const std::string& keys) {
    if (keys == accessKeys_)
        return;
    accessKeys_ = keys;
    // The caption (and so the keys) may change inside an access-key handler, while the old
    // shortcut is still emitting: it is switched off now and deleted later.
    for (QShortcut* old : findChildren<QShortcut*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (old->isEnabled()) {
            old->setEnabled(false);
            old->deleteLater();
        }
    }
    std::string declared;
    for (char key : keys) {
        auto code = static_cast<unsigned char>(key);
        // Only printable ASCII characters have a key of their own (a byte of a multi-byte
        // UTF-8 character has none); each key is declared once.
        if (code <= 0x20 || code >= 0x7F)
            continue;
        char lower = static_cast<char>(std::tolower(code));
        if (declared.find(lower) != std::string::npos)
            continue;
        declared += lower;
        auto* shortcut = new QShortcut(
            QKeySequence(QKeyCombination(Qt::AltModifier, static_cast<Qt::Key>(std::toupper(code)))), this);
        shortcut->setContext(Qt::WindowShortcut);
        // Two controls with the same key: Qt reports each press as ambiguous and cycles
        // through them, one per press.
        connect(shortcut, &QShortcut::activated, this, [this, lower] { AccessKeyPressed(lower); });
        connect(shortcut, &QShortcut::activatedAmbiguously, this, [this, lower] { AccessKeyPressed(lower); });
    }
}

void QtControlHost::AccessKeyPressed(char key) {
    if (!control_ || !isVisible() || !isEnabled())
        return;
    // The access key takes the focus to its control, as a mnemonic does, before the control
    // reacts to it.
    if (focusPolicy() & Qt::TabFocus)
        setFocus(Qt::ShortcutFocusReason);
    control_->UserControl_AccessKeyPress(static_cast<std::int16_t>(static_cast<unsigned char>(key)));
}

// --- Other events -----------------------------------------------------------------------

bool QtControlHost::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::WindowDeactivate:
    case QEvent::WindowBlocked:
    case QEvent::UngrabMouse:
        CancelMode();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void QtControlHost::changeEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::StyleChange:
        Send(WM_THEMECHANGED);
        break;
    case QEvent::PaletteChange:
        Send(WM_SYSCOLORCHANGE);
        break;
    case QEvent::EnabledChange:
        if (!isEnabled()) {
            // A disabled widget gets no more mouse input, the release included.
            CancelMode();
            // Disabled while its form was inactive, the widget lost the form's focus without
            // a focus-out event.
            if (controlHasFocus_ && window()->focusWidget() != this) {
                controlHasFocus_ = false;
                Send(WM_KILLFOCUS);
            }
        }
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

void QtControlHost::showEvent(QShowEvent* event) {
    Form();
    QWidget::showEvent(event);
}

void QtControlHost::hideEvent(QHideEvent* event) {
    CancelMode();
    QWidget::hideEvent(event);
}

// --- Services ---------------------------------------------------------------------------

Point QtControlHost::CursorPos() const {
    QPoint p = QCursor::pos();
    return { p.x(), p.y() };
}

Point QtControlHost::ScreenToClient(Point p) const {
    QPoint c = mapFromGlobal(QPoint(p.X, p.Y));
    return { c.x(), c.y() };
}

Point QtControlHost::ClientToScreen(Point p) const {
    QPoint s = mapToGlobal(QPoint(p.X, p.Y));
    return { s.x(), s.y() };
}

void QtControlHost::SetCursorPos(Point screen) {
    QCursor::setPos(screen.X, screen.Y);
}

void QtControlHost::DoEvents() {
    QCoreApplication::processEvents();
}

void QtControlHost::PropertyChanged(const std::string& name) {
    if (OnPropertyChanged)
        OnPropertyChanged(name);
}

void QtControlHost::SetWindowRegion(std::optional<Region> region) {
    if (region)
        setMask(ToQRegion(*region));
    else
        clearMask();
    update();
}

void QtControlHost::ShowMessage(const std::string& title, const std::string& text) {
    QMessageBox::information(window(), QString::fromStdString(title), QString::fromStdString(text));
}

} // namespace platform
