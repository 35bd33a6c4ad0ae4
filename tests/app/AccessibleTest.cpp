// The window as screen readers see it through Qt's accessibility layer (which AT-SPI reads):
// the self-drawn buttons, scroll bars and progress bar with their names, states, values and
// actions, setting a value or pressing acting as the keyboard or a click does, changes
// announced; the panes as images that say which picture is open and whether a result is
// there; and nothing the user cannot see.
#include "AppFixture.h"

#include "FormWidgets.h"
#include "QtAccessibleControl.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace apptest {
namespace {

// One recorded event, copied out because the event is handed over by reference for the length of
// the callback. Value stays an invalid QVariant unless Type is ValueChanged. Object serves only
// for comparing identity.
struct Announced {
    QAccessible::Event Type;
    QObject* Object;
    QVariant Value;
};

class Accessible : public AppFixture {
protected:
    // The offscreen platform has no accessibility bridge: the announcements are recorded
    // where the bridge would take them.
    void SetUp() override {
        AppFixture::SetUp();
        // Installed before a test makes its window, so whatever building and loading the window
        // announces is recorded too.
        platform::SetAccessibleAnnouncer([this](QAccessibleEvent& event) {
            QVariant value;
            // The new value exists only in the derived event class, so the cast is valid for this
            // type alone.
            if (event.type() == QAccessible::ValueChanged)
                value = static_cast<QAccessibleValueChangeEvent&>(event).value();
            announced_.push_back({ event.type(), event.object(), value });
        });
    }
    void TearDown() override {
        // Taken off before the base destroys the window: the callback holds this fixture's address
        // and must not outlive it.
        platform::SetAccessibleAnnouncer(nullptr);
        AppFixture::TearDown();
    }

    // Qt keeps the interface it returns, so callers never delete it and may ask the same pointer
    // again after the widget has changed.
    static QAccessibleInterface* Of(QWidget* host) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(host);
        EXPECT_NE(iface, nullptr);
        return iface;
    }
    // The values in order of arrival, counted from SetUp() or from the last clear() of announced_.
    std::vector<QVariant> ValuesAnnouncedFor(QObject* object) const {
        std::vector<QVariant> values;
        for (const Announced& a : announced_)
            if (a.Type == QAccessible::ValueChanged && a.Object == object)
                values.push_back(a.Value);
        return values;
    }

    std::vector<Announced> announced_;
};

