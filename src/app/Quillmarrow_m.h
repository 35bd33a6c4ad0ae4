// Quillmarrow_m: the program's only window. It owns every control and all run-time state:
// the picture panes, the run's window-level variables and the drag state. Each user action
// is one handler named after its control and event; array members share one handler that
// takes the member's index.
//
// Geometry is in client pixels (origin at the top-left of the parent's inner area), except
// the window's outer size and the screen size, which are in twips.
#pragma once

#include "BackgroundWork.h"
#include "FileResult.h"
#include "GradientProgressBar.h"
#include "PicturePane.h"
#include "QtControlHost.h"
#include "SketchEngine.h"
#include "UserDialogs.h"
#include "ccXPButton.h"
#include "pictures/Load.h"
#include "ucScrollbar.h"

#include <QCursor>
#include <QMainWindow>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QAction;
class QLabel;
class QMenu;
class QPrinter;
class QPushButton;
class QRadioButton;

namespace platform {
class ConverterLibrary;
}

namespace app {

class AfterFirstPaint;
class GroupFrame;
class RectangleShape;
class SunkenPictureBox;
class PaneSketchServices;
class WorkProgress;

// A custom control on the window: its host widget and the control the host owns.
template <class C> struct Hosted {
    platform::QtControlHost* Host = nullptr;
    C* Control = nullptr;
    C* operator->() const { return Control; }
    C& operator*() const { return *Control; }
};

struct Quillmarrow_m_Options {
    // Where the dialogs and messages go; nullptr: the platform's dialogs. Not owned.
    UserDialogs* Dialogs = nullptr;
    // The screen's size in twips; empty: the primary screen's.
    std::optional<platform::Size> ScreenTwips;
    // Ends the program once the window has unloaded (cmd_End); empty: leave Qt's event loop.
    std::function<void()> EndProgram;
    // The JPEG converter; nullptr: the library at its standard places. Not owned.
    platform::ConverterLibrary* Converter = nullptr;
    // Reads the picture file an open names, on a worker thread; empty: pictures::LoadPicture
    // over white.
    std::function<pictures::PictureResult(const std::string& path)> LoadPicture;
    // Writes a picture as a 24-bit BMP file: the BMP save's, and the JPEG save's temporary
    // bitmap, on a worker thread; empty: pictures::WriteBmp24.
    std::function<platform::FileResult(const std::string& path, const platform::Surface& picture)> WriteBmp;
    // Called on a worker thread just before the window makes a whole picture's memory (a
    // reduced copy; the result pane's pixels for a run or a save) with its size in bytes.
    // Tests throw std::bad_alloc from it in place of an allocation that fails; empty: nothing.
    std::function<void(std::uint64_t bytes)> BeforePictureAllocation;
    // The settings file; empty: the program's own next to the executable.
    std::string SettingsFile;
};

class Quillmarrow_m : public QMainWindow {
public:
    explicit Quillmarrow_m(Quillmarrow_m_Options options = {});
    ~Quillmarrow_m() override;

    // Start-up: reads the settings and lays the window out for the screen. Runs once; the
    // constructor does not call it, so that a caller can set things up first.
    void Form_Load();
    // Writes the settings; runs once, whichever way the window is closed.
    void Form_Unload();

    // Menu.
    void F_Open_Click();
    // Everything F_Open does once a file is chosen: loads path into the panes, or shows why
    // it cannot and leaves the window as it was. True when the picture was opened; false too
    // when other work is in progress and the open is put off until it has ended.
    bool OpenPictureFile(const std::string& path);
    // An open asked from outside the window (the command line, a drop): OpenPictureFile once
    // the shown window has painted its controls, or at once when it has or is not shown.
    void OpenPictureFileWhenPainted(const std::string& path);
    void F_Save_BMP_Click();
    void F_Save_JPG_Click();
    // The saves beyond BMP and JPEG: a 1-bit PNG of the result, and the result traced
    // into SVG or PDF (at 300 dpi, on white). The dialogs add their extension to a name
    // without one.
    void F_Save_PNG_Click();
    void F_Save_SVG_Click();
    void F_Save_PDF_Click();
    // The print dialog, then the result at 300 dpi, or fitted to the page when larger, centred.
    void F_Print_Click();
    // Edit menu: the result pane's picture onto the clipboard; a picture from it opened as a
    // file would be (its name shows as クリップボード, and ImgPath stays as it was).
    void E_Copy_Click();
    void E_Paste_Click();
    // Display reduction.
    void VS_Stretch_Change();
    void cmd_Stretch_Click();
    // Run control.
    void cmd_Start_Click();
    void cmd_Can_Click();
    void cmd_Clear_Click();
    void cmd_End_Click();
    void hsDif_Change();
    // View scrolling and panning; index 0 the source side, 1 the result side.
    void LayoutViewScrollbars(int index);
    void HScrollbar_Change(int index);
    void VScrollbar_Change(int index);
    // Pointer position in screen pixels (x, y as the pane reports them are not used).
    void P_MouseDown(int index, int button);
    void P_MouseMove(int index);
    void P_MouseUp(int index);
    // The mouse wheel over side index: that side's bar on the axis moves by pixels (> 0 towards
    // the picture's end), and its Change moves both panes as a scroll does. A hidden bar has
    // nothing to scroll.
    void P_Wheel(int index, bool horizontal, int pixels);

