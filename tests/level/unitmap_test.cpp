#include "fixture.hpp"
#include "level/clears.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/undo.hpp"
#include "level/unitmap.hpp"
#include "level/units.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>

namespace rg {
namespace {

class UnitMapTest : public GameTest {
  protected:
    void configure(EngineOptions& o) override {
        o.room_width = 10;
        o.room_height = 8;
    }
    void SetUp() override {
        GameTest::SetUp();
        worldinit();
        clearunits();
    }
    static ObjectId make(const std::string& name, int x, int y, int dir = 0) {
        return create(name, x, y, dir).first;
    }
    static std::vector<ObjectId> cell(int x, int y) {
        auto it = g_unitmap.unitmap.find(tileid(x, y));
        return it == g_unitmap.unitmap.end() ? std::vector<ObjectId>{} : it->second;
    }
    static int count(int x, int y, const std::string& name) {
        auto it = g_unitmap.unittypeshere.find(tileid(x, y));
        if (it == g_unitmap.unittypeshere.end()) return 0;
        auto c = it->second.find(name);
        return c == it->second.end() ? 0 : c->second;
    }
    static bool registered(ObjectId id) {
        return std::any_of(g_units.units.begin(), g_units.units.end(),
                           [id](const ObjectRecord* r) { return r->fixed == id; });
    }
    static size_t alerts(const std::string& text) {
        const auto& log = engine().log;
        return static_cast<size_t>(std::count(log.begin(), log.end(), text));
    }
};

TEST_F(UnitMapTest, CellListsAndCounts) {
    addunitmap(900, 2, 2, "rock");
    addunitmap(900, 2, 2, "rock");
    EXPECT_EQ(cell(2, 2), std::vector<ObjectId>{900});
    EXPECT_EQ(count(2, 2, "rock"), 1);

    ObjectId a = make("rock", 3, 3);
    ObjectId b = make("vazu", 3, 3);
    // A turn in place through update puts the unit at the end of its cell's list.
    updateunitmap(a, 3, 3, 3, 3, "rock");
    EXPECT_EQ(cell(3, 3), (std::vector<ObjectId>{b, a}));
    EXPECT_EQ(count(3, 3, "rock"), 1);

    update(a, 4, 3);
    update(b, 4, 4);
    EXPECT_TRUE(g_unitmap.unitmap.count(tileid(3, 3)));
    EXPECT_TRUE(cell(3, 3).empty());
    EXPECT_FALSE(g_unitmap.unittypeshere.at(tileid(3, 3)).count("rock"));
    EXPECT_EQ(mapcells(), 3) << "an empty list left behind does not count";

    // From a cell with no list, the unit still enters its new cell.
    updateunitmap(901, 7, 7, 5, 5, "key");
    EXPECT_EQ(cell(5, 5), std::vector<ObjectId>{901});
    EXPECT_FALSE(g_unitmap.unitmap.count(tileid(7, 7)));
}

TEST_F(UnitMapTest, AMoveCarriesItsNameCountToTheNewCell) {
    const ObjectId a = make("rock", 2, 2), b = make("rock", 2, 2), c = make("rock", 4, 2);
    struct Step {
        ObjectId id;
        int x, y;
        int from, to; // the rock counts of the cell left and the cell entered afterwards
    };
    const Step steps[] = {
        {a, 3, 2, 1, 1}, // from a shared cell onto an empty one
        {b, 4, 2, 0, 2}, // the last rock of a cell onto a cell with a rock
        {a, 4, 2, 0, 3}, // and the same once more
        {c, 5, 2, 2, 1}, // one of three onto an empty cell
    };
    for (const Step& s : steps) {
        const ObjectRecord* u = getobject(s.id);
        const int ox = static_cast<int>(u->values[XPOS]), oy = static_cast<int>(u->values[YPOS]);
        update(s.id, s.x, s.y);
        EXPECT_EQ(count(ox, oy, "rock"), s.from) << ox << "," << oy;
        EXPECT_EQ(count(s.x, s.y, "rock"), s.to) << s.x << "," << s.y;
    }
    EXPECT_EQ(cell(4, 2), (std::vector<ObjectId>{b, a}));
    EXPECT_EQ(cell(5, 2), std::vector<ObjectId>{c});
}

TEST_F(UnitMapTest, SetunitmapRebuildsInRegistrationOrder) {
    ObjectId a = make("rock", 3, 3);
    ObjectId b = make("vazu", 3, 3);
    ObjectId c = make("rock", 5, 2);
    updateunitmap(a, 3, 3, 3, 3, "rock");
    ASSERT_EQ(cell(3, 3), (std::vector<ObjectId>{b, a}));
    setunitmap();
    EXPECT_EQ(cell(3, 3), (std::vector<ObjectId>{a, b}));
    EXPECT_EQ(cell(5, 2), std::vector<ObjectId>{c});
    EXPECT_EQ(count(3, 3, "rock"), 1);
    EXPECT_EQ(count(3, 3, "vazu"), 1);
    EXPECT_EQ(mapcells(), 2);
}

TEST_F(UnitMapTest, SetunitmapKeepsAtMostTheSameNameLimitPerCell) {
    struct Case {
        const char* world;
        const char* base;
        const char* level;
        int kept;
    };
    const Case cases[] = {
        {"mypack", "basepack", "89level", 6},   {"basepack", "basepack", "1level", 6},
        {"basepack", "basepack", "89level", 3}, {"basepack", "basepack", "33level", 3},
        {"tovi_m", "basepack", "33level", 2},   {"tovi_m", "tovi_m", "89level", 2},
        {"tovi_m", "basepack", "5level", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.world) + "/" + c.level);
        clearunits();
        g_load.generaldata->strings[WORLD] = c.world;
        g_load.generaldata->strings[BASEWORLD] = c.base;
        g_load.generaldata->strings[CURRLEVEL] = c.level;
        std::vector<ObjectId> rocks;
        for (int i = 0; i < 8; ++i)
            rocks.push_back(make("rock", 4, 4));
        ObjectId other = make("vazu", 4, 4);
        g_undo.undobuffer.front().lines.clear();
        g_undo.updateundo = false;

        setunitmap();
        const std::vector<ObjectId> kept(rocks.begin(), rocks.begin() + c.kept);
        std::vector<ObjectId> expect = kept;
        expect.push_back(other);
        EXPECT_EQ(cell(4, 4), expect);
        EXPECT_EQ(count(4, 4, "rock"), c.kept);
        EXPECT_EQ(g_units.units.size(), static_cast<size_t>(c.kept + 1));
        const auto& ls = g_undo.undobuffer.front().lines;
        ASSERT_EQ(ls.size(), static_cast<size_t>(8 - c.kept));
        for (size_t i = 0; i < ls.size(); ++i) {
            const ObjectId gone = rocks[static_cast<size_t>(c.kept) + i];
            EXPECT_EQ(getobject(gone), nullptr);
            // Newest line first: the last unit removed stands in front.
            EXPECT_EQ(undoline<UndoRemove>(ls[ls.size() - 1 - i])->name, "rock");
        }
        EXPECT_FALSE(g_undo.updateundo);
        EXPECT_TRUE(g_units.deleted.empty());
    }
}

TEST_F(UnitMapTest, LevelEntrancesAreExemptFromTheLimit) {
    LevelIconData d;
    d.levelfile = "2level";
    for (int i = 0; i < 8; ++i)
        create("level", 3, 3, 0, {}, {}, 0, false, d);
    setunitmap();
    EXPECT_EQ(cell(3, 3).size(), 8u);
    EXPECT_EQ(count(3, 3, "level"), 8);
}

class UnitMapSmallRoomTest : public UnitMapTest {
  protected:
    void configure(EngineOptions& o) override {
        o.room_width = 5;
        o.room_height = 4;
    }
};

TEST_F(UnitMapSmallRoomTest, LevelborderMakesTheRingOfEdges) {
    g_load.spritedata->values[TILEMULT] = 2;
    g_load.spritedata->values[SPRITEMULT] = 1.5;
    const size_t mark = engine().calls.mark();

    levelborder(true, 100, 50);
    ASSERT_EQ(g_unitmap.edgetiles.size(), 14u);
    int ring = 0;
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 4; ++y) {
            const bool border = x == 0 || y == 0 || x == 4 || y == 3;
            const TileCell t = g_load.map->get(0, x, y);
            EXPECT_EQ(!t.empty(), border) << x << "," << y;
            if (border) {
                EXPECT_EQ(t.col, 0);
                EXPECT_EQ(t.row, 0);
                ++ring;
            }
        }
    EXPECT_EQ(ring, 14);
    // Column by column, and within a column row by row.
    const ObjectRecord* first = getobject(g_unitmap.edgetiles[0]);
    const ObjectRecord* second = getobject(g_unitmap.edgetiles[1]);
    EXPECT_EQ(first->className, "edge");
    EXPECT_EQ(std::make_pair(first->values[XPOS], first->values[YPOS]), std::make_pair(0.0, 0.0));
    EXPECT_EQ(std::make_pair(second->values[XPOS], second->values[YPOS]), std::make_pair(0.0, 1.0));
    EXPECT_EQ(second->values[ONLINE], 1);
    EXPECT_EQ(second->values[POSITIONING], 20);
    EXPECT_EQ(second->layer, 1);
    const double cellpx = g_load.tilesize * 2;
    EXPECT_EQ(second->x, 100 + 0.5 * cellpx);
    EXPECT_EQ(second->y, 50 + 1.5 * cellpx);
    EXPECT_EQ(second->scaleX, 3);
    EXPECT_EQ(second->scaleY, 3);
    size_t coloured = 0;
    for (const HostCall& call : engine().calls.since(mark))
        if (call.fn == "host_setcolour") ++coloured;
    EXPECT_EQ(coloured, 14u);
    // Edges are no units.
    EXPECT_TRUE(g_units.units.empty());
    EXPECT_TRUE(g_unitmap.unitmap.empty());
}

