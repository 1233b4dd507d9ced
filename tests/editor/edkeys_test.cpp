// The editor's hotbar lock, emptying the whole room, picking words by name, the map's icon
// lists and deleting a pack, as the editor's keys, menus and questions drive them.
#include "editkeys.hpp"
#include "editor_fixture.hpp"

#include "Editor/editor_tutorial.hpp"
#include "engine/browserhost.hpp"
#include "engine/buttons.hpp"
#include "engine/objectlistkeys.hpp"
#include "engine/playerfiles.hpp"
#include "engine/run_editor.hpp"
#include "engine/storefile.hpp"
#include "host/browser.hpp"
#include "host/editor.hpp"
#include "level/changes.hpp"
#include "level/tools.hpp"
#include "menus/confirmations.hpp"
#include "menus/levellist.hpp"
#include "menus/maplevelmenus.hpp"
#include "menus/menu.hpp"

#include <filesystem>
#include <fstream>

namespace rg {
namespace {

namespace fs = std::filesystem;

class EdKeys : public EditorTest {
  protected:
    static void keys(const std::string& text) { playeditkeys(text); }
    static std::string hotbarname(int slot) {
        return editorjson()["hotbar"][static_cast<size_t>(slot)].get<std::string>();
    }
    // The selection holds `n` pieces and none of their objects is shown.
    static bool heldpiecesunseen(size_t n) {
        size_t held = 0;
        for (const auto& [key, pieces] : g_editor.selectionrect.cells)
            for (const SelectionPiece& p : pieces) {
                const ObjectRecord* r = getobject(p.id);
                if (!r || r->visible) return false;
                ++held;
            }
        return held == n;
    }
    // The units inside the border ring, as (name, x, y, layer).
    static std::multiset<std::tuple<std::string, int, int, int>> room() {
        std::multiset<std::tuple<std::string, int, int, int>> out;
        for (const ObjectRecord* u : g_units.units) {
            const int x = static_cast<int>(u->values[XPOS]), y = static_cast<int>(u->values[YPOS]);
            if (inbounds(x, y, 1) && u->values[ONLINE] != 2)
                out.insert({u->strings[UNITNAME], x, y, static_cast<int>(u->values[LAYER])});
        }
        return out;
    }
};

// ---- The hotbar lock -----------------------------------------------------------------------

TEST_F(EdKeys, ALockedSlotKeepsItsObjectWhateverIsPicked) {
    keys("brush:rock,cell:4:4,ed:place");
    ASSERT_EQ(hotbarname(0), "rock");
    keys("ed:lock");
    EXPECT_TRUE(g_editorhost.hotbarlocked[0]);
    EXPECT_EQ(editorjson()["hotbar_locked"][0], true);
    EXPECT_EQ(editorjson()["hotbar_locked"][1], false);
    // Picking by name and copying from the grid change the brush, not the locked slot.
    keys("brush:flag,cell:5:4,ed:place");
    EXPECT_EQ(editorjson()["brush"]["name"], "flag");
    keys("cell:4:4,ed:copy");
    EXPECT_EQ(editorjson()["brush"]["name"], "rock");
    keys("brush:wall");
    EXPECT_EQ(hotbarname(0), "rock");
    // Stepping away and back, the slot still gives its own object.
    keys("ed:scrollright_hotbar,ed:scrollleft_hotbar");
    EXPECT_EQ(editorjson()["brush"]["name"], "rock");
    // Pressed again the slot is open: the next pick fills it.
    keys("ed:lock,brush:wall");
    EXPECT_FALSE(g_editorhost.hotbarlocked[0]);
    EXPECT_EQ(hotbarname(0), "wall");
}

TEST_F(EdKeys, CopyingFillsAnOpenSlotAndEmptyingUnlocks) {
    keys("brush:rock,cell:4:4,ed:place,ed:scrollright_hotbar,ed:scrollright_hotbar");
    const std::string before = hotbarname(2);
    keys("cell:4:4,ed:copy");
    EXPECT_NE(before, "rock");
    EXPECT_EQ(hotbarname(2), "rock");
    // Emptying a locked slot takes its lock too, so the next object picked goes in.
    keys("ed:lock,ed:empty_hotbar");
    EXPECT_EQ(hotbarname(2), "");
    EXPECT_FALSE(g_editorhost.hotbarlocked[2]);
    keys("brush:flag");
    EXPECT_EQ(hotbarname(2), "flag");
    // A path is copied by nothing: the brush stays, and its slot is not filled with it.
    keys("brush:path,cell:6:6,ed:place,brush:rock,ed:empty_hotbar,ed:copy");
    EXPECT_EQ(editorjson()["brush"]["name"], "rock");
    EXPECT_EQ(hotbarname(2), "");
}

TEST_F(EdKeys, LockNamesASlotOrRefuses) {
    keys("ed:lock:4");
    EXPECT_TRUE(g_editorhost.hotbarlocked[4]);
    EXPECT_FALSE(g_editorhost.hotbarlocked[0]);
    for (const char* bad : {"ed:lock:9", "ed:lock:-1", "ed:lock:x"}) {
        const auto before = g_editorhost.hotbarlocked;
        EXPECT_FALSE(editor_action("lock", std::string(bad).substr(8))) << bad;
        EXPECT_EQ(g_editorhost.hotbarlocked, before) << bad;
    }
    // The tutorials' host call counts its slots from 1.
    host_hotbar_lock(2, 1);
    EXPECT_TRUE(g_editorhost.hotbarlocked[1]);
    host_hotbar_empty(2);
    EXPECT_FALSE(g_editorhost.hotbarlocked[1]);
}

TEST_F(EdKeys, TheLockIsKeptWhereTheHotbarIsKept) {
    keys("brush:rock,ed:lock");
    // Test play and a new room size keep the hotbar, and its lock with it.
    keys("ed:test,ed:return");
    EXPECT_TRUE(g_editorhost.hotbarlocked[0]);
    EXPECT_TRUE(editor_action("resize", "25,16"));
    EXPECT_TRUE(g_editorhost.hotbarlocked[0]);
    keys("brush:flag");
    EXPECT_EQ(hotbarname(0), "rock");
    // Another level starts with an open hotbar.
    editor_open(nullptr);
    EXPECT_FALSE(g_editorhost.hotbarlocked[0]);
}

// ---- Delete all ----------------------------------------------------------------------------

TEST_F(EdKeys, DeleteAllEmptiesTheRoomAfterAYesAsOneStepOfUndo) {
    keys("brush:rock,cell:2:2,ed:place,cell:17:12,ed:place,ed:layer2,brush:flag,cell:2:2,"
         "ed:place,ed:layer1");
    // A map's entrance and path stay: undo could bring them back only as bare records.
    const ObjectId entrance = placetile("level", 6, 6, 0, 3, PlaceFlags{.skipleveldialogue = true});
    getobject(entrance)->strings[U_LEVELFILE] = "3level";
    placetile("path", 7, 6, 0, 3);
    updateundo_editor();
    // A unit on the border ring is no unit of the room.
    placetile(C("wall"), 0, 0, 0, 3, PlaceFlags{.undoing = true});
    const auto full = room();
    const auto groups = editorjson()["undo_groups"].get<int>();
    ASSERT_EQ(full.size(), 5u);

    // "no" (and Escape) leave everything as it was.
    for (const char* answer : {"select", "escape"}) {
        keys("ed:deleteall");
        ASSERT_EQ(currentmenu(), DELETEALL_CONFIRM);
        keys(answer);
        EXPECT_EQ(currentmenu(), "editor") << answer;
        EXPECT_EQ(room(), full) << answer;
    }

    keys("ed:deleteall,up,select");
    EXPECT_EQ(currentmenu(), "editor");
    using Left = std::multiset<std::tuple<std::string, int, int, int>>;
    EXPECT_EQ(room(), (Left{{"level", 6, 6, 3}, {"path", 7, 6, 0}}));
    EXPECT_EQ(getobject(entrance)->strings[U_LEVELFILE], "3level");
    for (int z = 0; z < 3; ++z)
        for (int y = 1; y < g_load.roomsizey - 1; ++y)
            for (int x = 1; x < g_load.roomsizex - 1; ++x)
                EXPECT_TRUE(tile(z, x, y).empty()) << z << " " << x << "," << y;
    EXPECT_EQ(count(0, 0, "wall"), 1);
    EXPECT_EQ(editorjson()["undo_groups"], groups + 1);
    EXPECT_TRUE(editorjson()["unsaved"].get<bool>());
    expectinstep();

    // One undo brings the whole room back.
    keys("ed:undo");
    EXPECT_EQ(room(), full);
    EXPECT_EQ(editorjson()["undo_groups"], groups);
    expectinstep();
}

TEST_F(EdKeys, DeleteAllOfAnEmptyRoomAddsNoStep) {
    keys("ed:deleteall,up,select");
    EXPECT_EQ(editorjson()["undo_groups"], 0);
    EXPECT_FALSE(editorjson()["unsaved"].get<bool>());
}

// ---- Pick by name --------------------------------------------------------------------------

TEST_F(EdKeys, PickByNameAsksForTheWordsAndStampsThem) {
    keys("ed:autopick");
    EXPECT_EQ(browserhost_question(), AUTOPICK_QUESTION);
    EXPECT_EQ(editorjson()["selection"], nullptr);
    keys("type:tovi is you");
    EXPECT_EQ(browserhost_question(), "");
    EXPECT_EQ(editorjson()["selection"]["w"], 3);
    EXPECT_EQ(editorjson()["selection"]["h"], 1);
    EXPECT_EQ(editorjson()["tool"], "tool_select");
    // The held words are off the grid: none of them is drawn on the border row.
    EXPECT_TRUE(heldpiecesunseen(3));
    // The next press puts the three words down, the last one on the cursor.
    keys("cell:6:5,ed:place");
    EXPECT_EQ(count(4, 5, "text_tovi"), 1);
    EXPECT_EQ(count(5, 5, "text_is"), 1);
    EXPECT_EQ(count(6, 5, "text_you"), 1);

    // Words that name nothing make no stamp and leave the tool as it was.
    keys("ed:tool_normal,ed:autopick,type:zzqq");
    EXPECT_EQ(editorjson()["tool"], "tool_normal");

    // A cut holds its pieces unseen in the same way.
    keys("brush:rock,cell:9:9,ed:place,ed:cut:9:9:1:1");
    EXPECT_EQ(count(9, 9, "rock"), 0);
    EXPECT_TRUE(heldpiecesunseen(1));
}

// ---- The map's icon lists ------------------------------------------------------------------

TEST_F(EdKeys, AnIconPressedInIconselectBecomesTheEntrancesSymbol) {
    g_load.generaldata2->values[ICONCOUNT] = 3;
    const ObjectId entrance = placetile("level", 6, 6, 0, 3, PlaceFlags{.skipleveldialogue = true});
    g_load.editor->values[EDITTARGET] = entrance;
    submenu(ADDLEVEL_MENU);
    // "..." is the custom icon: it opens the map's icons to choose one.
    ASSERT_TRUE(press("l5"));
    ASSERT_EQ(currentmenu(), ICONSELECT_MENU);
    ASSERT_TRUE(press("2"));
    EXPECT_EQ(currentmenu(), ADDLEVEL_MENU);
    EXPECT_EQ(getobject(entrance)->values[VISUALSTYLE], -1);
    EXPECT_EQ(getobject(entrance)->values[VISUALLEVEL], 2);
    EXPECT_TRUE(shown("l5")->selected);
    EXPECT_EQ(g_load.editor3->values[UNSAVED], 1);
    // Without icons of its own the map has nothing to choose from.
    g_load.generaldata2->values[ICONCOUNT] = 0;
    ASSERT_TRUE(press("l2"));
    ASSERT_TRUE(press("l5"));
    EXPECT_EQ(currentmenu(), ADDLEVEL_MENU);
}

TEST_F(EdKeys, AnIconPressedInIconsTakesTheSpriteChosenAndIsSaved) {
    writeuserfile("Sprites/star_0_1.png", "");
    g_load.generaldata2->values[ICONCOUNT] = 3;
    // The list offers the catalogue's own sprites too: a search keeps it to the star's.
    g_load.editor2->strings[SEARCHSTRING] = "star_0";
    submenu(ICONS_MENU);
    ASSERT_TRUE(press("1"));
    ASSERT_EQ(currentmenu(), SPRITESELECT_MENU);
    std::optional<MenuButtonView> sprite;
    const auto view = engine_menuview();
    ASSERT_TRUE(view);
    for (const MenuButtonView& b : view->buttons)
        if (!sprite && b.cls == "Editor_spritebutton") sprite = b;
    ASSERT_TRUE(sprite);
    const std::string name = getobject(sprite->id)->strings[BUTTONNAME];
    EXPECT_EQ(name, "star_0_1");
    ASSERT_TRUE(engine_pressbutton(sprite->id));
    EXPECT_EQ(currentmenu(), ICONS_MENU);
    ASSERT_EQ(g_changes.levelnum_icons.count(1), 1u);
    EXPECT_EQ(g_changes.levelnum_icons[1].file, name);
    EXPECT_TRUE(g_changes.levelnum_icons[1].root); // a sprite of the game's own folder
    // Returning from the sprite list chooses nothing.
    ASSERT_TRUE(press("0"));
    ASSERT_TRUE(press("return"));
    EXPECT_EQ(currentmenu(), ICONS_MENU);
    EXPECT_EQ(g_changes.levelnum_icons.count(0), 0u);
    ASSERT_TRUE(press("return"));

    // The icon is saved with the level and the lists offer it again when it is opened.
    std::string error;
    ASSERT_TRUE(editor_save(error)) << error;
    const std::string saved = g_editorhost.saved[0];
    std::string text;
    ASSERT_TRUE(read_file(saved, text));
    const StoreDocument ld = StoreDocument::parse(text);
    EXPECT_EQ(ld.get("icons", "1file"), name);
    EXPECT_EQ(ld.get("icons", "1root"), "1");
    g_changes.levelnum_icons.clear();
    std::optional<LevelSource> again = readlevel(saved, error);
    ASSERT_TRUE(again) << error;
    editor_open(&*again);
    EXPECT_EQ(g_load.generaldata2->values[ICONCOUNT], 2);
    ASSERT_EQ(g_changes.levelnum_icons.count(1), 1u);
    EXPECT_EQ(g_changes.levelnum_icons[1].file, name);
}

// ---- Deleting a pack -----------------------------------------------------------------------

class PackDelete : public EdKeys {
  protected:
    void SetUp() override {
        EdKeys::SetUp();
        pack("gone");
        pack("kept");
    }
    void pack(const std::string& folder) {
        writeuserfile("Worlds/" + folder + "/world_data.txt", "[general]\nname=" + folder + "\n");
        writeuserfile("Worlds/" + folder + "/1level.ld", "[general]\nname=One\n");
        writeuserfile("Worlds/" + folder + "/1level.l", "");
    }
    static std::vector<std::string> packs() {
        std::vector<std::string> out;
        const auto view = engine_menuview();
        if (!view) return out;
        for (const MenuButtonView& b : view->buttons)
            if (b.func == "gone" || b.func == "kept" || b.func == "debug") out.push_back(b.func);
        return out;
    }
};

TEST_F(PackDelete, APackGoesOnlyAfterYesAndTheListIsDrawnAgain) {
    keys("menu:world");
    ASSERT_EQ(currentmenu(), WORLD_MENU);
    ASSERT_TRUE(press(DELETE_WORLD));
    EXPECT_TRUE(shown(DELETE_WORLD)->selected);
    ASSERT_TRUE(press("gone"));
    ASSERT_EQ(currentmenu(), DELETEWORLD_CONFIRM);
    keys("select"); // the cursor starts on "no"
    EXPECT_EQ(currentmenu(), WORLD_MENU);
    EXPECT_TRUE(fs::exists(user / "Worlds/gone/1level.ld"));

    ASSERT_TRUE(press("gone"));
    keys("up,select");
    EXPECT_EQ(currentmenu(), WORLD_MENU);
    EXPECT_FALSE(fs::exists(user / "Worlds/gone"));
    EXPECT_TRUE(fs::exists(user / "Worlds/kept/1level.ld"));
    EXPECT_EQ(packs(), (std::vector<std::string>{"debug", "kept"}));
    // Deleting ends with the pack: the next press opens a pack again.
    EXPECT_FALSE(shown(DELETE_WORLD)->selected);
    const auto& written = browserhost_written();
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.back(), "-" + (user / "Worlds/gone").string());
}

TEST_F(PackDelete, OnlyThePlayersOwnPackFoldersAreRemoved) {
    const fs::path outside = user.parent_path() / (user.filename().string() + "_away");
    fs::create_directories(outside / "inner");
    std::ofstream(outside / "inner/keep.txt") << "keep";
    fs::create_directory_symlink(outside, user / "Worlds/away");
    // A pack of the player's holding a link out: the link goes, not what it points at.
    fs::create_directory_symlink(outside / "inner", user / "Worlds/kept/link");
    // The player's copy of a shipped pack, and the pack open in the editor.
    pack("debug");
    editor_open(nullptr, "gone");
    std::string error;
    for (const char* bad : {"away", "debug", "demo", "levels", "gone", "..", "", "a/b", "nosuch"}) {
        EXPECT_FALSE(playerfiles_deletepack(bad, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
    EXPECT_TRUE(fs::exists(outside / "inner/keep.txt"));
    EXPECT_TRUE(fs::exists(user / "Worlds/debug/world_data.txt"));
    EXPECT_TRUE(fs::exists(std::string(RULEGRID_DATA_DIR) + "/Worlds/debug"));
    EXPECT_TRUE(fs::exists(user / "Worlds/gone/1level.ld"));

    std::vector<std::string> removed;
    ASSERT_TRUE(playerfiles_deletepack("kept", error, &removed)) << error;
    EXPECT_EQ(removed, std::vector<std::string>{(user / "Worlds/kept").string()});
    EXPECT_FALSE(fs::exists(user / "Worlds/kept"));
    EXPECT_TRUE(fs::exists(outside / "inner/keep.txt"));
    fs::remove_all(outside);
}

} // namespace
} // namespace rg
