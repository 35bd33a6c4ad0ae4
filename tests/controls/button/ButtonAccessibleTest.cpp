// The button as a screen reader sees it: named by its caption without the access-key marks,
// and a press that raises Click as a click does, never on a disabled button or with a look
// change of its own.
#include "ButtonFixture.h"

namespace buttontest {
namespace {

using ButtonAccessibleName = ButtonFixture;

TEST_F(ButtonAccessibleName, TheCaptionWithoutItsAccessKeyMarks) {
    Load();
    const std::pair<const char*, const char*> cases[] = { { "&OK", "OK" }, { "E&xit", "Exit" },
        { "A&&B", "A&B" }, { "&&&X", "&X" }, { "A&", "A" }, { "", "" }, { "ｽﾀｰﾄ", "ｽﾀｰﾄ" } };
    for (auto [caption, text] : cases) {
        SCOPED_TRACE(caption);
        button->SetCaption(caption);
        EXPECT_EQ(button->AccessibleName(), text);
    }
}

using ButtonAccessiblePress = ButtonFixture;

TEST_F(ButtonAccessiblePress, RaisesClickOnlyWhileEnabled) {
    Load();
    button->SetCaption("&Go");
    EXPECT_EQ(button->AccessibleName(), "Go");
    EXPECT_EQ(button->AccessibleRoleOf(), platform::AccessibleRole::PushButton);
    const ButtonState look = Look();
    button->AccessiblePress();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Look(), look);
    button->SetEnabled(false);
    button->AccessiblePress();
    EXPECT_EQ(clicks, 1);
}

} // namespace
} // namespace buttontest
