// The pack file and what the pack and slot screens make of it: the reader's defaults and bad
// values, display names, totals and the progress line, the pack list of each screen with its
// pages and arrows, the slot texts, and erasing a slot.
#include "app/menuview.hpp"
#include "menus/dialogs.hpp"
#include "menus/packfile.hpp"
#include "menus/packmenus.hpp"
#include "packscreens.hpp"

namespace rg {
namespace {

using Strings = std::vector<std::string>;

// Adds nothing to PackScreens and serves to give the pack file tests a suite name of their own.
class PackFileTest : public PackScreens {};

// The first pack has each key set once with a value of its own, so a key read into the wrong field
// would show. The second has nothing but unusable numbers.
TEST_F(PackFileTest, ReadsKeysWithDefaultsAndCountsBadValuesAsMissing) {
    pack("full", "[general]\nname=Full\nauthor=Someone\nfirstlevel=1level\nstart=map\n"
                 "prize_max=12\nclear_max=3\nbonus_max=2\nthemecount=4\n"
                 "[levels]\nlevelid=7\nrolling_levelid=9\n");
    const PackFile f = readpackfile("full");
    EXPECT_TRUE(f.present);
    EXPECT_EQ(f.name, "Full");
    EXPECT_EQ(f.author, "Someone");
    EXPECT_EQ(f.firstlevel, "1level");
    EXPECT_EQ(f.start, "map");
    // Comparing tuples checks three fields at once, and the distinct numbers show which of them
    // were mixed up.
    EXPECT_EQ(std::tuple(f.prize_max, f.clear_max, f.bonus_max), std::tuple(12, 3, 2));
    EXPECT_EQ(std::tuple(f.themecount, f.levelid, f.rolling_levelid), std::tuple(4, 7, 9));

    // Four ways for a number to be bad: letters, nothing at all, digits followed by a letter, and
    // a word for the icon count. A number must be good to its last character, so 5x does not pass
    // as 5.
    pack("bad", "[general]\nprize_max=abc\nclear_max=\nbonus_max=5x\n"
                "[completion_icons]\ncount=three\n");
    // The number of log lines is taken just before the call, because earlier calls may have logged
    // something too.
    const size_t before = alerts();
    const PackFile b = readpackfile("bad");
    EXPECT_EQ(std::tuple(b.prize_max, b.clear_max, b.bonus_max),
              std::tuple(PACK_MAX_MISSING, PACK_MAX_MISSING, PACK_MAX_MISSING));
    // An unusable count is treated like a missing one, so no icon is looked for.
    EXPECT_TRUE(b.icons.empty());
    EXPECT_EQ(alerts(), before + 1) << "one log line for the file's bad values";
}

TEST_F(PackFileTest, MissingFileAndUnsafeFolder) {
    // An empty text stands for a pack without its data file. The reader still returns a usable
    // PackFile, with present false and the defaults in place.
    pack("nofile", "");
    size_t before = alerts();
    const PackFile f = readpackfile("nofile");
    EXPECT_FALSE(f.present);
    EXPECT_EQ(f.prize_max, PACK_MAX_MISSING);
    EXPECT_EQ(alerts(), before + 1);
    // With neither a language text for the folder nor a name from a file, the display name falls
    // back to the text for an unknown world.
    EXPECT_EQ(packdisplayname("nofile", f), langtext("world_unknown"));
    // A folder name must be a single plain path part. Two dots, either kind of slash and a control
    // character are each refused, with one log line apiece.
    for (const char* bad : {"..", "a/b", "x\\y", "ctl\x01"}) {
        // The count is taken anew in each round, so every refused name has to account for exactly
        // one line.
        before = alerts();
        EXPECT_FALSE(readpackfile(bad).present) << bad;
        EXPECT_EQ(alerts(), before + 1) << bad;
    }
}

TEST_F(PackFileTest, PackIconsNeedFlagAndFile) {
    // The count of 3 limits the search to icons 1 to 3. Icon 2 has a flag but no file and is
    // dropped, and icon 4 is complete but lies beyond the count.
    pack("icons", "[completion_icons]\ncount=3\n1_flag=gold\n1_file=gold.png\n2_flag=silver\n"
                  "2_file=\n3_flag=bronze\n3_file=bronze.png\n4_flag=extra\n4_file=extra.png\n");
    const PackFile f = readpackfile("icons");
    ASSERT_EQ(f.icons.size(), 2u);
    EXPECT_EQ(f.icons[0], (PackIcon{1, "gold", "gold.png"}));
    // The icon keeps its number from the file, so the second entry of the list is number 3.
    // Position and number must not be confused.
    EXPECT_EQ(f.icons[1], (PackIcon{3, "bronze", "bronze.png"}));
    // Earned by the value 1 under the flag in the save section named like the folder.
    host_setfile("save", savefilepath(0));
    // The flag has to hold exactly 1: bronze is stored as 2 and so does not count as earned.
    host_store("save", "icons", "gold", "1");
    host_store("save", "icons", "bronze", "2");
    const auto earned = earnedpackicons("icons", f);
    ASSERT_EQ(earned.size(), 1u);
    EXPECT_EQ(earned[0].flag, "gold");
}

TEST_F(PackFileTest, DisplayNameAndOfficialAuthor) {
    // The language text "world_" + folder wins over the file's name.
    pack("demo", "[general]\nname=Something else\n");
    EXPECT_EQ(packdisplayname("demo", readpackfile("demo")), langtext("world_demo"));
    // No language text exists for this folder, so the name comes from the pack's own file.
    pack("Mine", "[general]\nname=My Pack\n");
    EXPECT_EQ(packdisplayname("Mine", readpackfile("Mine")), "My Pack");
    // Upper and lower case make no difference, but the whole name has to match: one letter short
    // fails, and so does an empty author.
    for (const auto& [author, official] :
         std::vector<std::pair<std::string, bool>>{{"Tarvoni", true},
                                                   {"TARVONI", true},
                                                   {"tarvoni", true},
                                                   {"tarvon", false},
                                                   {"", false}}) {
        PackFile f;
        f.author = author;
        EXPECT_EQ(packofficial(f), official) << author;
    }
}

TEST_F(PackFileTest, TotalsAndFullCollection) {
    // Totals are read from whichever file is bound as the save, so the binding comes before the
    // values are stored.
    host_setfile("save", savefilepath(1));
    host_store("save", "p_prize", "total", "5");
    // A total that is no number is read as 0, and the pack's other totals are kept.
    host_store("save", "p_clears", "total", "x");
    host_store("save", "p_bonus", "total", "2");
    host_store("save", "p", "time", "3700");
    host_store("save", "p", "end", "1");
    const PackTotals t = readpacktotals("p");
    // The counts come from the three sections with a suffix, the time and the end mark from the
    // section named like the pack. The last flag was not stored and so is false.
    EXPECT_EQ(t, (PackTotals{5, 0, 2, 3700, true, false}));
    struct Case {
        int p, c, b;
        int pm, cm, bm;
        bool collected;
    };
    // All three counts must reach their maximum. In the third case the bonus alone is one short,
    // and that is enough to fail.
    const Case cases[] = {
        {5, 2, 1, 5, 2, 1, true},
        {4, 2, 1, 5, 2, 1, false},
        {5, 2, 0, 5, 2, 1, false},
        {100, 100, 100, 5, 2, PACK_MAX_MISSING, false}, // a missing maximum asks for 9999
        {9999, 0, 0, PACK_MAX_MISSING, 0, 0, true},
    };
    for (const Case& c : cases) {
        PackFile f;
        f.prize_max = c.pm;
        f.clear_max = c.cm;
        f.bonus_max = c.bm;
        // Time and both flags are the same in every case, so the answer can depend on the counts
        // alone.
        EXPECT_EQ(packcollected(PackTotals{c.p, c.c, c.b, 0, false, false}, f), c.collected)
            << c.p << " " << c.c << " " << c.b;
    }
}

TEST(ProgressLine, TimesAndCounts) {
    // Hours stand without a leading zero, minutes take two digits, and leftover seconds are
    // dropped: 36061 seconds are 10 hours, 1 minute and 1 second, shown as 10:01.
    const std::pair<int, std::string> times[] = {{0, "0:00"},    {59, "0:00"},   {60, "0:01"},
                                                 {3599, "0:59"}, {3600, "1:00"}, {36061, "10:01"}};
    for (const auto& [seconds, text] : times)
        EXPECT_EQ(playedtime(seconds), text) << seconds;
    const ProgressGlyphs g = progressglyphs(false);
    EXPECT_EQ(g.time, "\xC2\xA3");
    EXPECT_EQ(progressglyphs(true).prize, "\xF0\x9F\x98\x88");
    // 4000 seconds are 66 full minutes, so the line starts with 1:06.
    PackTotals t{12, 3, 0, 4000, false, false};
    EXPECT_EQ(progressline(t, true, false), "1:06" + g.time + "  12" + g.prize + "  3" + g.clear);
    t.bonus = 4;
    // The bonus part appears once there is a bonus to show. With the total at 0 above, it is left
    // out along with its brackets.
    EXPECT_EQ(progressline(t, true, false),
              "1:06" + g.time + "  12" + g.prize + "  3" + g.clear + "  (+4)");
    // The first switch turns the bonus part off even though the total is 4.
    EXPECT_EQ(progressline(t, false, false), "1:06" + g.time + "  12" + g.prize + "  3" + g.clear);
    // The short form leaves out time and bonus, puts single spaces between its parts and ends with
    // a space.
    EXPECT_EQ(progressline_short(t, false), "12" + g.prize + " 3" + g.clear + " ");
}

TEST(PackList, EachScreenDropsAndPutsInFront) {
    // The input is a sorted list of folders in brackets, with levels in it twice. In each result
    // below levels appears once, at the end.
    const Strings wrapped{"[alpha]",  "[debug]",   "[demo]",      "[demo_m]", "[levels]",
                          "[museum]", "[new_adv]", "[new_adv_m]", "[zeta]",   "[levels]"};
    // The start screen puts the main pack in front and drops debug as well as the mobile twins,
    // whose names end in _m.
    EXPECT_EQ(packlist(wrapped, PackListKind::Start, "demo", ""),
              (Strings{"demo", "alpha", "museum", "new_adv", "zeta", "levels"}));
    // With edition m the choice is turned round: demo_m and new_adv_m are kept, and the plain
    // folders they stand for are dropped.
    EXPECT_EQ(packlist(wrapped, PackListKind::Mobile, "demo", "m"),
              (Strings{"demo_m", "alpha", "museum", "new_adv_m", "zeta", "levels"}));
    // The custom screen leaves out the main pack altogether, so nothing is put in front.
    EXPECT_EQ(packlist(wrapped, PackListKind::Custom, "demo", ""),
              (Strings{"alpha", "museum", "new_adv", "zeta", "levels"}));
    // In the debug edition the debug folder stays, at its sorted place and not at an end.
    EXPECT_EQ(packlist(wrapped, PackListKind::Custom, "demo", "debug"),
              (Strings{"alpha", "debug", "museum", "new_adv", "zeta", "levels"}));
    // The main pack stands in front even when its folder is missing; odd names are skipped.
    EXPECT_EQ(packlist({"[a/b]", "[..]", "[]", "x"}, PackListKind::Start, "demo", ""),
              (Strings{"demo"}));
}

TEST(PackList, NamesAreCutOnCharacterBoundaries) {
    const std::string n38(38, 'a'), n39(39, 'b');
    EXPECT_EQ(cutname(n38, 38), n38);
    // The three dots count towards the limit, so 39 letters keep 35 and come out at exactly 38.
    EXPECT_EQ(cutname(n39, 38), std::string(35, 'b') + "...");
    // "é" is two bytes: a cut that would split it keeps it out whole.
    const std::string accents = std::string(34, 'x') + "\xC3\xA9\xC3\xA9\xC3\xA9";
    // The name has 40 bytes. Cutting after 35 would split the first accented letter, so 34 are
    // kept and the result is 37 bytes long, one below the limit.
    EXPECT_EQ(cutname(accents, 38), std::string(34, 'x') + "...");
    EXPECT_EQ(cutname("", 24), "");
}

// Fills the pack folder and reads the chooser's buttons back as short names. In these names a
// trailing minus marks a disabled button and an asterisk a selected one.
class PackChooser : public PackScreens {
  protected:
    // Player packs p01..pNN beside the shipped ones (the main pack and the second pack).
    void packs(int n) {
        for (int i = 1; i <= n; ++i) {
            // The leading zero makes the sorted order equal to the numeric one: without it p10
            // would come before p2, and the expected pages would be wrong.
            const std::string name = (i < 10 ? "p0" : "p") + std::to_string(i);
            pack(name, "[general]\nname=Pack " + std::to_string(i) + "\n");
        }
    }
    static Strings packbuttons() {
        Strings out;
        // Pack buttons are named by number and folder, as in 2,p01. The comma tells them apart
        // from return, remove and the arrows.
        for (const std::string& b : buttons())
            if (b.find(',') != std::string::npos) out.push_back(b);
        return out;
    }
    static Strings arrows() {
        Strings out;
        // Searching backwards from position 0 can match at the very start only, so this is a test
        // for the prefix. The mark of a disabled arrow stays on the name.
        for (const std::string& b : buttons())
            if (b.rfind("scroll_", 0) == 0) out.push_back(b);
        return out;
    }
};

TEST_F(PackChooser, PagesAndArrowsByPackCount) {
    // Shipped: the main pack in front, then the second pack: two packs of our own.
    press("start");
    ASSERT_EQ(top(), PACKS_MENU);
    EXPECT_EQ(packbuttons(), (Strings{"1,demo", "2,sidequests"}));
    EXPECT_TRUE(arrows().empty());
    // Here MAXPAGE is the index of the last page and not a number of pages: 0 for one page, 2 for
    // three. The catalogue browser counts pages in the same field.
    EXPECT_EQ(g_load.editor3->values[MAXPAGE], 0);

    // Three packs go on a page, so seven make pages of 3, 3 and 1.
    packs(5); // 7 packs: three pages
    // The new folders show up when the screen is drawn again, and changing to the menu that is
    // already open does that.
    changemenu(PACKS_MENU);
    EXPECT_EQ(packbuttons(), (Strings{"1,demo", "2,p01", "3,p02"}));
    EXPECT_EQ(arrows(),
              (Strings{"scroll_left2-", "scroll_left-", "scroll_right", "scroll_right2"}));
    // The text counts from 1 and the stored page from 0, so page 0 of a last page 2 is shown as
    // 1/3.
    EXPECT_TRUE(shows(PACKS_MENU, langtext("editor_spritelist_page") + " 1/3"));
    EXPECT_EQ(g_load.editor3->values[MAXPAGE], 2);
    press("scroll_right");
    // The number in the button's name starts at 1 again on every page, so it gives the place on
    // the page and not in the whole list.
    EXPECT_EQ(packbuttons(), (Strings{"1,p03", "2,p04", "3,p05"}));
    EXPECT_EQ(arrows(), (Strings{"scroll_left2", "scroll_left", "scroll_right", "scroll_right2"}));
    press("scroll_right2");
    // The last page holds the one pack left over, and both arrows to the right are now disabled in
    // place of the left ones.
    EXPECT_EQ(packbuttons(), (Strings{"1,sidequests"}));
    EXPECT_EQ(arrows(),
              (Strings{"scroll_left2", "scroll_left", "scroll_right-", "scroll_right2-"}));

    // Two shipped packs and fifteen of our own fill five pages and leave two for the sixth.
    packs(15); // 17 packs: six pages; a page beyond the last shows the last
    // A stored page can lie beyond the end, for example after packs have gone. Page 40 has to be
    // brought back to the last page and not give an empty screen.
    setpage(PACKS_MENU, 40);
    changemenu(PACKS_MENU);
    EXPECT_TRUE(shows(PACKS_MENU, langtext("editor_spritelist_page") + " 6/6"));
    EXPECT_EQ(packbuttons(), (Strings{"1,p15", "2,sidequests"}));
    setpage(PACKS_MENU, 0);
    changemenu(PACKS_MENU);
    EXPECT_EQ(packbuttons(), (Strings{"1,demo", "2,p01", "3,p02"}));
}

TEST_F(PackChooser, CursorStaysOnTheArrowsAndGoesHomeFromTheFirstRow) {
    packs(5);
    press("start");
    // Three rows come before the arrows, so they are row 3. The cursor positions below refer to
    // this grid.
    EXPECT_EQ(grid()[3], (Strings{"scroll_left2", "scroll_left", "scroll_right", "scroll_right2"}));
    // Column 2 of row 3 is scroll_right. The cursor has to stay there when the page is redrawn, so
    // that a player can press it again and again.
    g_load.editor2->values[MENU_XPOS] = 2;
    g_load.editor2->values[MENU_YPOS] = 3;
    press("scroll_right");
    EXPECT_EQ(g_load.editor2->values[MENU_YPOS], 3);
    EXPECT_EQ(g_load.editor2->values[MENU_XPOS], 2);
    // From row 0 the redraw goes to the start of the grid. The column was still 2, so the check on
    // MENU_XPOS shows that it is reset as well.
    g_load.editor2->values[MENU_YPOS] = 0;
    changemenu(PACKS_MENU);
    EXPECT_EQ(g_load.editor2->values[MENU_YPOS], 0);
    EXPECT_EQ(g_load.editor2->values[MENU_XPOS], 0);
}

TEST_F(PackChooser, PackLinesTotalsAndIcons) {
    // The name is one letter over the limit and has to be cut. The maximums of 1, 0 and 0 can be
    // met with a single prize.
    pack("p01", "[general]\nname=" + std::string(39, 'n') +
                    "\nauthor=Tarvoni\nprize_max=1\n"
                    "clear_max=0\nbonus_max=0\n");
    // A pack without a data file must still get its lines, with the texts for an unknown world and
    // for no author.
    pack("p02", "");
    host_setfile("save", savefilepath(0));
    // One prize of one, 60 seconds and the end mark make p01 both finished and fully collected,
    // and its line starts with 0:01.
    host_store("save", "p01_prize", "total", "1");
    host_store("save", "p01", "time", "60");
    host_store("save", "p01", "end", "1");
    press("start");
    // The folder is kept on the button: a press never reads it back from the id.
    for (ObjectId id : host_getbutton("2,p01"))
        EXPECT_EQ(getobject(id)->strings[BUTTONNAME], "p01");
    EXPECT_TRUE(shows(PACKS_MENU, std::string(35, 'n') + "..."));
    EXPECT_TRUE(shows(PACKS_MENU, langtext("world_unknown")));
    EXPECT_TRUE(shows(PACKS_MENU, langtext("by") + " " + langtext("noauthor")));
    EXPECT_FALSE(shows(PACKS_MENU, langtext("by") + " Tarvoni")) << "official: no author line";
    EXPECT_TRUE(shows(PACKS_MENU, progressline({1, 0, 0, 60, true, false}, true, false)));
    EXPECT_EQ(iconkinds(PACKS_GROUP), (std::vector<int>{0, 5}));
    // Leaving the screen takes its icons along.
    press("return");
    EXPECT_TRUE(host_getbuttongroup(PACKS_GROUP).empty());
}

TEST_F(PackChooser, ForgetModeShowsSelected) {
    press("start");
    EXPECT_EQ(buttons().back(), "return");
    // Remove does not open a menu of its own: it switches the same screen into another state,
    // which the button shows by being selected.
    press("remove");
    EXPECT_EQ(g_load.editor->values[STATE], 1);
    const Strings b = buttons();
    EXPECT_NE(std::find(b.begin(), b.end(), "remove*"), b.end());
    // Leaving must also set the state back to 0, or the next pack pressed would still be taken in
    // forget mode.
    press("return");
    EXPECT_EQ(g_load.editor->values[STATE], 0);
}

class Slots : public PackScreens {
  protected:
    // Writes the slot's file as plain text, past the store, so a test can also set up content that
    // the store itself would not write.
    void slotsave(int slot, const std::string& text) {
        writeuserfile("Saves/" + std::to_string(slot) + "qo.qo", text);
    }
    // Returns the file as it stands, so a test can compare whole texts and notice any change at
    // all.
    std::string slotsaved(int slot) const {
        return userfile("Saves/" + std::to_string(slot) + "qo.qo");
    }
};

TEST_F(Slots, SlotTextsShowEachSlotsProgress) {
    const ProgressGlyphs g = progressglyphs(false);
    // Slots are counted from 0 inside and from 1 on screen. Without any progress the text is the
    // slot's name alone.
    EXPECT_EQ(slottext(0, {}, false), langtext("slot") + " 1");
    // A bonus on its own keeps the slot's name and adds the bonus behind it, with no time and no
    // other counts.
    EXPECT_EQ(slottext(1, {0, 0, 2, 0, false, false}, false), langtext("slot") + " 2  (+2)  ");
    // Once there is progress, time and counts take the place of the name: 125 seconds give 0:02.
    // The spaces at the end are part of the text.
    EXPECT_EQ(slottext(2, {3, 1, 0, 125, true, true}, false),
              "0:02" + g.time + "  3" + g.prize + "  1" + g.clear + "    ");

    slotsave(1, "[demo_prize]\ntotal=4\n[demo]\ntime=7200\n");
    press("start");
    press("slot_change");
    ASSERT_EQ(top(), SLOTS_MENU);
    EXPECT_EQ(grid(), (std::vector<Strings>{{"s1"}, {"s2"}, {"s3"}, {"return"}, {"erase"}}));
    std::vector<std::string> labels;
    const auto view = engine_menuview();
    for (const auto& b : view->buttons)
        labels.push_back(b.label);
    // Labels come in button order, so index 1 is the second slot. Both sides are put into lower
    // case because the screen's lettering may differ in case from the text.
    EXPECT_EQ(lowerletters(labels[1]),
              lowerletters("2:00" + g.time + "  4" + g.prize + "  0" + g.clear));
    // The slots screen leaves the shared file bound.
    EXPECT_EQ(engine().bindings["save"], savefilepath(-1));
    // Picking a slot stores its index, here 1, and goes back to the pack chooser, which has to
    // name the new slot at once.
    press("s2");
    EXPECT_EQ(top(), PACKS_MENU);
    EXPECT_EQ(g_load.generaldata2->values[SAVESLOT], 1);
    EXPECT_TRUE(shows(PACKS_MENU, langtext("slot") + " 2"));
}

// The terminal has no glyphs of time, prizes and clears: the pack chooser and the slots say
// them in the player's words after their numbers.
TEST_F(Slots, TheTerminalSaysTheProgressInWords) {
    // The two slots differ in time and prizes, so a line taken from the wrong slot would not
    // match: 7200 seconds are 2:00 and 360 are 0:06.
    slotsave(0, "[demo_prize]\ntotal=4\n[demo]\ntime=7200\n");
    slotsave(1, "[demo_prize]\ntotal=1\n[demo]\ntime=360\n");
    const struct {
        const char* lang;
        const char* pack; // the main pack's line
        const char* slot; // the second slot's button
    } cases[] = {
        {"en", "2:00 played  4 prizes  0 cleared", "0:06 played  1 prizes  0 cleared"},
        {"de", "2:00 gespielt  4 Preise  0 geloest", "0:06 gespielt  1 Preise  0 geloest"},
    };
    for (const auto& c : cases) {
        // The language is set before the menus are drawn. Going back to main first gives both
        // rounds the same starting point.
        g_load.generaldata->strings[LANG] = c.lang;
        changemenu("main");
        press("start");
        ASSERT_EQ(top(), PACKS_MENU);
        // Joins all lines of the terminal screen into one text in lower case, so a search does not
        // depend on the row or the lettering.
        const auto shown = [] {
            std::string all;
            for (const std::string& line : menulines(120))
                all += line + "\n";
            return lowerletters(all);
        };
        const std::string packs = shown();
        EXPECT_NE(packs.find(lowerletters(c.pack)), std::string::npos) << packs;
        // The expected texts hold no question mark of their own, so one on screen would point to a
        // character that was not put into words.
        EXPECT_EQ(packs.find('?'), std::string::npos) << packs;
        press("slot_change");
        ASSERT_EQ(top(), SLOTS_MENU);
        const std::string slots = shown();
        EXPECT_NE(slots.find(lowerletters(c.slot)), std::string::npos) << slots;
        EXPECT_EQ(slots.find('?'), std::string::npos) << slots;
    }
}

TEST_F(Slots, SlotNamesAreThePlayersOrTheNumber) {
    // The key is the slot's index from 0, so the name stored under 1 belongs to the slot shown as
    // number 2.
    host_store("settings", "slotnames", "1", "Weekend run");
    EXPECT_EQ(slotname(0), langtext("slot") + " 1");
    EXPECT_EQ(slotname(1), "Weekend run");
    // The way in decides which slot screen opens: through custom it is the one that shows names,
    // through start it is the plain one.
    press("custom");
    press("slot_change");
    ASSERT_EQ(top(), SLOTS_PLAY_MENU);
    std::vector<std::string> labels;
    const auto view = engine_menuview();
    for (const auto& b : view->buttons)
        labels.push_back(lowerletters(b.label));
    // The name is added after the number and does not replace it, so slots with equal names can
    // still be told apart.
    EXPECT_EQ(labels[1], lowerletters(langtext("slot") + " 2 - Weekend run"));
    // The desktop slot chooser never shows the players' names.
    changemenu(SLOTS_MENU);
    const auto desktop = engine_menuview();
    for (const auto& b : desktop->buttons)
        EXPECT_EQ(lowerletters(b.label).find("weekend"), std::string::npos);
}

TEST_F(Slots, ErasingOneSlotLeavesTheOthersAndTheSharedFile) {
    slotsave(0, "[demo]\n1level=3\n");
    // The slot mixes sections that may be erased with two that are protected, so the test covers
    // both in a single erase.
    slotsave(1, "[demo]\n1level=3\n[demo_prize]\ntotal=1\n[sidequests]\n1level=3\n"
                "[tovi]\n1level=3\n[tovi_prize]\ntotal=9\n");
    slotsave(2, "[sidequests]\n2level=3\n");
    writeuserfile("Saves/qo.qo", "[shared]\nkept=1\n");
    // The other files are kept as whole texts beforehand, so that any change to them shows, even
    // one that would parse to the same values.
    const std::string zero = slotsaved(0), two = slotsaved(2), shared = userfile("Saves/qo.qo");
    press("start");
    press("slot_change");
    press("erase");
    ASSERT_EQ(top(), SLOTS_ERASE_MENU);
    EXPECT_EQ(grid(), (std::vector<Strings>{{"0qo"}, {"1qo"}, {"2qo"}, {"return"}}));
    press("1qo");
    ASSERT_EQ(top(), ERASE_CONFIRM_MENU);
    // The item and the row are checked separately: if they disagreed, a player could confirm the
    // erase while the screen pointed at no.
    EXPECT_EQ(g_load.editor4->strings[CURRMENUITEM], "no");
    EXPECT_EQ(g_load.editor2->values[MENU_YPOS], 1) << "the cursor starts on no";
    press("no");
    EXPECT_EQ(top(), SLOTS_ERASE_MENU);
    // Answering no goes back to the same list and must leave the slot's file with its sections.
    EXPECT_NE(slotsaved(1).find("demo_prize"), std::string::npos);
    press("1qo");
    press("yes");
    EXPECT_EQ(top(), SLOTS_ERASE_MENU);
    // Every section that the erase guard allows is gone; the protected ones stay.
    const StoreDocument left = StoreDocument::parse(slotsaved(1));
    EXPECT_EQ(left.sections(), (Strings{"tovi", "tovi_prize"}));
    EXPECT_EQ(slotsaved(0), zero);
    EXPECT_EQ(slotsaved(2), two);
    EXPECT_EQ(userfile("Saves/qo.qo"), shared);
}

TEST_F(Slots, ADamagedSlotIsNotErased) {
    // The last line is neither a section nor an entry, which makes the file damaged although
    // everything before it can be read.
    slotsave(2, "[demo]\n1level=3\nthis line is no entry\n");
    const std::string before = slotsaved(2);
    const size_t logged = alerts();
    // A file that cannot be read in full is left exactly as it is: nothing is erased, the result
    // is 0, and one log line tells of it.
    EXPECT_EQ(packs_eraseslot(2), 0u);
    EXPECT_EQ(slotsaved(2), before);
    EXPECT_EQ(alerts(), logged + 1);
    // There is no slot 7, so the result is 0 as well.
    EXPECT_EQ(packs_eraseslot(7), 0u);
}

TEST_F(Slots, PickingAPackPlaysItInTheCurrentSlot) {
    // The slot is chosen before the pack, and starting the pack has to carry it over into the
    // progress.
    g_load.generaldata2->values[SAVESLOT] = 2;
    press("start");
    press("2,sidequests");
    EXPECT_TRUE(g_progress.active);
    EXPECT_EQ(g_progress.pack, "sidequests");
    EXPECT_EQ(g_progress.slot, 2);
    EXPECT_EQ(g_load.generaldata->strings[CURRLEVEL], "1level");
    // Starting to play replaces the whole stack of menus, so no chooser is left beneath the game.
    EXPECT_EQ(g_menu.menu, (Strings{"ingame"}));
}

TEST_F(Slots, TheMobileChooserPutsTheTwinInFrontAndFallsBackToTheMainPack) {
    // The edition is set before the press, because start picks the chooser by it.
    menu_setedition("m");
    press("start");
    ASSERT_EQ(top(), PACKS_MENU_M);
    EXPECT_EQ(buttons(), (Strings{"1,demo_m", "2,sidequests", "return"}));
    // The twin is shown under the main pack's display name, although its button carries the folder
    // demo_m.
    EXPECT_TRUE(shows(PACKS_MENU_M, langtext("world_demo")));
    ASSERT_TRUE(press("1,demo_m"));
    ASSERT_EQ(top(), WATCH_INTRO_MENU); // a fresh slot of the main pack
    ASSERT_TRUE(press("yes"));
    // The button named demo_m, yet the pack being played is demo, so progress is kept under the
    // main pack.
    EXPECT_EQ(g_progress.pack, "demo");
}

TEST_F(Slots, APackOfThePlayersFolderPlaysLikeAShippedOne) {
    // The first level named here has to match the file names of the level's two files below, or
    // there would be nothing to start.
    pack("own", "[general]\nname=Own\nfirstlevel=only\n");
    writeuserfile("Worlds/own/only.ld", "[general]\nname=Only\n");
    writeuserfile("Worlds/own/only.l", "rulegrid map 1\nsize 5 5\n2 2 0 right 1,0 vazu\n");
    press("start");
    EXPECT_TRUE(shows(PACKS_MENU, "Own"));
    // Sorted by name, own comes between the main pack in front and sidequests, hence number 2.
    ASSERT_TRUE(press("2,own"));
    EXPECT_EQ(g_progress.pack, "own");
    EXPECT_EQ(g_load.generaldata->strings[CURRLEVEL], "only");
    // Its progress goes to the slot like any pack's, and forgetting it takes only its own.
    host_store("save", "own_prize", "total", "1");
    // The section starts with the same letters as the pack but is neither own nor own_ with a
    // suffix. It must survive, which rules out a plain comparison of prefixes.
    host_store("save", "ownership", "kept", "1");
    // Counting before the call makes the expected result independent of how many sections starting
    // the pack has written: all but ownership must go.
    const size_t sections = StoreDocument::parse(userfile("Saves/0qo.qo")).sections().size();
    EXPECT_EQ(packs_forgetpack("own"), sections - 1);
    const StoreDocument left = StoreDocument::parse(userfile("Saves/0qo.qo"));
    EXPECT_EQ(left.sections(), Strings{"ownership"});
}

} // namespace
} // namespace rg
