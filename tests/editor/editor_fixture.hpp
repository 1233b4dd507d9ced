// An editor over a new empty 20 x 15 room, with helpers that read the grid tables back.
#pragma once

#include "../fixture.hpp"

#include "Editor/editor.hpp"
#include "Editor/editor_undo.hpp"
#include "engine/buttons.hpp"
#include "engine/editorhost.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/unitmap.hpp"
#include "level/units.hpp"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace rg {

// The top menu's shown button of a function id, and a press of it.
inline std::optional<MenuButtonView> shownbutton(const std::string& func) {
    const auto view = engine_menuview();
    if (!view) return std::nullopt;
    for (const MenuButtonView& b : view->buttons)
        if (b.func == func) return b;
    return std::nullopt;
}
inline bool pressshown(const std::string& func) {
    const auto b = shownbutton(func);
    return b && engine_pressbutton(b->id);
}

class EditorTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        engine_installlevelsteps();
        editor_open(nullptr);
    }
    // The class of an object name of the catalogue.
    static std::string C(const std::string& name) { return classof(name); }
    static ObjectRecord& U(ObjectId id) { return *getobject(id); }
    static TileCell tile(int z, int x, int y) { return g_load.map->get(z, x, y); }
    // The top menu's shown button of a function id, and a press of it.
    static std::optional<MenuButtonView> shown(const std::string& func) {
        return shownbutton(func);
    }
    static bool press(const std::string& func) { return pressshown(func); }
    static const EditorUndoGroup& opengroup() { return g_editorundo.undobuffer_editor.front(); }
    // The kinds of the open group's entries, in order.
    static std::vector<std::string> openkinds() {
        std::vector<std::string> out;
        for (const EditorUndoEntry& e : opengroup())
            out.push_back(undokind(e));
        return out;
    }
    // The units of a cell, in unit-map order.
    static std::vector<ObjectId> at(int x, int y) {
        auto it = g_unitmap.unitmap.find(tileid(x, y));
        if (it == g_unitmap.unitmap.end()) return {};
        return {it->second.begin(), it->second.end()};
    }
    static int count(int x, int y, const std::string& name) {
        auto it = g_unitmap.unittypeshere.find(tileid(x, y));
        if (it == g_unitmap.unittypeshere.end()) return 0;
        auto c = it->second.find(name);
        return c == it->second.end() ? 0 : c->second;
    }
    // The grid as a multiset of (class, x, y, layer, facing), plus the tile map's cells.
    using Placed = std::tuple<std::string, int, int, int, int>;
    static std::multiset<Placed> grid() {
        std::multiset<Placed> out;
        for (const ObjectRecord* u : g_units.units)
            out.insert({u->className, static_cast<int>(u->values[XPOS]),
                        static_cast<int>(u->values[YPOS]), static_cast<int>(u->values[LAYER]),
                        static_cast<int>(u->values[DIR])});
        return out;
    }
    static std::vector<std::tuple<int, int, int, int, int, int>> tiles() {
        std::vector<std::tuple<int, int, int, int, int, int>> out;
        for (int z = 0; z < 3; ++z)
            for (int y = 0; y < g_load.roomsizey; ++y)
                for (int x = 0; x < g_load.roomsizex; ++x)
                    if (const TileCell c = g_load.map->get(z, x, y); !c.empty())
                        out.push_back({z, x, y, c.col, c.row, c.dir});
        return out;
    }
    // Every unit of layers 0..2 is once in the unit list, once in its cell's list and counted
    // under its name there.
    static void expectinstep() {
        std::map<ObjectId, int> listed;
        for (const ObjectRecord* u : g_units.units)
            ++listed[u->fixed];
        for (const ObjectRecord* u : g_units.units) {
            const int x = static_cast<int>(u->values[XPOS]), y = static_cast<int>(u->values[YPOS]);
            EXPECT_EQ(listed[u->fixed], 1) << u->className;
            const auto here = at(x, y);
            EXPECT_EQ(std::count(here.begin(), here.end(), u->fixed), 1) << u->className;
            EXPECT_GE(count(x, y, u->strings[UNITNAME]), 1) << u->className;
        }
    }
};

} // namespace rg
