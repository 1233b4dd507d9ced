// The level name, the start-up and credits lines and the continue button's texts.
#include "menus/captions.hpp"

#include "textfixture.hpp"

namespace rg {
namespace {

// Sets an 800 by 600 screen with 24 px tiles, so the middle is at 400, 300. The current pack is
// also the base pack, which makes level names use the plain file name as their key. The key
// "demo_3level" is there to show that it is not used in that case.
class CaptionsTest : public TextTest {
  protected:
    void SetUp() override {
        TextTest::SetUp();
        g_load.f_tilesize = 24;
        g_load.screenw = 800;
        g_load.screenh = 600;
        g_load.generaldata->strings[WORLD] = "demo";
        g_load.generaldata->strings[BASEWORLD] = "demo";
        language("de", "12level=Zwölf\ndemo_3level=Drei\nslot=Platz\n");
        language("en", "12level=Twelve\nslot=Slot\nworld_named=Named pack\n");
    }
    // Returns copies, so a result stays usable after the group is cleared or redrawn.
    static std::vector<ShownText> shown(const std::string& group) {
        std::vector<ShownText> out;
        for (const ShownText& t : engine_shown_texts())
            if (t.group == group) out.push_back(t);
        return out;
    }
};

TEST_F(CaptionsTest, TheLevelNameIsTranslatedOnlyOutsideEnglish) {
    struct Case {
        std::string lang, world, level, name, want;
    };
    // The suffix tells a translated name from a typed one, as "Twelve" and "twelve" look alike
    // once in lower case. In the third case the key would start with "other_", which the language
    // file lacks, so the typed name is kept.
    const Case cases[] = {
        {"de", "demo", "12level", "twelve", "1: zwölf"}, // the suffix is dropped
        {"en", "demo", "12level", "twelve", "1: twelve (x)"},
        {"de", "other", "3level", "three", "1: three (x)"}, // keyed by pack there
        {"de", "demo", "3level", "three", "1: three (x)"},
        {"de", "demo", "start", "start", "1: start (x)"}, // not a "...level" file
    };
    for (const Case& c : cases) {
        g_load.generaldata->strings[LANG] = c.lang;
        g_load.generaldata->strings[WORLD] = c.world;
        displaylevelname(c.name, c.level, 2, "editorname", std::nullopt, std::nullopt, false,
                         "1: ", "(x)");
        const auto t = shown("editorname");
        ASSERT_EQ(t.size(), 1u) << c.level; // the group was cleared first
        EXPECT_EQ(t[0].text, c.want) << c.lang << " " << c.world << " " << c.level;
    }
    // Outside the main pack the key is pack + "_" + file.
    g_load.generaldata->strings[WORLD] = "demo";
    g_load.generaldata->strings[BASEWORLD] = "main";
    // LANG is still "de" from the last case. With no name passed, the stored level name would be
    // used, but the translation found under "demo_3level" takes its place.
    g_load.generaldata->strings[LEVELNAME] = "three";
    displaylevelname(std::nullopt, "3level");
    const auto t = shown("editorname");
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].text, "drei");
}

TEST_F(CaptionsTest, TheLevelNameStandsInTheCornerOrCentred) {
    g_load.Xoffset = 100;
    g_load.Yoffset = 50;
    displaylevelname(std::string("ab"), "start");
    auto l = letters();
    ASSERT_EQ(l.size(), 2u);
    // With the room offset the corner is at 112, and the first letter stands 10 - 4 = 6 px further
    // on, at 118.
    EXPECT_EQ(l[0].x, 100 + 12 + 10 - 4); // half a tile plus the room offset
    EXPECT_EQ(l[0].y, 50 + 12);
    EXPECT_EQ(l[0].owner, -1);
    EXPECT_EQ(l[0].layer, 2);

    // A given x centres; codes stay plain in a typed name.
    displaylevelname(std::string("#undo"), "start", 2, "pause", 400.0, 30.0, true);
    // The typed name is shown whole by a single text object that keeps "#undo" as written, instead
    // of being split into letters or turned into an icon.
    const auto fonts = objects("Hud_customtext");
    ASSERT_EQ(fonts.size(), 1u);
    EXPECT_EQ(fonts[0]->strings[1], "#undo");
    EXPECT_EQ(fonts[0]->values[2], 1);
    EXPECT_EQ(fonts[0]->x, 400);

    // In edition "m" the corner moves in; y is at least half a tile.
    host_letterclear("pause");
    g_load.generaldata->strings[BUILD] = "m";
    displaylevelname(std::string("a"), "start", 2, "editorname", std::nullopt, -100.0, true);
    // The earlier "ab" is gone because drawing into "editorname" clears that group first, and
    // "pause" was cleared by hand, so only this caption's letter is left.
    l = letters();
    ASSERT_EQ(l.size(), 1u);
    // The given y of -100 is raised to half of a 24 px tile.
    EXPECT_EQ(l[0].y, 12);
}

TEST_F(CaptionsTest, StartUpLinesFollowTheLanguage) {
    // English has one text for the last line, while German has it in two numbered parts and no
    // undivided one.
    language("en", "intro_zelk=z\nintro_korvo=k\nintro_charity=c\n");
    language("de", "intro_zelk=z\nintro_korvo=k\nintro_charity_de_1=a\nintro_charity_de_2=b\n");
    for (const char* lang : {"en", "de"}) {
        host_letterclear("IntroText");
        g_load.generaldata->strings[LANG] = lang;
        introlangtext();
        // Keyed by text, so the order in which the lines are drawn does not matter.
        std::map<std::string, double> rows;
        for (const ShownText& t : shown("IntroText"))
            rows[t.text] = t.y;
        const double h = 300, tile = 24;
        if (std::string(lang) == "en") {
            EXPECT_EQ(rows, (std::map<std::string, double>{
                                {"z", h + 3.2 * tile}, {"k", 600 - 0.8 * tile}, {"c", h - 12}}));
        } else {
            // The two German parts are one tile apart, at 264 and 288, and the second stands where
            // the single English line does.
            EXPECT_EQ(rows, (std::map<std::string, double>{{"z", h + 3.2 * tile},
                                                           {"k", 600 - 0.8 * tile},
                                                           {"a", h - 1.5 * tile},
                                                           {"b", h - 0.5 * tile}}));
        }
    }
}

