// The resource list builders: labels cut by bytes and marked " (U)", the ids' root markers,
// shared entries before the pack's, pages of 22, the sprite list's order, search and folders,
// the theme list's modes and the particle options.
#include "Editor/editor.hpp"
#include "engine/buttons.hpp"
#include "host/buttons.hpp"
#include "host/host.hpp"
#include "level/metadata.hpp"
#include "listfixture.hpp"
#include "menufixture.hpp"
#include "menus/resourcelists.hpp"

namespace rg {
namespace {

using namespace listtest;

// Checks the list builders at two levels. Plain tests call the label, id, pack and sort key
// functions directly; the ResourceLists fixture registers a menu entry that runs a named builder,
// opens it and reads back the rows, labels and texts. The fixture's world is "mine", so files
// under Worlds/mine come out as the pack's entries and those in the player's Themes, Music and
// Sprites folders as shared ones. Extras, page, search string and editor values steer a build, so
// tests set them first and then call changemenu to build again.
TEST(ResourceLabels, CutByBytesAndMarked) {
    // The lengths sit on both sides of each limit, and the mark counts towards it. For themes 29
    // bytes stay whole, while 30 become 26 and three dots, 29 again; with the mark 25 + 4 fits,
    // but 26 + 4 is cut to 22 + 3 + 4. For palettes the limit is 22: 23 bytes become 19 + 3, and a
    // marked 19 becomes 15 + 3 + 4.
    const std::string s29(29, 'a'), s30(30, 'a'), s26(26, 'a');
    struct Case {
        FileList list;
        std::string text;
        bool pack;
        std::string label;
    } cases[] = {
        {FileList::Themes, s29, false, s29},
        {FileList::Themes, s30, false, std::string(26, 'a') + "..."},
        {FileList::Themes, std::string(25, 'a'), true, std::string(25, 'a') + " (U)"},
        {FileList::Themes, s26, true, std::string(22, 'a') + "... (U)"},
        {FileList::Music, s30, false, std::string(26, 'a') + "..."},
        {FileList::Palettes, std::string(22, 'a'), false, std::string(22, 'a')},
        {FileList::Palettes, std::string(23, 'a'), false, std::string(19, 'a') + "..."},
        {FileList::Palettes, std::string(19, 'a'), true, std::string(15, 'a') + "... (U)"},
        // A cut never splits a character: "é" is two bytes, the cut keeps whole ones.
        {FileList::Palettes, std::string(18, 'a') + "\xC3\xA9" + "bbb", false,
         std::string(18, 'a') + "..."},
        {FileList::Themes, "", true, " (U)"},
    };
    // In the accent case the text is 18 + 2 + 3 = 23 bytes, one too many for a palette. A cut at
    // 19 would fall between the two bytes of the accent, so 18 are kept and the label ends up 21
    // bytes long.
    for (const Case& c : cases)
        EXPECT_EQ(resourcelabel(c.list, c.text, c.pack), c.label) << c.text;
    // The number after the comma keeps files of the same name in both roots apart, and its sense
    // depends on the list: a shared theme has 1 and the pack's 0, while for music it is the other
    // way round.
    EXPECT_EQ(resourceid(FileList::Themes, "a.txt", false), "a.txt,1");
    EXPECT_EQ(resourceid(FileList::Themes, "a.txt", true), "a.txt,0");
    EXPECT_EQ(resourceid(FileList::Palettes, "p.png", false), "p.png,1");
    EXPECT_EQ(resourceid(FileList::Music, "m.ogg", false), "m.ogg,0");
    EXPECT_EQ(resourceid(FileList::Music, "m.ogg", true), "m.ogg,1");
}

// Folder names come in brackets and go out bare, in the order given. "levels" and the empty name
// are dropped in both modes; tovi, museum, demo and new_adv_m get through only with "debug".
TEST(ResourcePacks, EditablePacksLeaveOutTheMainOnes) {
    const std::vector<std::string> dirs = {"[levels]", "[tovi]",      "[museum]", "[demo]",
                                           "[mine]",   "[new_adv_m]", "[]"};
    EXPECT_EQ(editablepacks(dirs, "", "demo"), std::vector<std::string>{"mine"});
    EXPECT_EQ(editablepacks(dirs, "debug", "demo"),
              (std::vector<std::string>{"tovi", "museum", "demo", "mine", "new_adv_m"}));
    EXPECT_TRUE(editablepacks({"[levels]", "[tovi]"}, "", "demo").empty());
}

// The key moves the "text_" prefix to a "_TEXT_" suffix, and spritefile turns it back, leaving a
// name without the suffix as it is.
TEST(ResourceSprites, TextFramesSortAfterTheirObject) {
    EXPECT_EQ(spritekey("text_rock_0_1.png"), "rock_0_1.png_TEXT_");
    EXPECT_EQ(spritefile("rock_0_1.png_TEXT_"), "text_rock_0_1.png");
    EXPECT_EQ(spritefile("rock_0_1.png"), "rock_0_1.png");
    std::vector<std::string> keys = {spritekey("text_rock_0_1.png"), spritekey("rocket_0_1.png"),
                                     spritekey("rock_0_1.png")};
    // The object's key is the beginning of its text sprite's key, so it sorts first; at the fifth
    // character "_" comes before "e", which puts both ahead of rocket.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys,
              (std::vector<std::string>{"rock_0_1.png", "rock_0_1.png_TEXT_", "rocket_0_1.png"}));
}

class ResourceLists : public MenuTest {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        g_load.generaldata->strings[WORLD] = "mine";
        writeuserfile("Worlds/mine/world_data.txt", "[general]\nname=Mine\n");
        host_setfile("world", "Data/Worlds/mine/world_data.txt");
    }
    // A menu entry that runs a builder with an extra.
    void open(const std::string& menu, const std::string& group, const std::string& builder,
              const MenuExtra& extra = {}) {
        MenuEntry e;
        e.button = group;
        // The builder's name is captured by value because the entry outlives this call: a later
        // changemenu on the same menu runs the function again.
        e.enter = [builder](const std::string& p, const std::string& n, const std::string& g,
                            const MenuExtra& x) { menudata_runbuilder(builder, p, n, g, x); };
        menufuncs_set(menu, e);
        changemenu(menu, extra);
    }
    static std::string label(const std::string& func) {
        for (ObjectId id : host_getbutton(func))
            return getobject(id)->strings[BUTTONTEXT];
        return "<none>";
    }
};

