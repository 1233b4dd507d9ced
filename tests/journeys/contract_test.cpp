// What a journey relies on from `rulegrid run`: a click at a button's reported place presses
// it, the editor opened from the title menu takes the editor's keys, `run --edit` takes an
// edition, a key can carry a comma, and the debug keys list the level.
#include "journeys/journey.hpp"

namespace {

// Every button of the title menu, clicked where the JSON puts it, opens what it names.
TEST_F(Journey, AClickAtAButtonsReportedPlacePressesIt) {
    const nlohmann::json title = start("");
    ASSERT_TRUE(title.is_object());
    const struct {
        const char* func;
        std::vector<std::string> stack;
    } cases[] = {{"start", {"main", "start_new"}},
                 {"custom", {"main", "playlevels"}},
                 {"editor", {"editor_start"}},
                 {"settings", {"main", "settings"}},
                 {"credits", {"main", "credits"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.func);
        const nlohmann::json* b = button(title, c.func);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(stack(start(click(*b))), c.stack);
    }
    // The lowest row of the screen: the level list's search button asks for a text.
    const std::string tolist =
        click(*button(title, "editor")) + "," +
        click(*button(start(click(*button(title, "editor"))), "editor_start_level"));
    const nlohmann::json list = start(tolist);
    const nlohmann::json* search = button(list, "search");
    ASSERT_NE(search, nullptr) << list.dump();
    EXPECT_GT((*search)["y"].get<int>(), list["menu"]["screen"]["height"].get<int>() * 9 / 10);
    const nlohmann::json asked = start(tolist + "," + click(*search));
    EXPECT_EQ(asked["menu"]["textentry"], true) << asked["menu"].dump();
    // The editing screen's bottom row, at the screen's lower edge.
    const nlohmann::json editing = state("run --edit", "");
    const nlohmann::json* menu = button(editing, "menu");
    ASSERT_NE(menu, nullptr) << editing.dump();
    EXPECT_GT((*menu)["y"].get<int>(), editing["menu"]["screen"]["height"].get<int>() * 19 / 20);
    EXPECT_EQ(stack(state("run --edit", click(*menu))).back(), "editormenu");
    // In a level, the pause menu's lowest button too.
    const nlohmann::json paused = start(click(*button(title, "start")) + ",select,escape");
    ASSERT_FALSE(paused["menu"]["buttons"].empty()) << paused.dump();
    const nlohmann::json& last = paused["menu"]["buttons"].back();
    const nlohmann::json after =
        start(click(*button(title, "start")) + ",select,escape," + click(last));
    EXPECT_NE(stack(after), stack(paused)) << last.dump();
}

// The editor reached from the title menu takes the keys of `run --edit`, a comma within a
// key included, and Escape opens its menu.
TEST_F(Journey, TheEditorFromTheTitleMenuTakesTheEditorsKeys) {
    const nlohmann::json title = start("");
    const std::string toeditor = click(*button(title, "editor"));
    const nlohmann::json choice = start(toeditor);
    ASSERT_NE(button(choice, "editor_start_level"), nullptr) << choice.dump();
    const std::string tolist = toeditor + "," + click(*button(choice, "editor_start_level"));
    const nlohmann::json list = start(tolist);
    ASSERT_NE(button(list, "newlevel"), nullptr) << list.dump();
    const std::string keys = tolist + "," + click(*button(list, "newlevel")) +
                             ",type:my room,brush:rock,cell:3:3,ed:place,ed:resize:25\\,16";
    const nlohmann::json edited = start(keys);
    ASSERT_TRUE(edited["editor"].is_object()) << edited.dump();
    EXPECT_EQ(edited["editor"]["brush"]["name"], "rock");
    EXPECT_EQ(edited["width"], 25);
    EXPECT_EQ(edited["height"], 16);
    bool rock = false;
    for (const auto& u : edited["units"])
        rock = rock || (u["name"] == "rock" && u["x"] == 3 && u["y"] == 3);
    EXPECT_TRUE(rock) << edited["units"].dump();
    freshhome(); // the new level is a file of the player folder now
    EXPECT_EQ(stack(start(keys + ",escape")).back(), "editormenu");
    // The same keys on `run --edit`.
    const nlohmann::json direct =
        state("run --edit", "brush:rock,cell:3:3,ed:place,ed:resize:25\\,16");
    EXPECT_EQ(direct["width"], 25);
    ASSERT_EQ(direct["units"].size(), edited["units"].size());
    for (const char* field : {"name", "x", "y", "dir"})
        EXPECT_EQ(direct["units"][0][field], edited["units"][0][field]) << field;
}

// `run --edit` takes the editions the game has, and refuses others.
TEST_F(Journey, EditingTakesAnEdition) {
    for (const char* e : {"1", "n", "m"})
        EXPECT_TRUE(state(std::string("run --edit --edition ") + e, "").is_object()) << e;
    const CommandResult r = rulegrid("run --edit --edition x --json");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(err().find("--edition wants"), std::string::npos) << err();
}

// The debug keys write their listings to the log, seen in --calls; a bad one is refused.
TEST_F(Journey, DebugKeysListTheLevel) {
    const std::string level = std::string(RULEGRID_DATA_DIR) + "/Worlds/demo/2level.ld";
    const nlohmann::json s =
        state("run '" + level + "' --calls", "right,debug:listrules,debug:debugpoint:1:1");
    ASSERT_TRUE(s.is_object());
    std::vector<std::string> alerts;
    for (const auto& c : s["calls"])
        if (c[0] == "host_alert") alerts.push_back(c[1].get<std::string>());
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts[0].rfind("Units: ", 0), 0u) << alerts[0];
    EXPECT_NE(std::find(alerts.begin(), alerts.end(), "Listing the rules:"), alerts.end());
    for (const char* bad : {"debug:nothing", "debug:listrules:1:1", "debug:debugpoint:x:1"}) {
        const CommandResult r = rulegrid("run '" + level + "' --keys '" + bad + "'");
        EXPECT_EQ(r.status, 2) << bad;
    }
}

} // namespace
