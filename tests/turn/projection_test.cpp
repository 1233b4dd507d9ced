#include "engine/frames.hpp"
#include "engine/visuals.hpp"
#include "fixture.hpp"
#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/unitmap.hpp"
#include "level/units.hpp"
#include "turn/projection.hpp"
#include "turn/vision.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace rg {
namespace {

// VAZU IS 3D: the level starts in the view, vazu the camera, facing right. A rock, a wall
// and water stand around it.
const char* const VIEW = R"(sketch
[legend]
V = vazu
R = rock
W = wall
w = water
v = text_vazu
i = text_is
d = text_3d
[grid]
..........
.V.R..W...
...w......
vid.......
)";

class ProjectionTest : public SketchTest {
  protected:
    void SetUp() override {
        SketchTest::SetUp();
        play(VIEW);
        ASSERT_EQ(sprite(VISION), 1);
        vazu = first("vazu");
        rock = first("rock");
        wall = first("wall");
        camx = vazu->values[XPOS];
        camy = vazu->values[YPOS];
        sprite(CAMDIR) = 0;
        // A fixed screen and tile size for the worked examples.
        g_load.screenw = 800;
        g_load.screenh = 600;
        g_load.tilesize = 24;
        g_load.f_tilesize = 24;
    }
    static double& sprite(int slot) { return g_load.spritedata->values[slot]; }
    static ObjectRecord* first(const std::string& name) {
        return getobject(g_units.unitlists[name].at(0));
    }
    // Puts an object's drawn cell at an offset from the camera.
    void at(ObjectRecord* o, double dx, double dy) {
        o->unit.xpos = o->values[XPOS] = camx + dx;
        o->unit.ypos = o->values[YPOS] = camy + dy;
    }
    static bool parked(const ObjectRecord* o) { return o->x == -24 && o->y == -24; }
    ObjectRecord* vazu = nullptr;
    ObjectRecord* rock = nullptr;
    ObjectRecord* wall = nullptr;
    double camx = 0, camy = 0;
};

TEST_F(ProjectionTest, ScalesFallWithDepth) {
    const double want[] = {22, 18, 14.5, 11.5, 9, 7, 5.5, 4.5, 4};
    for (int z = 0; z <= 8; ++z)
        EXPECT_DOUBLE_EQ(visionscale(z), want[z]) << z;
    EXPECT_DOUBLE_EQ(visionscale(2.1), 14.1775);
}

