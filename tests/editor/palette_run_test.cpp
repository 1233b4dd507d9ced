// The palette through the editor's keys: an object of its own name and colour is added,
// placed with its word, saved, opened again in a new run and played by its own rule.
#include "editor/editkeys.hpp"
#include "palette_fixture.hpp"

#include "engine/objectlistkeys.hpp"
#include "engine/run.hpp"
#include "engine/run_editor.hpp"
#include "menus/menu.hpp"
#include "rules/features.hpp"

namespace rg {
namespace {

class PaletteRun : public PaletteTest {
  protected:
    static void keys(const std::string& text) { playeditkeys(text); }
    static bool hasrule(const std::string& target, const std::string& effect) {
        for (const RulePtr& r : g_features.features)
            if (r->triple[0] == target && r->triple[1] == "is" && r->triple[2] == effect)
                return true;
        return false;
    }
    static const ObjectRecord* unitnamed(const std::string& name) {
        for (const ObjectRecord* u : g_units.units)
            if (u->strings[UNITNAME] == name) return u;
        return nullptr;
    }
};

// A rock renamed boulder and coloured, BOULDER IS YOU written with its renamed word.
const char* const BOULDER =
    "ed:add:rock,ed:rename:rock:boulder,ed:colour:boulder:5:1,brush:boulder,cell:3:3,ed:place,"
    "brush:text_boulder,cell:5:5,ed:place,brush:text_is,cell:6:5,ed:place,brush:text_you,"
    "cell:7:5,ed:place";

TEST_F(PaletteRun, ACustomObjectIsSavedReloadedAndPlayed) {
    editor_open(nullptr); // a new level: the default palette
    ASSERT_EQ(pal().size(), 12u);
    keys(std::string(BOULDER) + ",ed:save");
    ASSERT_EQ(g_editorhost.saved.size(), 2u);
    const nlohmann::json palette = editorjson()["palette"];
    ASSERT_EQ(palette.size(), 14u);
    EXPECT_EQ(palette[12]["name"], "boulder");
    EXPECT_EQ(palette[12]["pair"], 14);
    EXPECT_EQ(palette[13]["name"], "text_boulder");
    for (const char* k : {"name", "object", "tile", "pair"})
        EXPECT_TRUE(palette[0].contains(k)) << k;
    EXPECT_TRUE(palette[0]["pair"].is_null()); // text_is has no partner
    const std::string boulder = palette[12]["object"];

    // A new run: the engine starts afresh and opens the saved file.
    reopen(g_editorhost.saved[0]);
    if (HasFatalFailure()) return;
    EXPECT_EQ(editorjson()["palette"], palette);
    EXPECT_EQ(getactualdata_objlist(boulder, "name"), "boulder");
    EXPECT_EQ(getactualdata_objlist(boulder, "colour"), "5,1");
    ASSERT_TRUE(unitnamed("boulder"));
    EXPECT_EQ(unitnamed("boulder")->strings[UNITNAME], "boulder");

    // Test play: its word makes it the player.
    keys("ed:test");
    ASSERT_TRUE(g_editorhost.testing);
    EXPECT_TRUE(hasrule("boulder", "you"));
    playkey(RunKey{"right", 1});
    ASSERT_TRUE(unitnamed("boulder"));
    EXPECT_EQ(unitnamed("boulder")->values[XPOS], 4);
    keys("ed:return");
    // Back in the editor the overrides hold as before.
    EXPECT_EQ(getactualdata_objlist(boulder, "name"), "boulder");
    EXPECT_EQ(unitnamed("boulder")->values[XPOS], 3);
}

TEST_F(PaletteRun, PaletteKeysRefuseWithALogLine) {
    editor_open(nullptr);
    const size_t before = pal().size();
    for (const char* bad : {"ed:add:nosuch", "ed:remove:nosuch", "ed:rename:rock:x",
                            "ed:rename:tovi:level", "ed:colour:tovi:9:9", "ed:menu:nosuchmenu"}) {
        keys(bad);
        EXPECT_EQ(pal().size(), before) << bad;
    }
    EXPECT_EQ(names()[1], "tovi");
    keys("ed:remove:tovi");
    EXPECT_FALSE(objectinpalette("tovi") || objectinpalette("text_tovi"));
    keys("ed:autoadd:rock key,ed:autopick:vazu is win");
    EXPECT_TRUE(objectinpalette("rock") && objectinpalette("text_open"));
    EXPECT_EQ(g_editor.selectionrect.w, 3);
}

TEST_F(PaletteRun, MenuKeysPickFromTheCatalogue) {
    editor_open(nullptr);
    // The palette view's "add" is the eleventh button of its first row.
    keys("ed:menu:currobjlist,right,right,right,right,right,right,right,right,right,right,select");
    EXPECT_EQ(g_menu.menu, (std::vector<std::string>{"objlist", "currobjlist", "editor"}));
    keys("down,down,select"); // the first object of the catalogue
    EXPECT_EQ(g_menu.menu, (std::vector<std::string>{"currobjlist", "editor"}));
    EXPECT_TRUE(objectinpalette("algae") && objectinpalette("text_algae"));
    EXPECT_EQ(g_load.editor3->values[UNSAVED], 1);
    keys("escape");
    EXPECT_EQ(g_menu.menu, std::vector<std::string>{"editor"});
    // Back in the editor the arrows move the editor's cursor again.
    const int x = g_editorhost.cursorx;
    keys("right");
    EXPECT_EQ(g_editorhost.cursorx, x + 1);
}

} // namespace
} // namespace rg
