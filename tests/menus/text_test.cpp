// Letter text: colour codes, language pulls, control icons, the host font and letter cells.
#include "textfixture.hpp"

#include "level/editor_constants.hpp"

namespace rg {
namespace {

using Colour = std::optional<PaletteColour>;

TEST_F(TextTest, ColourCodesColourTheLettersAfterThem) {
    const WriteResult r = writetext("ab$1,2cd", 0, 100, 50, "pause");
    const auto l = letters();
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(lettertext(), "abcd");
    const std::vector<Colour> want = {std::nullopt, std::nullopt, PaletteColour{1, 2},
                                      PaletteColour{1, 2}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(l[i].colour, want[i]) << i;
        EXPECT_EQ(l[i].x, 100 + (i + 1) * 10.0 - 4) << i;
        EXPECT_EQ(l[i].y, 50);
        EXPECT_EQ(l[i].layer, 3); // free text
        EXPECT_EQ(l[i].group, "pause");
    }
    EXPECT_EQ(r.extent, 40);
    ASSERT_EQ(r.letters.size(), 4u);
    EXPECT_EQ(r.letters[3].second, 4);
}

TEST_F(TextTest, ALeadingColourCentresOnTheVisibleLetters) {
    const WriteResult r = writetext("$2,4Start", 0, 100, 50, "main", true);
    const auto l = letters();
    ASSERT_EQ(l.size(), 5u);
    EXPECT_EQ(lettertext(), "start"); // letter sprites are lower case
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(l[i].colour, Colour(PaletteColour{2, 4}));
        EXPECT_EQ(l[i].x, 100 + (i + 1 - 2.5) * 10 - 4) << i;
    }
    EXPECT_EQ(r.extent, 25);

