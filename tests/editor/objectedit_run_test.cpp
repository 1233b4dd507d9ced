// The object editor's sprite, name and object-or-text buttons and the palette view's brushes,
// pressed through the editor's keys as `rulegrid run --edit` plays them: what they change is
// the palette object's own, is saved with the level and holds for the units placed.
#include "palette_fixture.hpp"

#include "editor/editkeys.hpp"
#include "engine/buttons.hpp"
#include "engine/letters.hpp"
#include "engine/run_menu.hpp"
#include "host/buttons.hpp"
#include "level/values.hpp"
#include "menus/confirmations.hpp"
#include "menus/editscreen.hpp"
#include "menus/menu.hpp"

#include <nlohmann/json.hpp>

namespace rg {
namespace {

using Rows = std::vector<std::vector<std::string>>;

class ObjectEditRun : public PaletteTest {
  protected:
    void SetUp() override {
        PaletteTest::SetUp();
        menu_install();
        editor_open(nullptr);
    }
    static void keys(const std::string& text) { playeditkeys(text); }
    static void extendedmode() {
        host_setfile("settings", "Data/settings.txt");
        host_store("settings", "editor", "mode", "1");
    }
    static const ObjectRecord* unitnamed(const std::string& name) {
        for (const ObjectRecord* u : g_units.units)
            if (u->strings[UNITNAME] == name) return u;
        return nullptr;
    }
    static std::vector<ObjectRecord*> specials(const std::string& cls) {
        std::vector<ObjectRecord*> out;
        for (ObjectId id : engine().objects.ids(ObjectKind::Special))
            if (ObjectRecord* r = engine().objects.get(id); r && r->className == cls)
                out.push_back(r);
        return out;
    }
    static std::string infoline() {
        for (const ShownText& t : engine_shown_texts())
            if (t.group == "objectinfo") return t.text;
        return "";
    }
    static std::string question() { return editstatejson(0)["question"]; }
};

TEST_F(ObjectEditRun, APickedSpriteIsTheObjectsOwnAndSaved) {
    for (const char* f : {"cat_0_1.png", "rock_0_1.png", "text_rock_0_1.png"})
        writeuserfile(std::string("Sprites/") + f, "");
    extendedmode();
    const std::string rock = C("rock");
    // The list offers the catalogue's own sprites too: a search keeps it to the cat's row.
    g_load.editor2->strings[SEARCHSTRING] = "cat";
    keys("brush:rock,cell:3:3,ed:place,ed:menu:objectedit:rock,down,select");
    ASSERT_EQ(currentmenu(), "spriteselect");
    // The search button is no sprite: nothing is chosen and the list stays.
    keys("down,down,select");
    EXPECT_EQ(currentmenu(), "spriteselect");
    EXPECT_EQ(getactualdata_objlist(rock, "sprite"), "rock");
    keys("escape,select,down,select"); // the list again, its first sprite: the cat
    EXPECT_EQ(g_menu.menu, (std::vector<std::string>{"objectedit", "editor"}));
    EXPECT_EQ(getactualdata_objlist(rock, "sprite"), "cat");
    // The catalogue's cat is a character: its animation style comes with its sprite, and
    // the object editor marks it in the extended mode.
    EXPECT_EQ(getactualdata_objlist(rock, "tiling"), "2");
    auto shown = [](const std::string& func) {
        const auto ids = host_getbutton(func);
        const ObjectRecord* b = ids.empty() ? nullptr : getobject(ids.back());
        return b ? std::pair{b->values[BUTTON_SELECTED] == 1, b->display.colour}
                 : std::pair{false, std::optional<PaletteColour>{}};
    };
    const auto character = shown("a5"), none = shown("a1");
    EXPECT_TRUE(character.first);
    EXPECT_FALSE(none.first);
    // Drawn marked, not only flagged.
    ASSERT_TRUE(find_uicolour("toggle_on") && find_uicolour("editorui"));
    EXPECT_EQ(character.second, *find_uicolour("toggle_on"));
    EXPECT_EQ(none.second, *find_uicolour("editorui"));
    const ObjectRecord* placed = unitnamed("rock");
    ASSERT_TRUE(placed);
    // The class's sprite is what its units are drawn with.
    EXPECT_EQ(engine().class_sprites[rock], (std::pair<std::string, bool>{"cat", true}));
    EXPECT_EQ(placed->values[TILING], 2);
    EXPECT_EQ(g_load.editor3->values[UNSAVED], 1);

    keys("escape,ed:save");
    ASSERT_EQ(g_editorhost.saved.size(), 2u);
    // A new run: the engine starts afresh and opens the saved file.
    reopen(g_editorhost.saved[0]);
    if (HasFatalFailure()) return;
    EXPECT_EQ(getactualdata_objlist(rock, "sprite"), "cat");
    ASSERT_TRUE(unitnamed("rock"));
    EXPECT_EQ(engine().class_sprites[rock].first, "cat");
}

// The palette view's edit button opens the object editor for the object on the brush.
TEST_F(ObjectEditRun, TheEditButtonOpensTheObjectOnTheBrush) {
    // "editobject" is the thirteenth button of the palette view's first row.
    const std::string toedit = "ed:menu:currobjlist,right,right,right,right,right,right,right,"
                               "right,right,right,right,right,select";
    keys("brush:flag," + toedit);
    EXPECT_EQ(g_menu.menu, (std::vector<std::string>{"objectedit", "currobjlist", "editor"}));
    EXPECT_EQ(infoline(), "flag (" + C("flag") + ") - object");
    keys("escape,escape,brush:level," + toedit); // no palette object: the palette's first
    EXPECT_EQ(infoline(), "text_is (" + C("text_is") + ") - text");
}

TEST_F(ObjectEditRun, TheNameButtonAsksAndRenamesTheObjectAndItsWord) {
    extendedmode();
    keys("brush:rock,cell:3:3,ed:place,ed:menu:objectedit:rock");
    EXPECT_EQ(question(), "");
    keys("down,down,select");
    EXPECT_EQ(question(), "namegiving_changeunitname");
    keys("type:My Rock!");
    EXPECT_EQ(question(), "");
    EXPECT_TRUE(objectinpalette("myrock"));
    EXPECT_TRUE(objectinpalette("text_myrock"));
    EXPECT_FALSE(objectinpalette("rock"));
    ASSERT_TRUE(unitnamed("myrock"));
    EXPECT_EQ(infoline(), "myrock (" + C("rock") + ") - object");
    EXPECT_EQ(currentmenu(), "objectedit");

    // A refused name changes nothing; an answer after the editor was left is dropped.
    const std::vector<std::string> before = names();
    keys("select,type:level");
    EXPECT_EQ(names(), before);
    keys("select,escape");
    EXPECT_EQ(currentmenu(), EDITOR_SCREEN);
    EXPECT_EQ(question(), "");
    keys("type:pebble");
    EXPECT_EQ(names(), before);
}

TEST_F(ObjectEditRun, TheTypeButtonSwapsObjectAndTextAndRedrawsTheEditor) {
    extendedmode();
    const std::string rock = C("rock");
    keys("brush:rock,cell:3:3,ed:place,ed:menu:objectedit:rock,down,down,down,select");
    EXPECT_EQ(getactualdata_objlist(rock, "unittype"), "text");
    EXPECT_EQ(unitnamed("rock")->strings[UNITTYPE], "text");
    const Rows rows = menu_gridrows();
    ASSERT_GE(rows.size(), 8u);
    EXPECT_EQ(rows[4], (std::vector<std::string>{"colour", "acolour"}));
    EXPECT_EQ(rows[7], (std::vector<std::string>{"w1", "w2", "w3", "w4", "w5", "w6"}));
    EXPECT_EQ(infoline(), "rock (" + rock + ") - text");
    // One preview and one set of number displays: those of the editor as drawn now.
    EXPECT_EQ(specials("Editor_number").size(), 2u);
    keys("select");
    EXPECT_EQ(getactualdata_objlist(rock, "unittype"), "object");
    EXPECT_EQ(menu_gridrows()[4], std::vector<std::string>{"colour"});
    EXPECT_EQ(specials("Editor_number").size(), 1u);
    EXPECT_EQ(g_load.editor3->values[UNSAVED], 1);
}

TEST_F(ObjectEditRun, BrushButtonsPutTheMapBrushesOnAndReturnToTheScreen) {
    editor_open(nullptr, "mine");
    g_load.editor2->values[EXTENDEDMODE] = 1;
    struct Case {
        const char* keys;
        std::string brush;
        int state;
    };
    for (const Case& c : std::vector<Case>{{"down,down,select", "level", 1},
                                           {"down,down,down,select", "path", 3},
                                           {"down,down,down,down,select", "specialobject", 4},
                                           {"down,select", C("text_is"), 0}}) {
        keys(std::string("ed:menu:currobjlist,") + c.keys);
        EXPECT_EQ(g_menu.menu, std::vector<std::string>{EDITOR_SCREEN}) << c.keys;
        EXPECT_EQ(g_load.editor_selector->strings[NAME], c.brush) << c.keys;
        EXPECT_EQ(g_load.editor->values[STATE], c.state) << c.keys;
    }
    // The normal brush keeps a palette object that is on the brush.
    keys("brush:flag,ed:menu:currobjlist,down,select");
    EXPECT_EQ(g_load.editor_selector->strings[NAME], C("flag"));
    // The cog sets up the paths to come.
    keys("ed:menu:currobjlist,down,down,down,right,select");
    EXPECT_EQ(currentmenu(), "setpath");
    // The single levels have no level entrances.
    keys("escape,escape");
    editor_open(nullptr);
    g_load.editor2->values[EXTENDEDMODE] = 1;
    keys("brush:flag,ed:menu:currobjlist,down,down,select");
    EXPECT_EQ(currentmenu(), "currobjlist");
    EXPECT_EQ(g_load.editor_selector->strings[NAME], C("flag"));
}

// The palette view's remove takes the object on the brush out of the palette, with its
// placed units, only after its question is answered yes.
TEST_F(ObjectEditRun, RemoveAsksThenTakesTheBrushsObjectAndItsUnits) {
    auto inpalette = [](const std::string& name) {
        return std::any_of(pal().begin(), pal().end(),
                           [&](const PaletteEntry& e) { return e.name == name; });
    };
    keys("brush:rock,cell:3:3,ed:place,cell:4:3,ed:place,ed:menu:currobjlist");
    ASSERT_TRUE(inpalette("rock"));
    ASSERT_TRUE(press("remove"));
    ASSERT_EQ(currentmenu(), REMOVEOBJECT_CONFIRM);
    bool named = false;
    for (const ShownText& t : engine_shown_texts())
        named |= t.text == "'rock'";
    EXPECT_TRUE(named);
    ASSERT_TRUE(press("no"));
    EXPECT_EQ(currentmenu(), "currobjlist");
    EXPECT_TRUE(inpalette("rock"));
    EXPECT_TRUE(unitnamed("rock"));
    ASSERT_TRUE(press("remove"));
    ASSERT_TRUE(press("yes"));
    EXPECT_EQ(currentmenu(), "currobjlist");
    EXPECT_FALSE(inpalette("rock"));
    EXPECT_FALSE(unitnamed("rock"));
}

} // namespace
} // namespace rg