TEST_F(UnitMapTest, AShrunkRoomDropsUnitsOnItsNewBorder) {
    ObjectId stays = make("rock", 6, 4, 2);
    ObjectId right = make("rock", 7, 2);
    ObjectId below = make("vazu", 2, 5);
    ObjectId beyond = make("key", 8, 6);
    g_load.map->set(0, 1, 1, 3, 4);

    updateroomsize(g_load.tilesize, 8, 6);
    EXPECT_EQ(g_load.roomsizex, 8);
    EXPECT_EQ(g_load.roomsizey, 6);
    EXPECT_EQ(g_load.map->width(), 8);
    EXPECT_EQ(g_load.map->height(), 6);
    EXPECT_EQ(g_load.map->get(0, 1, 1).col, 3) << "shared cells keep their tiles";
    EXPECT_TRUE(registered(stays));
    for (ObjectId id : {right, below, beyond}) {
        EXPECT_FALSE(registered(id));
        EXPECT_NE(getobject(id), nullptr) << "outside the editor the host keeps the object";
    }
    EXPECT_EQ(cell(6, 4), std::vector<ObjectId>{stays});
    EXPECT_EQ(mapcells(), 1);
    // The facing of a unit that stays is recorded again in its layer's direction cells.
    EXPECT_EQ(g_load.map->get(static_cast<int>(getobject(stays)->values[LAYER]), 6, 4).dir, 2);
}