    // The view's zoom (Quillmarrow_m_Zoom.cpp): how large both panes show their pictures, never
    // what they hold. 1 is 100 %, the view of every new picture.
    double ViewZoomFactor() const { return viewZoom_; }
    // 表示 menu: the whole picture in its viewport (at most 100 %), 100 %, a step larger or smaller.
    void V_Fit_Click();
    void V_ActualSize_Click();
    void V_ZoomIn_Click();
    void V_ZoomOut_Click();
    // Ctrl with the wheel over side index: steps (> 0 larger) around the pointer at global
    // (screen pixels).
    void P_ZoomWheel(int index, int steps, platform::Point global);
    // Shows both panes at zoom (within ViewZoom's limits) with the point anchor of the viewport
    // (inner pixels) over the same picture point as before; without one, the middle of the view
    // on an axis that scrolls, the picture's start on one that shows it whole.
    void ZoomView(double zoom, std::optional<platform::Point> anchor = std::nullopt);

    // The reduced size of full for the percentage p: platform::ReducedSide, shared with the companion.
    static int ReducedSize(int full, int percent);

    // Run state.
    bool Running() const { return running_; }
    // Whether an open, a reduction or a save is at work on a worker thread.
    bool Working() const { return work_.Busy(); }
    // The run's window-level variables; CancelRequested is set by cmd_Can and by unloading.
    sketch::SketchRunState RunState;
    // Called at the start of every yield of a run, before the events are processed; tests
    // act "during the run" through it.
    std::function<void()> YieldHook;
    bool Unloaded() const { return unloaded_; }
    // The progress of a trace or a print under way, with its Cancel; null when none is.
    WorkProgress* Progress() const { return progress_; }
    // Called as a trace or a print begins, before its work starts, with its progress; tests
    // press its Cancel through it.
    std::function<void(WorkProgress&)> ProgressBegun;

    // Where the pointer is, in screen pixels; tests replace it to drive a drag.
    std::function<platform::Point()> CursorPos;
    // A monotonic clock in nanoseconds, which spaces a run's passes of the event queue; tests
    // replace it to place the passes where they want them.
    std::function<std::int64_t()> PassClockNs;

    // Controls, named as the window names them.
    QMenu* F_File = nullptr;
    QAction* F_Open = nullptr;
    QAction* D1 = nullptr;
    QAction* F_Save_BMP = nullptr;
    QAction* F_Save_JPG = nullptr;
    QAction* D2 = nullptr;
    QAction* F_Save_PNG = nullptr;
    QAction* F_Save_SVG = nullptr;
    QAction* F_Save_PDF = nullptr;
    QAction* F_Print = nullptr;
    QMenu* E_Edit = nullptr;
    QAction* E_Copy = nullptr;
    QAction* E_Paste = nullptr;
    QMenu* V_View = nullptr;
    QAction* V_Fit = nullptr;
    QAction* V_ActualSize = nullptr;
    QAction* V_ZoomIn = nullptr;
    QAction* V_ZoomOut = nullptr;
    std::array<GroupFrame*, 3> Frame {};
    Hosted<controls::ucScrollbar> VS_Stretch;
    QLabel* lbl_Stretch = nullptr;
    QLabel* lbl_Size_S = nullptr;
    Hosted<controls::ccXPButton> cmd_Stretch;
    Hosted<controls::ucScrollbar> hsDif;
    QLabel* lblDif = nullptr;
    std::array<QRadioButton*, 2> Opt {};
    Hosted<controls::ccXPButton> cmd_Start;
    QWidget* Pic_B = nullptr;
    RectangleShape* Shape = nullptr;
    Hosted<controls::ccXPButton> cmd_Can;
    QLabel* lblPercent = nullptr;
    Hosted<controls::GradientProgressBar> GradientProgressBar1;
    Hosted<controls::ccXPButton> cmd_Clear;
    Hosted<controls::ccXPButton> cmd_End;
    std::array<SunkenPictureBox*, 2> Pic_Base {};
    std::array<PicturePane*, 2> P {};
    std::array<Hosted<controls::ucScrollbar>, 2> HScrollbar;
    std::array<Hosted<controls::ucScrollbar>, 2> VScrollbar;
    std::array<QPushButton*, 2> Cmd_D {};
    PicturePane* Pic_Orgn = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* lbl_File = nullptr;

