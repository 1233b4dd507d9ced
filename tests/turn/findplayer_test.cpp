// The player check's choice of camera: the first 3D unit that holds, in list order.
#include "fixture.hpp"

#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/units.hpp"
#include "turn/status.hpp"

#include <functional>
#include <string>
#include <vector>

namespace rg {
namespace {

constexpr const char* LEGEND = R"(sketch
[legend]
o = rock
r = text_rock
i = text_is
3 = text_3d
[grid]
)";

class FindPlayerTest : public SketchTest {
  protected:
    void sketch(const std::string& rocks) {
        play(std::string(LEGEND) + "ri3.\n....\n" + rocks + "\n");
    }
    static std::vector<ObjectRecord*> rocks() {
        std::vector<ObjectRecord*> out;
        for (ObjectId id : g_units.unitlists["rock"])
            out.push_back(getobject(id));
        return out;
    }
};

// Without a camera the check gives the 3D view the first rock that holds: a broken rock holds
// for nothing, however many follow; a camera already chosen is kept; with no rock holding
// there is no player.
TEST_F(FindPlayerTest, TheCameraGoesToTheFirstUnitThatHolds) {
    struct Case {
        const char* what;
        double camera; // CAMTARGET before the check
        std::function<void(std::vector<ObjectRecord*>&)> mark;
        int expected; // the index of the rock the camera follows, -1 the camera as it was
        bool player;
    };
    const std::vector<Case> cases{
        {"the first of four", 0, [](std::vector<ObjectRecord*>&) {}, 0, true},
        {"no camera yet (0.5)", 0.5, [](std::vector<ObjectRecord*>&) {}, 0, true},
        {"the first broken", 0, [](std::vector<ObjectRecord*>& r) { r[0]->unit.broken = 1; }, 1,
         true},
        {"all but the last broken", 0,
         [](std::vector<ObjectRecord*>& r) {
             for (size_t i = 0; i + 1 < r.size(); ++i)
                 r[i]->unit.broken = 1;
         },
         3, true},
        {"a camera kept", 99, [](std::vector<ObjectRecord*>&) {}, -1, true},
        {"every rock broken", 0,
         [](std::vector<ObjectRecord*>& r) {
             for (ObjectRecord* u : r)
                 u->unit.broken = 1;
         },
         -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sketch("oooo");
        std::vector<ObjectRecord*> r = rocks();
        ASSERT_EQ(r.size(), 4u);
        c.mark(r);
        g_load.spritedata->values[CAMTARGET] = c.camera;
        findplayer();
        const double expected =
            c.expected < 0 ? c.camera : r[static_cast<size_t>(c.expected)]->values[ID];
        EXPECT_EQ(g_load.spritedata->values[CAMTARGET], expected);
        EXPECT_EQ(g_load.generaldata2->values[NOPLAYER], c.player ? 0 : 1);
    }
}

} // namespace
} // namespace rg