TEST_F(ResourceLists, ThemesSharedFirstAndDeleteModeOnlyThePacks) {
    writeuserfile("Themes/forest.txt", "[general]\nname=Forest\n");
    writeuserfile("Worlds/mine/Themes/forest.txt", "[general]\nname=My forest\n");
    writeuserfile("Worlds/mine/Themes/0theme.txt", "[general]\nname=Cave\n");
    g_editor.editor_currobjlist.clear();
    // Starts at 0 so that the 1 expected below must come from this build.
    g_load.editor3->values[NOTHEMECONFIRM] = 0;
    open("themeload", "ThemeLoad", "themelist", MenuExtra(std::vector<std::string>{"1", "0"}));
    // The shared forest stands first although "0theme" sorts before it; the pack's themes follow
    // in name order, and the entries run on two to a row across the change of root.
    EXPECT_EQ(rows(), (Rows{{"return"}, {"forest.txt,1", "0theme.txt,0"}, {"forest.txt,0"}}));
    EXPECT_EQ(label("return"), "Done");
    // Labels come from the name= line inside each theme file, not from the file's name.
    EXPECT_EQ(label("forest.txt,1"), "Forest");
    EXPECT_EQ(label("forest.txt,0"), "My forest (U)");
    EXPECT_EQ(g_load.editor3->values[NOTHEMECONFIRM], 1);
    // The level store is bound back to the level's file.
    g_load.generaldata->strings[CURRLEVEL] = "4level";
    changemenu("themeload");
    EXPECT_EQ(engine().bindings["level"], "Data/Worlds/mine/4level.ld");

    open("themedelete", "ThemeDelete", "themelist");
    EXPECT_EQ(rows(), (Rows{{"return"}, {"0theme.txt,0", "forest.txt,0"}}));

    // Shared themes only: delete mode lists nothing and says so; an empty list keeps the
    // confirmation flag as it was.
    std::filesystem::remove_all(user / "Worlds/mine/Themes");
    // The builds above left a 1 here, which would hide whether the empty list touched the flag.
    g_load.editor3->values[NOTHEMECONFIRM] = 0;
    changemenu("themedelete");
    EXPECT_EQ(rows(), (Rows{{"return"}}));
    EXPECT_EQ(texts("themedelete"),
              (std::vector<std::string>{"Delete a theme", "There are no themes."}));
    EXPECT_EQ(g_load.editor3->values[NOTHEMECONFIRM], 0);
}