    // In the host font one object holds the text and its colour.
    writetext("$2,4Start", 0, 100, 50, "main2", true, std::nullopt, true, std::nullopt, 0, 0, true);
    const auto fonts = objects("Hud_customtext");
    ASSERT_EQ(fonts.size(), 1u);
    EXPECT_EQ(fonts[0]->strings[1], "Start");
    EXPECT_EQ(fonts[0]->strings[2], "main2");
    EXPECT_EQ(fonts[0]->values[12], 2);
    EXPECT_EQ(fonts[0]->values[13], 4);
    EXPECT_EQ(fonts[0]->values[2], 1); // centred
    EXPECT_EQ(fonts[0]->values[15], 100);
    EXPECT_EQ(fonts[0]->values[16], 50);
}

TEST_F(TextTest, ADollarAlwaysHidesItselfAndThreeCharacters) {
    writetext("cost $5 now", 0, 0, 0, "g", false, std::nullopt, true, PaletteColour{3, 1});
    EXPECT_EQ(lettertext(), "costow");
    const auto l = letters();
    ASSERT_EQ(l.size(), 6u);
    EXPECT_EQ(l[0].colour, Colour(PaletteColour{3, 1}));
    // The code set an absent row: the letters after it keep the host's colour.
    EXPECT_EQ(l[4].colour, std::nullopt);
    EXPECT_EQ(l[5].colour, std::nullopt);
    // The space before "$" still advances: "o" of "ow" is the sixth visible character.
    EXPECT_EQ(l[4].x, 6 * 10 - 4);
}

TEST_F(TextTest, ANameInItsLiteralFormShowsItsCodeCharactersPlainly) {
    // In letters: the name's "$" is drawn and colours nothing, the code around it still does.
    const WriteResult r = writetext("$2,4" + literaltext("cost $5 now"), 0, 0, 0, "g", false,
                                    std::nullopt, true, PaletteColour{3, 1});
    EXPECT_EQ(lettertext(), "cost$5now");
    const auto l = letters();
    ASSERT_EQ(l.size(), 9u);
    for (const DrawnLetter& d : l)
        EXPECT_EQ(d.colour, Colour(PaletteColour{2, 4})) << d.ch;
    EXPECT_EQ(l[4].x, 6 * 10 - 4) << "the name's \"$\" takes its place";
    EXPECT_EQ(r.extent, 110);
    // A well-formed code in a name stays too, and a mark of the name's own escapes nothing.
    writetext(literaltext("a$1,2b") + "$1,2c", 0, 0, 20, "g2");
    std::string row;
    for (const DrawnLetter& d : letters())
        if (d.group == "g2") row += d.ch;
    EXPECT_EQ(row, "a$1,2bc");
    EXPECT_EQ(literaltext(std::string("x") + LITERAL_MARK + "$1,2"), literaltext("x$1,2"));
    // "#" and "@" stay characters even with the codes on: the host font draws them as they are.
    writetext(literaltext("#undo @undo"), 0, 0, 40, "g3");
    const auto fonts = objects("Hud_customtext");
    ASSERT_EQ(fonts.size(), 1u);
    EXPECT_EQ(fonts[0]->strings[1], "#undo @undo");
    EXPECT_TRUE(objects("ControlIcon").empty());
    // Pruning and widths see the name as written.
    EXPECT_EQ(prunecolourcodes("$0,1" + literaltext("a$1,2b")), "a$1,2b");
    EXPECT_EQ(gettextwidth(literaltext("a$1,2b")), 60);
    EXPECT_EQ(literaltext("plain"), "plain");
}

TEST_F(TextTest, LanguagePullsAreExpandedUnlessCodesAreOff) {
    language("en", "undo=Undo\ngreet=$1,2hi\n");
    writetext("#undo", 0, 0, 0, "a");
    EXPECT_EQ(lettertext(), "undo");
    EXPECT_TRUE(objects("Hud_customtext").empty());

    // With codes off "#" stays, and having no letter it takes the host font.
    writetext("#undo", 0, 0, 0, "b", false, std::nullopt, true, std::nullopt, 0, 0, false, true);
    const auto fonts = objects("Hud_customtext");
    ASSERT_EQ(fonts.size(), 1u);
    EXPECT_EQ(fonts[0]->strings[1], "#undo");

    // A pulled text's own colour code colours what follows it.
    host_letterclear("a");
    writetext("#greet yo", 0, 0, 0, "c");
    EXPECT_EQ(lettertext(), "hiyo");
    for (const DrawnLetter& l : letters())
        EXPECT_EQ(l.colour, Colour(PaletteColour{1, 2})) << l.ch;

    // An id without a text is drawn as the lookup's answer.
    host_letterclear("c");
    writetext("#nosuchtext", 0, 0, 0, "d");
    EXPECT_EQ(lettertext(), "notfound");
}

TEST_F(TextTest, ATextThatPullsItselfInStopsAtTheDepthBound) {
    language("en", "loop=a #loop\ntwice=#twice #twice\n");
    writetext("#loop", 0, 0, 0, "a");
    EXPECT_EQ(lettertext(), std::string(TEXT_PULL_DEPTH, 'a'));
    const auto a = alerts();
    EXPECT_EQ(std::count_if(a.begin(), a.end(),
                            [](const std::string& s) { return s.find("too deep") != s.npos; }),
              1);

    // A text that doubles at every level stops too, and stays within the size bound.
    host_letterclear("a");
    writetext("#twice", 0, 0, 0, "b");
    EXPECT_LE(letters().size(), TEXT_MAX_BYTES);
}

TEST_F(TextTest, ControlIconsTakeTheirPlaceInTheText) {
    std::vector<std::pair<ObjectId, std::string>> asked;
    settextcontrolicons([&](ObjectId id, const std::string& code) { asked.push_back({id, code}); });
    const WriteResult r = writetext("@gamepad_editor_place: place", 0, 100, 20, "g", false, 2);
    settextcontrolicons(nullptr);
    const auto icons = objects("ControlIcon");
    ASSERT_EQ(icons.size(), 1u);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], std::make_pair(icons[0]->fixed, std::string("gamepad_editor_place")));
    EXPECT_EQ(icons[0]->values[ICON_INLEVEL], 0);
    EXPECT_EQ(icons[0]->layer, 2);
    EXPECT_EQ(icons[0]->x, 100 + 1.5 * 10);
    EXPECT_EQ(icons[0]->y, 20);
    EXPECT_EQ(icons[0]->strings[BUTTONID], "g");
    // Four spaces stand for the icon: the colon is the fifth character.
    EXPECT_EQ(lettertext(), ":place");
    EXPECT_EQ(letters()[0].x, 100 + 5 * 10 - 4);
    EXPECT_EQ(r.extent, 11 * 10);

    // With codes off no icon is made ("@" has no letter: the host font draws it).
    writetext("@undo", 0, 0, 0, "h", false, std::nullopt, true, std::nullopt, 0, 0, false, true);
    EXPECT_EQ(objects("ControlIcon").size(), 1u);
    EXPECT_EQ(objects("Hud_customtext").back()->strings[1], "@undo");

    // In the host font the icon takes eight spaces and stands after the text before it.
    writetext("go @undo", 0, 0, 0, "i", false, std::nullopt, true, std::nullopt, 0, 0, true);
    EXPECT_EQ(objects("Hud_customtext").back()->strings[1], "go         ");
    EXPECT_EQ(objects("ControlIcon").back()->x, engine_fixedtextwidth("go @", 16) + 12);
}

