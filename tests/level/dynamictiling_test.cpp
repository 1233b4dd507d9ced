/*
 * Checks how a unit's image number is worked out from its neighbours, its facing, its animation
 * step and the camera. Units are put on the unit map by hand, so a test controls exactly which
 * names stand round a cell. The tiling tests either ask for a frame directly or call dynamic,
 * dynamicat or dynamictiling and read the direction and VISUALDIR written to the records. The
 * animation tests step animate and updateanimations and read the same fields. The unit map, the
 * lists of tiled and animated units and the map's name counts have to agree, which is why placing
 * and lifting go through helpers.
 */
#include "fixture.hpp"
#include "level/constants.hpp"
#include "level/dynamictiling.hpp"
#include "level/load.hpp"
#include "level/unitmap.hpp"
#include "level/units.hpp"
#include "rules/features.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace rg {
namespace {

// Supplies helpers that build a board unit by unit in the global registry.
class TilingTest : public GameTest {
  protected:
    // Key of a cell in the unit map, counted row by row: in a room 10 wide, (5, 5) is 55 and (5,
    // 6) is 65.
    int cell(int x, int y) const { return x + y * g_load.roomsizex; }

    // A unit on the unit map, entered by hand as the registry enters it.
    ObjectRecord& place(const std::string& name, int x, int y, int style = 1) {
        // Style 1 joins the tiled list and higher styles the animated list, while style 0 joins
        // neither. Changing TILING on the returned record later does not move the unit between the
        // lists, which one test relies on.
        ObjectRecord* r = getobject(host_create("object_" + name));
        r->strings[NAME] = name;
        r->strings[UNITNAME] = name;
        r->strings[UNITTYPE] = "object";
        r->values[XPOS] = x;
        r->values[YPOS] = y;
        r->values[TILING] = style;
        g_unitmap.unitmap[cell(x, y)].push_back(r->fixed);
        g_unitmap.unittypeshere[cell(x, y)][name] += 1;
        g_units.units.push_back(r);
        if (style == 1) g_units.tiledunits.push_back(r->fixed);
        if (style > 1) g_units.animunits.push_back(r->fixed);
        return *r;
    }
    // Takes the unit off the map only; its record and its entries in the unit lists stay. The cell
    // is worked out from XPOS and YPOS, so these must still be the ones it was placed with. A name
    // whose count reaches 0 is erased, so the cell does not go on listing it.
    void lift(ObjectRecord& r) {
        const int key = cell(static_cast<int>(r.values[XPOS]), static_cast<int>(r.values[YPOS]));
        auto& ids = g_unitmap.unitmap[key];
        ids.eraseall(r.fixed);
        auto& names = g_unitmap.unittypeshere[key];
        if (--names[r.strings[UNITNAME]] == 0) names.erase(r.strings[UNITNAME]);
    }
    int frame(const ObjectRecord& r, int x, int y) {
        return dynamictile(r.fixed, x, y, r.strings[UNITNAME]).first;
    }
    void setworld(const std::string& world, const std::string& base) {
        g_load.generaldata->strings[WORLD] = world;
        g_load.generaldata->strings[BASEWORLD] = base;
    }
};

TEST_F(TilingTest, NeighbourMasks) {
    // The open-floor rows stand at (5, 5), and a room this large keeps the outer ring away from
    // the neighbours of that cell.
    ASSERT_GE(g_load.roomsizex, 10);
    ASSERT_GE(g_load.roomsizey, 10);
    const int w = g_load.roomsizex, h = g_load.roomsizey;
    struct Neighbour {
        const char* name;
        int dx, dy;
    };
    struct Case {
        const char* what;
        int x, y;
        std::vector<Neighbour> around;
        int expect;
    };
    // The mask adds 1 for right, 2 for up, 4 for left and 8 for down. At (1, 1) the ring lies
    // above and to the left, giving 2 + 4 = 6; at the opposite corner it lies right and below,
    // giving 1 + 8 = 9. The ring cell (0, 5) joins the ring above and below for 2 + 8 = 10, and
    // its left side is outside the room.
    const Case cases[] = {
        {"open floor", 5, 5, {}, 0},
        {"right", 5, 5, {{"wall", 1, 0}}, 1},
        {"up", 5, 5, {{"wall", 0, -1}}, 2},
        {"left", 5, 5, {{"wall", -1, 0}}, 4},
        {"down", 5, 5, {{"wall", 0, 1}}, 8},
        {"all four", 5, 5, {{"wall", 1, 0}, {"wall", 0, -1}, {"wall", -1, 0}, {"wall", 0, 1}}, 15},
        {"diagonals do not join", 5, 5, {{"wall", 1, 1}, {"wall", -1, -1}}, 0},
        {"other names do not join", 5, 5, {{"rock", 1, 0}}, 0},
        {"edge objects join", 5, 5, {{"edge", 0, 1}}, 8},
        {"top-left corner touches the ring", 1, 1, {}, 6},
        {"bottom-right corner touches the ring", w - 2, h - 2, {}, 9},
        {"ring cell: outside the room does not count", 0, 5, {}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptying the map keeps one row's neighbours from joining the next row's wall.
        g_unitmap = {};
        ObjectRecord& self = place("wall", c.x, c.y);
        for (const Neighbour& n : c.around)
            place(n.name, c.x + n.dx, c.y + n.dy);
        EXPECT_EQ(frame(self, c.x, c.y), c.expect);
    }
}

TEST_F(TilingTest, LevelIconsJoinWhenRevealed) {
    struct Case {
        const char* what;
        bool baseworld;
        int iconstate;
        bool iconvisible;
        int selfstate;
        int expect;
    };
    // The icon stands to the right, so joining shows as 1. In a pack it joins when its own state
    // is 2 and it is visible, or when the tiled unit's state is 1. The base world row joins even
    // with state 0 and an invisible icon.
    const Case cases[] = {
        {"hidden icon in a pack", false, 0, true, 0, 0},
        {"revealed icon in a pack", false, 2, true, 0, 1},
        {"revealed but invisible icon", false, 2, false, 0, 0},
        {"the tiled unit itself is revealed", false, 0, true, 1, 1},
        {"the base world joins every icon", true, 0, false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_unitmap = {};
        setworld(c.baseworld ? "baseworld" : "pack", "baseworld");
        ObjectRecord& self = place("wall", 5, 5);
        self.values[COMPLETED] = c.selfstate;
        ObjectRecord& icon = place("level", 6, 5, 0);
        icon.values[COMPLETED] = c.iconstate;
        icon.visible = c.iconvisible;
        EXPECT_EQ(frame(self, 5, 5), c.expect);
    }
}

TEST_F(TilingTest, DynamicRetilesTheUnitAndItsSameNameNeighbours) {
    ObjectRecord& a = place("wall", 5, 5);
    ObjectRecord& rock = place("rock", 5, 4);
    rock.direction = 3;
    ObjectRecord& b = place("wall", 6, 5);
    // Only b is named in the call, yet a is re-tiled with it: b sees a on its left and gets 4, and
    // a sees b on its right and gets 1.
    dynamic(b.fixed);
    EXPECT_EQ(b.direction, 4);
    EXPECT_EQ(b.values[VISUALDIR], 4);
    EXPECT_EQ(a.direction, 1);
    EXPECT_EQ(a.values[VISUALDIR], 1);
    EXPECT_EQ(rock.direction, 3) << "another name is not re-tiled";

    // A unit leaves: the cell it left re-tiles whatever stands around it.
    lift(b);
    dynamicat(6, 5);
    EXPECT_EQ(a.direction, 0);
    EXPECT_EQ(a.values[VISUALDIR], 0);
}

TEST_F(TilingTest, DynamicIgnoresUnitsOfOtherStyles) {
    ObjectRecord& a = place("wall", 5, 5);
    // Neither 9 nor 2 is what re-tiling would give here, 1 for a and 4 for b, so unchanged values
    // show that the call did nothing.
    a.direction = 9;
    ObjectRecord& b = place("wall", 6, 5, 0);
    b.direction = 2;
    dynamic(b.fixed);
    EXPECT_EQ(a.direction, 9);
    EXPECT_EQ(b.direction, 2);
}

TEST_F(TilingTest, DynamicatLeavesTheCellItselfAndRetilesAnyName) {
    ObjectRecord& here = place("wall", 5, 5);
    here.direction = 7;
    ObjectRecord& rock = place("rock", 5, 6);
    rock.direction = 7;
    // With no wall next to it, here would get 0 if it were re-tiled, so its 7 shows that the cell
    // itself is passed over. The rock below is re-tiled although its name differs.
    dynamicat(5, 5);
    EXPECT_EQ(here.direction, 7);
    EXPECT_EQ(rock.direction, 0);
}

TEST_F(TilingTest, DynamictilingRetilesStyleOneUnitsOnly) {
    ObjectRecord& a = place("wall", 1, 1);
    ObjectRecord& b = place("wall", 5, 5);
    // The unit is still in the tiled list but no longer has style 1, so the style has to be read
    // when the tiling runs and not taken from the list.
    b.values[TILING] = 0; // changed since registration
    b.direction = 3;
    dynamictiling();
    EXPECT_EQ(a.direction, 6);
    EXPECT_EQ(b.direction, 3);
}

TEST_F(TilingTest, SpecialPatterns) {
    constexpr int UR = 4, UL = 5, DL = 6, DR = 7; // positions in the neighbour list
    struct Case {
        int mask;
        std::vector<int> diagonals;
        int expect;
    };
    // A diagonal counts only when both sides next to it are filled. Mask 3 is right and up, so the
    // up-right diagonal turns it into 16, the up-left one leaves it at 3, and adding down-left
    // changes nothing. With mask 0 no diagonal counts at all.
    const Case cases[] = {
        {3, {UR}, 16},
        {3, {UR, DL}, 16},
        {3, {UL}, 3},
        {9, {DR}, 34},
        {7, {UR}, 17},
        {7, {UL}, 21},
        {7, {UR, UL}, 24},
        {14, {UL, DL}, 31},
        {13, {DR}, 36},
        {11, {UR, DR}, 38},
        {15, {}, 15},
        {15, {UR, DL}, 30},
        {15, {UL, DL}, 32},
        {15, {UR, UL, DR}, 41},
        {15, {UR, UL, DL, DR}, 46},
        {0, {UR, UL, DL, DR}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expect);
        std::array<bool, 8> n{};
        // The first four places follow the mask bits: 11 is 1 + 2 + 8, so right, up and down are
        // set and left is not. List and mask must describe the same sides.
        for (int i = 0; i < 4; ++i)
            n[static_cast<size_t>(i)] = (c.mask >> i) & 1;
        for (int d : c.diagonals)
            n[static_cast<size_t>(d)] = true;
        EXPECT_EQ(handlespecialtiling(n, c.mask), c.expect);
    }
}

TEST_F(TilingTest, SpecialTilingOfMarkedClasses) {
    g_load.unitreference["wall"] = "object_wall";
    setspecialtiling("object_wall", true);
    EXPECT_TRUE(g_tiling.specialtiling["exists"]);

    // A plus shape: all four sides, no diagonal.
    ObjectRecord& centre = place("wall", 5, 5);
    for (auto [dx, dy] : {std::pair{1, 0}, {0, -1}, {-1, 0}, {0, 1}})
        place("wall", 5 + dx, 5 + dy);
    dynamic(centre.fixed);
    EXPECT_EQ(centre.direction, 15);
    EXPECT_FALSE(centre.flags[SPECIALTILING]);

    // The full block: image 14 of the second set.
    ObjectRecord& corner = place("wall", 6, 6);
    for (auto [dx, dy] : {std::pair{1, -1}, {-1, -1}, {-1, 1}})
        place("wall", 5 + dx, 5 + dy);
    // With all eight neighbours present the pattern is 46, stored as image 14 with the flag set:
    // 46 - 32 = 14. The corner has mask 6 plus its up-left diagonal, which gives 20, under 32 and
    // so without the flag. It touches the centre only diagonally, so special tiling has to refresh
    // diagonal neighbours too.
    dynamic(centre.fixed);
    EXPECT_EQ(centre.direction, 14);
    EXPECT_EQ(centre.values[VISUALDIR], 14);
    EXPECT_TRUE(centre.flags[SPECIALTILING]);
    // The corner at (6, 6) was re-tiled too: up and left with the up-left diagonal.
    EXPECT_EQ(corner.direction, 20);
    EXPECT_FALSE(corner.flags[SPECIALTILING]);

    // Unmarked classes keep the four-neighbour mask.
    setspecialtiling("object_wall", false);
    // All eight neighbours still stand there, so 15 shows that the diagonals no longer count.
    EXPECT_EQ(frame(centre, 5, 5), 15);
}

// Keeps the animation and camera tests under a name of their own while sharing the placing
// helpers.
class TilingAnimationTest : public TilingTest {};

TEST_F(TilingAnimationTest, StepsAnimatedUnitsOnly) {
    ObjectRecord& cycling = place("fire", 2, 2, 4);
    ObjectRecord& facing = place("fan", 3, 2, 3);
    facing.values[DIR] = 2;
    ObjectRecord& character = place("keke", 4, 2, 2);
    character.values[DIR] = 3;
    character.values[VISUALDIR] = 2;
    ObjectRecord& still = place("wall", 5, 2, 4);
    g_units.animunits.erase(still.fixed); // never registered as animated
    struct Step {
        int cycling, facing, character;
    };
    // The image is the facing times 8 plus the step. The style 3 unit faces 2, so it runs 17, 18,
    // 19 and back to 16; the style 2 unit stays at 3 * 8 + 2 = 26, because animate does not
    // advance it. The style 4 unit shows the bare step, which wraps from 3 to 0.
    const Step steps[] = {{1, 17, 26}, {2, 18, 26}, {3, 19, 26}, {0, 16, 26}};
    for (const Step& s : steps) {
        animate();
        EXPECT_EQ(cycling.direction, s.cycling);
        EXPECT_EQ(facing.direction, s.facing);
        EXPECT_EQ(character.direction, s.character);
    }
    EXPECT_EQ(still.direction, 0);
    EXPECT_EQ(still.values[VISUALDIR], 0);
}

TEST_F(TilingAnimationTest, SleepAndWake) {
    ObjectRecord& character = place("keke", 4, 2, 2);
    character.values[DIR] = 1;
    ObjectRecord& cycling = place("fire", 5, 2, 4);
    cycling.values[VISUALDIR] = 2;
    addbaserule("keke", "is", "sleep");
    addbaserule("fire", "is", "sleep");
    animate();
    // Step -1 stands for sleep, so facing 1 gives 8 - 1 = 7, the image just before that facing's
    // own eight.
    EXPECT_EQ(character.values[VISUALDIR], -1);
    EXPECT_EQ(character.direction, 7);
    EXPECT_EQ(cycling.values[VISUALDIR], 2) << "a sleeping cycle stays";
    EXPECT_EQ(cycling.direction, 2);

    // Dropping the rules wakes both units at the next step.
    g_features = {};
    size_t mark = engine().calls.mark();
    animate();
    EXPECT_EQ(character.values[VISUALDIR], 0);
    EXPECT_EQ(character.direction, 8);
    auto puffs = engine().calls.since(mark);
    puffs.erase(std::remove_if(puffs.begin(), puffs.end(),
                               [](const HostCall& h) { return h.fn != "host_particles"; }),
                puffs.end());
    // One puff for two waking units: it appears at (4, 2), where the character stands, while the
    // style 4 unit simply resumes its cycle from 2 to 3.
    ASSERT_EQ(puffs.size(), 1u);
    EXPECT_EQ(puffs[0].text(0), "destroy");
    EXPECT_EQ(puffs[0].num(1), 4);
    EXPECT_EQ(puffs[0].num(2), 2);
    EXPECT_EQ(puffs[0].num(4), 3);
    EXPECT_EQ(puffs[0].num(5), 1);
    EXPECT_EQ(cycling.direction, 3);
}

TEST_F(TilingAnimationTest, CameraTurnsFacingImages) {
    ObjectRecord& plain = place("rock", 2, 2, 0);
    ObjectRecord& high = place("cloud", 3, 2, 0);
    high.values[ZLAYER] = 21;
    ObjectRecord& walker = place("keke", 4, 2, 2);
    walker.values[VISUALDIR] = 1;
    ObjectRecord& tiled = place("wall", 5, 2, 1);
    tiled.direction = 5;

    updateanimations();
    EXPECT_EQ(plain.direction, 0) << "nothing turns while the 3D view is off";

    g_load.spritedata->values[VISION] = 1;
    g_load.spritedata->values[CAMDIR] = 0; // camera facing right
    updateanimations();
    // Seen by a camera facing right, a unit with facing 0 is shown one facing further on, so the
    // plain unit goes from 0 to 8 and the walker from 1 to 9. The unit on layer 21 and the tiled
    // wall keep their images.
    EXPECT_EQ(plain.direction, 8);
    EXPECT_EQ(high.direction, 0);
    EXPECT_EQ(walker.direction, 9);
    EXPECT_EQ(tiled.direction, 5);

    g_load.spritedata->values[VISION] = 0;
    // Unlike the first call, this one acts although the view is off, and brings the images back to
    // their unturned facings.
    updateanimations(1.0, true); // facing up: the plain facings
    EXPECT_EQ(plain.direction, 0);
    EXPECT_EQ(walker.direction, 1);
}

TEST_F(TilingAnimationTest, CameraUnitKeepsItsImage) {
    ObjectRecord& camera = place("keke", 4, 2, 2);
    camera.values[ID] = 77;
    camera.direction = 5;
    g_load.spritedata->values[VISION] = 1;
    // The camera's target is matched by game id. The unit is also in the animated list, so both
    // calls below have to pass it over for the 5 to last.
    g_load.spritedata->values[CAMTARGET] = 77;
    g_load.spritedata->values[CAMDIR] = 2.5;
    updateanimations();
    animate();
    EXPECT_EQ(camera.direction, 5);
}

} // namespace
} // namespace rg
