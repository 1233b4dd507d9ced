#include "fixture.hpp"
#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/syntax.hpp"
#include "level/undo.hpp"
#include "level/units.hpp"
#include "turn/vision.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace rg {
namespace {

// Two 3D rocks (the first at tile 1,1 facing down, the second at tile 3,1) and a vazu; the
// rule ROCK IS 3D stands in the bottom row.
const char* const FIELD = R"(sketch
[legend]
R = rock:down
Q = rock
V = vazu
r = text_rock
i = text_is
d = text_3d
[grid]
R.Q.V
.....
rid..
)";

class VisionTest : public SketchTest {
  protected:
    void SetUp() override {
        SketchTest::SetUp();
        reload();
    }
    void reload() {
        play(FIELD);
        // The level start switches the view on for the 3D rocks; these cases start with it off.
        if (slot(VISION) == 1) visionmode(0, 0, true);
        first = nth("rock", 0);
        second = nth("rock", 1);
        vazu = nth("vazu", 0);
    }
    static ObjectRecord* nth(const std::string& name, size_t i) {
        return getobject(g_units.unitlists[name].at(i));
    }
    static double& slot(int s) { return g_load.spritedata->values[s]; }
    static double gameid(const ObjectRecord* u) { return u->values[ID]; }
    static const UndoLine& newestline() { return g_undo.undobuffer.front().lines.front(); }
    static size_t openlines() { return g_undo.undobuffer.front().lines.size(); }
    static bool called(size_t mark, const std::string& fn) {
        const auto calls = engine().calls.since(mark);
        return std::any_of(calls.begin(), calls.end(),
                           [&](const HostCall& c) { return c.fn == fn; });
    }
    static bool parked(const ObjectRecord* u) { return u->x == -24 && u->y == -24; }
    // The host closes the turn (the last step is newundo).
    static void endturn() { host_update(); }
    ObjectRecord* first = nullptr;
    ObjectRecord* second = nullptr;
    ObjectRecord* vazu = nullptr;
};

TEST_F(VisionTest, OnAndOffWithTheirUndoLines) {
    size_t mark = engine().calls.mark();
    visionmode(1);
    EXPECT_EQ(slot(VISION), 1);
    EXPECT_EQ(slot(CAMTARGET), gameid(first));
    EXPECT_EQ(slot(XCAMERA), 1);
    EXPECT_EQ(slot(YCAMERA), 1);
    EXPECT_EQ(slot(CAMDIR), 3);
    EXPECT_EQ(g_vision.visiontargets, (std::vector<ObjectId>{first->fixed, second->fixed}));
    EXPECT_TRUE(called(mark, "host_removeblockeffect"));
    const auto* start = std::get_if<UndoStartVision>(&newestline());
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->target, gameid(first));
    // On while on only stores the state.
    const size_t lines = openlines();
    visionmode(1);
    EXPECT_EQ(openlines(), lines);
    endturn();

    mark = engine().calls.mark();
    vazu->unit.colour = std::nullopt;
    visionmode(0);
    EXPECT_EQ(slot(VISION), 0);
    EXPECT_EQ(slot(CAMTARGET), 0);
    EXPECT_TRUE(g_vision.visiontargets.empty());
    const auto* stop = std::get_if<UndoStopVision>(&newestline());
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->camtarget, gameid(first));
    EXPECT_EQ(stop->xcamera, 1);
    EXPECT_EQ(stop->camdir, 3);
    // Every unit is coloured again from its own colour, the default where it has none.
    std::vector<HostCall> colours;
    for (const HostCall& c : engine().calls.since(mark))
        if (c.fn == "host_setcolour") colours.push_back(c);
    EXPECT_EQ(colours.size(), g_units.units.size());
    auto ofvazu = std::find_if(colours.begin(), colours.end(),
                               [&](const HostCall& c) { return c.num(0) == vazu->fixed; });
    ASSERT_NE(ofvazu, colours.end());
    EXPECT_EQ(ofvazu->num(1), 0);
    EXPECT_EQ(ofvazu->num(2), 3);
    endturn();

    // Undo replays the view backwards without lines of its own.
    engine_undo();
    EXPECT_EQ(slot(VISION), 1);
    EXPECT_EQ(slot(CAMTARGET), gameid(first));
    EXPECT_EQ(openlines(), 0u);
    engine_undo();
    EXPECT_EQ(slot(VISION), 0);
    EXPECT_EQ(openlines(), 0u);
}

TEST_F(VisionTest, AFreeCameraStandsWhereItIsTold) {
    visionmode(1, 0.5, false, VisionCamera{4, 2, 1});
    EXPECT_EQ(slot(CAMTARGET), 0.5);
    EXPECT_EQ(slot(XCAMERA), 4);
    EXPECT_EQ(slot(YCAMERA), 2);
    EXPECT_EQ(slot(CAMDIR), 1);
    const auto* start = std::get_if<UndoStartVision>(&newestline());
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->target, 0.5);
}