TEST_F(ProjectionTest, CullingKeepsTheHalfPlaneAheadWithinEightCells) {
    struct Case {
        double dx, dy, cd;
        bool seen;
    };
    const Case cases[] = {
        {0, 0, 0, true},    {0, 0, 2, true},    // the camera's own cell
        {8, 0, 0, true},    {9, 0, 0, false},   // eight cells ahead, not nine
        {3, 9, 0, false},   {3, -8, 0, true},   // nine aside never
        {-1, 0, 0, false},  {0, 5, 0, true},    // behind; its own column
        {0, -3, 1, true},   {0, 3, 1, false},   // facing up sees smaller y
        {-2, 0, 2, true},   {2, 0, 2, false},   // facing left
        {0, 2, 3, true},    {0, -2, 3, false},  // facing down
        {-2, 1, 1.5, true}, {2, -1, 1.5, true}, // between up and left: both half-planes
        {2, 1, 1.5, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cullvision(c.dx, c.dy, c.cd), c.seen) << c.dx << "," << c.dy << " @" << c.cd;
}

// An upright object two cells straight ahead is drawn a tenth of a cell deeper.
TEST_F(ProjectionTest, UprightObjectStraightAhead) {
    at(rock, 2, 0);
    ASSERT_TRUE(extrarender_do(*rock, viewframe()));
    EXPECT_DOUBLE_EQ(rock->values[ZPOS], 2.25);
    EXPECT_DOUBLE_EQ(rock->scaleX, 14.2275);
    EXPECT_DOUBLE_EQ(rock->scaleY, 14.2275);
    EXPECT_DOUBLE_EQ(rock->x, 400);
    EXPECT_DOUBLE_EQ(rock->y, 300);
    EXPECT_TRUE(rock->flags[VISION_OPTIMIZE]);
    EXPECT_TRUE(rock->flags[VISION_CENTERED]);
    // Fog of 7 per cell beyond the first, in the unit's own colour.
    const PaletteColour c = *rock->unit.colour;
    EXPECT_EQ(rock->strings[CLEARCOLOUR],
              std::to_string(c.col) + "," + std::to_string(c.row) + ",7.7");
}

TEST_F(ProjectionTest, FogGrowsWithDepthUpToItsLimit) {
    rock->values[ZLAYER] = 18;
    for (const auto& [dx, fog] :
         std::vector<std::pair<int, std::string>>{{0, "0"}, {1, "0.7"}, {3, "14.7"}, {8, "49.7"}}) {
        at(rock, dx, 0);
        ASSERT_TRUE(extrarender_do(*rock, viewframe())) << dx;
        const std::string& cc = rock->strings[CLEARCOLOUR];
        EXPECT_EQ(cc.substr(cc.rfind(',') + 1), fog) << dx;
    }
}

// A floor object one cell to the camera's left at depth 0 lies as a trapezoid.
TEST_F(ProjectionTest, FloorObjectToTheSideIsATrapezoid) {
    ObjectRecord* water = first("water");
    at(water, 0, -1); // facing right, smaller y is to the left
    ASSERT_TRUE(extrarender_do(*water, viewframe()));
    EXPECT_DOUBLE_EQ(water->scaleX, 26);
    EXPECT_DOUBLE_EQ(water->scaleY, 2);
    EXPECT_DOUBLE_EQ(water->x, 400 - 1 * 22 * 24);
    EXPECT_DOUBLE_EQ(water->y, 300 + 24 * 22 / 2.0 - 24 * 2 / 2.0);
    const double top = 18.0 / 26, bottom = 22.0 / 26, centre = 1 - 9.0 / 26;
    char want[200];
    std::snprintf(want, sizeof want, "%.10g,%.10g,1.0,1.0,%.10g,0.5,0.5,0.5", top, bottom, centre);
    EXPECT_EQ(water->strings[SHADEREFFECTS], want);
    EXPECT_FALSE(water->flags[VISION_CENTERED]);
    // Straight ahead it keeps its full width and narrows to the next row's.
    at(water, 1, 0);
    ASSERT_TRUE(extrarender_do(*water, viewframe()));
    std::snprintf(want, sizeof want, "%.10g,1.0,1.0,1.0,0.5,0.5,0.5,0.5", 14.5 / 18);
    EXPECT_EQ(water->strings[SHADEREFFECTS], want);
    EXPECT_DOUBLE_EQ(water->scaleX, 18);
}

TEST_F(ProjectionTest, OutOfDepthIsParkedFlat) {
    at(rock, 0, 0);
    rock->unit.xpos = camx - 0.5; // just behind: negative depth
    EXPECT_FALSE(extrarender_do(*rock, viewframe()));
    EXPECT_TRUE(parked(rock));
    EXPECT_EQ(rock->values[ZPOS], -1);
    EXPECT_EQ(rock->strings[SHADEREFFECTS], FLAT_SHADER);
    EXPECT_FALSE(rock->flags[VISION_OPTIMIZE]);
    EXPECT_EQ(rock->scaleX, 1);
}

// A wall straight ahead shows only its copy; one to the side shows its side face beside the
// copy, stretched outward.
TEST_F(ProjectionTest, WallsShowTheirFrontThroughCopies) {
    ASSERT_FALSE(g_vision.funnywalls.empty()) << "the view copies the walls already there";
    ObjectRecord* copy = getobject(g_vision.funnywalls.front());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->values[ONLINE], 4);
    EXPECT_EQ(copy->values[VISUALSTYLE], wall->fixed);
    EXPECT_EQ(copy->className, wall->className);
    at(wall, 3, 0);
    extrarender();
    EXPECT_TRUE(parked(wall));
    EXPECT_FALSE(wall->flags[VISION_OPTIMIZE]);
    EXPECT_FALSE(parked(copy));
    EXPECT_DOUBLE_EQ(copy->values[ZPOS], 3.5);
    EXPECT_DOUBLE_EQ(copy->x, 400);
    EXPECT_EQ(copy->values[ZLAYER], wall->values[ZLAYER] + 0.5);
    EXPECT_EQ(copy->strings[CLEARCOLOUR], wall->strings[CLEARCOLOUR]);

    at(wall, 2, -1); // to the left
    for (int i = 0; i < 3; ++i)
        extrarender();
    EXPECT_FALSE(parked(wall));
    const double s = 14.5, sd = 1.5, q = 11.5 / 14.5;
    EXPECT_DOUBLE_EQ(wall->scaleX, sd * 1);
    EXPECT_DOUBLE_EQ(wall->x, 400 - 1 * s * 24 + 24 * s / 2 + 24 * sd / 2);
    char want[120];
    std::snprintf(want, sizeof want, "1.0,1.0,1.0,%.10g,0.5,0.5,0.5,0.5", q);
    EXPECT_EQ(wall->strings[SHADEREFFECTS], want);
    EXPECT_FALSE(parked(copy));

    // The owner gone, its copy is destroyed on the next frame.
    const ObjectId copyid = copy->fixed;
    delunit(wall->fixed);
    host_cleanremove(wall->fixed);
    extrarender();
    EXPECT_EQ(getobject(copyid), nullptr);
    EXPECT_TRUE(g_vision.funnywalls.empty());
}

