// The examples of the documentation stay true to the catalogue they describe.
#include "fixture.hpp"
#include "level/metadata.hpp"

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace rg {
namespace {

std::string readdoc(const std::string& name) {
    std::ifstream in(std::string(RULEGRID_DATA_DIR) + "/../docs/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

using DocsTest = GameTest;

// Every object line of the map example names the object its tile stands for.
TEST_F(DocsTest, MapExampleNamesTheObjectsOfItsTiles) {
    const std::string doc = readdoc("level-files.md");
    const size_t start = doc.find("rulegrid map 1");
    ASSERT_NE(start, std::string::npos);
    std::istringstream block(doc.substr(start, doc.find("```", start) - start));
    int objects = 0;
    for (std::string line; std::getline(block, line);) {
        // x y layer facing COLUMN,ROW name
        std::istringstream fields(line);
        int x = 0, y = 0, layer = 0, col = -1, row = -1;
        char comma = 0;
        std::string facing, name;
        if (!(fields >> x >> y >> layer >> facing >> col >> comma >> row >> name) || comma != ',')
            continue;
        ++objects;
        std::string named;
        for (const auto& [cls, def] : g_metadata.tileslist)
            if (def.tile.x == col && def.tile.y == row) named = def.name_or_default();
        EXPECT_EQ(named, name) << line;
    }
    EXPECT_GE(objects, 2);
}

// The sketch example's legend names objects of the catalogue.
TEST_F(DocsTest, SketchExampleLegendNamesCatalogueObjects) {
    const std::string doc = readdoc("level-files.md");
    const size_t start = doc.find("[legend]");
    ASSERT_NE(start, std::string::npos);
    std::istringstream block(doc.substr(start, doc.find("[grid]", start) - start));
    std::set<std::string> names;
    for (const auto& [cls, def] : g_metadata.tileslist)
        names.insert(def.name_or_default());
    int checked = 0;
    for (std::string line; std::getline(block, line);) {
        const size_t eq = line.find(" = ");
        if (eq == std::string::npos) continue;
        // NAME[:FACING], NAME[:FACING], ...
        std::istringstream list(line.substr(eq + 3));
        for (std::string item; std::getline(list, item, ',');) {
            item.erase(0, item.find_first_not_of(' '));
            ++checked;
            EXPECT_TRUE(names.count(item.substr(0, item.find(':')))) << line;
        }
    }
    EXPECT_GE(checked, 5);
}

// The README's set-up is its two commands, and it tells a new player what the first one
// shows, which keys play and what the goal is.
TEST(Readme, TellsWhatPlayShowsTheKeysAndTheGoal) {
    std::ifstream in(std::string(RULEGRID_DATA_DIR) + "/../README.md");
    std::vector<std::string> commands;
    std::string text;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("    ", 0) == 0) commands.push_back(line.substr(4));
        text += line + " ";
    }
    EXPECT_EQ(commands, (std::vector<std::string>{"scripts/play.sh", "scripts/test.sh"}));
    for (const char* says :
         {"takes a minute or two: it says so and shows the build's progress", "legend",
          "arrows or WASD move", "space waits", "z undoes", "r restarts", "q quits",
          "make something that is YOU touch something that is WIN"})
        EXPECT_NE(text.find(says), std::string::npos) << says;
}

} // namespace
} // namespace rg