    // The client area, parent of the top-level controls.
    QWidget* Client() const { return client_; }
    // The pointer pictures (pointing hand, grabbing hand) and the one P(i) shows now.
    const QCursor& PointingHand() const { return pointingHand_; }
    const QCursor& GrabbingHand() const { return grabbingHand_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenu();
    void BuildViewMenu();
    void BuildControls();
    template <class C> Hosted<C> MakeHosted(QWidget* parent, const std::string& name);
    QLabel* MakeLabel(QWidget* parent, const std::string& name, const QString& text, Qt::Alignment alignment);
    void WireEvents();
    // The Linux desktop's ways on top of the window's own: dropped files, key shortcuts, the
    // mouse wheel and the names screen readers read (Quillmarrow_m_Desktop.cpp).
    void WireDesktopConventions();
    // The panes' accessible names and descriptions: the file open and its size, and what the
    // result pane holds (Quillmarrow_m_Desktop.cpp).
    void DescribePanes();
    void SizeToScreen();
    // Shows an error for path with the reason.
    void ReportFailure(const std::string& title, const std::string& path, const std::string& reason);
    UserDialogs& Dialogs();
    enum class SaveKind { Bmp, Jpeg, Png, Svg, Pdf };
    static platform::FileDialogRequest SaveRequest(SaveKind kind);
    // The save dialog; the chosen path (PutPath already taken from it), or empty.
    std::optional<std::string> AskSavePath(SaveKind kind);
    // The PNG save, and the traced ones under a progress dialog with its Cancel.
    platform::FileResult WriteResultPng(const std::string& path);
    platform::FileResult WriteResultTraced(const std::string& path, SaveKind kind);
    void SaveTraced(SaveKind kind);
    // Prints the result on printer (set up by the dialog) under a progress dialog; on failure
    // or a cancel, why.
    platform::FileResult PrintResult(QPrinter& printer);
    // Everything an open does once the picture is known: load() on a worker thread, then the
    // panes, named as label; path: the file's, for ImgPath (none for the clipboard's bytes).
    bool OpenPicture(const std::function<pictures::PictureResult()>& load, const std::string& label,
        const std::optional<std::string>& path, const std::string& title);
    using BitmapWriter = std::function<platform::FileResult(const std::string&, const platform::Surface&)>;
    // The BMP writer the saves use: options_.WriteBmp, or pictures::WriteBmp24.
    BitmapWriter ResultBitmapWriter() const;
    // Writes result to path as a BMP with write; on failure, the reason. Any thread.
    static platform::FileResult WriteBitmap(const BitmapWriter& write,
        const std::function<void(std::uint64_t)>& beforeAllocation, const std::string& path,
        PaneSnapshot& result);
    // What the user reads when a save of result, as it is now, runs out of memory.
    static std::string SaveMemoryMessage(const PaneSnapshot& result);
    // Writes P(1)'s image to path as a BMP on a worker thread; on failure, the reason.
    platform::FileResult WriteResultBmp(const std::string& path);
    // Writes P(1)'s image to path as a JPEG through a temporary BMP and the converter, on a
    // worker thread under the busy pointer; on failure, what went wrong as a whole sentence.
    platform::FileResult WriteResultJpeg(const std::string& path);
    // Gives P(1) its memory before a run, on a worker thread for a big picture, so that a run
    // that cannot have it changes nothing; false (and the user told) when there is not enough.
    bool MakeResultMemory();
    // Runs the pattern; false when it ran out of memory on the way (the caller says so).
    bool RunPattern(bool patternOne);
    // LayoutViewScrollbars' last step: brings P(index) and its partner to minus the bars'
    // values, with a hidden bar at 0, so that a re-layout never leaves the panes where no bar
    // can reach them.
    void KeepPanesInScrollRange(int index);
    // LayoutViewScrollbars for the panes' shown size; toStart: a shown bar goes to 0 (an open,
    // a reduction), else it keeps its value within its new range (a zoom).
    void LayoutBars(int index, bool toStart);
    // Back to 100 %, for a new picture.
    void ResetViewZoom();

    Quillmarrow_m_Options options_;
    // Decoding, reducing and saving; while it works, what would start other work or end the
    // window waits for it.
    BackgroundWork work_ { this };
    std::unique_ptr<UserDialogs> ownDialogs_;
    // Owned by the window (a child object).
    AfterFirstPaint* firstPaint_ = nullptr;
    QWidget* client_ = nullptr;
    QCursor pointingHand_;
    QCursor grabbingHand_;
    bool loaded_ = false;
    bool unloaded_ = false;
    bool running_ = false;
    double viewZoom_ = 1.0;
    // What the result pane holds, as screen readers are told.
    enum class ResultHeld { Nothing, Drawing, Sketch };
    ResultHeld resultHeld_ = ResultHeld::Nothing;
    // Whether the source pane's picture came from the clipboard, not a file.
    bool fromClipboard_ = false;
    WorkProgress* progress_ = nullptr;

    // Drag state per pane. At 100 % a grab offset is a 16-bit value; zoomed in, the panes' offsets
    // go far past that, and the offset keeps its full width.
    std::array<std::int16_t, 2> PanDragging {};
    std::array<std::int32_t, 2> PanGrabX {};
    std::array<std::int32_t, 2> PanGrabY {};
};

} // namespace app