TEST_F(CaptionsTest, CreditsLinesStartBelowTheScreen) {
    creditstext("The End", 10);
    const auto l = objects("Letter");
    // The text has seven characters, but the space gets no letter object.
    ASSERT_EQ(l.size(), 6u);
    // This comes to 1128, well under the lower edge at 600, so the line is out of sight at first.
    EXPECT_EQ(l[0]->y, 600 + 2 * 24 + 480);
    EXPECT_EQ(l[0]->values[LETTER_CREDITS], 1);
    EXPECT_EQ(l[0]->layer, 3);
    EXPECT_EQ(l[0]->strings[LETTER_CHAR], "t");
    // Centred on the middle: 7 characters of 20 px.
    EXPECT_EQ(l[0]->x, 400 + (1 - 3.5) * 20 - 4);
    EXPECT_EQ(shown("credits")[0].text, "the end");
}

TEST_F(CaptionsTest, ContinueNamesAreShortenedBeforeALateSpace) {
    const std::string spaced = "abcdefghijklmn opqrstuvwxyzabc"; // 30 bytes, space at 15
    const std::string solid = "abcdefghijklmnopqrstuvwxyzabcd";  // 30 bytes
    // The limit of 21 bytes includes the three dots, which leaves 18 for the name. The space at 15
    // is close enough to the end to cut there instead, and the space itself is dropped.
    EXPECT_EQ(shortenname(spaced, 21), "abcdefghijklmn...");
    // Without a space all 18 bytes are used, and with the dots the result is exactly 21 long.
    EXPECT_EQ(shortenname(solid, 21), "abcdefghijklmnopqr...");
    EXPECT_EQ(shortenname("short name", 21), "short name");
    // Never inside a character: the 18th byte is the first half of an umlaut.
    EXPECT_EQ(shortenname("abcdefghijklmnopq\xC3\xA4xxxxxxxxxx", 21), "abcdefghijklmnopq...");
}

TEST_F(CaptionsTest, TheContinueButtonShowsPackAndSlot) {
    writeuserfile("Worlds/mine/world_data.txt", "[general]\nname=My own pack\n");
    writeuserfile("Settings/settings.txt", "[slotnames]\n1=Second try\n");
    const ObjectId button = host_specialcreate("MainMenuButton");
    const ObjectId icon = host_specialcreate("Icon");
    getobject(icon)->values[1] = 3;
    struct Case {
        std::string pack;
        int slot;
        std::vector<std::string> texts;
    };
    host_setfile("settings", "Data/Settings/settings.txt");
    // Slots are stored from 0 but shown from 1, so slot 0 reads "slot 1", while a name given in
    // the settings is found under the stored number. A pack without a name of its own, like
    // "named", takes the text under "world_" plus its folder.
    const Case cases[] = {
        {"mine", 1, {"my own pack", "second try"}},
        {"named", 0, {"named pack", "slot 1"}},
        {"levels", 0, {}},       // no name and no slot line for the single levels
        {"../x", 2, {"slot 3"}}, // an unsafe folder is never read
    };
    for (const Case& c : cases) {
        host_letterclear("ContinueText");
        getobject(button)->strings[1] = c.pack;
        getobject(button)->values[2] = c.slot;
        continuetext(button, icon);
        std::vector<std::string> texts;
        for (const ShownText& t : shown("ContinueText"))
            texts.push_back(t.text);
        EXPECT_EQ(texts, c.texts) << c.pack;
    }
    // Collected over all four cases, so the search below covers every file the host was told to
    // open in them.
    const auto reads = engine().calls.of("host_setfile");
    EXPECT_EQ(
        std::count_if(reads.begin(), reads.end(),
                      [](const HostCall& h) { return h.text(1).find("..") != std::string::npos; }),
        0);
    // The world store is left on the map file.
    std::vector<std::string> world;
    // Only the last switch of the world store counts, since reading a pack's name may point it
    // elsewhere for a while.
    for (const HostCall& h : reads)
        if (h.text(0) == "world") world.push_back(h.text(1));
    ASSERT_FALSE(world.empty());
    EXPECT_EQ(world.back(), "Data/map0.m");

    // Placed on the button, centred, the slot in 4,4; wider without an icon.
    host_letterclear("ContinueText");
    getobject(button)->strings[1] = "mine";
    getobject(button)->x = 1000;
    // A value of 0 means no icon, where the cases above had 3.
    getobject(icon)->values[1] = 0;
    continuetext(button, icon);
    const auto l = letters();
    ASSERT_FALSE(l.empty());
    // The letters are owned by the button, and the two lines stand 12 px above and below zero: the
    // pack name first, the slot last.
    EXPECT_EQ(l.front().owner, button);
    EXPECT_EQ(l.front().y, -12);
    EXPECT_EQ(l.back().y, 12);
    EXPECT_EQ(l.back().colour, std::optional<PaletteColour>(PaletteColour{4, 4}));
    // "my own pack" has 11 characters of 10 px, so the first letter is at 1140 - 45 - 4 = 1091.
    EXPECT_EQ(l.front().x, 1000 + 140 + (1 - 11 / 2.0) * 10 - 4);
}

} // namespace
} // namespace rg
