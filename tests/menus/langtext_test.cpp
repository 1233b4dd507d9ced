// Language texts with their fallbacks, and word wrap.
#include "textfixture.hpp"

#include "Editor/editor_tutorial.hpp"
#include "editor/editor_fixture.hpp"
#include "engine/run_menu.hpp"
#include "engine/storefile.hpp"
#include "menus/menu.hpp"
#include "menus/utf_decoder.hpp"

#include <filesystem>
#include <fstream>
#include <set>

namespace rg {
namespace {

class LangTest : public TextTest {
  protected:
    void SetUp() override {
        TextTest::SetUp();
        language("en", "undo=Undo\nrestart=Restart\nonlyen=English only\nblank=__\n"
                       "same=$s\nnosuchid=From English\n");
        language("de", "undo=Rückgängig\nrestart=$s\nblank=__\n");
        g_load.generaldata->strings[LANG] = "de";
    }
};

TEST_F(LangTest, TheCurrentLanguageComesFirstThenEnglishThenNotFound) {
    struct Case {
        std::string id;
        bool caps, emptyreturn;
        std::string want;
    };
    const Case cases[] = {
        {"undo", true, false, "Rückgängig"},
        {"undo", false, false, "rückgängig"}, // A..Z only
        {"restart", true, false, "restart"},  // "$s": the id
        {"blank", true, false, ""},           // "__": empty
        {"onlyen", true, false, "English only"},
        {"same", true, false, "$s"}, // English values are used as they are
        {"nothing", true, false, "not found"},
        {"nothing", true, true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(langtext(c.id, c.caps, c.emptyreturn), c.want) << c.id;
    // Each fallback is reported on the console (a level or pack name without a text of its
    // own is an expected miss, so players see nothing), and the store is bound back to the
    // current language.
    const auto& log = engine().log;
    EXPECT_EQ(std::count(log.begin(), log.end(), "onlyen gave an empty langtext string!"), 1);
    const auto binds = engine().calls.of("host_setfile");
    ASSERT_FALSE(binds.empty());
    EXPECT_EQ(binds.back().text(1), "Data/Languages/lang_de.txt");
    // In the host font case is kept.
    g_load.generaldata4->values[CUSTOMFONT] = 1;
    EXPECT_EQ(langtext("undo", false), "Rückgängig");
}

TEST_F(LangTest, AMissingOrDamagedLanguageFallsBackKeyByKey) {
    const std::string zz = (user / "Languages/lang_zz.txt").string();
    const auto cases = std::vector<std::pair<std::string, std::function<void()>>>{
        {"missing file", [] {}},
        {"damaged file",
         [&] { writeuserfile("Languages/lang_zz.txt", "\x01\xff[[=\n\x80garbage"); }},
        {"a folder", [&] { std::filesystem::create_directories(zz); }},
        {"missing keys", [&] { language("zz", "restart=Neu\n"); }},
    };
    for (const auto& [what, make] : cases) {
        std::filesystem::remove_all(zz);
        make();
        g_load.generaldata->strings[LANG] = "zz";
        EXPECT_EQ(langtext("undo"), "Undo") << what;
        EXPECT_EQ(langtext("nothing", true, true), "") << what;
    }
    EXPECT_EQ(langtext("restart"), "Neu");
    // An unsafe language code never reaches a path.
    g_load.generaldata->strings[LANG] = "../x";
    EXPECT_EQ(currentlanguage(), "en");
    EXPECT_EQ(langtext("undo"), "Undo");
}

// Every text looked up binds the language file again: a file that has not changed since it
// was read keeps what was read, a changed one (on disk or through the host) is read again.
TEST_F(TextTest, TheLanguageFileIsReadAgainOnlyWhenItChanged) {
    const std::string path = "Data/Languages/lang_en.txt";
    ASSERT_EQ(langtext("undo"), "Undo"); // the shipped file, unchanged for long
    // An edit of the kept contents shows that the file was not read again.
    engine().documents[path].set("texts", "undo", "Kept");
    EXPECT_EQ(langtext("undo"), "Kept");
    // A player's copy written over it is read at once, and so is each rewrite of it, even
    // one of the same size within the same moment.
    for (const std::string text : {"Mine", "Mind", "Mint"}) {
        writeuserfile("Languages/lang_en.txt", "[texts]\nundo=" + text + "\n");
        EXPECT_EQ(langtext("undo"), text);
    }
    host_store("lang", "texts", "undo", "Ours");
    EXPECT_EQ(langtext("undo"), "Ours");
    std::filesystem::remove(user / "Languages/lang_en.txt");
    EXPECT_EQ(langtext("undo"), "Undo");
}

TEST_F(LangTest, SeveralTextsAtOnceHaveNoEnglishFallback) {
    EXPECT_EQ(langtext_multiple({"undo", "nosuchid", "blank", "restart"}),
              (std::vector<std::string>{"rückgängig", "not found", "", "restart"}));
    EXPECT_EQ(hack_tovi_world_langtext("undo", "blank"), "rückgängig,");
}

TEST_F(LangTest, TheShippedLanguagesHaveTheMenuTexts) {
    // The player's overrides are gone: the shipped files are read.
    std::filesystem::remove_all(user / "Languages");
    // Every text of the title, pause, settings and binding menus, in both languages.
    const std::vector<std::string> menus = {"main_continue",
                                            "main_start",
                                            "main_custom",
                                            "main_editor",
                                            "settings",
                                            "credits",
                                            "main_exit",
                                            "intro_madeby",
                                            "main_version",
                                            "resume",
                                            "pause_returnmap",
                                            "pause_returneditor",
                                            "pause_returnplaylevels",
                                            "restart",
                                            "pause_returnmain",
                                            "pause_reportlevel",
                                            "rules_colon",
                                            "settings_colon",
                                            "settings_music",
                                            "settings_sound",
                                            "settings_repeat",
                                            "settings_repeat_m",
                                            "settings_language",
                                            "controls",
                                            "settings_fullscreen",
                                            "settings_grid",
                                            "settings_wobble",
                                            "settings_particles",
                                            "settings_shake",
                                            "settings_palette",
                                            "settings_blinking",
                                            "settings_restart",
                                            "settings_zoom",
                                            "zoom1",
                                            "zoom2",
                                            "zoom3",
                                            "return",
                                            "controls_setup",
                                            "controls_noconnectedgamepad",
                                            "controls_gamepadname",
                                            "controls_unknowngamepad",
                                            "controls_detectgamepad",
                                            "controls_gamepadsetup",
                                            "controls_defaultgamepad",
                                            "controls_disablegamepad_off",
                                            "controls_keysetup",
                                            "controls_defaultkey",
                                            "move",
                                            "idle",
                                            "undo",
                                            "controls_restart",
                                            "confirm",
                                            "pause",
                                            "right",
                                            "up",
                                            "left",
                                            "down",
                                            "controls_pressany",
                                            "slot"};
    for (const std::string& id : menus)
        for (const char* lang : {"de", "en"}) {
            host_setfile("lang", langfile(lang));
            EXPECT_NE(host_read("lang", "texts", id), "") << lang << ": " << id;
        }
    g_load.generaldata->strings[LANG] = "de";
    EXPECT_EQ(langtext("return"), "Zurück");
    // The editor's texts are German too.
    EXPECT_EQ(langtext("editor_start_title"), "Level-Editor");
    host_setfile("lang", langfile("de"));
    EXPECT_EQ(host_read("lang", "general", "name"), "Deutsch");
    EXPECT_EQ(host_read("lang", "general", "customfont"), "0");
    // Both draw with letter sprites: every character is on the letter sheet.
    for (const char* lang : {"en", "de"}) {
        const std::string path =
            std::string(RULEGRID_DATA_DIR) + "/Languages/lang_" + lang + ".txt";
        std::string text;
        ASSERT_TRUE(read_file(path, text)) << path;
        for (size_t start = 0; start < text.size();) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(start, end - start);
            start = end + 1;
            const size_t eq = line.find('=');
            if (eq == std::string::npos) continue;
            EXPECT_FALSE(decode(line.substr(eq + 1), true).invalid) << lang << ": " << line;
        }
    }
}

// The custom levels' and the editor's buttons say what they open: the code history is
// "level codes" as its screen's title says, and the way to the featured list names it.
TEST_F(LangTest, SharingButtonsAreLabelledByWhatTheyOpen) {
    std::filesystem::remove_all(user / "Languages");
    for (const char* lang : {"en", "de"}) {
        g_load.generaldata->strings[LANG] = lang;
        EXPECT_EQ(langtext("customlevels_play_getlist"), langtext("customlevels_getlist")) << lang;
        EXPECT_EQ(langtext("editor_start_getlist"), langtext("customlevels_getlist")) << lang;
        EXPECT_NE(langtext("customlevels_play_get").find(langtext("playlevels_get_featured")),
                  std::string::npos)
            << lang;
    }
}

// The shipped language files as documents.
StoreDocument shippedlanguage(const std::string& lang) {
    std::ifstream in(std::string(RULEGRID_DATA_DIR) + "/Languages/lang_" + lang + ".txt");
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    return StoreDocument::parse(text);
}

// German is a whole translation: every English text has its German one.
TEST(ShippedLanguages, GermanHasEveryEnglishText) {
    const StoreDocument en = shippedlanguage("en"), de = shippedlanguage("de");
    ASSERT_GT(en.keys("texts").size(), 800u);
    for (const std::string& id : en.keys("texts"))
        EXPECT_FALSE(de.get("texts", id).empty()) << id;
    for (const std::string& id : de.keys("texts"))
        EXPECT_FALSE(en.get("texts", id).empty()) << "German only: " << id;
}

// Every text id that the menus, the editor's screens and the tutorials ask for, on every
// edition and in both languages, is in both shipped language files.
class EveryAskedText : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        menu_install();
        langtext_watch([this](const std::string& id) { asked.insert(id); });
    }
    void TearDown() override {
        langtext_watch(nullptr);
        EditorTest::TearDown();
    }
    void expectinbothfiles(size_t least) {
        langtext_watch(nullptr);
        ASSERT_GT(asked.size(), least);
        // Names with a text of their own only when a translation gives them one: a pack, a
        // piece of music, a palette or a theme is shown by its own name otherwise. The
        // credits are read up to the first line missing.
        const StoreDocument en = shippedlanguage("en");
        std::erase_if(asked, [&](const std::string& id) {
            for (const char* optional : {"world_", "music_", "palettes_", "themes_"})
                if (id.rfind(optional, 0) == 0) return true;
            return id.rfind("credits_", 0) == 0 && !en.has("texts", id);
        });
        // A level without particles asks for "particles_" and shows "particles_none".
        asked.erase("particles_");
        for (const char* lang : {"en", "de"}) {
            const StoreDocument file = shippedlanguage(lang);
            for (const std::string& id : asked)
                EXPECT_FALSE(file.get("texts", id).empty()) << lang << ": " << id;
        }
    }
    std::set<std::string> asked;
};

TEST_F(EveryAskedText, ByEveryMenuAndEditorScreen) {
    std::vector<std::string> menus;
    for (const auto& [name, entry] : menudata().menufuncs)
        menus.push_back(name);
    for (const char* lang : {"en", "de"})
        for (const char* edition : {"", "n", "m"}) {
            g_load.generaldata->strings[LANG] = lang;
            menu_setedition(edition);
            editor_open(nullptr);
            for (const std::string& menu : menus) {
                submenu(menu);
                closemenu();
            }
        }
    expectinbothfiles(300);
}

TEST_F(EveryAskedText, ByEveryTutorialSlide) {
    tutorial_registry();
    ASSERT_GE(g_tutorial.tutodata.size(), 10u);
    // The slides pick their texts by the edition: "n" has its own, the others the keyboard's.
    for (const char* edition : {"", "n"}) {
        menu_setedition(edition);
        for (const auto& [id, tutorial] : g_tutorial.tutodata) {
            editor_open(nullptr);
            tutorial_load("slide1", id);
            for (int guard = 0; tutorial_running() && guard < 40; ++guard)
                tutorial_nextslide();
            if (tutorial_running()) tutorial_end();
        }
    }
    expectinbothfiles(150);
}

class WrapTest : public TextTest {};

TEST_F(WrapTest, LongLinesEndAtTheNextSpaceOrForcedBreak) {
    struct Case {
        std::string what, text;
        double limit;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"past 7/8 at a space",
         "abcde fghij klmno pqrst uvwxy zabcd efghi jklmn opqrs tuvwx",
         200,
         {"abcde fghij klmno pqrst", "uvwxy zabcd efghi jklmn", "opqrs tuvwx"}},
        {"short text keeps its break", "twenty bytes ^ hello", 200, {"twenty bytes ^ hello"}},
        {"forced break", "one^two three four", 100, {"one", "two three four"}},
        {"no space is never split", std::string(40, 'a'), 100, {std::string(40, 'a')}},
        {"colon ends a long line", "abcdefghijk:lmnop", 100, {"abcdefghijk:", "lmnop"}},
        {"CJK after its marks",
         "一二三四五六七八，九十一二三四五六。",
         200,
         {"一二三四五六七八，", "九十一二三四五六。"}},
        {"CJK without marks",
         "一二三四五六七八九十一二三四五六七八",
         100,
         {"一二三四五六七八九十一二三四五六七八"}},
        {"closing bracket", "一二三四五六七八」九", 100, {"一二三四五六七八」", "九"}},
    };
    for (const Case& c : cases) {
        const auto lines = wordwrap(c.text, c.limit, true);
        EXPECT_EQ(lines, c.lines) << c.what;
        for (const std::string& l : lines)
            for (size_t pos = 0; pos < l.size();) {
                const Utf8Step step = utf8_dec(l, pos);
                ASSERT_TRUE(step.next) << c.what << ": cut inside a character";
                pos = *step.next;
            }
    }
}

