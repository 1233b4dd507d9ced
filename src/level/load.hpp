// Start-up and the level build: init, the editor records, packs and their first level, and
// the entries the host calls while it builds a level.
#pragma once

#include "host/object.hpp"
#include "host/tilemap.hpp"

#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace rg {

struct ConditionWordData {
    bool arguments = false; // true for infix conditions
    std::vector<int> argtype;
    std::optional<std::vector<std::string>> argextra;
};

using RuleTriple = std::array<std::string, 3>;

struct LoadState {
    // Host objects wrapped by init and setupmenu.
    TileMap* map = nullptr;
    ObjectRecord* generaldata = nullptr;
    ObjectRecord* generaldata2 = nullptr;
    ObjectRecord* generaldata3 = nullptr;
    ObjectRecord* generaldata4 = nullptr;
    ObjectRecord* generaldata5 = nullptr;
    ObjectRecord* spritedata = nullptr;
    ObjectRecord* vardata = nullptr;
    ObjectRecord* editor = nullptr;
    ObjectRecord* editor2 = nullptr;
    ObjectRecord* editor3 = nullptr;
    ObjectRecord* editor4 = nullptr;
    ObjectRecord* editor_selector = nullptr;
    ObjectRecord* editor_placer = nullptr;

    int roomsizex = 0, roomsizey = 0; // border ring included
    int tilesize = 0;
    double Xoffset = 0, Yoffset = 0;
    int screenw = 0, screenh = 0;
    double f_tilesize = 0;

    // Limits, set once.
    int unitlimit = 2000;
    int movelimit = 15000;
    int levellimit = 120;
    int selection_vwidth = 50;

    std::map<std::string, std::string> tilereference;    // "col,row" -> object class
    std::map<std::string, std::string> unitreference;    // object name -> object class
    std::map<std::string, std::string> objectpalette;    // object name -> class (changed classes)
    std::map<std::string, ConditionWordData> conditions; // class of a condition word -> data
    std::map<std::string, std::vector<std::string>> customobjects; // class -> custom words
    std::set<std::string> cobjects;                                // every custom word of the level
    bool cobjects_set = false; // the set has been built for this level
    std::vector<RuleTriple> baserulelist;
};
extern LoadState g_load;

void init(int tilemapid, int roomw, int roomh, int tilesize, double xoffset, double yoffset,
          ObjectId gd1, ObjectId gd2, ObjectId gd3, ObjectId gd4, ObjectId gd5,
          ObjectId spritedataid, ObjectId vardataid, int screenw, int screenh);
void resetlogrules();
void setupbaserules();
void setupmenu(ObjectId e1, ObjectId e2, ObjectId e3, ObjectId e4, ObjectId selector,
               ObjectId placer, bool keepmenu = false);
void generatetiles();
void worldinit();
void firstlevel();
void createobjectpalette();
void loadpathgate();
// Object class to create for a tile of the level being built, or "error"; "" for no object.
std::string loadtile(int x, int y);
std::string loadtile_oldlevel(int x, int y);
void loadcustomobjects(const std::string& text);
void createcobjectlist();

} // namespace rg
