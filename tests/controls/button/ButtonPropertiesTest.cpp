// Properties and their persistence, access keys, the caption of a new button, the window
// notifications' set-up, cursor snapping and the minimum size.
#include "ButtonFixture.h"

#include "Twips.h"

#include <string>

namespace buttontest {
namespace {

using platform::Font;
using platform::PropertyBag;

using ButtonPersistence = ButtonFixture;

// Properties are reported in read order, which differs from the write order tested in
// WriteOrderAndDefaultsNotStored. Comparing the whole list also catches a property reported twice
// or not at all.
TEST_F(ButtonPersistence, EmptyBagReadsDefaultsInReadOrder) {
    Load();
    EXPECT_EQ(button->Caption(), "&OK");
    EXPECT_TRUE(button->Enabled());
    EXPECT_EQ(button->ForeColor(), 0u);
    EXPECT_EQ(button->Font(), Font {}); // the surface's font: Verdana 8.25 pt
    EXPECT_TRUE(button->FocusRect());
    EXPECT_EQ(host.ChangedProperties(),
        (std::vector<std::string> { "Caption", "ForeColor", "Font", "FocusRect", "Enabled" }));
    EXPECT_EQ(host.AccessKeys(), "o");
}

TEST_F(ButtonPersistence, StoredValuesReadBack) {
    PropertyBag bag;
    bag.Set("Caption", std::string("終了"));
    bag.Set("Enabled", false);
    bag.Set("ForeColor", std::int64_t { 0x00123456 });
    bag.Set("Font", platform::JapaneseUiFont());
    bag.Set("FocusRect", false);
    Load(bag);
    EXPECT_EQ(button->Caption(), "終了");
    EXPECT_FALSE(button->Enabled());
    EXPECT_FALSE(host.IsEnabled());
    EXPECT_EQ(button->ForeColor(), 0x00123456u);
    EXPECT_EQ(button->Font(), platform::JapaneseUiFont());
    EXPECT_EQ(host.PaintSurface().GetFont(), platform::JapaneseUiFont());
    EXPECT_FALSE(button->FocusRect());
    EXPECT_EQ(Look(), ButtonState::Disabled);
}

// -5 does not fit an unsigned 32-bit colour. It must fall back to the default 0 and not wrap round
// to 0xFFFFFFFB.
TEST_F(ButtonPersistence, ForeColorOutsideThirtyTwoBitsReadsAsDefault) {
    PropertyBag bag;
    bag.Set("ForeColor", std::int64_t { -5 });
    Load(bag);
    EXPECT_EQ(button->ForeColor(), 0u);
}

// A bag written from untouched properties holds just the font. The other four are left out because
// they equal their defaults, which a later read supplies again.
TEST_F(ButtonPersistence, WriteOrderAndDefaultsNotStored) {
    Load();
    PropertyBag defaults;
    button->WriteProperties(defaults);
    // A font never equals its write default (a text), so it is always stored.
    EXPECT_EQ(defaults.Keys(), (std::vector<std::string> { "Font" }));

    // Set in another order than the write order, to see the write order.
    button->SetFocusRect(false);
    button->SetFont(platform::JapaneseUiFont());
    button->SetForeColor(0x00FF0000);
    button->SetEnabled(false);
    button->SetCaption("ｸﾘｱ");
    PropertyBag all;
    button->WriteProperties(all);
    EXPECT_EQ(
        all.Keys(), (std::vector<std::string> { "Caption", "Enabled", "ForeColor", "Font", "FocusRect" }));
    EXPECT_EQ(all.ReadString("Caption", ""), "ｸﾘｱ");
    EXPECT_EQ(all.ReadInt("ForeColor", 0), 0x00FF0000);
}

// Enabled, Font and FocusRect are set to the value they already hold after Load, so a setter has
// to report even when nothing changes.
TEST_F(ButtonPersistence, SettersReportTheirProperty) {
    Load();
    const struct {
        const char* Name;
        std::function<void()> Set;
    } cases[] = {
        { "Caption", [&] { button->SetCaption("E&xit"); } },
        { "Enabled", [&] { button->SetEnabled(true); } },
        { "ForeColor", [&] { button->SetForeColor(0x80000008); } },
        { "Font", [&] { button->SetFont(Font {}); } },
        { "FocusRect", [&] { button->SetFocusRect(true); } },
    };
    // The order of the cases matters: Load reports Enabled last and no two neighbours share a
    // name, so the last report can match only if the setter has just added its own.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Set();
        ASSERT_FALSE(host.ChangedProperties().empty());
        EXPECT_EQ(host.ChangedProperties().back(), c.Name);
    }
    // A system colour is translated for drawing: window text is black.
    EXPECT_EQ(host.PaintSurface().TextColor(), platform::Black);
}

// A constructed button starts suspended with the Disabled look. Pointer, focus and size messages,
// and even a direct DrawButton, must keep that look and ask for no repaint until the properties
// are read.
TEST_F(ButtonPersistence, NothingDrawnUntilPropertiesApplied) {
    host.MouseMove(30, 14);
    host.Send(platform::WM_SETFOCUS);
    host.Resize(70, 30);
    button->DrawButton(ButtonState::Hot);
    EXPECT_EQ(Look(), ButtonState::Disabled);
    EXPECT_TRUE(button->IsDrawSuspended());
    EXPECT_EQ(host.RepaintRequests(), 0);
    Load();
    EXPECT_FALSE(button->IsDrawSuspended());
    EXPECT_GT(host.RepaintRequests(), 0);
}

TEST_F(ButtonPersistence, WindowNotificationsOnlyInRunMode) {
    host.SetRunMode(false);
    Load();
    // This position would give the Hot look on an active form.
    host.MouseMove(30, 14);
    host.ActivateParent(true);
    EXPECT_TRUE(activations.empty());
    // Without the activation notification the parent never counts as active.
    EXPECT_EQ(Look(), ButtonState::Normal);
}

// Tells the button that its parent is an MDI child, for which it follows WM_NCACTIVATE in place of
// the ordinary activation message.
class MdiChildHost : public platform::TestHost {
public:
    using TestHost::TestHost;
    bool ParentIsMdiChild() const override { return true; }
};

TEST(ButtonMdiChild, WatchesNonClientActivation) {
    MdiChildHost host(65, 29);
    ccXPButton button(host);
    host.Attach(button);
    std::vector<std::int32_t> states;
    button.FormActivate = [&](std::int32_t& s) { states.push_back(s); };
    button.ReadProperties({});
    // The ordinary activation must leave no entry. If it were followed as well, the list would be
    // 1, 1, 0.
    host.ActivateParent(true);
    host.Parent().SendMessage(platform::WM_NCACTIVATE, 1, 0);
    host.Parent().SendMessage(platform::WM_NCACTIVATE, 0, 0);
    EXPECT_EQ(states, (std::vector<std::int32_t> { 1, 0 }));
}

// Access keys, through the caption setter.
struct AccessKeyCase {
    const char* Caption;
    const char* Key;
};

class ButtonAccessKey : public ButtonFixture, public ::testing::WithParamInterface<AccessKeyCase> { };

TEST_P(ButtonAccessKey, CaptionDeclaresKey) {
    // Load leaves the default caption's key "o" in place, so the cases that expect no key also
    // show that the setter clears the old one.
    Load();
    button->SetCaption(GetParam().Caption);
    EXPECT_EQ(host.AccessKeys(), GetParam().Key);
}

// A doubled ampersand is consumed as a pair and declares nothing: "&&&X" is one pair and then
// "&X", which gives x, while "A&&B" gives none. A trailing single ampersand is ignored, the first
// key wins ("&a&b" gives a), and letters are lower-cased.
INSTANTIATE_TEST_SUITE_P(Captions, ButtonAccessKey,
    ::testing::Values(AccessKeyCase { "&OK", "o" }, AccessKeyCase { "E&xit", "x" },
        AccessKeyCase { "&&A&b", "b" }, AccessKeyCase { "&X", "x" }, AccessKeyCase { "&&", "" },
        AccessKeyCase { "A&", "" }, AccessKeyCase { "", "" }, AccessKeyCase { "A&&B", "" },
        AccessKeyCase { "&&&X", "x" }, AccessKeyCase { "&a&b", "a" }, AccessKeyCase { "中止(&C)", "c" },
        AccessKeyCase { "&終了", "終" }, AccessKeyCase { "x&1", "1" }));

// The caption of a new button, from the captions of the buttons already on the form.
TEST(NewButtonCaption, FirstFreeStandardCaptionElseInstanceName) {
    // Candidates are tried in the order &OK, &Cancel, &Apply, whatever the order of the siblings.
    // Comparison is case-sensitive and against a whole entry, so "&ok" and "x&OK" leave "&OK"
    // free. A bar separates entries: the single caption "&OK|&Cancel" takes up both.
    const struct {
        std::vector<std::string> Siblings;
        const char* Expected;
    } cases[] = {
        { {}, "&OK" },
        { { "&Cancel" }, "&OK" },
        { { "&OK" }, "&Cancel" },
        { { "&OK", "&Cancel" }, "&Apply" },
        { { "&Cancel", "&OK" }, "&Apply" },
        { { "&OK", "&Cancel", "&Apply" }, "ccXPButton4" },
        { { "&ok", "&Cancel" }, "&OK" },
        { { "&OK|&Cancel" }, "&Apply" },
        { { "x&OK", "&Cancel" }, "&OK" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Expected);
        EXPECT_EQ(controls::NewButtonCaption(c.Siblings, "ccXPButton4"), c.Expected);
    }
}

// A host whose parent window is another host's, so that several buttons share one form.
class SiblingHost : public platform::TestHost {
public:
    explicit SiblingHost(platform::Window& parent)
        : TestHost(65, 29)
        , parent_(parent) { }
    platform::Window* ParentWindow() override { return &parent_; }

private:
    // Not owned: the window must outlive this host, so the test below declares formHost first.
    platform::Window& parent_;
};

TEST(NewButtonCaption, InitPropertiesLooksAtButtonsOnTheSameForm) {
    platform::TestHost formHost(65, 29);
    ccXPButton ok(formHost);
    ok.SetCaption("&OK");
    SiblingHost cancelHost(formHost.Parent());
    ccXPButton cancel(cancelHost);
    cancel.SetCaption("&Cancel");
    // A button on another form, whose "&Apply" must not count as taken.
    platform::TestHost elsewhere(65, 29);
    ccXPButton other(elsewhere);
    other.SetCaption("&Apply");

    SiblingHost newHost(formHost.Parent());
    newHost.SetInstanceName("ccXPButton3");
    ccXPButton fresh(newHost);
    fresh.InitProperties();
    EXPECT_EQ(fresh.Caption(), "&Apply");
    EXPECT_EQ(fresh.ForeColor(), 0u);
    EXPECT_TRUE(fresh.Enabled());
    EXPECT_TRUE(fresh.FocusRect());
    EXPECT_EQ(fresh.CurrentLook(), ButtonState::Normal);

    // The button fresh now holds "&Apply" on this form, so all three standard captions are taken
    // and the instance name is used.
    SiblingHost lastHost(formHost.Parent());
    lastHost.SetInstanceName("ccXPButton4");
    ccXPButton last(lastHost);
    last.InitProperties();
    EXPECT_EQ(last.Caption(), "ccXPButton4");
}

// InitProperties, unlike ReadProperties, does not start watching the parent. The form therefore
// never counts as active and the pointer cannot bring up the Hot look.
TEST_F(ButtonPersistence, NewButtonGetsNoWindowNotifications) {
    button->InitProperties();
    host.ActivateParent(true);
    EXPECT_TRUE(activations.empty());
    host.MouseMove(30, 14);
    EXPECT_EQ(Look(), ButtonState::Normal);
}

// Half-even rounding is applied to the sum of origin and half size. 100 + 32.5 = 132.5 goes to
// 132, but 101 + 32.5 = 133.5 goes to 134; rounding the half size first would give 133.
TEST(ButtonSnapMouse, CentreOfClientAreaRoundedHalfEven) {
    const struct {
        int W, H;
        platform::Point Origin, Expected;
    } cases[] = {
        { 65, 29, { 100, 200 }, { 132, 214 } },
        { 65, 29, { 101, 201 }, { 134, 216 } },
        { 64, 28, { 0, 0 }, { 32, 14 } },
    };
    for (const auto& c : cases) {
        platform::TestHost host(c.W, c.H, c.Origin);
        ccXPButton button(host);
        button.SnapMouseTo();
        EXPECT_EQ(host.CursorPos(), c.Expected);
    }
}

TEST_F(ButtonPersistence, ResizeBelowMinimumGrowsTo100TwipsAndDrawsOnce) {
    Load();
    int before = host.RepaintRequests();
    // Both sides grow from 50 to 100 twips. At 96 dpi a pixel is 15 twips, so 100 / 15 = 6.67
    // rounds to 7 pixels.
    host.SetExtentTwips(50, 50);
    EXPECT_EQ(host.ExtentTwips(), (platform::Size { 100, 100 }));
    EXPECT_EQ(host.ClientSize(), (platform::Size { 7, 7 }));
    // The correction to the minimum must not add a repaint of its own.
    EXPECT_EQ(host.RepaintRequests(), before + 1);
    EXPECT_FALSE(button->IsDrawSuspended());
    // Drawn at the final size: the bottom border line sits on row 6.
    EXPECT_EQ(host.PaintSurface().GetPixel(3, 6), 0x00743C00);
}

// The minimum applies to each side separately, so the height of 2000 stays. It is enforced even
// before the properties are read, but that must not end the suspension.
TEST_F(ButtonPersistence, ResizeOfUndrawnButtonDrawsNothing) {
    host.SetExtentTwips(50, 2000);
    EXPECT_EQ(host.ExtentTwips(), (platform::Size { 100, 2000 }));
    EXPECT_EQ(host.RepaintRequests(), 0);
    EXPECT_TRUE(button->IsDrawSuspended());
}

TEST_F(ButtonPersistence, ResizeAboveMinimumRedrawsAtNewSize) {
    Load();
    host.Resize(80, 40);
    // The border follows the new size: an 80 by 40 client area ends at row 39 and column 79.
    EXPECT_EQ(host.PaintSurface().GetPixel(3, 39), 0x00743C00);
    EXPECT_EQ(host.PaintSurface().GetPixel(79, 3), 0x00743C00);
}

} // namespace
} // namespace buttontest
