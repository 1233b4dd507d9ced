#include "engine/boot.hpp"
#include "fixture.hpp"
#include "level/constants.hpp"
#include "level/modsupport.hpp"
#include "level/rulelist.hpp"

#include <gtest/gtest.h>

#include <iterator>
#include <set>

namespace rg {
namespace {

class BootTest : public SketchTest {};

const char* const RULES = R"(sketch
[legend]
v = text_vazu
f = text_flag
i = text_is
y = text_you
w = text_win
[grid]
viy
fiw
)";

// The interface is laid out in tiles of the level's size: timed messages start half a tile
// in and a tile and a half down, and the pause menu's rule list steps 0.8 tiles a line.
TEST_F(BootTest, InterfaceUnitIsTheTileSize) {
    for (int tilesize : {24, 32}) {
        EngineOptions o = engine().options;
        o.tilesize = tilesize;
        engine_reset(o);
        engine_boot();
        engine_installlevelsteps();
        worldinit();
        EXPECT_EQ(g_load.spritedata->values[FIXEDTILESIZE], tilesize);
        EXPECT_EQ(g_load.f_tilesize, tilesize);

        auto drawn = [](const std::string& group) {
            std::vector<std::pair<double, double>> at;
            for (const HostCall& c : engine().calls.since(0))
                if (c.fn == "host_drawtext" && c.text(4) == group)
                    at.push_back({c.num(2), c.num(3)});
            return at;
        };
        timedmessage("Careful");
        const std::vector<std::pair<double, double>> message = {{tilesize * 0.5, tilesize * 1.5}};
        EXPECT_EQ(drawn("timedmessage"), message) << tilesize;

        play(RULES);
        writerules(0, "pause", 400, 100);
        std::set<double> rows;
        for (const auto& [x, y] : drawn("pause"))
            rows.insert(y - 100);
        ASSERT_EQ(rows.size(), 3u) << "the heading and a line per rule, " << tilesize;
        EXPECT_NEAR(*std::next(rows.begin()), 0.8 * tilesize, 1e-9);
        EXPECT_NEAR(*rows.rbegin(), 1.6 * tilesize, 1e-9);
    }
}

} // namespace
} // namespace rg