TEST_F(WrapTest, ThaiBreaksOnlyWhereForced) {
    g_load.generaldata->strings[LANG] = "tha";
    const std::string text = "long words here, and more: words after that line";
    EXPECT_EQ(wordwrap(text, 100, true), std::vector<std::string>{text});
    EXPECT_EQ(wordwrap("first part^second", 50, true),
              (std::vector<std::string>{"first part", "second"}));
}

TEST_F(WrapTest, AnIdIsLookedUpFirst) {
    language("en", "hint=Press the key^to go on\n");
    EXPECT_EQ(wordwrap("hint", 100), (std::vector<std::string>{"Press the key", "to go on"}));
    EXPECT_EQ(wordwrap("nosuchhint", 100), std::vector<std::string>{""});
}

TEST(CutText, ShortensOnACharacterBoundary) {
    struct Case {
        std::string text;
        size_t max;
        std::string want;
    };
    const Case cases[] = {
        {"short", 10, "short"},
        {"abcdef", 3, "abc..."},
        {"ab\xC3\xA4x", 3, "ab..."}, // never half of the umlaut
        {"ab\xC3\xA4x", 4, "ab\xC3\xA4..."},
        {"\xE4\xB8\x80\xE4\xB8\x80", 5, "\xE4\xB8\x80..."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cuttext(c.text, c.max, "..."), c.want) << c.text;
}

} // namespace
} // namespace rg