TEST_F(UnitMapTest, AResizedRoomAppliesTheSameNameLimit) {
    for (int i = 0; i < 8; ++i)
        make("rock", 3, 3);
    g_undo.undobuffer.front().lines.clear();
    updateroomsize();
    EXPECT_EQ(cell(3, 3).size(), 6u);
    EXPECT_EQ(count(3, 3, "rock"), 6);
    EXPECT_EQ(g_undo.undobuffer.front().lines.size(), 2u);
}

TEST_F(UnitMapTest, UpdatescreenMovesTheRoomCorner) {
    updatescreen(12.5, 40);
    EXPECT_EQ(g_load.Xoffset, 12.5);
    EXPECT_EQ(g_load.Yoffset, 40);
}

TEST_F(UnitMapTest, PoscorrectTurnsAndZoomsAroundTheRoomCentre) {
    // A 9 x 7 room has a middle cell, (4, 3).
    g_load.roomsizex = 9;
    g_load.roomsizey = 7;
    g_load.Xoffset = 10;
    g_load.Yoffset = 20;
    const double ts = g_load.tilesize;
    const double cx = 10 + 4.5 * ts, cy = 20 + 3.5 * ts;
    ObjectId ground = make("rock", 5, 3);
    ObjectId floating = make("rock", 5, 3);
    ObjectId done = make("rock", 5, 3);
    getobject(floating)->values[FLOAT] = 1;
    getobject(done)->values[FLOAT] = 2;
    getobject(floating)->y = 7;
    getobject(done)->x = getobject(done)->y = 3;

    poscorrect(ground, 90, 1, 0);
    poscorrect(floating, 90, 1, 0);
    poscorrect(done, 90, 1, 0);
    EXPECT_NEAR(getobject(ground)->x, cx, 1e-9);
    EXPECT_NEAR(getobject(ground)->y, cy - ts, 1e-9) << "one cell above the centre";
    EXPECT_NEAR(getobject(floating)->x, cx, 1e-9);
    EXPECT_EQ(getobject(floating)->y, 7);
    EXPECT_EQ(getobject(done)->x, 3);
    EXPECT_EQ(getobject(done)->y, 3);

    // No rotation and zoom 1 give the cell's own centre; the offset moves ground units down.
    poscorrect(ground, 0, 1, 2);
    EXPECT_NEAR(getobject(ground)->x, 10 + 5.5 * ts, 1e-9);
    EXPECT_NEAR(getobject(ground)->y, 20 + 3.5 * ts + 2, 1e-9);
    poscorrect(ground, 0, 2, 0);
    EXPECT_NEAR(getobject(ground)->x, cx + 2 * ts, 1e-9);

    // An even side has its centre between two cells.
    g_load.roomsizex = 10;
    poscorrect(ground, 0, 1, 0);
    EXPECT_NEAR(getobject(ground)->x, 10 + 5.5 * ts, 1e-9);

    // In the 3D view only high layers move, and only without the 3D correction.
    const double before = getobject(ground)->x;
    g_load.spritedata->values[VISION] = 1;
    poscorrect(ground, 90, 1, 0);
    EXPECT_EQ(getobject(ground)->x, before);

    poscorrect(4242, 0, 1, 0);
    EXPECT_EQ(alerts("Poscorrect: unitid 4242 isn't valid!"), 1u);
}

