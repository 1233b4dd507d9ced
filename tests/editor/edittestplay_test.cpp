// Test play from the editing screen: a level that turns itself into an object (LEVEL IS X)
// or is won plays as in the game and writes nothing to the player's folder, and the editor
// comes back as it was, its screen drawn again.
#include "editor_fixture.hpp"

#include "editor/editkeys.hpp"
#include "engine/run.hpp"
#include "engine/run_editor.hpp"
#include "engine/run_menu.hpp"
#include "engine/storefile.hpp"
#include "menus/editscreen.hpp"
#include "menus/menu.hpp"
#include "nameids.hpp"

namespace rg {
namespace {

class EditTestPlay : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        menu_install();
    }
    static void keys(const std::string& text) { playeditkeys(text); }
    std::map<std::string, std::string> allfiles() const {
        std::map<std::string, std::string> out;
        for (const auto& f : std::filesystem::recursive_directory_iterator(user))
            if (f.is_regular_file()) {
                std::string text;
                read_file(f.path().string(), text);
                out[f.path().lexically_relative(user).string()] = text;
            }
        return out;
    }
};

TEST_F(EditTestPlay, LevelIsXAndAWinTouchNoSave) {
    // VAZU IS YOU, LEVEL IS FLAG, FLAG IS WIN and a vazu.
    keys("brush:text_vazu,cell:2:1,ed:place,brush:text_is,cell:3:1,ed:place,brush:text_you,"
         "cell:4:1,ed:place,brush:text_level,cell:2:3,ed:place,brush:text_is,cell:3:3,ed:place,"
         "brush:text_flag,cell:4:3,ed:place,brush:text_flag,cell:2:5,ed:place,brush:text_is,"
         "cell:3:5,ed:place,brush:text_win,cell:4:5,ed:place,brush:vazu:right,cell:8:8,ed:place");
    const auto files = allfiles();
    const nlohmann::json before = editstatejson(0);
    keys("ed:test");
    ASSERT_TRUE(g_editorhost.testing);
    EXPECT_EQ(currentmenu(), "ingame");
    keys("right,right");
    const auto& events = engine().events;
    EXPECT_NE(std::find(events.begin(), events.end(), "levelconversion"), events.end());
    EXPECT_EQ(allfiles(), files);
    keys("escape"); // Escape in test play pauses it
    EXPECT_EQ(currentmenu(), "pause");
    keys("down,select"); // from resume to the return to the editor
    EXPECT_FALSE(g_editorhost.testing);
    EXPECT_EQ(currentmenu(), EDITOR_SCREEN);
    EXPECT_EQ(editstatejson(0)["units"], before["units"]);
    EXPECT_EQ(allfiles(), files);
    // The screen is drawn again, with its undo button as the editor's undo has it.
    bool undo = false;
    for (ObjectId id : host_getbutton("undo"))
        if (const ObjectRecord* r = getobject(id); r && r->visible)
            undo = r->values[BUTTON_DISABLED] == 0;
    EXPECT_TRUE(undo);
}

// The editor's objects, test play's conversions and the units put back after it all keep their
// name ids on their names.
TEST_F(EditTestPlay, NameIdsStayOnTheNamesThroughTestPlayAndBack) {
    // VAZU IS YOU, ROCK IS FLAG, FLAG IS ROCK, two rocks and a flag.
    keys("brush:text_vazu,cell:2:1,ed:place,brush:text_is,cell:3:1,ed:place,brush:text_you,"
         "cell:4:1,ed:place,brush:text_rock,cell:2:3,ed:place,brush:text_is,cell:3:3,ed:place,"
         "brush:text_flag,cell:4:3,ed:place,brush:text_flag,cell:2:5,ed:place,brush:text_is,"
         "cell:3:5,ed:place,brush:text_rock,cell:4:5,ed:place,brush:vazu:right,cell:8:8,ed:place,"
         "brush:rock,cell:10:8,ed:place,brush:rock,cell:11:8,ed:place,brush:flag,cell:12:8,"
         "ed:place");
    EXPECT_EQ(wrongnameids(), "");
    const nlohmann::json before = editstatejson(0);
    keys("ed:test");
    ASSERT_TRUE(g_editorhost.testing);
    keys("right,right,undo,right,right"); // three turns: the rocks are flags, the flag a rock
    int converted = 0;
    for (const ObjectRecord* u : g_units.units)
        converted += u->strings[UNITNAME] != u->unit.originalname;
    EXPECT_EQ(converted, 3);
    EXPECT_EQ(wrongnameids(), "");
    keys("escape,down,select");
    ASSERT_FALSE(g_editorhost.testing);
    EXPECT_EQ(editstatejson(0)["units"], before["units"]);
    EXPECT_EQ(wrongnameids(), "");
}

} // namespace
} // namespace rg