TEST_F(TextTest, LetterCellsFollowTheEditionAndTheLanguage) {
    struct Case {
        std::string edition, lang, group;
        int credits;
        double w, h;
    };
    const Case cases[] = {
        {"", "en", "g", 0, 10, 16},  {"", "en", "g", 1, 20, 22},        {"", "it", "g", 3, 18, 22},
        {"", "en", "g", 2, 26, 22},  {"", "en", "g", 4, 24, 22},        {"m", "en", "g", 0, 20, 32},
        {"m", "de", "g", 0, 12, 32}, {"m", "en", "arttext", 0, 10, 16}, {"m", "en", "g", 1, 20, 22},
        {"n", "de", "g", 0, 10, 16},
    };
    for (const Case& c : cases) {
        g_load.generaldata->strings[BUILD] = c.edition;
        g_load.generaldata->strings[LANG] = c.lang;
        const LetterCell cell = lettercell(c.credits, c.group);
        EXPECT_EQ(cell.w, c.w) << c.edition << c.lang << c.credits;
        EXPECT_EQ(cell.h, c.h) << c.edition << c.lang << c.credits;
    }
    // In edition "m" an English text advances 20 px a letter, a German one 12.
    g_load.generaldata->strings[BUILD] = "m";
    g_load.generaldata->strings[LANG] = "en";
    writetext("ab", 0, 0, 0, "en");
    g_load.generaldata->strings[LANG] = "de";
    writetext("ab", 0, 0, 0, "de");
    const auto l = letters();
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[1].x - l[0].x, 20);
    EXPECT_EQ(l[3].x - l[2].x, 12);
}

TEST_F(TextTest, TurkishShowsTheDottedI) {
    g_load.generaldata->strings[LANG] = "tr";
    writetext("il", 0, 0, 0, "g");
    g_load.generaldata->strings[LANG] = "en";
    writetext("il", 0, 0, 0, "g");
    const auto r = objects("Letter");
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0]->values[LETTER_FRAME], 157);
    EXPECT_EQ(r[1]->values[LETTER_FRAME], 11);
    EXPECT_EQ(r[2]->values[LETTER_FRAME], 8);
}