TEST_F(Accessible, ButtonsArePushButtonsNamedByTheirCaptionsWithAPress) {
    app::Quillmarrow_m& w = MakeWindow();
    QAccessibleInterface* start = Of(w.cmd_Start.Host);
    EXPECT_EQ(start->role(), QAccessible::Button);
    EXPECT_EQ(start->text(QAccessible::Name), "ｽﾀｰﾄ");
    EXPECT_TRUE(start->state().disabled);
    // A disabled button keeps its name and role but offers no press.
    EXPECT_FALSE(start->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    EXPECT_EQ(Of(w.cmd_End.Host)->text(QAccessible::Name), "終了");
    EXPECT_FALSE(Of(w.cmd_End.Host)->state().disabled);

    // Qt's widget announces the change of the enabled state itself (heard over AT-SPI in
    // the end-to-end test).
    Open(TestData("astronaut-64.jpg"));
    // The pointer taken before the picture was opened is asked again: the state is worked out at
    // each call, not stored.
    EXPECT_FALSE(start->state().disabled);
    EXPECT_TRUE(start->state().focusable);

    // The press raises Click as a click does: the run goes, and is seen to go.
    ASSERT_TRUE(start->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // doAction() only queues the press, so the next check still finds the state from before the
    // run. processEvents() then delivers it, and the whole run takes place inside that call.
    start->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(w.cmd_Clear->Enabled() == false) << "the press comes through the event queue";
    QApplication::processEvents();
    EXPECT_TRUE(w.cmd_Clear->Enabled()) << "the run has ended";
    const std::vector<QVariant> progress = ValuesAnnouncedFor(w.GradientProgressBar1.Host);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 0) << "reset after the run";
    // 100 is searched for in the whole list because the reset to 0 comes after it.
    EXPECT_TRUE(std::find(progress.begin(), progress.end(), QVariant(100)) != progress.end());
}

TEST_F(Accessible, ScrollBarsShowTheirRangeAndTakeAValueAsAKeyDoes) {
    app::Quillmarrow_m& w = MakeWindow();
    Open(TestData("astronaut-64.jpg"));
    QAccessibleInterface* dif = Of(w.hsDif.Host);
    EXPECT_EQ(dif->role(), QAccessible::ScrollBar);
    EXPECT_EQ(dif->text(QAccessible::Name), "効果指数");
    QAccessibleValueInterface* value = dif->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue(), 10);
    EXPECT_EQ(value->minimumValue(), 1);
    EXPECT_EQ(value->maximumValue(), 111);
    EXPECT_EQ(value->minimumStepSize(), 1);

    // Drops what loading and opening announced, so that the list compared after the loop holds the
    // four settings alone.
    announced_.clear();
    // 500 is limited to the maximum, 111. -1e12 lies outside the range of int, so it has to be
    // limited before it is converted. 12.5 gives 12, so a half is not rounded up here. Each
    // expected value differs from the one before it, starting from 10, so each setting is a real
    // change.
    for (auto [wanted, expected] : { std::pair { 57.0, 57 }, { 500.0, 111 }, { -1e12, 1 }, { 12.5, 12 } }) {
        value->setCurrentValue(wanted);
        EXPECT_EQ(w.hsDif->Value(), expected);
        EXPECT_EQ(w.lblDif->text().toInt(), expected) << "Change was raised";
    }
    // One announcement for each setting, carrying the limited value: 500 is announced as 111.
    EXPECT_EQ(ValuesAnnouncedFor(w.hsDif.Host), (std::vector<QVariant> { 57, 111, 1, 12 }));

    // The pane bars scroll both panes when set, as their keys do.
    EXPECT_EQ(Of(w.VScrollbar[1].Host)->text(QAccessible::Name), "変換結果の縦スクロール");
    w.hsDif->SetEnabled(false);
    // 30 is within 1..111, so only the disabled state can account for the value staying at 12,
    // where the loop left it.
    value->setCurrentValue(30);
    EXPECT_EQ(w.hsDif->Value(), 12) << "a disabled bar takes nothing";
}

TEST_F(Accessible, TheProgressBarShowsItsValueOnly) {
    app::Quillmarrow_m& w = MakeWindow();
    QAccessibleInterface* bar = Of(w.GradientProgressBar1.Host);
    EXPECT_EQ(bar->role(), QAccessible::ProgressBar);
    EXPECT_EQ(bar->text(QAccessible::Name), "進捗");
    w.GradientProgressBar1->SetValue(42);
    EXPECT_EQ(bar->valueInterface()->currentValue(), 42);
    EXPECT_EQ(bar->text(QAccessible::Value), "42");
    // The bar can be read but not set from outside: 7 is ignored, and the list below shows that it
    // is not announced either.
    bar->valueInterface()->setCurrentValue(7);
    EXPECT_EQ(w.GradientProgressBar1->Value(), 42);
    EXPECT_EQ(ValuesAnnouncedFor(w.GradientProgressBar1.Host), (std::vector<QVariant> { 42 }));
}

// Every accessible object under the window, depth first.
void Walk(QAccessibleInterface* iface, std::vector<QAccessibleInterface*>& seen) {
    // The parent goes in before its children; seen is only added to, so one vector serves the
    // whole recursion.
    seen.push_back(iface);
    for (int i = 0; i < iface->childCount(); ++i)
        if (QAccessibleInterface* child = iface->child(i)) {
            // indexOfChild() must undo child(), since a reader moves through the tree in both
            // directions.
            EXPECT_EQ(iface->indexOfChild(child), i);
            Walk(child, seen);
        }
}

