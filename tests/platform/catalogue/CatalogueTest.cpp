// The message catalogue: which locales speak Japanese, and messages looked up in the built-in
// translation, with their parts passed in kept as they are.
#include "Catalogue.h"
#include "ScopedEnvironment.h"
#include "Translation.h"

#include <gtest/gtest.h>

namespace {

using platform::MessageLanguage;
using test_support::ScopedEnvironment;

// The language part has to be exactly "ja", ending at '_', '.' or the end of the name. "jam_JM"
// starts with the same two letters, so comparing only a prefix would fail here.
TEST(MessageLanguage, JapaneseForJapaneseLocalesOnly) {
    const struct {
        const char* Name;
        MessageLanguage Language;
    } cases[] = {
        { "ja", MessageLanguage::Japanese },
        { "ja_JP", MessageLanguage::Japanese },
        { "ja_JP.UTF-8", MessageLanguage::Japanese },
        { "ja_JP.eucJP@euro", MessageLanguage::Japanese },
        { "ja.UTF-8", MessageLanguage::Japanese },
        { "jam_JM", MessageLanguage::English }, // Jamaican Creole
        { "en_US.UTF-8", MessageLanguage::English },
        { "C", MessageLanguage::English },
        { "POSIX", MessageLanguage::English },
        { "", MessageLanguage::English },
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::LanguageOfLocale(c.Name), c.Language) << c.Name;
}

TEST(MessageLanguage, TheFirstLocaleVariableSetDecides) {
    {
        // The two variables disagree, so a Japanese result shows that LC_ALL outranks LC_MESSAGES.
        const ScopedEnvironment all("LC_ALL", "ja_JP.UTF-8");
        const ScopedEnvironment messages("LC_MESSAGES", "en_GB.UTF-8");
        EXPECT_EQ(platform::LanguageOfEnvironment(), MessageLanguage::Japanese);
    }
    {
        const ScopedEnvironment all("LC_ALL", "");
        // "C" counts as a setting, not as a gap: it gives English and keeps the Japanese LANG from
        // being consulted.
        const ScopedEnvironment messages("LC_MESSAGES", "C");
        const ScopedEnvironment lang("LANG", "ja_JP.UTF-8");
        EXPECT_EQ(platform::LanguageOfEnvironment(), MessageLanguage::English);
    }
    {
        const ScopedEnvironment all("LC_ALL", nullptr);
        const ScopedEnvironment messages("LC_MESSAGES", nullptr);
        // LANG decides only once neither of the variables above it has a say.
        const ScopedEnvironment lang("LANG", "ja_JP.UTF-8");
        EXPECT_EQ(platform::LanguageOfEnvironment(), MessageLanguage::Japanese);
    }
}

TEST(MessageCatalogue, JapaneseComesFromTheBuiltInTranslation) {
    // Tr takes no language, so this choice persists between calls; if it failed, the Japanese
    // lookup below would mean nothing.
    ASSERT_TRUE(platform::UseMessageLanguage(MessageLanguage::Japanese));
    EXPECT_EQ(platform::Tr("pictures", "The file does not exist.").Text(), "ファイルがありません。");
    // A message without an entry stays English, its parts filled in.
    EXPECT_EQ(platform::Tr("pictures", "Not in the catalogue: %1 of %2.").Arg("one").Arg(2).Text(),
        "Not in the catalogue: one of 2.");
    ASSERT_TRUE(platform::UseMessageLanguage(MessageLanguage::English));
    EXPECT_EQ(platform::Tr("pictures", "The file does not exist.").Text(), "The file does not exist.");
}

TEST(MessageCatalogue, PartsKeepTheirOwnPercentSigns) {
    // The first Arg fills every %1 and the second %2, whatever their order in the text. Filling
    // them one after another would rescan the inserted "a%2" and give "b then ab, ab again". The
    // last '%' has no digit after it and stays.
    EXPECT_EQ(platform::Tr("pictures", "%2 then %1, %1 again; 100%").Arg("a%2").Arg("b").Text(),
        "b then a%2, a%2 again; 100%");
}

} // namespace