// Twenty shared tracks and three of the pack make 23 entries, one more than a page holds, so the
// second page has a single track.
TEST_F(ResourceLists, FileListsPageByTwentyTwo) {
    // With the game's four tracks (ending, grotto, meadow, menu) first, twenty shared ones.
    for (int i = 0; i < 16; ++i)
        writeuserfile("Music/track" + std::to_string(10 + i) + ".ogg", "");
    for (int i = 0; i < 3; ++i)
        writeuserfile("Worlds/mine/Music/own" + std::to_string(i) + ".ogg", "");
    open("musicload", "MusicLoad", "musiclist");
    Rows r = rows();
    // One row for return, eleven rows of two tracks, and one for the scroll arrows.
    ASSERT_EQ(r.size(), 1u + 11u + 1u);
    EXPECT_EQ(r[1], (std::vector<std::string>{"ending.ogg,0", "grotto.ogg,0"}));
    EXPECT_EQ(r[10], (std::vector<std::string>{"track24.ogg,0", "track25.ogg,0"}));
    // Entries 21 and 22: the pack's tracks start on the same page, straight after the last shared
    // one.
    EXPECT_EQ(r[11], (std::vector<std::string>{"own0.ogg,1", "own1.ogg,1"}));
    EXPECT_EQ(r.back(), (std::vector<std::string>{"scroll_left", "scroll_right"}));
    EXPECT_EQ(label("own0.ogg,1"), "own0 (U)");
    EXPECT_TRUE(shows(texts("musicload"), "Page 1/2"));
    EXPECT_EQ(cursor(), (std::pair{0, 0}));
    // Pages count from 0, so the last one here is 1; a page of 5 is brought back to it.
    engine_setmenupage("musicload", 5);
    changemenu("musicload");
    EXPECT_EQ(rows(), (Rows{{"return"}, {"own2.ogg,1"}, {"scroll_left", "scroll_right"}}));

    // The arrows turn the pages of this list whatever list was shown before it.
    engine_setmenupage("musicload", 0);
    changemenu("musicload");
    // Plays the part of a list with a single page shown before; after the rebuild the arrow must
    // still reach page 1.
    g_load.editor3->values[MAXPAGE] = 0;
    open("musicload", "MusicLoad", "musiclist");
    ASSERT_TRUE(press("scroll_right"));
    EXPECT_EQ(rows()[1], std::vector<std::string>{"own2.ogg,1"});

    open("paletteload", "PaletteLoad", "palettelist");
    // The game's own palettes, two to a row.
    EXPECT_EQ(rows(),
              (Rows{{"return"}, {"default.png,1", "dusk.png,1"}, {"ember.png,1", "pastel.png,1"}}));
    EXPECT_EQ(texts("paletteload").size(), 1u); // the heading, no "none" text
    // Besides its buttons the group holds one colour selector, made hidden and at scale 24.
    // Counting it makes sure the checks inside the loop did run.
    int previews = 0;
    for (ObjectId id : host_getbuttongroup("PaletteLoad"))
        if (const ObjectRecord* p = getobject(id); p->className == "Editor_colourselector") {
            ++previews;
            EXPECT_FALSE(p->visible);
            EXPECT_EQ(p->scaleX, 24);
        }
    EXPECT_EQ(previews, 1);
}

// The shared sprite folder lists the catalogue's drawn sprites as though their files were
// there; a file of the folder with the same name is listed once.
TEST_F(ResourceLists, TheSharedSpritesIncludeTheCataloguesOwn) {
    writeuserfile("Sprites/rock_0_1.png", "");
    const std::vector<std::string> files = host_filelist("Data/Sprites/", "*_0_1.png");
    for (const char* f : {"vazu_0_1.png", "text_vazu_0_1.png", "wall_0_1.png"})
        EXPECT_NE(std::find(files.begin(), files.end(), f), files.end()) << f;
    EXPECT_EQ(std::count(files.begin(), files.end(), "rock_0_1.png"), 1);
    // The pattern filters the catalogue's sprites too, so one that matches none of them gives an
    // empty list.
    EXPECT_TRUE(host_filelist("Data/Sprites/", "icon_*.png").empty());
    // Other folders list only their files.
    EXPECT_TRUE(host_filelist("Data/Worlds/mine/Sprites/", "*_0_1.png").empty());
}