TEST_F(ProjectionTest, UnitsEaseTowardTheirCells) {
    at(rock, 2, 0);
    rock->unit.xpos = camx + 1;
    extrarender();
    EXPECT_DOUBLE_EQ(rock->unit.xpos, camx + 1.4);
    rock->unit.xpos = camx + 5.5; // farther than two cells: a jump
    extrarender();
    EXPECT_DOUBLE_EQ(rock->unit.xpos, camx + 2);
    // Behind the camera it is parked.
    at(rock, -2, 0);
    extrarender();
    EXPECT_TRUE(parked(rock));
}

TEST_F(ProjectionTest, AutoTiledFloorTurnsItsNeighboursToTheCamera) {
    ObjectRecord* water = first("water");
    struct Case {
        int mask, facing, frame;
    };
    const Case cases[] = {
        {8, 0, 1}, // facing right, the neighbour below is to the right
        {1, 1, 1}, {1, 0, 2}, {1, 2, 8}, {1, 3, 4}, {6, 1, 6}, {15, 0, 15},
    };
    for (const Case& c : cases) {
        water->values[VISUALDIR] = c.mask;
        visiontiling(*water, c.facing);
        EXPECT_EQ(water->direction, c.frame) << c.mask << " @" << c.facing;
    }
    water->values[TILING] = 0;
    water->direction = 3;
    visiontiling(*water, 0);
    EXPECT_EQ(water->direction, 3) << "only tiling style 1";
}

TEST_F(ProjectionTest, FloorGridLinesRecedeAndCross) {
    visuals_endvision();
    grid_3d();
    std::vector<ObjectRecord*> vertical, horizontal;
    for (ObjectId id : engine().objects.ids()) {
        ObjectRecord* o = getobject(id);
        if (o->className == "Grid_vertical") vertical.push_back(o);
        if (o->className == "Grid_horizontal") horizontal.push_back(o);
    }
    ASSERT_EQ(vertical.size(), 7u);
    ASSERT_EQ(horizontal.size(), 9u);
    // The middle line (i = 0, h = -0.5) starts two tiles right of the centre.
    const ObjectRecord* mid = vertical[3];
    EXPECT_DOUBLE_EQ(mid->x, 400 + 0.5 * 4 * 24);
    EXPECT_DOUBLE_EQ(mid->y, 300 + 48);
    const double angle =
        -std::atan2(600 - 24 - 348.0, 0.5 * 18 * 24 - 0.5 * 4 * 24) * 180 / std::numbers::pi + 90;
    EXPECT_DOUBLE_EQ(mid->angle, angle);
    EXPECT_EQ(mid->scaleY, 12);
    EXPECT_EQ(*mid->display.colour, (PaletteColour{1, 2}));
    for (int z = 0; z <= 8; ++z) {
        EXPECT_DOUBLE_EQ(horizontal[static_cast<size_t>(z)]->y, 300 + 24 * visionscale(z) / 2);
        EXPECT_EQ(horizontal[static_cast<size_t>(z)]->scaleX, 32);
    }
}

// The view ends: the copies and the grid go, and every unit is back at its flat place.
TEST_F(ProjectionTest, EndingTheViewRemovesItsObjects) {
    ASSERT_GT(visuals_count(VisualKind::Grid), 0u);
    const ObjectId copy = g_vision.funnywalls.front();
    extrarender();
    visionmode(0);
    EXPECT_EQ(getobject(copy), nullptr);
    EXPECT_EQ(visuals_count(VisualKind::Grid), 0u);
    const double m = g_load.tilesize * g_load.spritedata->values[TILEMULT];
    EXPECT_DOUBLE_EQ(rock->x, g_load.Xoffset + (rock->values[XPOS] + 0.5) * m);
    EXPECT_EQ(rock->scaleX, 1);
}

// The frame driver projects while the view is on.
TEST_F(ProjectionTest, TheFrameDriverProjectsWhileTheViewIsOn) {
    at(rock, 2, 0);
    rock->x = rock->y = 0;
    engine_advance(1);
    EXPECT_TRUE(rock->flags[VISION_OPTIMIZE]);
    EXPECT_DOUBLE_EQ(rock->values[ZPOS], 2.25);
}

} // namespace
} // namespace rg
