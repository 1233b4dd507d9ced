/*
 * Checks the text that records what stands around a level entrance, along with the helpers for
 * finding units, empty tiles, solidity, captions and tile data. Most tests play a small sketch,
 * which fills the unit map and unit lists, and then query those globals. For the surrounds,
 * getlevelsurrounds writes a comma-separated text into generaldata2 and parsesurrounds reads it
 * back from there, or from a text passed to it. The host's call log serves to check alerts and
 * drawn text, counted from a mark taken before the call.
 */
#include "level/surrounds.hpp"

#include "engine/level.hpp"
#include "fixture.hpp"
#include "level/changes.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/random.hpp"
#include "level/tools.hpp"
#include "level/unitmap.hpp"
#include "level/units.hpp"
#include "rules/features.hpp"
#include "rules/groups.hpp"
#include "rules/rules.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace rg {
namespace {

class SurroundsTest : public SketchTest {
  protected:
    // A level entrance standing on a map cell.
    ObjectId entrance(int x, int y, int dir) {
        // Position and direction go into the values before addunit, so that the unit is registered
        // with its cell already known. Tests call this after play, on top of the sketch's own
        // units.
        const ObjectId id = host_emptycreate("level", x, y);
        ObjectRecord* r = getobject(id);
        r->values[XPOS] = x;
        r->values[YPOS] = y;
        r->values[DIR] = dir;
        addunit(id);
        return id;
    }
    ObjectId unitnamed(const std::string& name) {
        // Gives the first unit of that name, or 0 when the name has no list or an empty one, so a
        // misspelt name shows up as id 0 rather than as a crash.
        auto it = g_units.unitlists.find(name);
        return it == g_units.unitlists.end() || it->second.empty() ? 0 : it->second.front();
    }
    std::vector<std::string> alerts(size_t mark) const {
        std::vector<std::string> out;
        for (const HostCall& c : engine().calls.since(mark))
            if (c.fn == "host_alert") out.push_back(c.text(0));
        return out;
    }
    using Names = std::optional<std::vector<std::string>>;
};

// Tile (x, y) is grid column x - 1, row y - 1.
const char* const AROUND = R"(sketch
[legend]
R = rock
t = text_is
[grid]
....
..R.
.t..
)";

// A corner case in small: vazu stands in the top left cell, rock and flag share the cell to its
// right, and the text unit is below. X puts two units on one tile, in the order named.
const char* const EDGE = R"(sketch
[legend]
V = vazu
X = rock, flag
v = text_vazu
[grid]
VX.
v..
)";

// The leading number is the entrance's direction, and each label is followed by the names on that
// cell or by "-". From (2, 2) the rock at (3, 2) falls under r and the text at (2, 3) under d. The
// entrance's own cell differs: nothing follows o, not even "-".
TEST_F(SurroundsTest, WritesTheEntranceNeighboursInTheFixedOrder) {
    play(AROUND);
    const ObjectId lv = entrance(2, 2, 0);
    getlevelsurrounds(lv);
    // A text unit is "text" whatever its word; the entrance alone on its cell names nothing.
    EXPECT_EQ(g_load.generaldata2->strings[LEVELSURROUNDS],
              "0,r,rock,u,-,l,-,d,text,dr,-,ur,-,ul,-,dl,-,o,");
}

// From (1, 1) the cells above and to the left lie outside the grid and read "-" like empty ones.
// The entrance is left out of its own cell, where vazu remains.
TEST_F(SurroundsTest, EdgeCellsGiveNoUnitsAndSharedCellsKeepUnitMapOrder) {
    play(EDGE);
    const ObjectId lv = entrance(1, 1, 3);
    getlevelsurrounds(lv);
    EXPECT_EQ(g_load.generaldata2->strings[LEVELSURROUNDS],
              "3,r,rock,flag,u,-,l,-,d,text,dr,-,ur,-,ul,-,dl,-,o,vazu,");
}

