// The host's side of the editor: keys and actions, saving into the player folder, failed
// saves, test play, and a level built from nothing, saved, played and won.
#include "Editor/levelcodes.hpp"
#include "editor/editkeys.hpp"
#include "editor_fixture.hpp"

#include "engine/run.hpp"
#include "engine/run_editor.hpp"
#include "engine/storefile.hpp"

#include <fstream>

namespace rg {
namespace {

// Drives the editor with scripts of comma-separated keys and then checks what they left in the
// grid, the log, the JSON state and the player folder. The editor's state is global, so brush,
// cursor, tool and layer carry over from one keys() call to the next within a test and the order
// of the calls matters. Scripts count layers from 1 while the stored values count from 0, and
// facings are stored as right 0, up 1, left 2. Saved files are checked by reading them back
// through readlevel or StoreDocument, and some of those levels are opened again or played.
class EditorHost : public EditorTest {
  protected:
    static void keys(const std::string& text) { playeditkeys(text); }
    // The result of read_file is dropped, so a test that compares contents must first make sure
    // that there was something to read.
    static std::string read(const std::string& path) {
        std::string out;
        read_file(path, out);
        return out;
    }
    // Matches by substring, so a test pins only the part of a message that matters to it.
    bool logged(const std::string& part) const {
        for (const std::string& l : engine().log)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    // Every file of the player folder with its contents.
    std::map<std::string, std::string> allfiles() const {
        // Keyed by the path below the player folder, so comparing two of these maps shows an
        // added, a removed and a changed file alike.
        std::map<std::string, std::string> out;
        for (const auto& f : std::filesystem::recursive_directory_iterator(user))
            if (f.is_regular_file())
                out[f.path().lexically_relative(user).string()] = read(f.path().string());
        return out;
    }
    // Lists only paths that begin with "Worlds": rfind with position 0 can match nowhere but at
    // the start.
    std::vector<std::string> userfiles() const {
        std::vector<std::string> out;
        for (const auto& f : std::filesystem::recursive_directory_iterator(user))
            if (f.is_regular_file() &&
                f.path().lexically_relative(user).string().rfind("Worlds", 0) == 0)
                out.push_back(f.path().lexically_relative(user).string());
        // A directory iterator gives its entries in no fixed order, so they are sorted before a
        // test compares them with a list.
        std::sort(out.begin(), out.end());
        return out;
    }
};

// VAZU IS YOU and FLAG IS WIN, a vazu facing right and a flag three cells to its right.
const char* const WINNABLE =
    "brush:text_vazu,cell:2:1,ed:place,brush:text_is,cell:3:1,ed:place,brush:text_you,cell:4:1,"
    "ed:place,brush:text_flag,cell:2:6,ed:place,brush:text_is,cell:3:6,ed:place,brush:text_win,"
    "cell:4:6,ed:place,brush:vazu:right,cell:3:3,ed:place,brush:flag,cell:6:3,ed:place";

TEST_F(EditorHost, KeysOfNoKnownFormAreRejected) {
    std::string error;
    // In turn: a cell without its row, a column that is no number, an action and a brush without a
    // name, an unknown key, and a tool name without its "ed:". The error has to quote the key that
    // failed.
    for (const char* bad : {"cell:3", "cell:a:2", "ed:", "brush:", "jump", "tool_select"}) {
        EXPECT_FALSE(parseeditkeys(bad, error)) << bad;
        EXPECT_NE(error.find(bad), std::string::npos);
    }
    // The parser judges form only. A well-formed key with an unknown name, such as
    // ed:nosuchaction, passes here and is refused when it is played.
    EXPECT_TRUE(parseeditkeys("cell:3:4,ed:moveall:left,brush:rock:up,right,undo", error));
}

// One rock is placed first, and every refused key after it must leave the grid as that rock made
// it.
TEST_F(EditorHost, BadInputIsRefusedWithALogLine) {
    keys("brush:rock,cell:3:3,ed:place");
    const auto before = grid();
    keys("cell:25:3"); // outside the room: the cursor stays
    EXPECT_EQ(std::make_pair(g_editorhost.cursorx, g_editorhost.cursory), std::make_pair(3, 3));
    EXPECT_TRUE(logged("cell 25,3 is outside the room"));
    keys("brush:nosuchthing"); // the brush stays
    EXPECT_EQ(g_load.editor_selector->strings[NAME], C("rock"));
    EXPECT_TRUE(logged("no object is called \"nosuchthing\""));
    keys("brush:rock:sideways");
    EXPECT_TRUE(logged("\"sideways\" is no facing"));
    keys("ed:cut:1:1:21:5"); // wider than the room
    EXPECT_TRUE(logged("selection of 21 x 5 refused"));
    // A width of 0 means that no selection is held, so the refused cut took nothing.
    EXPECT_EQ(g_editor.selectionrect.w, 0);
    keys("cell:0:3,ed:place"); // the border ring takes nothing
    EXPECT_TRUE(logged("nothing placed: cell 0,3 is on the border"));
    keys("ed:nosuchaction,ed:stamp,ed:flip:1");
    EXPECT_TRUE(logged("\"nosuchaction\" is not an editor action"));
    EXPECT_TRUE(logged("nothing to stamp"));
    EXPECT_EQ(grid(), before);
    // Only the rock's stroke is there to undo. The first undo removes it and the later ones find
    // the history empty, as refused keys add no step to it.
    keys("ed:undo,ed:undo,ed:undo");
    EXPECT_TRUE(logged("nothing to undo"));
    EXPECT_TRUE(g_units.units.empty());
}

TEST_F(EditorHost, ASelectionWiderThanTheBufferIsRefused) {
    // The buffer keys cells by column + row * 50: a wider cut would mix its rows up.
    writeuserfile("wide.ld", "[general]\nname=Wide\n");
    // The two units share a row but stand 50 columns apart. With the key column + row * 50, column
    // 51 of one row and column 1 of the next get the same number.
    writeuserfile("wide.l",
                  "rulegrid map 1\nsize 60 6\n2 2 0 right 1,0 vazu\n52 2 0 right 1,0 vazu\n");
    std::string error;
    auto level = readlevel((user / "wide.ld").string(), error);
    ASSERT_TRUE(level) << error;
    editor_open(&*level);
    keys("ed:cut:1:1:55:3");
    EXPECT_TRUE(logged("selection of 55 x 3 refused"));
    EXPECT_EQ(g_units.units.size(), 2u);
    // 50 columns is the widest cut allowed. From column 1 it reaches column 50, so it takes the
    // unit at 2 and leaves the one at 52.
    keys("ed:cut:1:1:50:3");
    EXPECT_EQ(g_units.units.size(), 1u);
}

// The shape tools take two presses, one for each end or corner. The line from 2 to 6 covers 5
// cells, the filled 3 x 3 square 9, and the outline of another 3 x 3 square 8, which leaves 9,5 as
// its only inner cell.
TEST_F(EditorHost, ToolsByKey) {
    // Rock joins the palette first: a change of the palette drops the undo history.
    keys("brush:rock,brush:wall,ed:tool_line,cell:2:2,ed:place,cell:6:2,ed:place");
    EXPECT_EQ(g_units.units.size(), 5u);
    keys("ed:tool_fillrectangle,cell:2:4,ed:place,cell:4:6,ed:place");
    EXPECT_EQ(g_units.units.size(), 5u + 9u);
    keys("ed:tool_rectangle,cell:8:4,ed:place,cell:10:6,ed:place");
    EXPECT_EQ(g_units.units.size(), 5u + 9u + 8u);
    keys("ed:tool_fill,brush:rock,cell:9:5,ed:place"); // the rectangle's inside
    EXPECT_EQ(U(at(9, 5)[0]).className, C("rock"));
    keys("ed:tool_erase,cell:9:5,ed:place");
    EXPECT_TRUE(at(9, 5).empty());
    // Line, filled rectangle, rectangle, fill and erase make one undo step each, however many
    // presses or cells they took.
    EXPECT_EQ(editorjson()["undo_groups"], 5);
    keys("ed:layer2,ed:tool_normal,cell:9:5,ed:place");
    EXPECT_EQ(U(at(9, 5)[0]).values[LAYER], 1);
    // One step right from tool_normal is tool_line, and one step left from the second layer is the
    // first, stored as 0.
    keys("ed:scrollright_tool,ed:scrollleft_layer");
    EXPECT_EQ(editorjson()["tool"], "tool_line");
    EXPECT_EQ(editorjson()["layer"], 0);
}

TEST_F(EditorHost, SelectionByKeys) {
    keys("brush:rock:right,cell:3:3,ed:place,brush:wall,cell:4:3,ed:place");
    keys("ed:tool_select,cell:3:3,ed:place,cell:4:4,ed:place");
    const nlohmann::json sel = editorjson()["selection"];
    EXPECT_EQ(sel, (nlohmann::json{{"x", 3}, {"y", 3}, {"w", 2}, {"h", 2}}));
    // Selecting lifts the units off the grid into the selection, so the room is empty until they
    // are stamped.
    EXPECT_TRUE(g_units.units.empty());
    keys("ed:rotate,ed:flip:2");
    EXPECT_EQ(editorjson()["selection"]["w"], 2);
    keys("cell:10:10,ed:place"); // stamps with its bottom-right cell here
    EXPECT_EQ(g_units.units.size(), 2u);
    // The stamp is a step of its own: undoing it empties the grid again but does not bring back
    // the units that the selection lifted.
    keys("ed:undo");
    EXPECT_TRUE(g_units.units.empty());
}

TEST_F(EditorHost, DragAndMoveallByKeys) {
    // The first drag picks up what is under the cursor and the second puts it down at the cursor's
    // new cell.
    keys("brush:rock,cell:3:3,ed:place,ed:drag,cell:7:8,ed:drag");
    ASSERT_EQ(at(7, 8).size(), 1u);
    // The tile layer is checked besides the units, since a drag has to move the object in both.
    EXPECT_TRUE(tile(0, 3, 3).empty());
    EXPECT_FALSE(tile(0, 7, 8).empty());
    keys("ed:moveall:left");
    EXPECT_EQ(at(6, 8).size(), 1u);
    // Two undos suffice for three keys because both halves of the drag form one step: the first
    // takes the rock from 6,8 back to 7,8, the second to 3,3.
    keys("ed:undo,ed:undo");
    EXPECT_EQ(at(3, 3).size(), 1u);
    expectinstep();
}

// An upload stores the level's code in its file while the level is open; the next save of
// the level keeps it there.
TEST_F(EditorHost, ASaveAfterAnUploadKeepsTheLevelsCode) {
    keys("brush:rock,cell:3:3,ed:place,ed:save");
    // The level has to be saved first, as the code goes into its file and CURRLEVEL must name that
    // file. The open editor is not told of the code in this call.
    ASSERT_TRUE(storelevelcode(g_load.generaldata->strings[CURRLEVEL], "ABCD-1234"));
    keys("cell:4:4,ed:place,ed:save");
    std::string error;
    const auto level = readlevel((user / "Worlds/levels/0level.ld").string(), error);
    ASSERT_TRUE(level) << error;
    // Both must hold: the code written to the file from outside, and the second rock known only to
    // the editor until this save.
    EXPECT_EQ(level->ld.get("general", "levelcode"), "ABCD-1234");
    EXPECT_EQ(level->map.objects.size(), 2u);
}

TEST_F(EditorHost, SaveWritesTheFormatsTheLevelReaderReads) {
    keys(std::string(WINNABLE) + ",ed:layer2,brush:rock:up,cell:9:9,ed:place,ed:save");
    // A good save lists two paths, the level file at 0 and the map at 1. Other tests rely on this
    // order.
    ASSERT_EQ(g_editorhost.saved.size(), 2u);
    EXPECT_EQ(g_editorhost.saved[0], (user / "Worlds/levels/0level.ld").string());
    EXPECT_EQ(editorjson()["levelfile"], "0level");
    EXPECT_EQ(editorjson()["unsaved"], false);
    std::string error;
    auto level = readlevel(g_editorhost.saved[0], error);
    ASSERT_TRUE(level) << error;
    EXPECT_EQ(level->map.width, 20);
    EXPECT_EQ(level->map.height, 15);
    // Six words, the vazu and the flag from WINNABLE, and the rock.
    ASSERT_EQ(level->map.objects.size(), 9u);
    const MapObject& rock = level->map.objects.back();
    // The rock was placed last and on the highest layer used. "layer2" is stored as 1 and "up" as
    // 1.
    EXPECT_EQ(std::tie(rock.x, rock.y, rock.layer, rock.dir), std::make_tuple(9, 9, 1, 1));
    EXPECT_EQ(level->ld.get("general", "name"), "new level");
    // Opened again, the editor holds the same grid; a second save keeps the same files.
    const auto before = grid();
    editor_open(&*level);
    EXPECT_EQ(grid(), before);
    // The reopened level is saved under the name it already has. A second pair of files would show
    // up in the list below.
    keys("ed:save");
    EXPECT_EQ(userfiles(),
              (std::vector<std::string>{"Worlds/levels/0level.l", "Worlds/levels/0level.ld"}));
}

TEST_F(EditorHost, ALevelOpenedFromAFileKeepsItsNameAndSections) {
    writeuserfile("mine/garden.ld", "[general]\nname=Garden\nautodelay=7\n[paths]\n0X=2\n0Y=2\n");
    writeuserfile("mine/garden.l", "rulegrid map 1\nsize 9 7\n2 2 1 left 1,0 vazu\n");
    std::string error;
    auto level = readlevel((user / "mine/garden.ld").string(), error);
    ASSERT_TRUE(level) << error;
    editor_open(&*level);
    EXPECT_EQ(g_load.roomsizex, 9);
    // The map's path is the editor's path record again.
    EXPECT_EQ(grid(), (std::multiset<Placed>{{C("vazu"), 2, 2, 1, 2}, {"path", 2, 2, 0, 0}}));
    EXPECT_TRUE(opengroup().empty()); // opening writes no undo entries
    keys("brush:rock,cell:3:3,ed:place,ed:save");
    ASSERT_EQ(g_editorhost.saved.size(), 2u);
    // The level was read from mine/ but is saved among the single levels, under its own file name.
    EXPECT_EQ(g_editorhost.saved[0], (user / "Worlds/levels/garden.ld").string());
    const StoreDocument ld = StoreDocument::parse(read(g_editorhost.saved[0]));
    EXPECT_EQ(ld.get("general", "name"), "Garden");
    // The editor was never told to change this setting, so it must be carried over from the
    // document that was opened.
    EXPECT_EQ(ld.get("general", "autodelay"), "7");
    EXPECT_EQ(ld.get("paths", "0X"), "2");
    EXPECT_EQ(editstatejson(0)["level"], "Garden");
}

TEST_F(EditorHost, AFailedSaveLeavesThePreviousFilesWhole) {
    keys("brush:rock,cell:3:3,ed:place,ed:save");
    // Copies are taken now because a failed save empties the list of saved paths. The checks after
    // it spell the paths out for the same reason.
    const std::string ld = read(g_editorhost.saved[0]), map = read(g_editorhost.saved[1]);
    ASSERT_FALSE(map.empty());
    // Changes the level, so that a save which got through would leave a map different from the
    // copy.
    keys("cell:4:4,ed:place");
    set_write_fault_after(10); // the map's write breaks off
    keys("ed:save");
    EXPECT_TRUE(g_editorhost.saved.empty());
    EXPECT_TRUE(logged("the level was not saved"));
    EXPECT_EQ(read((user / "Worlds/levels/0level.ld").string()), ld);
    EXPECT_EQ(read((user / "Worlds/levels/0level.l").string()), map);
    EXPECT_EQ(editorjson()["unsaved"], true);
    // The level file cannot be replaced (a folder stands in its place): the map written
    // first is put back.
    std::filesystem::remove(user / "Worlds/levels/0level.ld");
    // The inner x keeps the folder from being empty, so a plain remove cannot clear it out of the
    // way.
    std::filesystem::create_directories(user / "Worlds/levels/0level.ld/x");
    keys("ed:save");
    EXPECT_TRUE(g_editorhost.saved.empty());
    EXPECT_EQ(read((user / "Worlds/levels/0level.l").string()), map);
}

TEST_F(EditorHost, ASaveIntoAFolderThatCannotBeMadeSaysSo) {
    // The stream is a temporary and closes at the end of this statement, so the file is on disk
    // before the save tries to make a folder of that name.
    std::ofstream(user / "Worlds") << "a file where the folder should be";
    keys("brush:rock,cell:3:3,ed:place,ed:save");
    EXPECT_TRUE(g_editorhost.saved.empty());
    EXPECT_TRUE(logged("nothing was saved"));
}

TEST_F(EditorHost, TestPlayReturnsToTheEditorUnchangedAndTouchesNoSave) {
    // Beyond the winnable level, the script leaves objects on another layer, a held selection and
    // a moved hotbar, so the comparisons after test play are not just between default values.
    keys(std::string(WINNABLE) +
         ",brush:rock,ed:layer3,cell:9:9,ed:place,cell:9:9,ed:place,ed:layer1,"
         "ed:tool_select,cell:12:12,ed:place,cell:13:13,ed:place,brush:wall,cell:12:12,ed:tool_"
         "normal,ed:place,"
         "ed:tool_select,cell:12:12,ed:place,cell:12:12,ed:place,ed:scrollright_hotbar");
    const nlohmann::json before = editstatejson(0);
    const auto tilesbefore = tiles();
    const auto files = allfiles();
    keys("ed:test");
    EXPECT_TRUE(g_editorhost.testing);
    EXPECT_EQ(engine().events, std::vector<std::string>{});
    keys("cell:1:1,ed:place,right,right,right"); // editor keys wait; play keys play
    // The vazu starts at column 3 and the flag is at 6, so the third step wins. Had the place key
    // counted, the grid compared below would differ.
    EXPECT_EQ(engine().events, std::vector<std::string>{"win"});
    keys("ed:return");
    EXPECT_FALSE(g_editorhost.testing);
    const nlohmann::json after = editstatejson(0);
    EXPECT_EQ(after["units"], before["units"]);
    EXPECT_EQ(after["editor"], before["editor"]);
    EXPECT_EQ(tiles(), tilesbefore);
    EXPECT_EQ(allfiles(), files);
    expectinstep();
    // The editor goes on as before: its undo still holds the strokes.
    keys("ed:undo");
    // Exactly one less than before test play, so playing neither added undo steps nor dropped any.
    EXPECT_EQ(editstatejson(0)["editor"]["undo_groups"],
              before["editor"]["undo_groups"].get<int>() - 1);
}

TEST_F(EditorHost, JsonListsTheEditorsUnitsWithTheirLayers) {
    // The brush changes after the rock is placed, so the JSON must tell the placed unit from what
    // is picked now.
    keys("brush:rock,ed:layer3,cell:5:6,ed:place,brush:flag:left");
    const nlohmann::json j = editstatejson(3);
    ASSERT_EQ(j["units"].size(), 1u);
    EXPECT_EQ(j["units"][0]["name"], "rock");
    EXPECT_EQ(j["units"][0]["layer"], 2);
    EXPECT_EQ(j["units"][0]["x"], 5);
    for (const char* key : {"id", "name", "x", "y", "dir", "float"})
        EXPECT_TRUE(j["units"][0].contains(key)) << key;
    const nlohmann::json& e = j["editor"];
    EXPECT_EQ(e["tool"], "tool_normal");
    EXPECT_EQ(e["layer"], 2);
    EXPECT_EQ(e["brush"]["name"], "flag");
    EXPECT_EQ(e["brush"]["dir"], 2);
    EXPECT_EQ(e["cursor"], nlohmann::json::array({5, 6}));
    EXPECT_TRUE(e["selection"].is_null());
    // Picking a brush fills the current hotbar slot, so the flag has taken the rock's place in it.
    EXPECT_EQ(e["hotbar"][0], "flag");
    EXPECT_EQ(e["undo_groups"], 1);
    EXPECT_EQ(j["saved"], nlohmann::json::array());
    for (const char* key : {"level", "width", "height", "keys", "features", "events"})
        EXPECT_TRUE(j.contains(key)) << key;
}

TEST_F(EditorHost, ALevelBuiltFromNothingIsSavedPlayedAndWon) {
    keys(std::string(WINNABLE) + ",ed:save");
    ASSERT_EQ(g_editorhost.saved.size(), 2u);
    std::string error;
    auto level = readlevel(g_editorhost.saved[0], error);
    ASSERT_TRUE(level) << error;
    // Plays what was read back from the files, not the units still in the editor, so a loss in
    // saving would show here.
    engine_playlevel(*level);
    for (const char* k : {"right", "right"})
        playkey(RunKey{k, 1});
    // After two steps the vazu is at column 5, next to the flag at 6. The win has to come with the
    // third step and not earlier.
    EXPECT_TRUE(engine().events.empty());
    playkey(RunKey{"right", 1});
    EXPECT_EQ(engine().events, std::vector<std::string>{"win"});
}

} // namespace
} // namespace rg

namespace rg {
namespace {

// A new level is named in the player's language until its maker names it.
TEST_F(EditorHost, ANewLevelIsNamedInThePlayersLanguage) {
    for (const auto& [lang, name] :
         {std::pair{"en", "new level"}, std::pair{"de", "neues Level"}}) {
        // The language is set before the level is opened because the name is chosen on opening.
        g_load.generaldata->strings[LANG] = lang;
        editor_open(nullptr);
        // The name must be the same in the document that is saved and in the running game's own
        // field.
        EXPECT_EQ(g_editorhost.ld.get("general", "name"), name) << lang;
        EXPECT_EQ(g_load.generaldata->strings[LEVELNAME], name) << lang;
    }
}

} // namespace
} // namespace rg
