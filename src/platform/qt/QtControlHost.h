// The Qt host widget of one hosted control: it owns the control's window (its hWnd) and its
// drawing surface, turns Qt's events into window messages, shows the surface, runs the
// control's numbered timers and offers the host services.
//
// Messages sent to the own window (through its hooks, then UserControlWindowProc):
// - mouse press, release, double click and move: WM_[LRM]BUTTON{DOWN,UP,DBLCLK} and
//   WM_MOUSEMOVE, client pixel position in lParam, MK_* key state in wParam (the state after
//   the event: a release no longer holds its button). While a button is held the widget
//   keeps the pointer (Qt's implicit grab), so moves and the release outside still arrive,
//   with coordinates outside the client area (negative ones too).
// - paint: WM_PAINT, then the surface is shown as it is; resize: the surface takes the new
//   size (content kept, new pixels white), then WM_SIZE (width, height in lParam). Qt tells
//   a hidden widget of a resize only when it is shown; SetExtentTwips sends WM_SIZE at once.
// - pointer leaving: one WM_MOUSELEAVE per TrackMouseLeave request.
// - keys: WM_KEYDOWN / WM_KEYUP with the virtual-key code in wParam and the shift mask in
//   lParam; a held key repeats WM_KEYDOWN only, as the desktop platform does.
// - mouse wheel: WM_MOUSEWHEEL for the vertical wheel, WM_MOUSEHWHEEL for the horizontal one
//   (QtControlHost_Wheel.cpp).
// - focus: WM_SETFOCUS when the widget takes the focus, WM_KILLFOCUS when the focus moves to
//   another widget; switching windows or opening a popup does not take the form's focus
//   away (the form window gets WM_ACTIVATE instead), so it sends neither. Disabling the
//   widget that has the focus sends WM_KILLFOCUS and leaves the focus with no control: it
//   is not handed on to the next one, where a stray key would act on a control the user
//   never chose.
// - style or theme change: WM_THEMECHANGED; palette change: WM_SYSCOLORCHANGE.
// - losing the pointer while a button is held (window deactivated or blocked by a modal
//   dialog, grab taken away, widget disabled or hidden): WM_CANCELMODE.
// The parent form is a QtFormWindow (by default the one of the widget's top-level window),
// which delivers the form's activation messages; a shown widget makes sure its form has one,
// so that a press on an inactive form activates it before any control sees the press. A
// control that is a platform::AccessibleControl is shown to screen readers as what it is
// (QtAccessibleControl.h); its value and name changes are announced with its repaint requests.
#pragma once

#include "ControlHost.h"
#include "HostedControl.h"
#include "QtAccessibleControl.h"
#include "QtFormWindow.h"
#include "QtTimers.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace platform {

class QtControlHost : public QWidget, public ControlHost, public QtTimers {
    Q_OBJECT
public:
    // A host of width x height pixels; focus policy Qt::StrongFocus (setFocusPolicy changes it).
    explicit QtControlHost(QWidget* parent = nullptr, int width = 100, int height = 20);
    ~QtControlHost() override;

    // Routes the own window's messages to control. The control must outlive the host or be
    // detached first.
    void Attach(HostedControl& control);
    void Detach();
    HostedControl* Control() const { return control_; }

    // Constructs a control of type C from (*this, args...), owns it and attaches it. The
    // control is destroyed with the host, before the host's windows.
    template <class C, class... Args> C& Emplace(Args&&... args) {
        auto control = std::make_unique<C>(*this, std::forward<Args>(args)...);
        C& result = *control;
        Detach();
        owned_ = std::move(control);
        Attach(result);
        return result;
    }

    // The parent form; without one set, the form of this widget's top-level window at the
    // time of asking (so place the widget before the control reads its properties).
    void SetForm(QtFormWindow* form) { form_ = form; }
    QtFormWindow& Form();

    // Ambient values as the application sets them. A change of DisplayAsDefault is
    // announced to the control as an ambient change named "DisplayAsDefault".
    void SetDisplayAsDefault(bool value);
    void SetInstanceName(std::string name) { instanceName_ = std::move(name); }
    void SetRunMode(bool runMode) { runMode_ = runMode; }

    // Called with the name of each property the control reports as changed.
    std::function<void(const std::string&)> OnPropertyChanged;

    QSize sizeHint() const override { return preferredSize_; }

    // ControlHost
    Window& OwnWindow() override { return window_; }
    Window* ParentWindow() override { return &Form().FormWindow(); }
    Surface& PaintSurface() override { return surface_; }
    Size ClientSize() const override { return { surface_.Width(), surface_.Height() }; }
    void Invalidate() override;
    Size ExtentTwips() const override;
    void SetExtentTwips(int widthTwips, int heightTwips) override;
    bool IsEnabled() const override { return isEnabled(); }
    void SetEnabled(bool enabled) override { setEnabled(enabled); }
    Point CursorPos() const override;
    Point ScreenToClient(Point p) const override;
    Point ClientToScreen(Point p) const override;
    void SetCursorPos(Point screen) override;
    void InjectLeftButtonDown() override;
    int WheelScrollLines() const override;
    void TrackMouseLeave() override;
    void MoveFocus(bool forward) override;
    void DoEvents() override;
    void PropertyChanged(const std::string& name) override;
    void SetAccessKeys(const std::string& keys) override;
    void SetWindowRegion(std::optional<Region> region) override;
    bool RunMode() const override { return runMode_; }
    bool DisplayAsDefault() const override { return displayAsDefault_; }
    std::string InstanceName() const override { return instanceName_; }
    void ShowMessage(const std::string& title, const std::string& text) override;

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    LRESULT Send(std::uint32_t msg, WPARAM wParam = 0, LPARAM lParam = 0);
    void SendMouse(std::uint32_t msg, const QMouseEvent& event);
    // Brings the surface to the widget's size and sends WM_SIZE when that changed it.
    void SyncSurfaceSize();
    // Sends WM_CANCELMODE when a button is held: the pointer is no longer ours.
    void CancelMode();
    void DeliverMouseLeave();
    void AccessKeyPressed(char key);

    Window window_;
    Surface surface_;
    HostedControl* control_ = nullptr;
    std::unique_ptr<HostedControl> owned_;
    QPointer<QtFormWindow> form_;
    QSize preferredSize_;
    // The extent last asked for in twips, kept while the pixel size still matches it.
    Size extentTwips_;
    QSize extentPixels_;
    Qt::MouseButtons heldButtons_;
    bool pointerInside_ = false;
    // Whether the control was last told it has the focus (WM_SETFOCUS without WM_KILLFOCUS).
    bool controlHasFocus_ = false;
    bool leaveTracked_ = false;
    bool displayAsDefault_ = false;
    bool runMode_ = true;
    std::string instanceName_;
    std::string accessKeys_;
    AccessibleAnnouncement announced_;
};

} // namespace platform
