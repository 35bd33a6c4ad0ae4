// A control host for tests: no display, no event loop. The test delivers messages by hand,
// advances a clock that fires the numbered timers, and reads pixels from the surface.
#pragma once

#include "ControlHost.h"
#include "HostedControl.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace platform {

class TestHost : public ControlHost, public TimerService {
public:
    // A control window of width x height pixels whose top-left client corner is at
    // clientOrigin on the screen. The host owns a parent window too.
    explicit TestHost(int width = 100, int height = 20, Point clientOrigin = { 0, 0 });
    ~TestHost() override;

    // Routes the own window's messages to the control's host notifications.
    void Attach(HostedControl& control);

    // Message delivery. Mouse positions are client pixels; keyState takes MK_ flags.
    LRESULT Send(std::uint32_t msg, WPARAM wParam = 0, LPARAM lParam = 0);
    void MouseDown(int x, int y, WPARAM keyState = MK_LBUTTON);
    void MouseMove(int x, int y, WPARAM keyState = 0);
    void MouseUp(int x, int y, WPARAM keyState = 0);
    void DoubleClick(int x, int y);
    // Sends WM_PAINT and clears the pending repaint request.
    void Paint();
    // Resizes the surface (content kept, new pixels white) and sends WM_SIZE.
    void Resize(int width, int height);
    // Sends WM_ACTIVATE to the parent window (active or not).
    void ActivateParent(bool active);

    // The clock: fires every timer due within the next milliseconds, in time order, each as
    // WM_TIMER to its window. Ticks of a period come at start + k * period.
    void Advance(std::uint32_t milliseconds);
    std::uint64_t Now() const { return now_; }
    bool TimerRunning(std::uintptr_t id) const;
    std::uint32_t TimerPeriod(std::uintptr_t id) const;

    // The pointer, in screen pixels; SetCursorPos from the control moves it too.
    void SetPointerScreen(Point p) { cursor_ = p; }
    void SetPointerClient(Point p) { cursor_ = ClientToScreen(p); }

    // What the control asked for.
    int RepaintRequests() const { return repaintRequests_; }
    bool RepaintPending() const { return repaintPending_; }
    int InjectedPresses() const { return injectedPresses_; }
    int MouseLeaveRequests() const { return mouseLeaveRequests_; }
    const std::vector<std::string>& ChangedProperties() const { return changedProperties_; }
    const std::string& AccessKeys() const { return accessKeys_; }
    const std::vector<bool>& FocusMoves() const { return focusMoves_; } // true = forward
    const std::optional<Region>& WindowRegion() const { return region_; }
    const std::vector<std::string>& Messages() const { return messages_; }
    int DoEventsCalls() const { return doEventsCalls_; }

    // Delivers the presses the control injected, as WM_LBUTTONDOWN at the pointer.
    void DeliverInjectedPresses();
    // Runs during DoEvents (after injected presses are delivered).
    std::function<void()> OnDoEvents;

    void SetRunMode(bool runMode) { runMode_ = runMode; }
    void SetDisplayAsDefault(bool value) { displayAsDefault_ = value; }
    void SetInstanceName(std::string name) { instanceName_ = std::move(name); }
    Window& Parent() { return parent_; }

    // ControlHost
    Window& OwnWindow() override { return window_; }
    Window* ParentWindow() override { return &parent_; }
    Surface& PaintSurface() override { return surface_; }
    Size ClientSize() const override { return { surface_.Width(), surface_.Height() }; }
    void Invalidate() override;
    Size ExtentTwips() const override { return extentTwips_; }
    void SetExtentTwips(int widthTwips, int heightTwips) override;
    bool IsEnabled() const override { return enabled_; }
    void SetEnabled(bool enabled) override { enabled_ = enabled; }
    Point CursorPos() const override { return cursor_; }
    Point ScreenToClient(Point p) const override { return { p.X - origin_.X, p.Y - origin_.Y }; }
    Point ClientToScreen(Point p) const override { return { p.X + origin_.X, p.Y + origin_.Y }; }
    void SetCursorPos(Point screen) override { cursor_ = screen; }
    void InjectLeftButtonDown() override {
        ++injectedPresses_;
        ++pendingInjected_;
    }
    void TrackMouseLeave() override { ++mouseLeaveRequests_; }
    void MoveFocus(bool forward) override { focusMoves_.push_back(forward); }
    void DoEvents() override;
    void PropertyChanged(const std::string& name) override { changedProperties_.push_back(name); }
    void SetAccessKeys(const std::string& keys) override { accessKeys_ = keys; }
    void SetWindowRegion(std::optional<Region> region) override { region_ = std::move(region); }
    bool RunMode() const override { return runMode_; }
    bool DisplayAsDefault() const override { return displayAsDefault_; }
    std::string InstanceName() const override { return instanceName_; }
    void ShowMessage(const std::string& title, const std::string& text) override;

    // TimerService
    void StartTimer(HWND window, std::uintptr_t id, std::uint32_t milliseconds) override;
    void StopTimer(HWND window, std::uintptr_t id) override;
    void StopAllTimers(HWND window) override;

private:
    struct Timer {
        std::uint32_t Period;
        std::uint64_t Due;
    };
    Window parent_;
    Window window_;
    Surface surface_;
    Point origin_;
    Point cursor_;
    Size extentTwips_;
    std::map<std::pair<HWND, std::uintptr_t>, Timer> timers_;
    std::uint64_t now_ = 0;
    bool enabled_ = true;
    bool runMode_ = true;
    bool displayAsDefault_ = false;
    bool repaintPending_ = false;
    int repaintRequests_ = 0;
    int injectedPresses_ = 0;
    int pendingInjected_ = 0;
    int mouseLeaveRequests_ = 0;
    int doEventsCalls_ = 0;
    std::vector<std::string> changedProperties_;
    std::string accessKeys_;
    std::vector<bool> focusMoves_;
    std::optional<Region> region_;
    std::vector<std::string> messages_;
    std::string instanceName_;
};

} // namespace platform
