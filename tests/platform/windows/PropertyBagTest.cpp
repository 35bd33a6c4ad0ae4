/*
 * Exercises a keyed store whose writes carry both a value and its default: a value equal to the
 * default is not kept and removes an earlier one, and a read supplies the default again. Reads are
 * typed, so a value of another type counts as missing. Keys are listed in the order they were
 * first written.
 */
#include "PropertyBag.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(PropertyDefaults, ValueEqualToItsDefaultIsNotStored) {
    PropertyBag bag;
    bag.WriteInt("Value", 0, 0);
    bag.WriteBool("Enabled", true, true);
    bag.WriteString("Caption", "", "");
    bag.WriteFont("Font", JapaneseUiFont(), JapaneseUiFont());
    EXPECT_TRUE(bag.Entries().empty());

    bag.WriteInt("Value", 5, 0);
    bag.WriteString("Caption", "開始", "");
    EXPECT_EQ(bag.Keys(), (std::vector<std::string> { "Value", "Caption" }));
    // Writing the default again removes the stored value.
    bag.WriteInt("Value", 0, 0);
    EXPECT_FALSE(bag.Contains("Value"));
    EXPECT_EQ(bag.ReadInt("Value", 0), 0);
    EXPECT_EQ(bag.ReadString("Caption", "x"), "開始");
}

TEST(PropertyDefaults, MissingOrMistypedKeyReadsTheDefault) {
    PropertyBag bag;
    EXPECT_EQ(bag.ReadInt("Max", 32767), 32767);
    EXPECT_TRUE(bag.ReadBool("Enabled", true));
    EXPECT_EQ(bag.ReadString("Caption", "Button"), "Button");
    EXPECT_EQ(bag.ReadFont("Font", JapaneseUiFont()), JapaneseUiFont());
    // The mistyped value is passed over, not erased: ReadString still finds it after ReadInt fell
    // back to 100.
    bag.Set("Max", std::string("lots"));
    EXPECT_EQ(bag.ReadInt("Max", 100), 100);
    EXPECT_EQ(bag.ReadString("Max", ""), "lots");
}

TEST(PropertyDefaults, FontWithoutDefaultIsAlwaysStoredAndKeysKeepTheirOrder) {
    PropertyBag bag;
    // With no default to compare against, even a default-built font is stored.
    bag.WriteFont("Font", Font {}, std::nullopt);
    bag.WriteInt("A", 1, 0);
    bag.WriteInt("Font", 2, 0); // a rewrite keeps the key's first position
    EXPECT_EQ(bag.Keys(), (std::vector<std::string> { "Font", "A" }));
    EXPECT_EQ(bag.ReadInt("Font", 0), 2);
    // A string literal default reads and writes as a string, not a bool.
    bag.WriteString("S", "x", "y");
    EXPECT_EQ(bag.ReadString("S", "y"), "x");
}

} // namespace