// The expected names are rebuilt from the unit map instead of being typed in, so writer and parser
// are checked together on both sketches.
TEST_F(SurroundsTest, TheWrittenTextReadsBackAsTheCellsAround) {
    for (const char* level : {AROUND, EDGE}) {
        play(level);
        const ObjectId lv = entrance(2, 1, 1);
        getlevelsurrounds(lv);
        const ParsedSurrounds p = parsesurrounds();
        EXPECT_EQ(p.dir, 1);
        for (size_t i = 0; i < surround_labels.size(); ++i) {
            std::vector<std::string> want;
            // surround_labels and dirs_diagonals run in parallel: the label at i names the cell at
            // offset i, the last being the entrance's own.
            const int x = 2 + dirs_diagonals[i].x, y = 1 + dirs_diagonals[i].y;
            auto cell = g_unitmap.unitmap.find(tileid(x, y));
            if (cell == g_unitmap.unitmap.end() || cell->second.empty())
                want = {"-"};
            else
                for (ObjectId id : cell->second)
                    if (id != lv) want.push_back(getname(*getobject(id)));
            const Names* got = p.list(surround_labels[i]);
            ASSERT_NE(got, nullptr);
            // A label with no names parses to an absent list, which is what the own cell gives
            // when only the entrance is there; it is compared as an empty list.
            EXPECT_EQ(got->value_or(std::vector<std::string>{}), want) << surround_labels[i];
        }
    }
}

// A "-" is kept as an ordinary name, so a reader can tell a cell noted as empty from a label with
// nothing after it, as with o here.
TEST_F(SurroundsTest, ParsesTheExampleText) {
    const ParsedSurrounds p = parsesurrounds("0,r,rock,u,-,l,-,d,text,dr,-,ur,-,ul,-,dl,-,o,");
    EXPECT_EQ(p.dir, 0);
    EXPECT_EQ(p.r, Names({"rock"}));
    EXPECT_EQ(p.d, Names({"text"}));
    for (const char* label : {"u", "l", "dr", "ur", "ul", "dl"})
        EXPECT_EQ(*p.list(label), Names({"-"})) << label;
    EXPECT_FALSE(p.o.has_value());
}

TEST_F(SurroundsTest, LabelsAreTakenOnlyInTheirOrder) {
    // "junk" comes before any label; the "u" after "r" is the next label, not a name; once
    // "o" is reached every field is a name; empty fields are no names.
    const ParsedSurrounds p = parsesurrounds("x,junk,r,u,rock,,l,d,dr,ur,ul,dl,o,l,r,");
    EXPECT_FALSE(p.dir.has_value());
    EXPECT_FALSE(p.r.has_value());
    EXPECT_EQ(p.u, Names({"rock"}));
    EXPECT_FALSE(p.l.has_value());
    EXPECT_EQ(p.o, Names({"l", "r"}));
    EXPECT_EQ(p.list("x"), nullptr);
}

// list() gives null only for an unknown label. For a known one it points to a list that may be
// absent, so the pointer can be followed here even though nothing was parsed.
TEST_F(SurroundsTest, AnEmptyTextParsesToNothing) {
    g_load.generaldata2->strings[LEVELSURROUNDS] = "";
    const ParsedSurrounds p = parsesurrounds();
    EXPECT_FALSE(p.dir.has_value());
    for (const char* label : surround_labels)
        EXPECT_FALSE(p.list(label)->has_value()) << label;
}

TEST_F(SurroundsTest, FindsUnitsOnACellByFullName) {
    play(EDGE);
    const ObjectId rock = unitnamed("rock"), flag = unitnamed("flag");
    // Without a name the search returns all units on the cell, in the order they stand there.
    EXPECT_EQ(findunitat(std::nullopt, 2, 1), (std::vector<ObjectId>{rock, flag}));
    EXPECT_EQ(findunitat("flag", 2, 1), (std::vector<ObjectId>{flag}));
    EXPECT_EQ(findunitat("text_vazu", 1, 2).size(), 1u);
    EXPECT_TRUE(findunitat("text", 1, 2).empty()); // the full name, not the rule name
    EXPECT_TRUE(findunitat(std::nullopt, 3, 2).empty());
    EXPECT_TRUE(findunitat(std::nullopt, -1, 1).empty());
}

// The sketch is three columns by two rows. Its occupied cells are (1, 1), (2, 1) and (1, 2), and
// the rest come with column 2 finished before column 3.
TEST_F(SurroundsTest, EmptyTilesAreThePlayfieldCellsWithoutUnitsColumnByColumn) {
    play(EDGE);
    EXPECT_EQ(getemptytiles(), (std::vector<Vec2>{{2, 2}, {3, 1}, {3, 2}}));
}

