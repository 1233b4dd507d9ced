// The custom levels hub and its lists: what the hub enables, the single levels' pages and
// the return to the level left, their lines, code suffixes and marks, the custom pack list,
// and the empty cases.
#include "engine/run.hpp"
#include "menus/customlevels.hpp"
#include "menus/packmenus.hpp"
#include "packscreens.hpp"

namespace rg {
namespace {

using Strings = std::vector<std::string>;

const char* const MAP = "rulegrid map 1\nsize 5 5\n2 2 0 right 1,0 vazu\n";

class CustomLevels : public PackScreens {
  protected:
    void single(const std::string& id, const std::string& ld, bool map = true) {
        writeuserfile("Worlds/levels/" + id + ".ld", ld);
        if (map) writeuserfile("Worlds/levels/" + id + ".l", MAP);
    }
    void singles(int n) {
        for (int i = 1; i <= n; ++i)
            single("s" + std::to_string(i), "[general]\nname=Level " + std::to_string(i) + "\n");
    }
    static Strings levelbuttons() {
        Strings out;
        for (const std::string& b : buttons())
            if (b.find(',') != std::string::npos) out.push_back(b.substr(0, b.find(',')));
        return out;
    }
    void opensingles(const std::string& previous = "") {
        g_load.editor3->strings[PREVLEVELFILE] = previous;
        changemenu(SINGLE_MENU);
    }
};

TEST_F(CustomLevels, HubEnablesWhatThereIs) {
    press("custom");
    ASSERT_EQ(top(), HUB_MENU);
    // Shipped: no single levels, but packs beside the single levels' folder.
    const Strings hub = buttons();
    EXPECT_EQ(hub[0], "customlevels_play_single-");
    EXPECT_EQ(hub[1], "customlevels_play_pack");
    EXPECT_EQ(hub[6], "customlevels_play_eraseslot-") << "only in the extended mode";
    EXPECT_EQ(grid().size(), 8u);
    EXPECT_TRUE(shows(HUB_MENU, langtext("slot_current") + " " + langtext("slot") + " 1"));
    // A level file without its map enables the list, which shows it empty, with a log line.
    single("orphan", "[general]\nname=Orphan\n", false);
    changemenu(HUB_MENU);
    EXPECT_EQ(buttons()[0], "customlevels_play_single");
    const size_t logged = alerts();
    press("customlevels_play_single");
    EXPECT_EQ(top(), SINGLE_MENU);
    EXPECT_EQ(buttons(), (Strings{"return", "remove"}));
    EXPECT_EQ(alerts(), logged + 1);
    // Edition n: no erase button, seven rows.
    menu_setedition("n");
    changemenu(HUB_MENU);
    EXPECT_EQ(grid().size(), 7u);
    EXPECT_EQ(buttons().size(), 7u);
}

TEST_F(CustomLevels, SinglePagesReturnToTheLevelLeft) {
    singles(9); // host order: s1, s2, ..., s9
    const std::string page = langtext("editor_spritelist_page");
    opensingles("s7"); // listed eighth
    EXPECT_TRUE(shows(SINGLE_MENU, page + " 1/2"));
    EXPECT_EQ(levelbuttons().size(), 8u);
    EXPECT_EQ(g_load.editor3->strings[PREVLEVELFILE], "") << "consumed";
    opensingles("s9"); // listed ninth
    EXPECT_TRUE(shows(SINGLE_MENU, page + " 2/2"));
    EXPECT_EQ(levelbuttons(), Strings{"s9"});
    EXPECT_EQ(g_load.editor3->values[PAGE], 1);
    EXPECT_EQ(g_load.editor3->values[MAXPAGE], 1);
    // A level the list lacks leaves the host's page.
    setpage(SINGLE_MENU, 1);
    opensingles("gone");
    EXPECT_EQ(levelbuttons(), Strings{"s9"});
    // Two a row: the cursor rows hold the ids of the levels drawn on them.
    setpage(SINGLE_MENU, 0);
    opensingles();
    EXPECT_EQ(grid()[0], (Strings{"return", "remove"}));
    EXPECT_EQ(grid()[1], (Strings{"s1,Level 1", "s2,Level 2"}));
}

TEST_F(CustomLevels, PlayingALevelAndReturningReopensItsPage) {
    singles(9);
    opensingles();
    press("scroll_right");
    ASSERT_TRUE(press("s9,Level 9"));
    EXPECT_EQ(g_menu.menu, Strings{"ingame"});
    EXPECT_EQ(g_load.generaldata->strings[WORLD], "levels");
    EXPECT_EQ(g_load.generaldata->strings[CURRLEVEL], "s9");
    EXPECT_EQ(engine().bindings["save"], savefilepath(0));
    EXPECT_TRUE(host_getbuttongroup(LISTS_GROUP).empty()) << "the list made way for play";
    setpage(SINGLE_MENU, 0); // the host's page no longer says where the level was
    playkey({"escape", 1});
    ASSERT_EQ(top(), "pause");
    press("return");
    EXPECT_EQ(g_menu.menu, (Strings{SINGLE_MENU, HUB_MENU, "main"}));
    EXPECT_TRUE(shows(SINGLE_MENU, langtext("editor_spritelist_page") + " 2/2"));
    EXPECT_EQ(g_load.editor->values[INEDITOR], 0);
}

TEST_F(CustomLevels, AWonLevelGoesBackToItsListOnceTheWinHasShown) {
    singles(8);
    // The ninth level, on the second page: VAZU IS YOU and VAZU IS WIN, won by any turn.
    single("s9", "[general]\nname=Level 9\n", false);
    writeuserfile("Worlds/levels/s9.l", "rulegrid map 1\nsize 7 7\n"
                                        "1 1 0 right 2,0\n2 1 0 right 34,4\n3 1 0 right 24,5\n"
                                        "1 2 0 right 2,0\n2 2 0 right 34,4\n3 2 0 right 29,5\n"
                                        "3 4 0 right 1,0\n");
    opensingles();
    press("scroll_right");
    ASSERT_TRUE(press("s9,Level 9"));
    playkey({"idle", 1});
    // The win shows first: keys wait, play stays on the level.
    EXPECT_TRUE(progress_pending());
    EXPECT_EQ(g_menu.menu, Strings{"ingame"});
    EXPECT_EQ(host_read("save", "levels", "s9"), "3");
    playkey({"escape", 1});
    EXPECT_EQ(g_menu.menu, Strings{"ingame"}) << "no pause while the win shows";
    ASSERT_TRUE(progress_settle(WIN_FRAMES + 1));
    // Then its list, on its page, the cursor on it, the level marked won.
    EXPECT_EQ(g_menu.menu, (Strings{SINGLE_MENU, HUB_MENU, "main"}));
    EXPECT_TRUE(shows(SINGLE_MENU, langtext("editor_spritelist_page") + " 2/2"));
    EXPECT_EQ(menujson()["cursorfunc"], "s9,Level 9");
    EXPECT_EQ(iconkinds(LISTS_GROUP), std::vector<int>{0});
    EXPECT_TRUE(statejson(0, {})["units"].empty()) << "play has ended";
    EXPECT_EQ(g_load.editor->values[INEDITOR], 0);
    EXPECT_FALSE(progress_pending());
}

TEST_F(CustomLevels, NamesAuthorsAndSubtitlesShowAsWritten) {
    single("odd", "[general]\nname=Pay $5,0 now\nauthor=#by\nsubtitle=@undo first\n");
    opensingles();
    EXPECT_TRUE(shows(SINGLE_MENU, "Pay $5,0 now"));
    EXPECT_TRUE(shows(SINGLE_MENU, langtext("by") + " #by"));
    EXPECT_TRUE(shows(SINGLE_MENU, "@undo first"));
    for (ObjectId id : engine().objects.ids(ObjectKind::Special))
        EXPECT_NE(getobject(id)->className, "ControlIcon") << "no control icon is made";
}

TEST_F(CustomLevels, ANameThatCannotBeAPathPartIsLeftOut) {
    singles(1);
    writeuserfile("Worlds/levels/bad\x01name.l", MAP);
    const size_t logged = alerts();
    EXPECT_EQ(singlelevels(), Strings{"s1"});
    EXPECT_EQ(alerts(), logged + 1);
}

TEST_F(CustomLevels, EightLevelsFitOnePage) {
    singles(8);
    opensingles("s8");
    EXPECT_EQ(levelbuttons().size(), 8u);
    for (const std::string& b : buttons())
        EXPECT_NE(b.rfind("scroll_", 0), 0u) << b;
}

TEST(SingleLines, CodeGoesAfterTheFirstShortLine) {
    struct Case {
        std::string name, author, subtitle, code;
        SingleLines shown;
    };
    const std::string n12(12, 'n'), n13(13, 'n'), a13(13, 'a'), s13(13, 's');
    const Case cases[] = {
        {"Short", "Me", "", "", {"Short", "Me", ""}},
        {n12, "Me", "", "ABCD-EFGH", {n12 + " (ABCD-EFGH)", "Me", ""}},
        {n13, "Me", "", "ABCD-EFGH", {n13, "Me", " (ABCD-EFGH)"}},
        {n13, "Me", s13, "ABCD-EFGH", {n13, "Me (ABCD-EFGH)", s13}},
        {n13, a13, s13, "ABCD-EFGH", {n13, a13, s13}},
        {std::string(25, 'x'),
         std::string(30, 'y'),
         "",
         "",
         {std::string(21, 'x') + "...", std::string(21, 'y') + "...", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(singlelines(c.name, c.author, c.subtitle, c.code), c.shown) << c.name;
}

TEST_F(CustomLevels, MarksWithTheOnlineRecord) {
    host_setfile("save", savefilepath(0));
    host_store("save", "levels", "a", "3");
    host_store("save", "levels_bonus", "a", "1");
    host_store("save", "levels_end_single", "a", "x");
    EXPECT_EQ(levelmarks("a", ""), (LevelMarks{3, 1, 0, 0, 0}));
    // The record replaces the marks field by field; won 1 is won.
    host_store("save", "levels_won", "ABCD-EFGH", "r1");
    host_store("save", "levels_won", "r1", "0,x,1,1,2");
    EXPECT_EQ(levelmarks("a", "ABCD-EFGH"), (LevelMarks{0, 1, 2, 1, 1}));
    host_store("save", "levels", "b", "0");
    host_store("save", "levels_won", "WXYZ-1234", "r2");
    host_store("save", "levels_won", "r2", "1,0,0,0,0");
    EXPECT_EQ(levelmarks("b", "WXYZ-1234").won, 3);
    // A code of another length, or a record id without a record, leaves the marks.
    EXPECT_EQ(levelmarks("a", "ABCD-EFG").won, 3);
    host_store("save", "levels_won", "QQQQ-QQQQ", "r9");
    EXPECT_EQ(levelmarks("a", "QQQQ-QQQQ").won, 3);
}

TEST_F(CustomLevels, SingleButtonsKeepTheirIdsAndShowMarks) {
    single("comma", "[general]\nname=Hello, world\nauthor=\nlevelcode=ABCD-EFGH\n");
    host_setfile("save", savefilepath(0));
    host_store("save", "levels", "comma", "3");
    host_store("save", "levels_done_single", "comma", "1");
    opensingles();
    // The id joins the level id and the name as shown, code included; the level id itself
    // is kept on the button, since a name may hold a comma.
    const auto found = host_getbutton("comma,Hello, world (ABCD-EFGH)");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(getobject(found[0])->strings[BUTTONNAME], "comma");
    EXPECT_TRUE(shows(SINGLE_MENU, "Hello, world (ABCD-EFGH)"));
    EXPECT_TRUE(shows(SINGLE_MENU, langtext("by") + " " + langtext("noauthor")));
    EXPECT_EQ(iconkinds(LISTS_GROUP), (std::vector<int>{0, 4}));
}

TEST_F(CustomLevels, PackListAndItsEmptyCase) {
    // Only the shipped main pack and the single levels' folder would leave nothing; the
    // second pack ships too, so the player's own packs follow it.
    pack("mine", "[general]\nname=Mine\nauthor=Tarvoni\n[completion_icons]\ncount=2\n"
                 "1_flag=gold\n1_file=gold.png\n2_flag=tin\n2_file=tin.png\n");
    host_setfile("save", savefilepath(0));
    host_store("save", "mine", "gold", "1");
    host_store("save", "mine", "tin", "1");
    changemenu(CUSTOMPACKS_MENU);
    EXPECT_EQ(grid()[1], (Strings{"1,mine", "2,sidequests"}));
    EXPECT_EQ(buttons()[1], "remove");
    // The author line is drawn for official packs here.
    EXPECT_TRUE(shows(CUSTOMPACKS_MENU, langtext("by") + " Tarvoni"));
    std::vector<int> frames;
    for (ObjectId id : host_getbuttongroup(LISTS_GROUP))
        if (const ObjectRecord* r = getobject(id);
            r->className == "Hud_completionicon" && r->values[ICON_DIRECTION] == -1)
            frames.push_back(static_cast<int>(r->values[ICON_FRAME]));
    EXPECT_EQ(frames, (std::vector<int>{0, 1}));
    EXPECT_EQ(g_load.editor3->values[MAXPAGE], 0);
}

TEST_F(CustomLevels, ListsReadTheSlotChosenInTheHub) {
    single("one", "[general]\nname=One\n");
    writeuserfile("Saves/2qo.qo", "[levels]\none=3\n");
    press("custom");
    press("slot_change");
    ASSERT_EQ(top(), SLOTS_PLAY_MENU);
    press("3");
    ASSERT_EQ(top(), HUB_MENU);
    EXPECT_TRUE(shows(HUB_MENU, langtext("slot_current") + " " + langtext("slot") + " 3"));
    press("customlevels_play_single");
    EXPECT_EQ(iconkinds(LISTS_GROUP), std::vector<int>{0});
}

TEST_F(CustomLevels, ForgettingAPackAfterConfirming) {
    pack("mine", "[general]\nname=Mine\n");
    writeuserfile("Saves/0qo.qo", "[mine]\na=3\n[mine_prize]\ntotal=1\n[other]\nb=1\n");
    press("custom");
    press("customlevels_play_pack");
    press("remove");
    ASSERT_TRUE(press("1,mine"));
    ASSERT_EQ(top(), PACK_DELETE_MENU);
    press("no");
    EXPECT_NE(userfile("Saves/0qo.qo").find("mine_prize"), std::string::npos);
    press("1,mine");
    press("yes");
    EXPECT_EQ(top(), CUSTOMPACKS_MENU);
    EXPECT_EQ(StoreDocument::parse(userfile("Saves/0qo.qo")).sections(), Strings{"other"});
    EXPECT_EQ(g_load.editor->values[STATE], 0) << "forget mode ends with the pack forgotten";
}

TEST_F(CustomLevels, DeletingASingleLevelAfterConfirming) {
    single("keep", "[general]\nname=Keep\n");
    single("drop", "[general]\nname=Drop\n");
    opensingles();
    press("remove");
    ASSERT_TRUE(press("drop,Drop"));
    ASSERT_EQ(top(), SINGLE_DELETE_MENU);
    EXPECT_EQ(menufuncs_find(SINGLE_DELETE_MENU)->escbutton, "no");
    press("yes");
    EXPECT_EQ(top(), SINGLE_MENU);
    EXPECT_EQ(levelbuttons(), Strings{"keep"});
    EXPECT_FALSE(std::filesystem::exists(user / "Worlds/levels/drop.ld"));
    EXPECT_TRUE(std::filesystem::exists(user / "Worlds/levels/keep.ld"));
}

TEST(CustomPackList, EmptyWhenOnlyTheMainPacksAreThere) {
    EXPECT_TRUE(
        packlist({"[demo]", "[demo_m]", "[levels]"}, PackListKind::Custom, "demo", "").empty());
}

} // namespace
} // namespace rg
