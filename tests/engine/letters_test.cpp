// Letters kept by group on the host's side, and the texts on screen read back from them.
#include "../menus/textfixture.hpp"

namespace rg {
namespace {

// Adds nothing to the text fixture; it only gives these tests a suite name of their own.
class LettersTest : public TextTest {};

TEST_F(LettersTest, GroupsAreClearedHiddenAndShownTogether) {
    writetext("ab", 0, 0, 0, "pause");
    writetext("cd", 0, 0, 30, "main");
    // The trailing true makes a text that the Hud_customtext check at the end accounts for, so
    // hiding and clearing a group are tried on this kind as well.
    writetext("xy", 0, 0, 60, "pause", false, std::nullopt, true, std::nullopt, 0, 0, true);
    // Zero hides the group and one shows it again. Hidden letters still exist, which is why all
    // three texts can come back below.
    host_letterhide("pause", 0);
    auto texts = engine_shown_texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "cd");
    // Looks at the letters themselves: the flag must be set on the hidden group and unset on the
    // other.
    for (ObjectRecord* r : objects("Letter"))
        EXPECT_EQ(r->flags[LETTER_HIDDEN], r->strings[LETTER_GROUP] == "pause");
    host_letterhide("pause", 1);
    EXPECT_EQ(engine_shown_texts().size(), 3u);
    host_letterclear("pause");
    texts = engine_shown_texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].group, "main");
    EXPECT_TRUE(objects("Hud_customtext").empty());
}

TEST_F(LettersTest, AButtonsLettersGoWithIt) {
    const ObjectId a = host_specialcreate("Button"), b = host_specialcreate("Button");
    writetext("one", a, 0, 0, "menu");
    writetext("two", b, 0, 0, "menu");
    writetext("three", a, 0, 20, "menu", false, std::nullopt, true, std::nullopt, 0, 0, true);
    // All three texts share the group "menu", so only the owning button tells them apart. Both
    // texts of the first button go, the one with the trailing true included.
    host_buttonletterclear(a);
    const auto texts = engine_shown_texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "two");
}

TEST_F(LettersTest, TextsOnScreenAreReadBackLineByLine) {
    // This text comes back in lower case with its double space kept, while "Rules:" below keeps
    // its capital.
    writetext("Hello  world", 0, 100, 40, "main", true);
    // The leading "$2,4" is not part of the text that is read back.
    writetext("$2,4second line", 0, 100, 60, "main");
    writetext("Rules:", 0, 10, 10, "pause", false, std::nullopt, true, std::nullopt, 0, 0, true);
    writetext("next", 0, 100, 60, "main"); // a new text on the same row
    const auto texts = engine_shown_texts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].text, "hello  world");
    EXPECT_EQ(texts[0].y, 40);
    // The text has 12 characters, half of which is 6, with 10 units to each: 100 + (1 - 6) * 10 -
    // 4 = 46 is where its first letter stands.
    EXPECT_EQ(texts[0].x, 100 + (1 - 6.0) * 10 - 4);
    EXPECT_EQ(texts[1].text, "second line");
    EXPECT_EQ(texts[2].text, "Rules:");
    EXPECT_EQ(texts[2].group, "pause");
    // It shares its group, place and row with the second text, so reading back must not run the
    // two together.
    EXPECT_EQ(texts[3].text, "next");
}

TEST_F(LettersTest, LettersKeepTheirRecord) {
    const ObjectId id = host_letter(64, 0, "g", 7, 8, 3, 1);
    const ObjectRecord* r = getobject(id);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->className, "Letter");
    // Frame 64 is one character made of two bytes in UTF-8, so a letter's text can be longer than
    // one byte.
    EXPECT_EQ(r->strings[LETTER_CHAR], "\xC3\xA4");
    EXPECT_EQ(r->values[LETTER_FRAME], 64);
    EXPECT_EQ(r->direction, 64);
    EXPECT_EQ(r->values[LETTER_SLIDING], 1);
    EXPECT_EQ(std::make_pair(r->values[LETTER_X], r->values[LETTER_Y]), std::make_pair(7.0, 8.0));
    EXPECT_EQ(r->layer, 3);
    // Frames outside the font give 0 in place of an object id, at both ends of the range.
    EXPECT_EQ(host_letter(252, 0, "g", 0, 0, 3, 0), 0);
    EXPECT_EQ(host_letter(-1, 0, "g", 0, 0, 3, 0), 0);
    const ObjectRecord* c = getobject(host_creditsletter(0, 1, 2, 3, 2, 5, "credits"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->values[LETTER_CREDITS], 2);
    EXPECT_EQ(c->values[LETTER_INDEX], 5);
    EXPECT_EQ(c->strings[LETTER_GROUP], "credits");
}

TEST_F(LettersTest, TheHostFontMeasureCanBeInstalled) {
    // Three characters at size 16 measure 30, so 10 each. At size 32 each takes 20, so the two
    // below give 40, where counting their four bytes would give 80.
    EXPECT_EQ(host_gettextwidth("abc", 16), 30);
    EXPECT_EQ(host_gettextwidth("\xC3\xA4\xC3\xA4", 32), 40); // characters, not bytes
    // The installed measure replaces the built-in one entirely: 3 * 16 = 48.
    engine_settextmeasure([](const std::string& t, int size) { return t.size() * 1.0 * size; });
    EXPECT_EQ(host_gettextwidth("abc", 16), 48);
    // A null measure brings the built-in one back, which also keeps this one from reaching later
    // tests.
    engine_settextmeasure(nullptr);
    EXPECT_EQ(host_gettextwidth("abc", 16), 30);
}

} // namespace
} // namespace rg
