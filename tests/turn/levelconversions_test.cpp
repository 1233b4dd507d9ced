// LEVEL IS X: the level turns into objects on its parent map, its record is kept in the save
// file under that map (found by the exact level file, never a prefix of it), REVERT removes
// it, and the record converts the entrance again on the next map load.
#include "engine/progress.hpp"
#include "engine/run.hpp"
#include "fixture.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/stores.hpp"
#include "level/syntax.hpp"
#include "level/undo.hpp"
#include "level/units.hpp"
#include "rules/rules.hpp"
#include "turn/convert.hpp"
#include "turn/levelconversions.hpp"
#include "worldmap/map.hpp"

#include <algorithm>

namespace rg {
namespace {

// Plays small levels through one turn, or calls the conversion functions directly, and checks what
// is left in the save, the map path and the engine's log of calls. Most tests enter a level under
// its map, let an idle turn run the queued conversions and read the save back, and some store
// records first. The save and the global state outlive a single level, so tests that loop over
// cases put back or build upon what the previous pass left. The last two tests work without a
// turn: one converts the entrances on a map, the other only writes and parses the record text.
const char* const LEGEND = R"(sketch
[legend]
V = vazu
R = rock
F = flag
v = text_vazu
r = text_rock
f = text_flag
i = text_is
y = text_you
n = text_not
x = text_revert
q = text_level
a = text_and
[grid]
)";

// The level "test" (the sketch's name) entered from the map "map" of the main pack.
class LevelConversionTest : public SketchTest {
  protected:
    void SetUp() override {
        SketchTest::SetUp();
        // Every later read and store under the name "save" goes through this binding, so it has to
        // come before any record is seeded.
        host_setfile("save", savefilepath(0));
    }
    void enter(const std::string& grid) {
        play(std::string(LEGEND) + grid);
        // The path is set after play, so it holds whatever play did to it. Its last entry is the
        // level being played and the one before it the parent map; leaving the level shortens it
        // to {"map"}.
        g_map.leveltree = {"map", "test"};
        g_map.leveltree_id = {"0", "1"};
    }
    // One idle turn: the level's own conversions run at its end.
    void turn() { command("idle", 1); }
    static std::string save(const std::string& section, const std::string& key) {
        return host_read("save", section, key);
    }
    static size_t calls(const std::string& fn) { return engine().calls.count(fn); }
    // The map's records as the save holds them, its section the only one listed.
    static void records(const std::vector<std::string>& list);
};

// Section of the parent map: records under "0", "1" and so on, with their number under "converts".
// LIST numbers the sections that hold records in the same way, with their number under "total".
const std::string MAP = "demo_map_convert";
const std::string LIST = "demo_converts";

// Two records give the keys "0" and "1" and converts "2". Higher keys from an earlier, longer list
// are not deleted here, so a test that calls this repeatedly clears them itself.
void LevelConversionTest::records(const std::vector<std::string>& list) {
    for (size_t i = 0; i < list.size(); ++i)
        host_store("save", MAP, std::to_string(i), list[i]);
    host_store("save", MAP, "converts", std::to_string(list.size()));
    host_store("save", LIST, "0", MAP);
    host_store("save", LIST, "total", "1");
}

TEST_F(LevelConversionTest, FirstConversionRecordsAndLeavesForTheMap) {
    // The rows read LEVEL IS ROCK and VAZU IS YOU. The record is the level file followed by its
    // targets, each closed by a comma, which gives "test,rock,".
    enter(".qir.\n.viy.\n..V..\n");
    turn();
    EXPECT_EQ(save(MAP, "0"), "test,rock,");
    EXPECT_EQ(save(MAP, "converts"), "1");
    EXPECT_EQ(save(LIST, "0"), MAP);
    EXPECT_EQ(save(LIST, "total"), "1");
    EXPECT_EQ(g_map.leveltree, (std::vector<std::string>{"map"}));
    EXPECT_EQ(g_load.generaldata->strings[CURRLEVEL], "map");
    // Leaving does not end the conversion: the level file and its targets stay pending for the map
    // to use on its entrances, while the queue of the turn is already empty.
    ASSERT_TRUE(g_levelconversion.level_to_convert);
    EXPECT_EQ(g_levelconversion.level_to_convert->level, "test");
    EXPECT_EQ(g_levelconversion.level_to_convert->targets, (std::vector<std::string>{"rock"}));
    EXPECT_EQ(calls("host_levelconversion"), 1u);
    EXPECT_TRUE(g_convert.levelconversions.empty());
}

TEST_F(LevelConversionTest, ConvertingAgainOverwritesTheOwnRecordInPlace) {
    records({"test,rock,", "other,flag,"});
    enter(".qiv.\n.qif.\n.viy.\n..V..\n");
    turn();
    const std::string record = save(MAP, "0");
    // The order in which two rules yield their targets is not part of the contract, so both are
    // accepted. What counts is that index 0 is reused and converts stays at 2.
    EXPECT_TRUE(record == "test,vazu,flag," || record == "test,flag,vazu,") << record;
    EXPECT_EQ(save(MAP, "1"), "other,flag,");
    EXPECT_EQ(save(MAP, "converts"), "2");
    EXPECT_EQ(save(LIST, "total"), "1");
}

// A record of "test1" (or of a level whose name only begins like this one's) is another
// level's: converting appends, and a revert finds nothing to remove.
TEST_F(LevelConversionTest, RecordsAreFoundByTheExactFileName) {
    // Two names are longer than "test" and begin with it, the third is a beginning of "test"
    // itself, so a prefix match in either direction would fail.
    for (const char* other : {"test1,rock,", "testlevel,flag,", "tes,rock,"}) {
        records({other});
        enter(".qir.\n.viy.\n..V..\n");
        turn();
        EXPECT_EQ(save(MAP, "0"), other);
        EXPECT_EQ(save(MAP, "1"), "test,rock,") << other;
        EXPECT_EQ(save(MAP, "converts"), "2") << other;

        // Takes away the record just appended, leaving only the other level's, so the revert below
        // starts with nothing of its own to remove.
        host_store("save", MAP, "converts", "1");
        host_deletesave_group(MAP, "1");
        enter(".qix.\n.viy.\n..V..\n");
        turn();
        EXPECT_EQ(save(MAP, "0"), other) << other;
        EXPECT_EQ(save(MAP, "converts"), "1") << other;
        EXPECT_EQ(g_map.leveltree, (std::vector<std::string>{"map"})) << "a revert still leaves";
    }
    // The comma right after the name decides: "level10,rock," has a 0 where the comma is due,
    // "level1" has no comma at all, and an empty level name matches nothing.
    EXPECT_TRUE(recordoflevel("level1,rock,", "level1"));
    EXPECT_FALSE(recordoflevel("level10,rock,", "level1"));
    EXPECT_FALSE(recordoflevel("level1", "level1"));
    EXPECT_FALSE(recordoflevel("level1,rock,", ""));
}

TEST_F(LevelConversionTest, RevertRemovesTheRecordAndClosesTheGap) {
    // The removed record is the first of two, so "other,flag," has to move from index 1 to 0 for
    // the numbering to stay without holes.
    records({"test,rock,", "other,flag,"});
    enter(".qix.\n.viy.\n..V..\n");
    turn();
    EXPECT_EQ(save(MAP, "0"), "other,flag,");
    EXPECT_EQ(save(MAP, "converts"), "1");
    EXPECT_EQ(save(LIST, "total"), "1");
    ASSERT_TRUE(g_levelconversion.level_to_convert);
    EXPECT_EQ(g_levelconversion.level_to_convert->targets, (std::vector<std::string>{"revert"}));
    EXPECT_EQ(g_map.leveltree, (std::vector<std::string>{"map"}));
}

TEST_F(LevelConversionTest, RevertOfTheLastRecordUnlistsTheMap) {
    const std::string other = "demo_elsewhere_convert";
    struct Case {
        bool anothermap; // another map's section is listed before this one's
    };
    for (const Case c : {Case{false}, Case{true}}) {
        host_deletesave_group(LIST);
        host_store("save", MAP, "0", "test,rock,");
        host_store("save", MAP, "converts", "1");
        // Counts the listed sections: with another map it takes "0", this map "1" and total is 2,
        // so the revert must bring total down to 1.
        int m = 0;
        if (c.anothermap) host_store("save", LIST, std::to_string(m++), other);
        host_store("save", LIST, std::to_string(m++), MAP);
        host_store("save", LIST, "total", std::to_string(m));
        enter(".qix.\n.viy.\n..V..\n");
        turn();
        EXPECT_EQ(save(MAP, "converts"), "") << c.anothermap;
        const StoreDocument* doc = savedocument();
        ASSERT_NE(doc, nullptr);
        if (c.anothermap) {
            EXPECT_EQ(save(LIST, "0"), other);
            EXPECT_EQ(save(LIST, "total"), "1");
        } else {
            // Reading a key could not tell a deleted section from one that merely lacks the key,
            // so the section names themselves are searched.
            const auto sections = doc->sections();
            EXPECT_EQ(std::count(sections.begin(), sections.end(), LIST), 0)
                << "the list goes whole with its last map";
        }
    }
}

TEST_F(LevelConversionTest, RevertWinsOverAConversionInTheSameTurn) {
    // LEVEL IS ROCK and LEVEL IS REVERT hold together, yet "revert" is the only target left and no
    // rock record is written.
    enter(".qir.\n.qix.\n.viy.\n..V..\n");
    turn();
    EXPECT_EQ(save(MAP, "converts"), "");
    ASSERT_TRUE(g_levelconversion.level_to_convert);
    EXPECT_EQ(g_levelconversion.level_to_convert->targets, (std::vector<std::string>{"revert"}));
}

TEST_F(LevelConversionTest, LevelIsNotLevelDestroysTheLevel) {
    enter(".qinq\n.viy.\n..V..\n");
    turn();
    const auto& ev = engine().events;
    EXPECT_NE(std::find(ev.begin(), ev.end(), "destroy:"), ev.end());
    EXPECT_EQ(save(MAP, "converts"), "");
    EXPECT_EQ(calls("host_levelconversion"), 0u);
}

// 49 targets at once still convert; 50 make the level too complex and nothing is recorded.
TEST_F(LevelConversionTest, FiftyTargetsAreTooComplex) {
    // The order matters: the pass with 49 leaves one record in the save, and the pass with 50 is
    // checked against that count.
    for (size_t n : {49u, 50u}) {
        enter(".viy.\n..V..\n");
        // The queue is filled by hand because the grid holds no LEVEL rule, which allows an exact
        // number of targets without writing that many rules.
        g_convert.levelconversions.assign(n, ConversionEntry{"rock", {}, "is"});
        dolevelconversions();
        if (n == 49) {
            EXPECT_EQ(save(MAP, "0"),
                      levelconversionrecord("test", std::vector<std::string>(49, "rock")));
            EXPECT_FALSE(g_rules.destroylevel_check);
        } else {
            EXPECT_EQ(g_rules.HACK_INFINITY, 200);
            EXPECT_TRUE(g_rules.destroylevel_check);
            EXPECT_EQ(save(MAP, "converts"), "1") << "the earlier record only";
            EXPECT_EQ(g_map.leveltree.size(), 2u) << "the level is not left";
        }
        EXPECT_TRUE(g_convert.levelconversions.empty());
    }
}

TEST_F(LevelConversionTest, NothingHappensInTheEditorOrDuringAWin) {
    struct Case {
        const char* name;
        int ineditor, wintimer;
        size_t told; // host_levelconversion calls
    };
    // In the editor the host is still told of the conversion once, but nothing is saved and the
    // level is not left. With the win timer running, not even that call is made.
    for (const Case& c : {Case{"editor", 1, 0, 1}, Case{"win", 0, 5, 0}}) {
        enter(".qir.\n.viy.\n..V..\n");
        g_load.editor->values[INEDITOR] = c.ineditor;
        g_load.generaldata->values[WINTIMER] = c.wintimer;
        const size_t before = calls("host_levelconversion");
        // A leftover from an earlier conversion, planted so that the editor case can show it being
        // cleared.
        g_levelconversion.level_to_convert = PendingLevelConversion{"x", {"y"}};
        turn();
        EXPECT_EQ(save(MAP, "converts"), "") << c.name;
        EXPECT_EQ(g_map.leveltree.size(), 2u) << c.name;
        EXPECT_EQ(calls("host_levelconversion") - before, c.told) << c.name;
        if (c.ineditor) {
            EXPECT_FALSE(g_levelconversion.level_to_convert) << c.name;
        }
        // Both values live in global state and would otherwise carry over into the next case.
        g_load.editor->values[INEDITOR] = 0;
        g_load.generaldata->values[WINTIMER] = 0;
    }
}

TEST_F(LevelConversionTest, ConvertLevelTurnsEveryEntranceWithoutUndo) {
    play(std::string(LEGEND) + ".viy.\nR.R.R\n");
    std::vector<ObjectRecord*> rocks;
    for (ObjectRecord* u : g_units.units)
        if (u->strings[UNITNAME] == "rock") rocks.push_back(u);
    ASSERT_EQ(rocks.size(), 3u);
    // The outer rocks become entrances of one level, while the middle one gets a longer file name
    // with the same beginning and must stay a rock.
    rocks[0]->strings[U_LEVELFILE] = "1level";
    rocks[2]->strings[U_LEVELFILE] = "1level";
    rocks[1]->strings[U_LEVELFILE] = "1level0";
    const size_t lines = g_undo.undobuffer.empty() ? 0 : g_undo.undobuffer.front().lines.size();

    // Without targets there is nothing to turn the entrances into, and no conversion is left
    // pending.
    handleconvertedlevels("1level", {});
    EXPECT_FALSE(g_levelconversion.level_to_convert);

    // The id is copied out before the conversion, since the rock it belongs to does not survive
    // it.
    const int firstid = static_cast<int>(rocks[0]->values[ID]);
    handleconvertedlevels("1level", {"flag", "vazu"});
    std::vector<std::string> names;
    int flags = 0, vazus = 0, keptid = 0;
    for (ObjectRecord* u : g_units.units) {
        // Converted rocks may still be in the list, marked dead, and must not be counted as
        // remaining.
        if (u->flags[DEAD]) continue;
        if (u->strings[UNITNAME] == "flag") {
            ++flags;
            EXPECT_EQ(u->strings[U_LEVELFILE], "1level") << "products carry the level file on";
            if (static_cast<int>(u->values[ID]) == firstid) keptid = firstid;
        }
        if (u->strings[UNITNAME] == "vazu" && u->strings[U_LEVELFILE] == "1level") ++vazus;
        if (u->strings[UNITNAME] == "rock") names.push_back(u->strings[U_LEVELFILE]);
    }
    // Each of the two matching entrances yields one unit per target: 2 entrances times {flag,
    // vazu} makes 2 flags and 2 vazus.
    EXPECT_EQ(flags, 2);
    EXPECT_EQ(vazus, 2);
    EXPECT_EQ(keptid, firstid) << "the first product keeps the entrance's game id";
    EXPECT_EQ(names, (std::vector<std::string>{"1level0"}));
    // The line count of the front undo entry is unchanged, and recording is switched on
    // afterwards, so later changes can be undone as usual.
    EXPECT_EQ(g_undo.undobuffer.empty() ? 0 : g_undo.undobuffer.front().lines.size(), lines);
    EXPECT_TRUE(g_undo.doundo);
}

TEST(LevelConversionRecord, RoundTrips) {
    // A repeated target is kept, in order, both when writing and when parsing, because two rocks
    // mean two products.
    EXPECT_EQ(levelconversionrecord("a", {"rock", "rock", "text_vazu"}), "a,rock,rock,text_vazu,");
    auto r = parselevelconversionrecord("a,rock,rock,text_vazu,");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->level, "a");
    EXPECT_EQ(r->targets, (std::vector<std::string>{"rock", "rock", "text_vazu"}));
    // Text without a level name before the first comma, or without any comma, gives no record
    // instead of a partly filled one.
    EXPECT_FALSE(parselevelconversionrecord(""));
    EXPECT_FALSE(parselevelconversionrecord(",rock,"));
    EXPECT_FALSE(parselevelconversionrecord("norecord"));
}

} // namespace
} // namespace rg