// Covers the filter on file names, the order of the entries, the ids they get, and the search.
TEST_F(ResourceLists, SpritesSharedThenPackAndSearchedByKey) {
    // Only the folders' own files here: the catalogue's sprites are listed by the test above.
    g_metadata.tileslist.clear();
    for (const char* f : {"rock_0_1.png", "text_rock_0_1.png", "icon_star_0_1.png", "rock_8_1.png",
                          "icon_moon.png"})
        writeuserfile(std::string("Sprites/") + f, "");
    writeuserfile("Worlds/mine/Sprites/apple_0_1.png", "");
    writeuserfile("Worlds/mine/Sprites/text_apple_0_1.png", "");
    auto sprites = []() {
        std::vector<std::tuple<std::string, std::string, int>> out;
        for (ObjectId id : engine().objects.ids(ObjectKind::Special))
            if (const ObjectRecord* r = getobject(id); r->className == "Editor_spritebutton")
                out.push_back({r->strings[BUTTONNAME], r->strings[BUTTONFUNC],
                               static_cast<int>(r->values[MODE])});
        return out;
    };
    open("spriteselect", "SpriteSelect", "spritelist",
         MenuExtra(std::vector<std::string>{"0", "0"}));
    using S = std::tuple<std::string, std::string, int>;
    // The function id is the sprite's name with a running index added, so "rock_0_1" at index 0
    // gives "rock_0_10". The index goes on from the shared sprites to the pack's, and MODE is 1
    // for shared and 0 for the pack's. The icon files and rock_8_1 are left out here.
    EXPECT_EQ(sprites(), (std::vector<S>{{"rock_0_1", "rock_0_10", 1},
                                         {"text_rock_0_1", "text_rock_0_11", 1},
                                         {"apple_0_1", "apple_0_12", 0},
                                         {"text_apple_0_1", "text_apple_0_13", 0}}));
    EXPECT_EQ(rows().back(), (std::vector<std::string>{"search", "removesearch"}));

    changemenu("spriteselect", MenuExtra(std::vector<std::string>{"0", "1"}));
    // With "1" as the second extra the count equals the files written above, five shared and two
    // of the pack.
    EXPECT_EQ(sprites().size(), 7u);

    // The search matches the sort key: "text" finds no text sprite by its prefix.
    g_load.editor2->strings[SEARCHSTRING] = "text";
    // The key of the text sprite is "rock_0_1.png_TEXT_", and the small letters of "text" do not
    // match its capitals.
    changemenu("spriteselect", MenuExtra(std::vector<std::string>{"0", "0"}));
    EXPECT_TRUE(sprites().empty());
    g_load.editor2->strings[SEARCHSTRING] = "apple";
    changemenu("spriteselect", MenuExtra(std::vector<std::string>{"0", "0"}));
    // Both keys begin with "apple", so the text sprite is found as well; the index counts only
    // what the search let through and starts at 0 again.
    EXPECT_EQ(sprites(), (std::vector<S>{{"apple_0_1", "apple_0_10", 0},
                                         {"text_apple_0_1", "text_apple_0_11", 0}}));
    // The thumbnail must draw from the pack's folder. Once one matches the flag stays set, so the
    // order of the objects does not matter.
    bool packfolder = false;
    for (ObjectId id : engine().objects.ids(ObjectKind::Special))
        if (const ObjectRecord* r = getobject(id); r->className == "Editor_thumbnail_sprite")
            packfolder =
                r->display.sprite == "Data/Worlds/mine/Sprites/apple_0_1.png" || packfolder;
    EXPECT_TRUE(packfolder);
    g_load.editor2->strings[SEARCHSTRING] = "zzz";
    changemenu("spriteselect", MenuExtra(std::vector<std::string>{"0", "0"}));
    EXPECT_TRUE(sprites().empty());
    EXPECT_TRUE(shows(texts("spriteselect"), "No sprites found."));
}

// Thirteen options at two to a row fill six rows and leave one alone in the seventh. They fit on
// one page, so the only other row is return and there are no scroll arrows.
TEST_F(ResourceLists, ParticlesThirteenOptionsInSevenRows) {
    const std::vector<std::string> options = particleoptions();
    ASSERT_EQ(options.size(), 13u);
    EXPECT_EQ(options.front(), "none");
    EXPECT_EQ(std::count(options.begin(), options.end(), "world"), 0);
    open("particlesload", "ParticlesLoad", "particleslist");
    const Rows r = rows();
    EXPECT_EQ(r.size(), 1u + 7u);
    EXPECT_EQ(r[1][0], "none");
    EXPECT_EQ(r.back().size(), 1u);
}

} // namespace
} // namespace rg