TEST_F(SurroundsTest, SolidMeansOneOfTheBlockingEffects) {
    play(EDGE);
    const ObjectId rock = unitnamed("rock");
    const std::vector<std::pair<std::string, bool>> cases = {
        {"push", true}, {"pull", true}, {"move", true},  {"you", true},
        {"you2", true}, {"3d", true},   {"stop", false}, {"win", false}};
    for (const auto& [effect, solid] : cases) {
        // Cleared for each effect, since a "push" left from the first case would keep rock solid
        // when "stop" and "win" are tried.
        g_features = {};
        addbaserule("rock", "is", effect);
        EXPECT_EQ(issolid(rock), solid) << effect;
        EXPECT_FALSE(issolid(unitnamed("flag"))) << effect;
    }
    EXPECT_FALSE(issolid(0));
}

TEST_F(SurroundsTest, WordChangesAskForARebuildOnlyForListedUnits) {
    play(EDGE);
    const ObjectId rock = unitnamed("rock"), flag = unitnamed("flag"), vazu = unitnamed("vazu");
    g_rules.wordunits = {{rock, {}}};
    g_rules.wordrelatedunits = {{vazu, {}}};
    const std::vector<std::pair<ObjectId, int>> cases = {{flag, 0}, {rock, 1}, {vazu, 1}};
    for (const auto& [id, want] : cases) {
        // Reset for each unit, because a request made for one unit would otherwise still stand
        // when the next is checked. Being listed in either wordunits or wordrelatedunits is
        // enough.
        g_rules.updatecode = 0;
        checkwordchanges(id, "ignored");
        EXPECT_EQ(g_rules.updatecode, want) << id;
    }
}

TEST_F(SurroundsTest, FindUnitsByNameAndGroup) {
    play(EDGE);
    const ObjectId rock = unitnamed("rock"), flag = unitnamed("flag");
    // The conditions are not tested by findunits but handed on with each unit found, for the
    // caller to judge.
    const CondList conds = {{"near", {"vazu"}}};
    const std::vector<WordUnit> rocks = findunits("rock", conds);
    ASSERT_EQ(rocks.size(), 1u);
    EXPECT_EQ(rocks[0].id, rock);
    ASSERT_EQ(rocks[0].conds.size(), 1u);
    EXPECT_EQ(rocks[0].conds[0].word, "near");

    // The group's members are found through groupmembers, and their units come out with the last
    // member first: flag before rock, although rock is listed first.
    g_groups.groupmembers = {{"rock", {}, "group", false}, {"flag", {}, "group", false}};
    std::vector<ObjectId> ids;
    for (const WordUnit& w : findunits("group", {}))
        ids.push_back(w.id);
    EXPECT_EQ(ids, (std::vector<ObjectId>{flag, rock}));

    // "empty" and "all" leave the given list as it was; a name without units adds nothing.
    for (const char* name : {"empty", "all", "ghost"}) {
        std::vector<WordUnit> list = {{rock, {}}};
        EXPECT_EQ(findunits(name, list, conds).size(), 1u) << name;
    }
}

TEST_F(SurroundsTest, BigTextIsCentredOverItsShadow) {
    const size_t mark = engine().calls.mark();
    displaybigtext("hello", {1, 2, 3, 4}, false, 10, -20);
    std::vector<HostCall> texts;
    for (const HostCall& c : engine().calls.since(mark))
        if (c.fn == "host_drawtext") texts.push_back(c);
    ASSERT_EQ(texts.size(), 2u);
    // The offsets count from the middle of the screen. The shadow is drawn four lower and first,
    // so that the text covers it; of the colour {1, 2, 3, 4} the text takes the first pair and the
    // shadow the second.
    const double x = g_load.screenw / 2.0 + 10, y = g_load.screenh / 2.0 - 20;
    // text, owner, x, y, group, centred, layer, col, row, size; the shadow first.
    const std::vector<std::pair<double, std::pair<int, int>>> want = {{y + 4, {3, 4}}, {y, {1, 2}}};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(texts[i].text(0), "hello");
        EXPECT_EQ(texts[i].num(1), 0);
        EXPECT_EQ(texts[i].num(2), x);
        EXPECT_EQ(texts[i].num(3), want[i].first);
        EXPECT_EQ(std::get<bool>(texts[i].args[5]), true);
        EXPECT_EQ(texts[i].num(6), 3);
        EXPECT_EQ(texts[i].num(7), want[i].second.first);
        EXPECT_EQ(texts[i].num(8), want[i].second.second);
        EXPECT_EQ(texts[i].num(9), 4);
    }
}

