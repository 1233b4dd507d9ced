/*
 * Builds small maps around entries of the "[specials]" section and checks what each kind leaves
 * behind: hint icons and captions, level entrances, flowers, art and sign texts. The tests work
 * through the shared engine and the globals g_load and g_map, so options, level files, the level
 * tree and saved progress that a build has to see are set before it. Afterwards objects are looked
 * up again by class or by cell, because the next build replaces them. Where a function can be
 * asked on its own, such as handlespecial, checkmaplevel or gateindicatorcheck, a map is built
 * first and the function is then called directly.
 */
#include "mapfixture.hpp"

#include "engine/buttons.hpp"
#include "engine/run_menu.hpp"
#include "level/editor_constants.hpp"
#include "menus/dialogs.hpp"
#include "menus/menu.hpp"
#include "worldmap/leveltree.hpp"
#include "worldmap/mapload.hpp"
#include "worldmap/specials.hpp"

#include <optional>

namespace rg {
namespace {

class SpecialsTest : public MapTest {
  protected:
    // Walks all object ids and keeps those whose record still exists and has this exact class
    // name. The pointers belong to the object store, so fetch them again after another build
    // instead of keeping them.
    static std::vector<ObjectRecord*> specials(const std::string& cls) {
        std::vector<ObjectRecord*> out;
        for (ObjectId id : engine().objects.ids())
            if (ObjectRecord* r = getobject(id); r && r->className == cls) out.push_back(r);
        return out;
    }
    // Reads the shown captions out of the text objects: strings[2] is the group a text was written
    // under, strings[1] the text itself. Other groups, such as menu texts, are left out. The order
    // is that of the object ids, so a test with several captions sorts them first.
    static std::vector<std::string> captions() {
        std::vector<std::string> out;
        for (ObjectRecord* r : specials("Hud_customtext"))
            if (r->strings[2] == "InGame") out.push_back(r->strings[1]);
        return out;
    }
    // A map whose one special lies on cell (3, 3), holding a rock.
    void special(const std::string& data, const std::string& more = "") {
        // The rock gives specials that change the objects of their cell something to work on;
        // objects passed in "more" for (3, 3) share the cell with it.
        build("[specials]\n0X=3\n0Y=3\n0data=" + data + "\n", obj(3, 3, ROCK) + more);
    }
};

TEST_F(SpecialsTest, ControlHintsByKeyboardAndGamepad) {
    struct Case {
        std::string action;
        bool pad;
        int prompts; // BUTTONPROMPTTYPE
        std::optional<std::string> icon;
        std::optional<std::string> caption; // language id of the caption
    };
    // With keyboard prompts the icon carries the action's own name and, of the directions listed,
    // just "down" and "down2" bring a caption. With a gamepad those two become a single "move" or
    // "move2" hint, while "right" and "left2" make nothing at all. The last row has a gamepad but
    // prompt type 0, and gets the keyboard result.
    const Case cases[] = {
        {"right", false, 1, "right", std::nullopt},
        {"up2", false, 1, "up2", std::nullopt},
        {"down", false, 1, "down", "move"},
        {"down2", false, 1, "down2", "move2"},
        {"undo", false, 1, "undo", "undo"},
        {"right", true, 1, std::nullopt, std::nullopt},
        {"left2", true, 1, std::nullopt, std::nullopt},
        {"down", true, 1, "move", "move"},
        {"down2", true, 1, "move2", "move2"},
        {"restart", true, 1, "restart", "restart"},
        {"right", true, 0, "right", std::nullopt}, // keyboard prompts forced
    };
    for (const Case& c : cases) {
        engine().options.gamepad = c.pad;
        // Both settings must be in place before the build, since the hints are made while the map
        // is built.
        g_load.generaldata2->values[BUTTONPROMPTTYPE] = c.prompts;
        special("controls," + c.action);
        const std::string what = c.action + (c.pad ? " pad" : " keys");
        const auto icons = specials("ControlIcon");
        ASSERT_EQ(icons.size(), c.icon ? 1u : 0u) << what;
        const auto [x, y] = mapdisplaypos(3, 3);
        if (c.icon) {
            EXPECT_EQ(icons[0]->strings[BUTTONNAME], *c.icon) << what;
            EXPECT_EQ(icons[0]->values[MISC_A], 3);
            EXPECT_EQ(icons[0]->values[MISC_B], 3);
            EXPECT_EQ(icons[0]->x, x);
        }
        const auto texts = captions();
        ASSERT_EQ(texts.size(), c.caption ? 1u : 0u) << what;
        if (c.caption) {
            EXPECT_EQ(texts[0], langtext(*c.caption)) << what;
            const auto calls = engine().calls.of("host_drawtext");
            // The caption's height is taken from the latest text call: one zoomed tile below the
            // icon's cell, plus 2.
            EXPECT_EQ(calls.back().num(3),
                      y + g_load.tilesize * g_load.spritedata->values[TILEMULT] + 2)
                << what;
        }
    }
}

TEST_F(SpecialsTest, RewritingACaptionKeepsTheMovementName) {
    special("controls,down2");
    const auto icons = specials("ControlIcon");
    ASSERT_EQ(icons.size(), 1u);
    // Removes the captions but not the icon, so the rewrite has only the icon's record to work
    // from. With keyboard prompts that icon is named "down2", yet its caption has to come back as
    // "move2".
    host_letterclear("InGame");
    ASSERT_TRUE(captions().empty());
    rewritecontrolicontext(icons[0]->fixed);
    EXPECT_EQ(captions(), std::vector<std::string>{langtext("move2")});
    // Leaving the map takes its icons and captions along.
    build("[general]\nname=Plain\n", "");
    EXPECT_TRUE(specials("ControlIcon").empty());
    EXPECT_TRUE(captions().empty());
}

// A language chosen while the level is shown (the settings over the paused level) writes the
// level's control hints again in it: each captioned icon once, at its place, and the
// direction keys still without a caption.
TEST_F(SpecialsTest, AChosenLanguageRewritesTheControlHints) {
    build("[specials]\n0X=3\n0Y=3\n0data=controls,undo\n1X=5\n1Y=3\n1data=controls,right\n"
          "2X=1\n2Y=1\n2data=controls,down\n",
          obj(3, 3, ROCK));
    const auto sorted = [] {
        auto c = captions();
        std::sort(c.begin(), c.end());
        return c;
    };
    // Three icons but two captions, as "right" has none.
    ASSERT_EQ(sorted(), (std::vector<std::string>{"Move", "Undo"}));
    // Positions are kept as sorted pairs, so the comparison does not depend on the order of
    // rewriting, and a caption written twice would show up as an extra entry.
    std::vector<std::pair<double, double>> places;
    for (ObjectRecord* r : specials("Hud_customtext"))
        if (r->strings[2] == "InGame") places.emplace_back(r->x, r->y);
    std::sort(places.begin(), places.end());
    menu_install();
    submenu(LANGUAGES_MENU);
    const auto button = host_getbutton("lang_de");
    ASSERT_EQ(button.size(), 1u);
    ASSERT_TRUE(engine_pressbutton(button[0]));
    ASSERT_EQ(g_load.generaldata->strings[LANG], "de");
    EXPECT_EQ(sorted(), (std::vector<std::string>{"Bewegen", "R\u00fcckg\u00e4ngig"}));
    std::vector<std::pair<double, double>> after;
    for (ObjectRecord* r : specials("Hud_customtext"))
        if (r->strings[2] == "InGame") after.emplace_back(r->x, r->y);
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, places);
    EXPECT_EQ(specials("ControlIcon").size(), 3u) << "the icons themselves stay";
}

TEST_F(SpecialsTest, LevelSpecialMakesEntrances) {
    levelfile("sub", "[general]\nname=Sub level\nleveltype=0\n");
    // The fields after the file are style, number, map state, then two colour pairs: 1, 4, 2,
    // "3,1" and "5,0". Both the rock and the flag become entrances, whereas a "levels" entry
    // changes just the first object of its cell.
    special("level,sub,1,4,2,3,1,5,0", obj(3, 3, FLAG));
    for (ObjectRecord* u : at(3, 3)) {
        EXPECT_EQ(u->strings[U_LEVELFILE], "sub");
        EXPECT_EQ(u->strings[U_LEVELNAME], "Sub level");
        EXPECT_EQ(u->values[VISUALSTYLE], 1);
        EXPECT_EQ(u->values[VISUALLEVEL], 4);
        EXPECT_EQ(u->values[COMPLETED], 2);
        EXPECT_EQ(u->strings[COLOUR], "3,1");
        EXPECT_EQ(u->strings[CLEARCOLOUR], "5,0");
        EXPECT_FALSE(u->flags[MAPLEVEL]);
    }
    // Taking the entrance's name means reading the sub level's file; "Sub level" here would mean
    // the level store had not been bound back to the map.
    EXPECT_EQ(host_read("level", "general", "name"), "");
    // Without a map state the object keeps its own until a saved one is loaded.
    save("[p]\nsub=3\n");
    // Empty fields count as not given: the state stays at the object's own 0, and the saved 3 then
    // replaces it.
    special("level,sub,0,1,,,,,");
    EXPECT_EQ(state(3, 3), 3);
    // The saved 3 has to go first, or it would be loaded again and hide the state the special
    // left.
    save("");
    special("level,sub,0,1");
    EXPECT_EQ(state(3, 3), 0);
    EXPECT_EQ(first(3, 3)->strings[COLOUR], "");
}

TEST_F(SpecialsTest, LevelSpecialMarksMapsAlreadyInTheTree) {
    struct Case {
        std::string leveltype;
        bool intree;
        bool maplevel;
    };
    // The special's own flag needs both conditions, a level type of 1 and a place in the tree;
    // each of the other rows drops one of them.
    const Case cases[] = {
        {"1", true, true},
        {"1", false, false},
        {"0", true, false},
    };
    for (const Case& c : cases) {
        levelfile("sub", "[general]\nname=Sub\nleveltype=" + c.leveltype + "\n");
        g_map.leveltree = c.intree ? std::vector<std::string>{"sub", "map"}
                                   : std::vector<std::string>{"root", "map"};
        special("level,sub,0,1");
        EXPECT_EQ(specials("specialobject")[0]->flags[MAPLEVEL], c.maplevel)
            << c.leveltype << c.intree;
        // The build's own check marks the entrance by the tree alone, whatever the level type.
        EXPECT_EQ(first(3, 3)->flags[MAPLEVEL], c.intree) << c.leveltype << c.intree;
    }
}

TEST_F(SpecialsTest, LevelSpecialLeavesLevelObjectsAlone) {
    levelfile("sub", "[general]\nname=Sub\nleveltype=1\n");
    // The "art" special is there just to supply a special object, which is then moved onto the
    // level object's cell and handled a second time as a "level" special.
    special("art");
    const ObjectId lv = host_create("level");
    ObjectRecord* l = getobject(lv);
    l->values[XPOS] = 5;
    l->values[YPOS] = 5;
    l->strings[U_LEVELFILE] = "old";
    addunit(lv);
    ObjectRecord* s = specials("specialobject")[0];
    s->values[XPOS] = 5;
    s->values[YPOS] = 5;
    g_map.leveltree = {"sub", "map"};
    handlespecial(s->fixed, "level", {"sub", "0", "1"});
    // An object of class "level" keeps its file even on the special's cell, while the special
    // itself is still marked as leading to a map.
    EXPECT_EQ(l->strings[U_LEVELFILE], "old");
    EXPECT_TRUE(s->flags[MAPLEVEL]);
}

TEST_F(SpecialsTest, FlowerArtSignsAndUnknownTypes) {
    special("flower,2,4,7");
    auto flowers = specials("Flower_center");
    ASSERT_EQ(flowers.size(), 1u);
    ObjectRecord* s = specials("specialobject")[0];
    // The first two fields are joined with a comma and a space, unlike an entrance's colours,
    // which have no space. The third field, 7, arrives in values[8].
    EXPECT_EQ(flowers[0]->strings[1], "2, 4");
    EXPECT_EQ(flowers[0]->strings[2], "flower");
    EXPECT_EQ(flowers[0]->values[6], 1);
    EXPECT_EQ(flowers[0]->values[8], 7);
    EXPECT_EQ(flowers[0]->values[10], 2);
    EXPECT_EQ(flowers[0]->x, s->x);
    EXPECT_EQ(flowers[0]->y, s->y);

    special("art");
    EXPECT_TRUE(specials("Flower_center").empty());
    auto art = specials("Secret_art");
    ASSERT_EQ(art.size(), 1u);
    // Fetched again because the build above replaced the special object.
    s = specials("specialobject")[0];
    // Half an unzoomed tile to the right of the special and half a tile above it.
    EXPECT_EQ(art[0]->x, s->x + g_load.tilesize * 0.5);
    EXPECT_EQ(art[0]->y, s->y - g_load.tilesize * 0.5);

    special("sign,Hello,there,friend", obj(3, 3, FLAG));
    for (ObjectRecord* u : at(3, 3))
        EXPECT_EQ(u->strings[UNITSIGNTEXT], "Hello=there=friend");
    // Each field is a language id here. The unknown one yields an empty part but keeps its
    // separators, hence the "==" between the two known texts.
    special("sign_lang,move,nosuchtext,undo");
    EXPECT_EQ(first(3, 3)->strings[UNITSIGNTEXT],
              langtext("move", true, true) + "==" + langtext("undo", true, true));

    // An unknown type must be passed over without creating or removing an object.
    const size_t objects = engine().objects.size();
    handlespecial(specials("specialobject")[0]->fixed, "fountain", {"1", "2"});
    EXPECT_EQ(engine().objects.size(), objects);
}

TEST_F(SpecialsTest, CheckMapLevelLooksOnlyAtTheTree) {
    levelfile("sub", "[general]\nleveltype=0\n");
    // The file may be empty but has to exist, since an entry naming a missing level is left out of
    // the map.
    levelfile("far", "");
    build("[general]\nname=map\n[levels]\n0X=3\n0Y=3\n0file=sub\n1X=4\n1Y=3\n1file=map\n"
          "2X=5\n2Y=3\n2file=far\n",
          obj(3, 3, FLAG) + obj(4, 3, FLAG) + obj(5, 3, FLAG));
    g_map.leveltree = {"sub", "map"};
    for (int x : {3, 4, 5}) {
        // Cleared first because the build runs this check too, so a mark left from then would
        // prove nothing.
        first(x, 3)->flags[MAPLEVEL] = false;
        checkmaplevel(first(x, 3)->fixed);
    }
    // The level type is not looked at; the current level (by its shown name) is not marked.
    EXPECT_TRUE(first(3, 3)->flags[MAPLEVEL]);
    EXPECT_FALSE(first(4, 3)->flags[MAPLEVEL]);
    EXPECT_FALSE(first(5, 3)->flags[MAPLEVEL]);
    // A flag already set stays.
    first(5, 3)->flags[MAPLEVEL] = true;
    checkmaplevel(first(5, 3)->fixed);
    EXPECT_TRUE(first(5, 3)->flags[MAPLEVEL]);
}

TEST_F(SpecialsTest, GateIndicatorNeedsACursorOnOrBesideTheCell) {
    build("[paths]\n0X=1\n0Y=1\n0style=1\n0object=object117\n", obj(3, 3, CURSOR));
    struct Case {
        int x, y;
        bool near;
    };
    // The cursor's own cell and its four straight neighbours count; (4, 4) and (2, 2) are
    // diagonal, and (5, 3) is two cells away.
    const Case cases[] = {{3, 3, true}, {4, 3, true},  {3, 2, true},  {2, 3, true},
                          {3, 4, true}, {4, 4, false}, {2, 2, false}, {5, 3, false}};
    for (const Case& c : cases)
        EXPECT_EQ(gateindicatorcheck(c.x, c.y), c.near) << c.x << "," << c.y;
}

TEST_F(SpecialsTest, SignTextShowsForAPlayerAtTheSign) {
    // VAZU IS YOU, the player on (3, 4).
    const std::string rules = obj(1, 1, "2,0") + obj(2, 1, "34,4") + obj(3, 1, "24,5");
    special("sign,a,b,c", rules + obj(3, 4, VAZU));
    EXPECT_TRUE(displaysigntext(3, 3));
    EXPECT_TRUE(displaysigntext(3, 4));
    EXPECT_FALSE(displaysigntext(4, 3)); // diagonal
    // The same cell answered true above, so the third argument alone turns the answer.
    EXPECT_FALSE(displaysigntext(3, 3, true));
    EXPECT_TRUE(displaysigntext(3, 3, false));
    // A YOU2 player counts too, also in a level with a 3D rule (on nothing near the sign).
    const std::string you2 = obj(1, 1, "2,0") + obj(2, 1, "34,4") + obj(3, 1, "25,5") +
                             obj(1, 2, "10,0") + obj(2, 2, "34,4") + obj(3, 2, "38,6");
    special("sign,a,b,c", you2 + obj(4, 3, VAZU));
    EXPECT_TRUE(displaysigntext(3, 3));
    // Without the rule texts the same object on the same cell is no player, and the sign stays
    // silent.
    special("sign,a,b,c", obj(4, 3, VAZU));
    EXPECT_FALSE(displaysigntext(3, 3));
}

TEST_F(SpecialsTest, RoomScaleTable) {
    struct Case {
        int x, y;
        double zoom;
    };
    // A zoom of 0 means the size has no special scale. One cell can decide it: 12 x 7 gives 2.88,
    // 12 x 6 gives 0.
    const Case cases[] = {
        {19, 7, 1.875},  {12, 7, 2.88},  {12, 6, 0},      {5, 7, 2.244}, {3, 7, 2.244},
        {16, 9, 2.244},  {31, 18, 1.14}, {32, 18, 1.144}, {8, 6, 4.38},  {8, 7, 2.88},
        {16, 7, 2.24},   {18, 10, 2.0},  {34, 19, 1.044}, {34, 20, 0},   {24, 14, 1.46},
        {22, 13, 1.544}, {35, 20, 0},
    };
    for (const Case& c : cases) {
        g_load.generaldata->values[ROOMSIZEX] = c.x;
        g_load.generaldata->values[ROOMSIZEY] = c.y;
        EXPECT_EQ(getspecialroomscale(), c.zoom) << c.x << " x " << c.y;
        // 1.5 appears nowhere in the table, so finding it afterwards shows that a size without a
        // scale left the multiplier untouched.
        g_load.spritedata->values[TILEMULT] = 1.5;
        specialroomscale();
        EXPECT_EQ(g_load.spritedata->values[TILEMULT], c.zoom > 0 ? c.zoom : 1.5);
    }
}

TEST_F(SpecialsTest, CustomEndingEndsTheRunWithCredits) {
    // Checks that each host call is made once and that the credits receive 1; the order of the two
    // is not tested.
    customending_win();
    ASSERT_EQ(engine().calls.count("host_end_single"), 1u);
    ASSERT_EQ(engine().calls.count("host_credits"), 1u);
    EXPECT_EQ(engine().calls.of("host_credits")[0].num(0), 1);
}

} // namespace
} // namespace rg
