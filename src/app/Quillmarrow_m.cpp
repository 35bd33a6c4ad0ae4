// Construction of the main window: the menu and every control at its design place, with
// the custom controls built from the stored layout, and the wiring of their events.
#include "Quillmarrow_m.h"

#include "AfterFirstPaint.h"
#include "FontQt.h"
#include "FormWidgets.h"
#include "PanCursors.h"
#include "Quillmarrow_m_Layout.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>

#include <chrono>

namespace app {

namespace {

constexpr platform::Color FormBackColor = 0x00E0E0E0u;
// The top bit set marks a system-colour reference rather than a plain colour value like the other
// two; PicturePane translates it when it clears.
constexpr platform::Color PaneBackColor = 0x80000005u; // window background
constexpr platform::Color ShapeBorderColor = 0x00C000C0u;

// The position is relative to the widget's parent, so the widget must already have its parent. An
// array member's name carries its index, as in "Frame(0)", and serves both as the key to the
// stored layout and as the object name.
void Place(QWidget* widget, const std::string& name) {
    const ControlPlacement& p = DesignPlacement(name);
    widget->setObjectName(QString::fromStdString(name));
    widget->setGeometry(p.Left, p.Top, p.Width, p.Height);
}

} // namespace

// The order of the last steps matters: the controls take client_ as their parent, and WireEvents
// dereferences the actions and controls, so BuildMenu and BuildControls must have run before it.
Quillmarrow_m::Quillmarrow_m(Quillmarrow_m_Options options)
    : options_(std::move(options))
    , pointingHand_(PointingHandCursor())
    , grabbingHand_(GrabbingHandCursor()) {
    setObjectName("Quillmarrow_m");
    setWindowTitle("Quillmarrow");
    setWindowIcon(QIcon(":/quillmarrow/quillmarrow.png"));
    // A fixed single border: minimise and close, no maximise; the size is fixed at load.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    client_ = new QWidget(this);
    client_->setObjectName("client");
    SetBackColor(client_, FormBackColor);
    // Child widgets inherit this font unless they set their own, so the labels and buttons made
    // under client_ need no font call.
    client_->setFont(platform::ToQFont(platform::JapaneseUiFont()));
    setCentralWidget(client_);

    CursorPos = [] {
        const QPoint p = QCursor::pos();
        return platform::Point { p.x(), p.y() };
    };
    // A steady clock does not jump when the system time is set, so the difference of two readings
    // is a true interval. Its epoch is arbitrary: a single reading means nothing as a time of day.
    PassClockNs = [] {
        using namespace std::chrono;
        return static_cast<std::int64_t>(
            duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
    };

    firstPaint_ = new AfterFirstPaint(this);
    BuildMenu();
    BuildControls();
    WireEvents();
    WireDesktopConventions();
}

Quillmarrow_m::~Quillmarrow_m() = default;

// Dialogs given in the options win and must outlive their use here, since the window does not own
// them. Otherwise the Qt ones are made at the first call and kept in ownDialogs_, so later calls
// return the same object.
UserDialogs& Quillmarrow_m::Dialogs() {
    if (options_.Dialogs)
        return *options_.Dialogs;
    if (!ownDialogs_)
        ownDialogs_ = std::make_unique<QtUserDialogs>();
    return *ownDialogs_;
}

void Quillmarrow_m::BuildMenu() {
    // The menu bar lies outside client_, and a menu is a window of its own that takes no font from
    // its parent widget, so the bar and each menu are given the font separately.
    menuBar()->setFont(platform::ToQFont(platform::JapaneseUiFont()));
    F_File = menuBar()->addMenu("ﾌｧｲﾙ");
    F_File->setObjectName("F_File");
    F_File->setFont(platform::ToQFont(platform::JapaneseUiFont()));
    F_Open = F_File->addAction("開く...");
    F_Open->setObjectName("F_Open");
    D1 = F_File->addSeparator();
    D1->setObjectName("D1");
    F_Save_BMP = F_File->addAction("名前を付けて保存(BMP)...");
    F_Save_BMP->setObjectName("F_Save_BMP");
    F_Save_JPG = F_File->addAction("名前を付けて保存(JPG)...");
    F_Save_JPG->setObjectName("F_Save_JPG");
    // After the open and the BMP and JPEG saves, as they always were: the other saves and print.
    D2 = F_File->addSeparator();
    D2->setObjectName("D2");
    F_Save_PNG = F_File->addAction("名前を付けて保存(PNG)...");
    F_Save_PNG->setObjectName("F_Save_PNG");
    F_Save_SVG = F_File->addAction("名前を付けて保存(SVG)...");
    F_Save_SVG->setObjectName("F_Save_SVG");
    F_Save_PDF = F_File->addAction("名前を付けて保存(PDF)...");
    F_Save_PDF->setObjectName("F_Save_PDF");
    F_Print = F_File->addAction("印刷...");
    F_Print->setObjectName("F_Print");

    E_Edit = menuBar()->addMenu("編集");
    E_Edit->setObjectName("E_Edit");
    E_Edit->setFont(platform::ToQFont(platform::JapaneseUiFont()));
    E_Copy = E_Edit->addAction("コピー");
    E_Copy->setObjectName("E_Copy");
    E_Paste = E_Edit->addAction("貼り付け");
    E_Paste->setObjectName("E_Paste");

    BuildViewMenu();
}

// Makes the host at its design size, then creates the control inside it and feeds it its stored
// properties under the same name. The returned pair owns nothing: the host belongs to parent and
// the control to the host.
template <class C> Hosted<C> Quillmarrow_m::MakeHosted(QWidget* parent, const std::string& name) {
    const ControlPlacement& p = DesignPlacement(name);
    auto* host = new platform::QtControlHost(parent, p.Width, p.Height);
    Place(host, name);
    host->SetInstanceName(name);
    C& control = host->Emplace<C>();
    control.ReadProperties(StoredProperties(name));
    return { host, &control };
}

// Plain text keeps a string that looks like markup from being interpreted. The top alignment is
// added here, so callers pass the horizontal part only.
QLabel* Quillmarrow_m::MakeLabel(
    QWidget* parent, const std::string& name, const QString& text, Qt::Alignment alignment) {
    auto* label = new QLabel(text, parent);
    Place(label, name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment | Qt::AlignTop);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

// Among widgets with the same parent, one created later lies above those created earlier, so the
// order of creation here is also the stacking order. Moving a block can hide a control behind
// another.
void Quillmarrow_m::BuildControls() {
    // The pan cursor stores lie under the right pane: created first, they stay beneath it.
    Image1 = new QLabel(client_);
    Place(Image1, "Image1");
    Image1->setPixmap(PointingHandPicture());
    Image2 = new QLabel(client_);
    Place(Image2, "Image2");
    Image2->setPixmap(GrabbingHandPicture());

    // The order follows the frame index: Frame[0] takes the reduction controls, Frame[1] the
    // effect index and Frame[2] the pattern choice and the start button.
    static const char* const frameCaptions[] = { "表示画像の縮小", "効果指数", "ｽｹｯﾁﾊﾟﾀｰﾝ" };
    for (int i = 0; i < 3; ++i) {
        Frame[i] = new GroupFrame(client_, frameCaptions[i], FormBackColor, platform::JapaneseUiFont());
        Place(Frame[i], "Frame(" + std::to_string(i) + ")");
    }

    VS_Stretch = MakeHosted<controls::ucScrollbar>(Frame[0], "VS_Stretch");
    lbl_Stretch = MakeLabel(Frame[0], "lbl_Stretch", "100％", Qt::AlignHCenter);
    lbl_Size_S = MakeLabel(Frame[0], "lbl_Size_S", "9,999 * 9,999", Qt::AlignLeft);
    cmd_Stretch = MakeHosted<controls::ccXPButton>(Frame[0], "cmd_Stretch");

    hsDif = MakeHosted<controls::ucScrollbar>(Frame[1], "hsDif");
    lblDif = MakeLabel(Frame[1], "lblDif", "999", Qt::AlignHCenter);

    // Radio buttons with the same parent exclude each other in Qt, so these two need no button
    // group as long as both stay directly in Frame[2].
    Opt[0] = new QRadioButton("ﾊﾟﾀｰﾝ①", Frame[2]);
    Opt[1] = new QRadioButton("ﾊﾟﾀｰﾝ②", Frame[2]);
    for (int i = 0; i < 2; ++i) {
        Place(Opt[i], "Opt(" + std::to_string(i) + ")");
        SetBackColor(Opt[i], FormBackColor);
        Opt[i]->setEnabled(false);
    }
    // Checking works on a disabled button too, so one pattern is chosen from the start.
    Opt[0]->setChecked(true);
    cmd_Start = MakeHosted<controls::ccXPButton>(Frame[2], "cmd_Start");

    Pic_B = new QWidget(client_);
    Place(Pic_B, "Pic_B");
    SetBackColor(Pic_B, FormBackColor);
    // Created before the other children of Pic_B, so the rectangle stays behind the buttons, the
    // label and the progress bar.
    Shape = new RectangleShape(Pic_B, ShapeBorderColor);
    Place(Shape, "Shape");
    cmd_Can = MakeHosted<controls::ccXPButton>(Pic_B, "cmd_Can");
    lblPercent = MakeLabel(Pic_B, "lblPercent", "100%", Qt::AlignHCenter);
    GradientProgressBar1 = MakeHosted<controls::GradientProgressBar>(Pic_B, "GradientProgressBar1");
    // Visibility belongs to the host widget; the arrow operator would reach the control instead.
    GradientProgressBar1.Host->setVisible(false);
    cmd_Clear = MakeHosted<controls::ccXPButton>(Pic_B, "cmd_Clear");
    cmd_End = MakeHosted<controls::ccXPButton>(Pic_B, "cmd_End");

    Pic_Orgn = new PicturePane(client_, FormBackColor, true);
    Place(Pic_Orgn, "Pic_Orgn");
    // Place sets only the widget's geometry. The image has a size of its own, which is brought to
    // the design size here.
    Pic_Orgn->SetPaneSize(Pic_Orgn->width(), Pic_Orgn->height());
    Pic_Orgn->setVisible(false);

    for (int i = 0; i < 2; ++i) {
        const std::string n = "(" + std::to_string(i) + ")";
        Pic_Base[i] = new SunkenPictureBox(client_, FormBackColor);
        Place(Pic_Base[i], "Pic_Base" + n);
        QWidget* inner = Pic_Base[i]->Inner();
        // Only P[0] auto-sizes: it takes the size of a picture assigned to it, while P[1] keeps
        // its size until told otherwise.
        P[i] = new PicturePane(inner, PaneBackColor, i == 0);
        Place(P[i], "P" + n);
        P[i]->SetPaneSize(P[i]->width(), P[i]->height());
        P[i]->Cls();
        P[i]->setCursor(pointingHand_);
        P[i]->setVisible(false);
        // The bars and the button are siblings of the pane and created after it, so they stay on
        // top when the pane is larger than the viewport or is moved beneath them.
        HScrollbar[i] = MakeHosted<controls::ucScrollbar>(inner, "HScrollbar" + n);
        VScrollbar[i] = MakeHosted<controls::ucScrollbar>(inner, "VScrollbar" + n);
        Cmd_D[i] = new QPushButton(inner);
        Place(Cmd_D[i], "Cmd_D" + n);
        Cmd_D[i]->setEnabled(false);
        Cmd_D[i]->setFocusPolicy(Qt::NoFocus);
    }

    lbl_File = MakeLabel(client_, "lbl_File", QString(), Qt::AlignLeft);
    lbl_File->setVisible(false);
}

void Quillmarrow_m::WireEvents() {
    connect(F_Open, &QAction::triggered, this, [this] { F_Open_Click(); });
    connect(F_Save_BMP, &QAction::triggered, this, [this] { F_Save_BMP_Click(); });
    connect(F_Save_JPG, &QAction::triggered, this, [this] { F_Save_JPG_Click(); });
    connect(F_Save_PNG, &QAction::triggered, this, [this] { F_Save_PNG_Click(); });
    connect(F_Save_SVG, &QAction::triggered, this, [this] { F_Save_SVG_Click(); });
    connect(F_Save_PDF, &QAction::triggered, this, [this] { F_Save_PDF_Click(); });
    connect(F_Print, &QAction::triggered, this, [this] { F_Print_Click(); });
    connect(E_Copy, &QAction::triggered, this, [this] { E_Copy_Click(); });
    connect(E_Paste, &QAction::triggered, this, [this] { E_Paste_Click(); });

    // Both notifications lead to one handler without saying which of them came, so the handler has
    // to work from the bar's current state. The other scroll bars are wired the same way.
    VS_Stretch->Change = [this] { VS_Stretch_Change(); };
    VS_Stretch->Scroll = [this] { VS_Stretch_Change(); };
    hsDif->Change = [this] { hsDif_Change(); };
    hsDif->Scroll = [this] { hsDif_Change(); };
    cmd_Stretch->Click = [this] { cmd_Stretch_Click(); };
    cmd_Start->Click = [this] { cmd_Start_Click(); };
    cmd_Can->Click = [this] { cmd_Can_Click(); };
    cmd_Clear->Click = [this] { cmd_Clear_Click(); };
    cmd_End->Click = [this] { cmd_End_Click(); };

    for (int i = 0; i < 2; ++i) {
        // The index is captured by value, because the loop variable is gone by the time a callback
        // runs.
        HScrollbar[i]->Change = [this, i] { HScrollbar_Change(i); };
        HScrollbar[i]->Scroll = [this, i] { HScrollbar_Change(i); };
        VScrollbar[i]->Change = [this, i] { VScrollbar_Change(i); };
        VScrollbar[i]->Scroll = [this, i] { VScrollbar_Change(i); };
        // The pane's own coordinates are dropped: they are relative to a widget that moves during
        // a pan. The handlers use the screen position instead.
        P[i]->MouseDown = [this, i](int button, int, int, int) { P_MouseDown(i, button); };
        P[i]->MouseMove = [this, i](int, int, int, int) { P_MouseMove(i); };
        P[i]->MouseUp = [this, i](int, int, int, int) { P_MouseUp(i); };
    }
}

void Quillmarrow_m::closeEvent(QCloseEvent* event) {
    // The desktop's close request during an open, a reduction or a save waits for its end,
    // so that the settings written and the state left are those after it.
    if (work_.DeferWhileBusy([this] { close(); })) {
        // Ignoring the event keeps the window open; the deferred close() comes back through this
        // handler once the work has ended.
        event->ignore();
        return;
    }
    Form_Unload();
    event->accept();
}

void Quillmarrow_m::cmd_End_Click() {
    // The whole click is put off, not just the close: during work closeEvent would refuse close(),
    // and the lines after it would still unload the window and end the program.
    if (work_.DeferWhileBusy([this] { cmd_End_Click(); }))
        return;
    close();
    // close() runs the unload only for a window that was shown; make sure it ran.
    Form_Unload();
    // A supplied EndProgram replaces Qt's exit. QCoreApplication::exit only asks the event loop to
    // return, so control still comes back to the caller of this handler.
    if (options_.EndProgram)
        options_.EndProgram();
    else
        QCoreApplication::exit(0);
}

// The message is the path, an empty line, then the reason. It goes through Dialogs(), so dialogs
// given in the options receive it as well.
void Quillmarrow_m::ReportFailure(
    const std::string& title, const std::string& path, const std::string& reason) {
    Dialogs().ShowError(this, title, path + "\n\n" + reason);
}

} // namespace app
