#include "app/command.hpp"
#include "engine/frames.hpp"
#include "engine/run.hpp"
#include "engine/visuals.hpp"
#include "fixture.hpp"
#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/units.hpp"
#include "turn/effects.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <vector>

namespace rg {
namespace {

// Four flags under FLAG IS WIN and a vazu that is YOU.
const char* const WINLEVEL = R"(sketch
[legend]
V = vazu
F = flag
v = text_vazu
f = text_flag
i = text_is
y = text_you
w = text_win
[grid]
V.F.F.F.F
.........
viy......
fiw......
)";

class VisualsTest : public SketchTest {
  protected:
    static std::set<ObjectId> ofclass(const std::string& cls) {
        std::set<ObjectId> out;
        for (ObjectId id : engine().objects.ids())
            if (const ObjectRecord* r = getobject(id); r && r->className == cls) out.insert(id);
        return out;
    }
};

// A WIN object gives particle objects within a second of frames; they are plain objects,
// never units, and each ends once its frames have passed.
TEST_F(VisualsTest, WinObjectsShowParticlesThatEndAgain) {
    play(WINLEVEL);
    const size_t units = g_units.units.size();
    engine_advance(FRAMES_PER_SECOND);
    const std::set<ObjectId> first = ofclass("effect_unlock");
    ASSERT_FALSE(first.empty());
    for (ObjectId id : first) {
        const ObjectRecord* p = getobject(id);
        EXPECT_EQ(p->display.sprite, "effect_unlock");
        EXPECT_EQ(p->display.colour, (PaletteColour{2, 4}));
        EXPECT_EQ(p->layer, 1);
        EXPECT_TRUE(p->visible);
        EXPECT_GT(p->scaleX, 0);
    }
    EXPECT_EQ(g_units.units.size(), units);
    const std::vector<ObjectId> hostunits = host_getunits();
    for (ObjectId id : first)
        EXPECT_EQ(std::count(hostunits.begin(), hostunits.end(), id), 0);
    const nlohmann::json j = statejson(0, {});
    EXPECT_EQ(j["units"].size(), units);
    EXPECT_GE(j["particles"].get<size_t>(), first.size());
    // They drift while they live and are gone once their frames are over.
    engine_advance(particlelife("unlock"));
    for (ObjectId id : first)
        EXPECT_EQ(getobject(id), nullptr);
}

// A burst asked for during a turn plays on after the turn, for its frames.
TEST_F(VisualsTest, BurstsOutliveTheTurnThatMadeThem) {
    play(WINLEVEL);
    host_particles("destroy", 3, 2, 5, 1, 2, 1, true);
    const std::set<ObjectId> burst = ofclass("effect_destroy");
    ASSERT_EQ(burst.size(), 5u);
    host_update();
    engine_advance(1);
    for (ObjectId id : burst)
        EXPECT_NE(getobject(id), nullptr);
    engine_advance(particlelife("destroy"));
    for (ObjectId id : burst)
        EXPECT_EQ(getobject(id), nullptr);
}

// A trail piece flies from where the move left it and slows down.
TEST_F(VisualsTest, TrailPiecesFlyFromTheirStart) {
    play(WINLEVEL);
    const ObjectId id = host_effectcreate("effect_bling");
    ObjectRecord* t = getobject(id);
    t->values[ONLINE] = 3;
    t->values[XPOS] = 100;
    t->values[YPOS] = 50;
    t->values[XVEL] = 2;
    t->values[YVEL] = -1;
    engine_advance(1);
    EXPECT_DOUBLE_EQ(t->x, 102);
    EXPECT_DOUBLE_EQ(t->y, 49);
    engine_advance(1);
    EXPECT_LT(t->x - 102, 2) << "it slows down";
    engine_advance(particlelife("bling"));
    EXPECT_EQ(getobject(id), nullptr);
}

TEST_F(VisualsTest, ParticlesSwitchedOffMakeNone) {
    play(WINLEVEL);
    g_load.generaldata->values[DISABLEPARTICLES] = 1;
    EXPECT_EQ(host_particle("unlock", 2, 2, 2, 4, 1), 0);
    EXPECT_EQ(host_staticparticle("pet", 2, 2, 3, 1, 1), 0);
    host_particles("destroy", 3, 2, 5, 1, 2, 1, true);
    engine_advance(FRAMES_PER_SECOND);
    EXPECT_EQ(visuals_count(), 0u);
}

TEST_F(VisualsTest, LeavingTheLevelTakesItsVisualsAlong) {
    play(WINLEVEL);
    engine_advance(FRAMES_PER_SECOND);
    host_specialcreate("Level_decor");
    ASSERT_GT(visuals_count(), 0u);
    play(WINLEVEL);
    EXPECT_EQ(visuals_count(), 0u);
    EXPECT_TRUE(ofclass("effect_unlock").empty());
    EXPECT_TRUE(ofclass("Level_decor").empty());
}

// The colour cycle runs on the frame driver's blink timer.
TEST_F(VisualsTest, TheBlinkTimerCyclesColours) {
    play(WINLEVEL);
    ObjectRecord* vazu = getobject(g_units.unitlists["vazu"].at(0));
    vazu->unit.colours = {{2, 2}, {1, 3}};
    vazu->unit.currcolour = 0;
    engine_advance(BLINK_FRAMES - static_cast<int>(engine().clock.frame % BLINK_FRAMES));
    EXPECT_EQ(vazu->display.colour, (PaletteColour{2, 2}));
    engine_advance(BLINK_FRAMES);
    EXPECT_EQ(vazu->display.colour, (PaletteColour{1, 3}));
}

// The view's rotation and the background are kept where a front end reads them; particles
// stand where their cell is drawn under the rotation.
TEST_F(VisualsTest, TheViewsRotationAndBackgroundAreKept) {
    play(WINLEVEL);
    const ObjectId flat = host_staticparticle("pet", 1, 1, 3, 1, 1);
    host_levelrotation(90);
    EXPECT_EQ(g_load.generaldata2->values[ROOMROTATION], 90);
    const ObjectId turned = host_staticparticle("pet", 1, 1, 3, 1, 1);
    const PixelPoint want = drawncell(1, 1);
    EXPECT_DOUBLE_EQ(getobject(turned)->x, want.x);
    EXPECT_DOUBLE_EQ(getobject(turned)->y, want.y);
    EXPECT_NE(getobject(flat)->x, getobject(turned)->x);
    host_backcolour_dim(3, 1);
    EXPECT_EQ(engine().backcolour, (PaletteColour{3, 1}));
    EXPECT_TRUE(engine().backcolour_dim);
    host_backcolour(0, 4);
    EXPECT_EQ(engine().backcolour, (PaletteColour{0, 4}));
    EXPECT_FALSE(engine().backcolour_dim);
}

// A headless run lets the particles play, prints nothing else and plays the same turns.
TEST(VisualsRun, HeadlessRunsKeepTheirOutputAndTurns) {
    const std::string bin = RULEGRID_BINARY;
    const std::string level = std::string(RULEGRID_DATA_DIR) + "/Worlds/demo/1level.ld";
    const std::string base =
        "RULEGRID_HOME=$(mktemp -d) " + bin + " run " + level + " --keys right,right,right --json";
    const CommandResult still = runcommand(base + " 2>/dev/null");
    const CommandResult framed = runcommand(base + " --frames 60 2>/dev/null");
    ASSERT_EQ(still.status, 0);
    ASSERT_EQ(framed.status, 0);
    const auto a = nlohmann::json::parse(still.out), b = nlohmann::json::parse(framed.out);
    EXPECT_EQ(a["units"], b["units"]);
    EXPECT_EQ(a["features"], b["features"]);
    EXPECT_EQ(a["events"], b["events"]);
    EXPECT_TRUE(b.contains("particles"));
}

} // namespace
} // namespace rg