TEST_F(VisionTest, WithoutA3DUnitTheViewOnlyStoresItsState) {
    play("sketch\n[legend]\nR = rock\n[grid]\nR..\n");
    const size_t lines = openlines();
    const double camera = slot(CAMTARGET);
    visionmode(1);
    EXPECT_EQ(slot(VISION), 1);
    EXPECT_EQ(slot(CAMTARGET), camera);
    EXPECT_EQ(openlines(), lines);
}

TEST_F(VisionTest, TheDownKeyHandsTheCameraOn) {
    visionmode(1);
    endturn();
    // Two candidates: each hand-off goes to the other and parks the one left; undo brings
    // the camera back.
    const double a = gameid(first), b = gameid(second);
    for (const auto& [from, to, left] : {std::tuple{a, b, first}, std::tuple{b, a, second}}) {
        changevisiontarget();
        EXPECT_EQ(slot(CAMTARGET), to);
        EXPECT_TRUE(parked(left));
        const auto* line = std::get_if<UndoVisionTarget>(&newestline());
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->before, from);
        EXPECT_EQ(line->after, to);
        endturn();
    }
    engine_undo();
    EXPECT_EQ(slot(CAMTARGET), b);

    // One candidate: the camera stays, and the line says so.
    g_vision.visiontargets = {second->fixed};
    changevisiontarget();
    EXPECT_EQ(slot(CAMTARGET), b);
    const auto* line = std::get_if<UndoVisionTarget>(&newestline());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->before, b);
    EXPECT_EQ(line->after, b);
}

TEST_F(VisionTest, ACameraUnitNoLonger3DEndsTheView) {
    visionmode(1);
    g_vision.visiontargets = {second->fixed};
    changevisiontarget();
    EXPECT_EQ(slot(VISION), 0);
    EXPECT_EQ(slot(CAMTARGET), 0);
    EXPECT_TRUE(parked(first));
    const auto* line = std::get_if<UndoVisionTarget>(&newestline());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->before, gameid(first));
    EXPECT_TRUE(std::holds_alternative<UndoStopVision>(g_undo.undobuffer.front().lines.at(1)));
}

TEST_F(VisionTest, RemovingTheCameraUnit) {
    // Another 3D unit takes the camera; the last one leaves a free camera where it stood.
    visionmode(1);
    const double x = slot(XCAMERA), y = slot(YCAMERA);
    const double next = gameid(second);
    delete_(first->fixed);
    EXPECT_EQ(slot(VISION), 1);
    EXPECT_EQ(slot(CAMTARGET), next);
    delete_(second->fixed);
    EXPECT_EQ(slot(VISION), 1);
    EXPECT_EQ(slot(CAMTARGET), 0.5);
    EXPECT_EQ(slot(XCAMERA), x);
    EXPECT_EQ(slot(YCAMERA), y);
}

TEST_F(VisionTest, RebuildingTheCandidates) {
    struct Case {
        const char* what;
        char camera; // '1', '2' the rocks, 'v' the vazu (not 3D), 'f' a free camera
        char dead;   // the rock that is DEAD ('1', '2'), or '-'
        char after;  // the camera afterwards, '0' none (the view ended)
        char parked; // the unit parked, or '-'
    };
    const Case cases[] = {
        {"the camera stays on its 3D unit", '2', '-', '2', '-'},
        {"a unit no longer 3D gives way to the first", 'v', '-', '1', 'v'},
        {"a free camera gives way to the first", 'f', '-', '1', '-'},
        {"a DEAD camera gives way to the first", '2', '2', '1', '-'},
        {"the first one DEAD ends the view", '1', '1', '0', '-'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reload();
        visionmode(1);
        auto unit = [&](char k) -> ObjectRecord* {
            return k == '1' ? first : k == '2' ? second : k == 'v' ? vazu : nullptr;
        };
        slot(CAMTARGET) = c.camera == 'f' ? 0.5 : gameid(unit(c.camera));
        if (unit(c.dead)) unit(c.dead)->flags[DEAD] = true;
        updatevisiontargets();
        EXPECT_EQ(g_vision.visiontargets.empty(), c.after == '0');
        if (c.after == '0') {
            EXPECT_EQ(slot(VISION), 0);
            EXPECT_TRUE(std::holds_alternative<UndoStopVision>(newestline()));
        } else {
            EXPECT_EQ(slot(VISION), 1);
            EXPECT_EQ(slot(CAMTARGET), gameid(unit(c.after)));
        }
        for (ObjectRecord* u : {first, second, vazu})
            EXPECT_EQ(parked(u), u == unit(c.parked)) << u->strings[UNITNAME];
    }
}

TEST_F(VisionTest, AMoveSwitchesTheViewOnAndUndoSwitchesItOff) {
    command("idle");
    EXPECT_EQ(slot(VISION), 1);
    EXPECT_EQ(slot(CAMTARGET), gameid(first));
    engine_undo();
    EXPECT_EQ(slot(VISION), 0);
}

} // namespace
} // namespace rg