TEST_F(SurroundsTest, PathCaptions) {
    const std::string rock = g_load.unitreference.at("rock");
    // The first number chooses visible, hidden or error. The second chooses what the third counts,
    // and with 0 the count is dropped, as in "rock (hidden)" despite a 3. A count of 0 is left out
    // too. Values outside the known ones give "error", and an unknown class gives "unknown".
    const std::vector<std::tuple<std::string, int, int, int, std::string>> cases = {
        {rock, 1, 2, 3, "rock (visible, 3 clears)"},
        {rock, 1, 2, 0, "rock (visible)"},
        {rock, 0, 0, 3, "rock (hidden)"},
        {rock, 0, 1, 2, "rock (hidden, 2 levels)"},
        {rock, 1, 3, 1, "rock (visible, 1 bonuses)"},
        {rock, 0, 4, 5, "rock (hidden, 5 local levels)"},
        {rock, 2, 5, 1, "rock (error, 1 error)"},
        {"object999", 1, 0, 0, "unknown (visible)"},
    };
    for (const auto& [cls, style, gate, req, want] : cases)
        EXPECT_EQ(getpathdetails(cls, style, gate, req), want);
}

TEST_F(SurroundsTest, NameGivingTitlesKeepTheirLetterCase) {
    writeuserfile("Languages/lang_en.txt", "[texts]\nnamegiving_newworldname=New World Name\n"
                                           "namegiving_changeunittype=Unit Type\n");
    // Index 19 has a title without filters, while an index that is not known, such as 999, gives
    // an empty title and still gets general filters.
    const std::vector<std::tuple<int, std::string, std::string>> cases = {
        {1, "New World Name", "minlen1,maxlen24"},
        {19, "Unit Type", ""},
        {999, "", "lower,maxlen24"},
    };
    for (const auto& [index, title, filters] : cases) {
        const NameGivingCaption c = getnamegivingtitle(index);
        EXPECT_EQ(c.title, title) << index;
        EXPECT_EQ(c.filters, filters) << index;
    }
}

TEST_F(SurroundsTest, FlowerColoursComeFromTheFlowerListWithoutTheFixedSeed) {
    // A type that uses the fixed seed is chosen on purpose: had the colours been drawn through
    // fixedrandom, Fixedseed would have moved and the last check would fail. Thirty draws are made
    // because the colour is random.
    setseedingtype(2);
    const int seed = g_random.Fixedseed;
    for (int i = 0; i < 30; ++i) {
        const FlowerColour f = genflowercolour();
        EXPECT_NE(std::find(flowers.begin(), flowers.end(), PaletteColour{f.col, f.row}),
                  flowers.end());
        EXPECT_EQ(f.text, std::to_string(f.col) + "," + std::to_string(f.row));
    }
    EXPECT_EQ(g_random.Fixedseed, seed);
}

TEST_F(SurroundsTest, TileDataReadsTheDefinitionAndTheOverriddenName) {
    const std::string rock = g_load.unitreference.at("rock");
    const std::string is = g_load.unitreference.at("text_is");
    // Taken before the first read, so the same mark serves twice: no alert after the successful
    // reads, then exactly the two from the failed ones.
    const size_t mark = engine().calls.mark();
    EXPECT_EQ(gettiledata(rock, "name"), "rock");
    EXPECT_EQ(gettiledata(rock, "layer"), "16");
    EXPECT_EQ(gettiledata(rock, "colour"), "6,2");
    EXPECT_EQ(gettiledata(is, "argtype"), "0,2");
    EXPECT_EQ(gettiledata(is, "unittype"), "text");
    // A name in the level's changes wins over the definition, so the same query now answers
    // "stone".
    g_changes.changes[rock].name = "stone";
    EXPECT_EQ(gettiledata(rock, "name"), "stone");
    EXPECT_TRUE(alerts(mark).empty());

    // A missing field and an unknown object are handled alike: the result is an empty text and an
    // alert naming both the object and the field.
    EXPECT_EQ(gettiledata(rock, "grid"), ""); // rock's definition has no grid position
    EXPECT_EQ(gettiledata("object999", "name"), "");
    EXPECT_EQ(alerts(mark),
              (std::vector<std::string>{"No tiledata found for " + rock + " with name grid",
                                        "No tiledata found for object999 with name name"}));
}

} // namespace
} // namespace rg