// A cell placed again, after other cells, rotations and room sizes, lands on exactly the
// point a first placement there gives: the turn remembered for a cell is never another's.
TEST_F(UnitMapTest, PoscorrectPlacesAUnitAgainExactlyAsAtFirst) {
    g_load.Xoffset = 3;
    g_load.Yoffset = 5;
    const ObjectId rock = make("rock", 1, 1);
    ObjectRecord& r = *getobject(rock);
    struct Place {
        int roomx, roomy;
        double x, y, rotation, zoom;
    };
    const std::vector<Place> places = {
        {9, 7, 2, 1, 0, 1},    {9, 7, 2, 1, 90, 1},  {9, 7, 2, 1, 0, 1.5}, {9, 7, 6, 5, 33, 1},
        {10, 7, 2, 1, 0, 1},   {10, 8, 2, 1, 90, 1}, {9, 7, 4, 3, 45, 1},  {9, 7, 2.5, 1, 0, 1},
        {9, 7, -1, 1, 270, 1}, {9, 7, 9, 6, 0, 1},   {9, 7, 2, 1, -0.0, 1}};
    const auto place = [&](const Place& p) {
        g_load.roomsizex = p.roomx;
        g_load.roomsizey = p.roomy;
        r.values[XPOS] = p.x;
        r.values[YPOS] = p.y;
        poscorrect(rock, p.rotation, p.zoom, 0);
        return std::pair(r.x, r.y);
    };
    std::vector<std::pair<double, double>> first;
    for (const Place& p : places) {
        g_unitmap.cellturns.clear();
        first.push_back(place(p));
    }
    g_unitmap.cellturns.clear();
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < places.size(); ++i) {
            const auto [x, y] = place(places[i]);
            // Bit for bit: a product placed twice must not move by a rounding.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(x), std::bit_cast<std::uint64_t>(first[i].first))
                << "place " << i << " round " << round;
            EXPECT_EQ(std::bit_cast<std::uint64_t>(y),
                      std::bit_cast<std::uint64_t>(first[i].second))
                << "place " << i << " round " << round;
        }
}

