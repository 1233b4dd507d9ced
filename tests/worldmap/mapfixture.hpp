// Small fixture maps for the map tests: a level file and its map written into a pack of the
// player's folder, with a save slot, built by the host's level steps.
#pragma once

#include "../fixture.hpp"

#include "level/constants.hpp"
#include "level/units.hpp"
#include "worldmap/map.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace rg {

// Tile-sheet positions of the catalogue objects the fixtures use.
inline constexpr const char* ROCK = "5,0";
inline constexpr const char* FLAG = "9,0";
inline constexpr const char* VAZU = "1,0";
inline constexpr const char* CURSOR = "0,3";

class MapTest : public SketchTest {
  protected:
    void SetUp() override {
        SketchTest::SetUp();
        g_map = {};
    }
    // One object line of a map.
    static std::string obj(int x, int y, const char* tile, const char* facing = "right") {
        return std::to_string(x) + " " + std::to_string(y) + " 0 " + facing + " " + tile + "\n";
    }
    void levelfile(const std::string& level, const std::string& text,
                   const std::string& pack = "p") {
        writeuserfile("Worlds/" + pack + "/" + level + ".ld", text);
    }
    void save(const std::string& text) { writeuserfile("Saves/0qo.qo", text); }
    // Builds the map "map" of the pack: its level file, its objects (a 9 x 7 room unless
    // given), with the save slot bound as it stands in the player's folder.
    void build(const std::string& ld, const std::string& objects, const std::string& pack = "p",
               const std::string& size = "9 7") {
        levelfile("map", ld, pack);
        writeuserfile("Worlds/" + pack + "/map.l", "rulegrid map 1\nsize " + size + "\n" + objects);
        rebuild(pack);
    }
    // Builds the map again from its files, as a return to it does.
    void rebuild(const std::string& pack = "p") {
        host_setfile("save", "Data/Saves/0qo.qo");
        std::string error;
        auto level = readlevel((user / "Worlds" / pack / "map.ld").string(), error);
        ASSERT_TRUE(level) << error;
        level->pack = pack;
        engine_playlevel(*level);
    }
    static std::string saved(const std::string& key, const std::string& pack = "p") {
        return host_read("save", pack, key);
    }
    // Registered units on a cell, in cell order.
    static std::vector<ObjectRecord*> at(int x, int y) {
        std::vector<ObjectRecord*> out;
        for (ObjectId id : findallhere(x, y))
            out.push_back(getobject(id));
        return out;
    }
    static ObjectRecord* first(int x, int y) {
        auto units = at(x, y);
        return units.empty() ? nullptr : units.front();
    }
    static ObjectRecord* pathrecord(int x, int y) {
        auto ids = host_findpaths(x, y);
        return ids.empty() ? nullptr : getobject(ids.front());
    }
    static double state(int x, int y) {
        ObjectRecord* u = first(x, y);
        return u ? u->values[COMPLETED] : -99;
    }
    // Log lines that contain a text.
    static size_t loglines(const std::string& text) {
        const auto& log = engine().log;
        return static_cast<size_t>(std::count_if(log.begin(), log.end(), [&](const std::string& l) {
            return l.find(text) != std::string::npos;
        }));
    }
};

} // namespace rg