TEST_F(Accessible, ThePanesAreImagesThatSayWhichPictureIsOpenAndWhetherAResultIsThere) {
    app::Quillmarrow_m& w = MakeWindow();
    QAccessibleInterface* source = Of(w.P[0]);
    QAccessibleInterface* result = Of(w.P[1]);
    EXPECT_EQ(source->role(), QAccessible::Graphic);
    EXPECT_EQ(result->role(), QAccessible::Graphic);
    EXPECT_EQ(source->text(QAccessible::Name), "元画像");
    EXPECT_EQ(source->text(QAccessible::Description), "画像なし");

    const std::string path = TestData("astronaut-64.jpg");
    Open(path);
    EXPECT_EQ(source->text(QAccessible::Name), "元画像：astronaut-64.jpg");
    // The name carries the file name alone; the description carries the full path and the size.
    EXPECT_EQ(source->text(QAccessible::Description), QString::fromStdString(path) + "、64 × 64 ピクセル");
    EXPECT_EQ(result->text(QAccessible::Name), "変換結果");
    EXPECT_EQ(result->text(QAccessible::Description), "変換結果なし");

    QString duringRun;
    // Called at the run's yields, each call replacing the text, so the last one is what remains.
    // The hook stays set for the second run below, so duringRun must live as long as that.
    w.YieldHook = [&] { duringRun = result->text(QAccessible::Description); };
    w.cmd_Start_Click();
    EXPECT_EQ(duringRun, "変換中");
    EXPECT_EQ(result->text(QAccessible::Description), "変換結果あり、64 × 64 ピクセル");
    w.cmd_Clear_Click();
    EXPECT_EQ(result->text(QAccessible::Description), "変換結果なし");

    // A fresh result is made first; otherwise the last check would pass on the clearing just
    // above.
    w.cmd_Start_Click();
    w.VS_Stretch->SetValue(50);
    w.cmd_Stretch_Click();
    // At 50 the 64 pixels become 32. The picture's own size stays in the text and the reduced size
    // is added.
    EXPECT_EQ(source->text(QAccessible::Description),
        QString::fromStdString(path) + "、64 × 64 ピクセル（縮小表示 32 × 32 ピクセル）");
    EXPECT_EQ(result->text(QAccessible::Description), "変換結果なし") << "the reduction cleared it";
}

TEST_F(Accessible, WhatTheUserCannotSeeIsNotInTheTreeAndNothingShownIsUnnamed) {
    app::Quillmarrow_m& w = MakeWindow();
    // A child of a window that is not shown is not visible, whatever its own setting.
    w.show();
    Open(TestData("coffee-30x20.gif"));
    std::vector<QAccessibleInterface*> seen;
    // The list is a snapshot, so the picture has to be open before the walk.
    Walk(Of(&w), seen);
    auto inTree = [&](QObject* object) {
        return std::any_of(
            seen.begin(), seen.end(), [object](QAccessibleInterface* i) { return i->object() == object; });
    };
    // The list's type is spelled out because the members are pointers to different widget classes.
    for (QWidget* unseen : std::initializer_list<QWidget*> {
             w.Pic_Orgn, w.lbl_File, w.Image1, w.Image2, w.Cmd_D[0], w.Cmd_D[1] }) {
        SCOPED_TRACE(unseen->objectName().toStdString());
        EXPECT_FALSE(inTree(unseen));
    }
    // The counterpart: without it, an empty tree would pass the checks above.
    for (QWidget* shown : std::initializer_list<QWidget*> {
             w.P[0], w.P[1], w.cmd_Start.Host, w.hsDif.Host, w.lbl_Size_S, w.Pic_Base[1] }) {
        SCOPED_TRACE(shown->objectName().toStdString());
        EXPECT_TRUE(inTree(shown));
    }
    // Only buttons, images and scroll bars must have a name; objects of other roles may go without
    // one.
    for (QAccessibleInterface* iface : seen) {
        const QAccessible::Role role = iface->role();
        const bool announced
            = role == QAccessible::Button || role == QAccessible::Graphic || role == QAccessible::ScrollBar;
        EXPECT_FALSE(announced && iface->text(QAccessible::Name).isEmpty())
            << iface->object()->objectName().toStdString();
    }
}

} // namespace
} // namespace apptest