TEST_F(TextTest, TextsTheSheetCannotShowGoToTheHostFontWithOneAlert) {
    writetext("caf\xC3", 0, 10, 10, "g");
    EXPECT_TRUE(objects("Letter").empty());
    const auto fonts = objects("Hud_customtext");
    ASSERT_EQ(fonts.size(), 1u);
    EXPECT_EQ(fonts[0]->strings[1], "caf\xC3");
    EXPECT_EQ(alerts(), std::vector<std::string>{"incomplete utf-8 seq"});

    // A credits text keeps its letters, frame 1 standing in for the missing one.
    writetext("a\xE2\x82\xAC", 0, 0, 0, "credits", false, std::nullopt, true, std::nullopt, 1);
    const auto l = objects("Letter");
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[1]->values[LETTER_FRAME], 1);
    EXPECT_EQ(l[1]->values[LETTER_CREDITS], 1);
    EXPECT_EQ(engine().calls.count("host_creditsletter"), 2u);
}

TEST_F(TextTest, EmptyTextsDrawNothingButAHostFontObject) {
    const WriteResult r = writetext("", 0, 0, 0, "g");
    EXPECT_EQ(r.extent, 0);
    EXPECT_TRUE(r.letters.empty());
    EXPECT_TRUE(objects("Letter").empty());
    const WriteResult f =
        writetext("", 0, 0, 0, "g", false, std::nullopt, true, std::nullopt, 0, 0, true);
    EXPECT_EQ(f.letters.size(), 1u);
    EXPECT_EQ(objects("Hud_customtext").size(), 1u);
}

TEST_F(TextTest, OwnedLettersStandOnTheirOwnerAndFreeTextMayTakeTheRoomOffset) {
    const ObjectId button = host_specialcreate("Button");
    getobject(button)->x = 300;
    getobject(button)->y = 200;
    writetext("a", button, 5, -12, "g");
    g_load.Xoffset = 40;
    g_load.Yoffset = 30;
    writetext("a", -1, 5, 5, "h", false, std::nullopt, false);
    writetext("a", -1, 5, 5, "i");
    const auto l = letters();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(std::make_pair(l[0].x, l[0].y), std::make_pair(300 + 5 + 10 - 4.0, 188.0));
    EXPECT_EQ(l[0].layer, 2); // owned text
    EXPECT_EQ(l[0].owner, button);
    EXPECT_EQ(std::make_pair(l[1].x, l[1].y), std::make_pair(40 + 5 + 6.0, 35.0));
    EXPECT_EQ(std::make_pair(l[2].x, l[2].y), std::make_pair(5 + 6.0, 5.0));
}

TEST_F(TextTest, WidthsCountLettersOrAskTheHostFont) {
    EXPECT_EQ(gettextwidth("ab$1,2cd"), 40);
    EXPECT_EQ(gettextwidth("\xC3\xA4x"), 20);
    g_load.generaldata5->values[LETTERMULTIPLIER] = 1;
    EXPECT_EQ(gettextwidth("ab$1,2cd", true), engine_fixedtextwidth("abcd", 22));
    engine_settextmeasure([](const std::string& t, int size) { return t.size() * 100.0 + size; });
    g_load.generaldata4->values[CUSTOMFONT] = 1;
    EXPECT_EQ(gettextwidth("$1,2ab"), 222);
    engine_settextmeasure(nullptr);
    const auto calls = engine().calls.of("host_gettextwidth");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].text(0), "ab");
    EXPECT_EQ(calls[1].num(1), 22);
}

TEST_F(TextTest, TheLevelsOwnLinesStayOneHostFontObject) {
    TextStyle style;
    style.centred = true;
    style.layer = 3;
    style.colour = PaletteColour{4, 1};
    style.size = 3;
    const ObjectId id = writetext("Too #much @undo", 0, 50, 60, "", style);
    const ObjectRecord* r = getobject(id);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->className, "Hud_customtext");
    EXPECT_EQ(r->strings[1], "Too #much @undo"); // codes off
    EXPECT_EQ(r->strings[3], "wave");
    EXPECT_EQ(r->values[4], 1.5 * 22);
    EXPECT_EQ(r->display.colour, Colour(PaletteColour{4, 1}));
    EXPECT_TRUE(objects("Letter").empty());
}

} // namespace
} // namespace rg
