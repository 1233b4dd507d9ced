// A single level made in the editor goes to a real level server as it lies on disk, whatever
// its file name, and the way back from it leads to the single levels.
#include "../sharing/sharingfixture.hpp"
#include "editor_fixture.hpp"

#include "Editor/levelcodes.hpp"
#include "engine/buttons.hpp"
#include "engine/editorhost.hpp"
#include "engine/level.hpp"
#include "engine/run_menu.hpp"
#include "engine/sharing.hpp"
#include "host/host.hpp"
#include "level/editor_constants.hpp"
#include "menus/menu.hpp"

namespace rg {
namespace {

using namespace std::chrono_literals;

class EditorUpload : public SharingGame {
  protected:
    void started() override {
        engine_installlevelsteps();
        menu_start();
    }
    static bool press(const std::string& func) { return pressshown(func); }
    // Opens the single level `file` (named `name`) in the editor, places a rock at x, saves.
    void makeandsave(const std::string& file, const std::string& name, int x) {
        LevelSource L;
        L.file = "editor";
        L.pack = EDITOR_PACK;
        L.level = file;
        L.map.width = 20;
        L.map.height = 15;
        L.ld.set("general", "name", name);
        editor_open(&L, EDITOR_PACK);
        ASSERT_TRUE(editor_setbrush("rock"));
        ASSERT_TRUE(editor_setcursor(x, 5));
        ASSERT_TRUE(editor_action("place", ""));
        std::string error;
        ASSERT_TRUE(editor_save(error)) << error;
        // Tested before it is uploaded, as a level maker does.
        ASSERT_TRUE(editor_action("test", ""));
        ASSERT_TRUE(editor_action("return", ""));
    }
    // The editor menu's upload, answered yes, as the level maker does it.
    std::string upload() {
        submenu("editormenu");
        EXPECT_TRUE(press("upload"));
        EXPECT_EQ(currentmenu(), "uploadlevel");
        EXPECT_TRUE(press("yes"));
        EXPECT_TRUE(sharing_wait(15s));
        EXPECT_EQ(currentmenu(), "upload_done");
        host_setfile("settings", "Data/settings.txt");
        return host_read("settings", "get_u", "0code");
    }
};

TEST_F(EditorUpload, TheServerKeepsTheSavedFilesWhateverTheLevelIsCalled) {
    startserver();
    // 1level is also a level of the main pack; 0level and mine are not.
    const struct {
        const char* file;
        const char* name;
    } cases[] = {{"1level", "my first"}, {"0level", "zero"}, {"mine", "unique one"}};
    int x = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        makeandsave(c.file, c.name, x++);
        const std::string base = std::string("Worlds/levels/") + c.file;
        const std::string ld = test::readtext(user / (base + ".ld"));
        const std::string map = test::readtext(user / (base + ".l"));
        const std::string code = upload();
        ASSERT_TRUE(islevelcode(code)) << code;
        ShareConnection server_;
        server_.server = server.url();
        const ShareResult got = share_fetch(server_, code);
        ASSERT_TRUE(got.ok) << got.error;
        EXPECT_EQ(got.level.name, c.name);
        EXPECT_EQ(got.level.ld, ld);
        EXPECT_EQ(got.level.map, map);
        // The code is kept in the level's own file.
        EXPECT_NE(test::readtext(user / (base + ".ld")).find("levelcode=" + code),
                  std::string::npos);
        closemenu();
        editor_close();
    }
}

TEST_F(EditorUpload, ANewLevelIsASingleLevelFromStartToTestAndBack) {
    editor_open(nullptr);
    EXPECT_EQ(g_load.generaldata->strings[WORLD], EDITOR_PACK);
    ASSERT_TRUE(editor_setbrush("rock"));
    ASSERT_TRUE(editor_setcursor(3, 3));
    ASSERT_TRUE(editor_action("place", ""));
    std::string error;
    ASSERT_TRUE(editor_save(error)) << error;
    ASSERT_TRUE(editor_action("test", ""));
    EXPECT_EQ(g_load.generaldata->strings[WORLD], EDITOR_PACK);
    ASSERT_TRUE(editor_action("return", ""));
    EXPECT_EQ(g_load.generaldata->strings[WORLD], EDITOR_PACK);
    // The level list the editor menu returns to is the single levels'.
    submenu("editormenu");
    ASSERT_TRUE(press("return"));
    EXPECT_EQ(currentmenu(), "level");
    EXPECT_EQ(g_load.generaldata->strings[WORLD], EDITOR_PACK);
    bool saved = false, mainpack = false;
    const std::optional<MenuView> list = engine_menuview();
    ASSERT_TRUE(list);
    for (const MenuButtonView& b : list->buttons) {
        saved = saved || b.func == "0level";
        mainpack = mainpack || b.func == "2level";
    }
    EXPECT_TRUE(saved);
    EXPECT_FALSE(mainpack);
}

} // namespace
} // namespace rg