// A cell placed again after one part of the room frame changed lands where a first placement
// in the new frame does, never on the point remembered for the old frame. The cell is on the
// top row, so a wider room files it at the same place of the memo.
TEST_F(UnitMapTest, PoscorrectFollowsEveryChangeOfTheRoomFrame) {
    g_load.roomsizex = 9;
    g_load.roomsizey = 7;
    g_load.Xoffset = 3;
    g_load.Yoffset = 5;
    ObjectRecord& rock = *getobject(make("rock", 2, 0));
    double rotation = 0, zoom = 1, offset = 0;
    const auto bits = [](std::pair<double, double> p) {
        return std::pair(std::bit_cast<std::uint64_t>(p.first),
                         std::bit_cast<std::uint64_t>(p.second));
    };
    const auto place = [&] {
        poscorrect(rock, rotation, zoom, offset);
        return bits({rock.x, rock.y});
    };
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const std::vector<Change> changes = {
        {"corner x", [] { g_load.Xoffset = 17; }},
        {"corner y", [] { g_load.Yoffset = -4; }},
        {"tile size", [] { g_load.tilesize += 8; }},
        {"tile multiplier", [] { g_load.spritedata->values[TILEMULT] = 2; }},
        {"rotation", [&] { rotation = 90; }},
        {"zoom", [&] { zoom = 1.5; }},
        {"room width", [] { g_load.roomsizex = 11; }},
        {"room height", [] { g_load.roomsizey = 9; }},
        {"ground offset", [&] { offset = 3; }},
        {"rotation back", [&] { rotation = 0; }},
    };
    auto before = place();
    for (const Change& c : changes) {
        c.apply();
        const auto again = place();
        g_unitmap.cellturns.clear();
        const auto fresh = place();
        EXPECT_EQ(again, fresh) << c.what;
        EXPECT_NE(fresh, before) << c.what << " should move the unit";
        before = fresh;
    }
}

TEST_F(UnitMapTest, Stringintable) {
    EXPECT_TRUE(stringintable("up", {"right", "up"}));
    EXPECT_FALSE(stringintable("down", {"right", "up"}));
    EXPECT_FALSE(stringintable("up", {}));
}

// The forms that take a unit's name as its word id keep the same cells and counts as those that
// take it as text, whichever of the two counted the unit in.
TEST_F(UnitMapTest, IdAndTextFormsKeepTheSameCells) {
    const WordId rock = wordid("rock"), vazu = wordid("vazu");
    struct Step {
        bool byid;
        ObjectId id;
        int ox, oy, x, y; // ox < 0: the unit is added, not moved
        WordId name;
    };
    const Step steps[] = {
        {true, 900, -1, -1, 2, 2, rock},  // added by id
        {false, 901, -1, -1, 2, 2, rock}, // added by text
        {true, 900, -1, -1, 2, 2, rock},  // added again: counted once
        {true, 902, -1, -1, 2, 2, vazu},  // another name
        {false, 900, 2, 2, 3, 2, rock},   // moved by text
        {true, 901, 2, 2, 3, 2, rock},    // moved by id
        {true, 900, 3, 2, 3, 2, rock},    // turned in place: to the end of its cell
        {false, 902, 2, 2, 3, 2, vazu},   // moved by text
    };
    for (const Step& s : steps) {
        const std::string& text = wordtext(s.name);
        if (s.ox < 0 && s.byid)
            addunitmap(s.id, s.x, s.y, s.name);
        else if (s.ox < 0)
            addunitmap(s.id, s.x, s.y, text);
        else if (s.byid)
            updateunitmap(s.id, s.ox, s.oy, s.x, s.y, s.name);
        else
            updateunitmap(s.id, s.ox, s.oy, s.x, s.y, text);
    }
    EXPECT_TRUE(cell(2, 2).empty());
    EXPECT_TRUE(g_unitmap.unittypeshere.at(tileid(2, 2)).empty());
    EXPECT_EQ(cell(3, 2), (std::vector<ObjectId>{901, 900, 902}));
    EXPECT_EQ(count(3, 2, "rock"), 2);
    EXPECT_EQ(count(3, 2, "vazu"), 1);

    // Counted out by the other form than it was counted in.
    uncountname(tileid(3, 2), "rock");
    uncountname(tileid(3, 2), vazu);
    EXPECT_EQ(count(3, 2, "rock"), 1);
    EXPECT_EQ(count(3, 2, "vazu"), 0);
    countname(tileid(3, 2), "vazu");
    uncountname(tileid(3, 2), rock);
    EXPECT_EQ(count(3, 2, "rock"), 0);
    EXPECT_EQ(count(3, 2, "vazu"), 1);
    EXPECT_EQ(g_unitmap.unittypeshere.at(tileid(3, 2)).size(), 1u);
}

} // namespace
} // namespace rg
