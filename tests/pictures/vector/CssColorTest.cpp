/*
 * Feeds ParseCssColor two tables of texts: those in the first must give a stated colour, those in
 * the second no value at all. SCOPED_TRACE puts the text at hand into a failure message, since one
 * line checks a whole table.
 */
#include "pictures/CssColor.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::Rgb;

TEST(CssColor, TakesHexAndEveryKindOfName) {
    const struct {
        const char* Text;
        platform::Color Expected;
    } cases[] = {
        { "#ff8000", Rgb(255, 128, 0) },
        { "#FF8000", Rgb(255, 128, 0) },
        { "#0a0B0c", Rgb(10, 11, 12) },
        { "#000000", Rgb(0, 0, 0) },
        { "black", Rgb(0, 0, 0) },
        { "White", Rgb(255, 255, 255) },
        { "aliceblue", Rgb(240, 248, 255) }, // the first name
        { "yellowgreen", Rgb(154, 205, 50) }, // the last name
        { "REBECCAPURPLE", Rgb(102, 51, 153) },
        { "grey", Rgb(128, 128, 128) }, // CSS's grey, not X11's
        { "gray", Rgb(128, 128, 128) },
        { "darkslategrey", Rgb(47, 79, 79) },
        { "green", Rgb(0, 128, 0) },
        { "lime", Rgb(0, 255, 0) },
        { "navy", Rgb(0, 0, 128) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(pictures::ParseCssColor(c.Text), c.Expected);
    }
}

TEST(CssColor, RefusesAnythingElse) {
    for (const char* text : { "", "#", "#fff", "#ff800", "#ff80000", "#gg8000", "ff8000", " red", "red ",
             "re d", "transparent", "currentcolor", "rgb(1,2,3)", "blacks", "grey1", "#ff 000" }) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(pictures::ParseCssColor(text).has_value());
    }
    // The explicit length keeps the null character, so the string holds four characters. Built
    // from the literal alone it would end at "red" and test the plain name.
    EXPECT_FALSE(pictures::ParseCssColor(std::string("red\0", 4)).has_value());
}

} // namespace
