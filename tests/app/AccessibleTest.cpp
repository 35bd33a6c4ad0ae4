// The self-drawn controls as screen readers see them through Qt's accessibility layer (which
// AT-SPI reads): buttons, scroll bars and the progress bar with their names, states, values
// and actions; setting a value or pressing acts as the keyboard or a click does; changes are
// announced.
#include "AppFixture.h"

#include "QtAccessibleControl.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QLabel>

namespace apptest {
namespace {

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
        platform::SetAccessibleAnnouncer([this](QAccessibleEvent& event) {
            QVariant value;
            if (event.type() == QAccessible::ValueChanged)
                value = static_cast<QAccessibleValueChangeEvent&>(event).value();
            announced_.push_back({ event.type(), event.object(), value });
        });
    }
    void TearDown() override {
        platform::SetAccessibleAnnouncer(nullptr);
        AppFixture::TearDown();
    }

    static QAccessibleInterface* Of(QWidget* host) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(host);
        EXPECT_NE(iface, nullptr);
        return iface;
    }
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
    EXPECT_FALSE(start->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    EXPECT_EQ(Of(w.cmd_End.Host)->text(QAccessible::Name), "終了");
    EXPECT_FALSE(Of(w.cmd_End.Host)->state().disabled);

    // Qt's widget announces the change of the enabled state itself (heard over AT-SPI in
    // the end-to-end test).
    Open(TestData("astronaut-64.jpg"));
    EXPECT_FALSE(start->state().disabled);
    EXPECT_TRUE(start->state().focusable);

    // The press raises Click as a click does: the run goes, and is seen to go.
    ASSERT_TRUE(start->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    start->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(w.cmd_Clear->Enabled() == false) << "the press comes through the event queue";
    QApplication::processEvents();
    EXPECT_TRUE(w.cmd_Clear->Enabled()) << "the run has ended";
    const std::vector<QVariant> progress = ValuesAnnouncedFor(w.GradientProgressBar1.Host);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 0) << "reset after the run";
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

    announced_.clear();
    for (auto [wanted, expected] : { std::pair { 57.0, 57 }, { 500.0, 111 }, { -1e12, 1 }, { 12.5, 12 } }) {
        value->setCurrentValue(wanted);
        EXPECT_EQ(w.hsDif->Value(), expected);
        EXPECT_EQ(w.lblDif->text().toInt(), expected) << "Change was raised";
    }
    EXPECT_EQ(ValuesAnnouncedFor(w.hsDif.Host), (std::vector<QVariant> { 57, 111, 1, 12 }));

    // The pane bars scroll both panes when set, as their keys do.
    EXPECT_EQ(Of(w.VScrollbar[1].Host)->text(QAccessible::Name), "変換結果の縦スクロール");
    w.hsDif->SetEnabled(false);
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
    bar->valueInterface()->setCurrentValue(7);
    EXPECT_EQ(w.GradientProgressBar1->Value(), 42);
    EXPECT_EQ(ValuesAnnouncedFor(w.GradientProgressBar1.Host), (std::vector<QVariant> { 42 }));
}

} // namespace
} // namespace apptest
