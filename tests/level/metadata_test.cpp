/*
 * Checks how a JSON catalogue becomes the global table of object definitions, and how an entry is
 * copied into a unit's record. The fixture tests start from a fresh engine and an empty table,
 * load a literal catalogue, create a record through the host and compare what getmetadata leaves
 * in it and returns. Faults in the input are judged by the host_alert and host_print calls the
 * engine records, so the counts depend on that reset. The later tests keep a memo alive over
 * several lookups, and the last one loads from a real folder instead of a literal.
 */
#include "level/metadata.hpp"

#include "engine/engine.hpp"
#include "level/constants.hpp"
#include "rules/features.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace {

// The engine and the table are globals shared by the whole test program, so nothing may be carried
// over from an earlier test: several tests expect exact numbers of alerts and entries.
class Metadata : public ::testing::Test {
  protected:
    void SetUp() override {
        rg::EngineOptions opts;
        opts.log_to_stderr = false;
        rg::engine_reset(opts);
        rg::g_metadata = {};
    }

    // Creating through the host and then resolving the id gives the engine's own record. The
    // reference lets a test set values beforehand and read them back after getmetadata.
    rg::ObjectRecord& make(const std::string& cls) {
        rg::ObjectRecord* r = rg::getobject(rg::host_create(cls));
        EXPECT_NE(r, nullptr);
        return *r;
    }

    // Counts from the last engine reset, not from the last load, so a test with several loads has
    // to compare against an earlier count.
    size_t alerts() const { return rg::engine().calls.count("host_alert"); }

    // Gives the entry inside the table, not a copy, so its address can be compared with what
    // getmetadata returns. A missing class makes at() throw, which fails the test. The reference
    // must not be used after a reload.
    const rg::ObjectDefinition& def(const std::string& cls) {
        return rg::g_metadata.tileslist.at(cls);
    }
};

TEST_F(Metadata, DefinitionWithoutNameGivesErrorUnit) {
    ASSERT_TRUE(rg::loadtileslist(R"({"object000": {"tile": [1, 0]}})"));
    rg::ObjectRecord& u = make("object000");
    // Neither 3 nor 18 is a default. Finding -1 and 10 afterwards shows that getmetadata writes
    // the defaults over old values instead of leaving them.
    u.values[rg::TILING] = 3;
    u.values[rg::ZLAYER] = 18;
    rg::getmetadata(u);
    EXPECT_EQ(u.strings[rg::UNITNAME], "error");
    EXPECT_EQ(u.strings[rg::NAME], "error");
    EXPECT_EQ(u.strings[rg::UNITTYPE], "object");
    EXPECT_EQ(u.values[rg::TYPE], 0);
    EXPECT_EQ(u.values[rg::TILING], -1);
    EXPECT_EQ(u.values[rg::ZLAYER], 10);
}

TEST_F(Metadata, TextDefinitionDropsOnePrefix) {
    ASSERT_TRUE(rg::loadtileslist(R"({
        "object001": {"name": "text_rock", "unittype": "text", "type": 0, "tiling": -1,
                      "layer": 20, "tile": [2, 1]},
        "object002": {"name": "text_text_vazu", "unittype": "text", "tile": [3, 1]},
        "object003": {"name": "text_is", "unittype": "text", "type": 1, "tile": [4, 1]},
        "object004": {"name": "vazu", "tiling": 2, "layer": 18, "tile": [5, 1]}
    })"));
    struct Case {
        const char* cls;
        const char* unitname;
        const char* name;
        const char* unittype;
        int type, tiling, layer;
    };
    // The second row leaves out type, tiling and layer and so expects 0, -1 and 10. It also shows
    // that a single prefix goes: text_text_vazu keeps its full UNITNAME while NAME becomes
    // text_vazu. The last row has no unittype and no prefix, so it reads as an object whose two
    // names agree.
    const Case cases[] = {
        {"object001", "text_rock", "rock", "text", 0, -1, 20},
        {"object002", "text_text_vazu", "text_vazu", "text", 0, -1, 10},
        {"object003", "text_is", "is", "text", 1, -1, 10},
        {"object004", "vazu", "vazu", "object", 0, 2, 18},
    };
    for (const Case& c : cases) {
        rg::ObjectRecord& u = make(c.cls);
        rg::getmetadata(u);
        EXPECT_EQ(u.strings[rg::UNITNAME], c.unitname) << c.cls;
        EXPECT_EQ(u.strings[rg::NAME], c.name) << c.cls;
        EXPECT_EQ(u.strings[rg::UNITTYPE], c.unittype) << c.cls;
        EXPECT_EQ(u.values[rg::TYPE], c.type) << c.cls;
        EXPECT_EQ(u.values[rg::TILING], c.tiling) << c.cls;
        EXPECT_EQ(u.values[rg::ZLAYER], c.layer) << c.cls;
    }
}

TEST_F(Metadata, SpecialClassesAreLeftAlone) {
    // Even a catalogue entry under a special class name does not reach those records.
    ASSERT_TRUE(rg::loadtileslist(R"({"level": {"name": "rock", "tile": [1, 1]}})"));
    for (const char* cls : {"level", "path", "specialobject"}) {
        rg::ObjectRecord& u = make(cls);
        // Marker values that the catalogue entry does not contain: had the "level" entry been
        // applied, "rock" would stand here instead.
        u.strings[rg::NAME] = "kept";
        u.strings[rg::UNITNAME] = "kept";
        u.values[rg::ZLAYER] = 7;
        rg::getmetadata(u);
        EXPECT_EQ(u.strings[rg::NAME], "kept") << cls;
        EXPECT_EQ(u.strings[rg::UNITNAME], "kept") << cls;
        EXPECT_EQ(u.values[rg::ZLAYER], 7) << cls;
    }
    // Being skipped differs from being missing: a special class without an entry, such as "path"
    // here, gives no notice.
    EXPECT_EQ(rg::engine().calls.count("host_print"), 0u);
}

// What getmetadata copied from is handed back, so registration need not look it up again;
// nothing for the special classes and a class without an entry.
TEST_F(Metadata, TheDefinitionCopiedIsHandedBack) {
    ASSERT_TRUE(rg::loadtileslist(R"({"object001": {"name": "rock", "tile": [1, 0]},
                                      "level": {"name": "flag", "tile": [2, 0]}})"));
    // Compares addresses, so a copy with equal contents would fail.
    EXPECT_EQ(rg::getmetadata(make("object001")), &def("object001"));
    for (const char* cls : {"level", "path", "specialobject", "object404"})
        EXPECT_EQ(rg::getmetadata(make(cls)), nullptr) << cls;
}

TEST_F(Metadata, MissingClassPrintsNoticeAndChangesNothing) {
    ASSERT_TRUE(rg::loadtileslist(R"({"object000": {"name": "rock", "tile": [1, 0]}})"));
    // The table is not empty, so this is a failed lookup among existing entries, not the case of a
    // catalogue that was never loaded.
    rg::ObjectRecord& u = make("object999");
    u.strings[rg::NAME] = "kept";
    rg::getmetadata(u);
    EXPECT_EQ(u.strings[rg::NAME], "kept");
    EXPECT_EQ(u.strings[rg::UNITNAME], "");
    auto prints = rg::engine().calls.of("host_print");
    // Stops the test here if nothing was printed, since the next line reads the first element.
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_EQ(prints[0].text(0), "No metadata found for object999!");
}

TEST_F(Metadata, AbsentFieldsReadAsTheirDefaults) {
    ASSERT_TRUE(rg::loadtileslist(R"({"object010": {"name": "rock", "tile": [3, 4]}})"));
    const rg::ObjectDefinition& d = def("object010");
    EXPECT_EQ(d.sprite_or_name(), "rock");
    EXPECT_FALSE(d.sprite_in_root);
    // Without a grid field the tile [3, 4] is used in its place.
    EXPECT_EQ(d.grid_or_tile(), (rg::Vec2{3, 4}));
    EXPECT_FALSE(d.colour.has_value());
    EXPECT_FALSE(d.active_or_colour().has_value());
    EXPECT_EQ(d.argtype_or_default(), std::vector<int>{0});
    EXPECT_FALSE(d.argextra.has_value());
    EXPECT_FALSE(d.customobjects.has_value());
    EXPECT_FALSE(d.does_not_exist);
    EXPECT_TRUE(d.tags.empty());
    // Leaving out an optional field is not an error. Alerts are for fields that are present but
    // unusable, as the malformed entry further down shows.
    EXPECT_EQ(alerts(), 0u);
}

TEST_F(Metadata, PresentFieldsAreRead) {
    ASSERT_TRUE(rg::loadtileslist(R"({"object020": {
        "name": "text_on", "sprite": "on_word", "sprite_in_root": true, "unittype": "text",
        "tiling": -1, "type": 7, "layer": 20, "colour": [0, 1], "active": [0, 3],
        "tile": [6, 2], "grid": [1, 9], "argtype": [0, 2], "argextra": ["level", "empty"],
        "customobjects": ["beam"], "does_not_exist": true, "tags": ["text_condition"]}})"));
    const rg::ObjectDefinition& d = def("object020");
    EXPECT_EQ(d.sprite_or_name(), "on_word");
    EXPECT_TRUE(d.sprite_in_root);
    EXPECT_EQ(d.type, 7);
    EXPECT_EQ(d.colour, (rg::PaletteColour{0, 1}));
    // With both fields present, active [0, 3] wins over colour [0, 1]. In the same way grid [1, 9]
    // wins over tile [6, 2] on the next line.
    EXPECT_EQ(d.active_or_colour(), (rg::PaletteColour{0, 3}));
    EXPECT_EQ(d.grid_or_tile(), (rg::Vec2{1, 9}));
    EXPECT_EQ(d.argtype_or_default(), (std::vector<int>{0, 2}));
    EXPECT_EQ(*d.argextra, (std::vector<std::string>{"level", "empty"}));
    EXPECT_EQ(*d.customobjects, std::vector<std::string>{"beam"});
    EXPECT_TRUE(d.does_not_exist);
    EXPECT_EQ(d.tags, std::vector<std::string>{"text_condition"});
}

TEST_F(Metadata, ActiveFallsBackToColour) {
    ASSERT_TRUE(rg::loadtileslist(R"({"object030": {"colour": [2, 2], "tile": [1, 3]}})"));
    EXPECT_EQ(def("object030").active_or_colour(), (rg::PaletteColour{2, 2}));
}

TEST_F(Metadata, MalformedFieldsAreDroppedOneByOne) {
    // Ten fields are bad: name, tiling, type, colour, active, grid, argtype, tags, sprite_in_root
    // and unittype. Layer and tile are good, and the usable tile keeps the entry in the table. The
    // colour is a pair of integers and is still refused, so values are checked as well as shapes.
    ASSERT_TRUE(rg::loadtileslist(R"({"object040": {
        "name": 12, "tiling": "tiled", "type": 2.5, "layer": 16, "colour": [7, 0],
        "active": [1], "grid": "here", "argtype": [0, "x"], "tags": "common",
        "sprite_in_root": 1, "unittype": "monster", "tile": [2, 2]}})"));
    const rg::ObjectDefinition& d = def("object040");
    EXPECT_FALSE(d.name.has_value());
    EXPECT_EQ(d.tiling, -1);
    // 2.5 is refused as a whole and not rounded, so the default 0 stands.
    EXPECT_EQ(d.type, 0);
    EXPECT_EQ(d.layer, 16); // the good field stays
    EXPECT_FALSE(d.colour.has_value());
    EXPECT_FALSE(d.active.has_value());
    EXPECT_FALSE(d.grid.has_value());
    // One bad element drops the entire list; the valid 0 in front of "x" is not kept.
    EXPECT_FALSE(d.argtype.has_value());
    EXPECT_TRUE(d.tags.empty());
    EXPECT_FALSE(d.sprite_in_root);
    EXPECT_EQ(d.unittype, "object");
    // One alert for each of the ten bad fields, so a fault cannot hide behind another in the same
    // entry.
    EXPECT_EQ(alerts(), 10u);
}

TEST_F(Metadata, UnusableEntriesAreSkipped) {
    ASSERT_TRUE(rg::loadtileslist(R"({
        "object050": {"name": "rock", "tile": [1, 5]},
        "object051": "rock",
        "object052": {"name": "nowhere"},
        "object053": {"name": "offsheet", "tile": [-1, 300]},
        "object054": {"name": "tree", "tile": [2, 5]}
    })"));
    // The good entries stand before and after the bad ones, which shows that a bad entry does not
    // end the load.
    EXPECT_EQ(rg::g_metadata.tileslist.size(), 2u);
    EXPECT_EQ(rg::g_metadata.tileslist.count("object050"), 1u);
    EXPECT_EQ(rg::g_metadata.tileslist.count("object054"), 1u);
    // Three entries are refused but four alerts are expected, so alerts must not be taken as a
    // count of skipped entries.
    EXPECT_EQ(alerts(), 4u);
}

TEST_F(Metadata, SharedTilesAreReported) {
    ASSERT_TRUE(rg::loadtileslist(R"({
        "object060": {"name": "rock", "tile": [1, 6]},
        "object061": {"name": "tree", "tile": [1, 6]}
    })"));
    // Two classes on one tile are reported once for the pair, and both stay usable.
    EXPECT_EQ(rg::g_metadata.tileslist.size(), 2u);
    EXPECT_EQ(alerts(), 1u);
}

TEST_F(Metadata, TextThatIsNotAnObjectLoadsNothing) {
    ASSERT_TRUE(rg::loadtileslist(R"({"object000": {"name": "rock", "tile": [1, 0]}})"));
    // Empty text, text cut off early, an array, a bare string and single-quoted keys: some do not
    // parse, the others parse but are no object at the top.
    for (const char* text : {"", "{\"object000\": ", "[1, 2]", "\"rock\"", "{'a': 1}"}) {
        // The count grows over the loop, so each text is measured against the count just before
        // it.
        size_t before = alerts();
        EXPECT_FALSE(rg::loadtileslist(text)) << text;
        EXPECT_EQ(alerts(), before + 1) << text;
        EXPECT_EQ(def("object000").name, "rock") << text; // the old table stays
    }
}

TEST_F(Metadata, LoadingReplacesTheTable) {
    ASSERT_TRUE(rg::loadtileslist(R"({"object000": {"name": "rock", "tile": [1, 0]}})"));
    ASSERT_TRUE(rg::loadtileslist(R"({"object001": {"name": "tree", "tile": [2, 0]}})"));
    // The second load does not merge: a class that the new text lacks is gone.
    EXPECT_EQ(rg::g_metadata.tileslist.count("object000"), 0u);
    EXPECT_EQ(rg::g_metadata.tileslist.count("object001"), 1u);
}

// Six classes of one length and prefix, more than the memo keeps, visited with repeats so
// that entries are found again, moved and pushed out: each unit still gets its own class's
// definition, and a missing class finds none.
TEST_F(Metadata, AMemoHandsEachUnitItsOwnClassThroughARunOfClasses) {
    ASSERT_TRUE(rg::loadtileslist(R"({
        "object010": {"name": "rock", "tiling": 1, "layer": 11, "tile": [1, 2]},
        "object011": {"name": "flag", "tiling": 2, "layer": 12, "tile": [2, 2]},
        "object012": {"name": "text_rock", "unittype": "text", "layer": 20, "tile": [3, 2]},
        "object013": {"name": "tree", "type": 3, "layer": 13, "tile": [4, 2]},
        "object014": {"name": "text_is", "unittype": "text", "type": 1, "tile": [5, 2]},
        "object015": {"name": "wall", "tiling": 3, "layer": 15, "tile": [6, 2]}
    })"));
    const std::vector<std::string> run = {"object010", "object011", "object010", "object012",
                                          "object013", "object014", "object015", "object010",
                                          "object099", "object015", "object011", "object011",
                                          "object013", "object012", "object010", "object014"};
    // The memo is not passed to getmetadata; being alive in this scope is what makes it take
    // effect. It therefore needs a name, as an unnamed temporary would end with its own statement.
    const rg::MetadataMemo memo;
    for (size_t i = 0; i < run.size(); ++i) {
        const std::string& cls = run[i];
        rg::ObjectRecord& u = make(cls);
        const rg::ObjectDefinition* got = rg::getmetadata(u);
        // This class has no entry, so def() would throw; the loop goes on before reaching it. The
        // next class in the run is object015, which was also visited just before, so a miss must
        // not disturb entries already found.
        if (cls == "object099") {
            EXPECT_EQ(got, nullptr) << i;
            EXPECT_EQ(u.strings[rg::UNITNAME], "") << i;
            continue;
        }
        const rg::ObjectDefinition& d = def(cls);
        EXPECT_EQ(got, &d) << i << " " << cls;
        EXPECT_EQ(u.strings[rg::UNITNAME], *d.name) << i << " " << cls;
        // The word id is derived from the name, so a definition taken from the wrong class would
        // show here as well.
        EXPECT_EQ(u.nameid, rg::wordid(*d.name)) << i << " " << cls;
        EXPECT_EQ(u.strings[rg::UNITTYPE], d.unittype) << i << " " << cls;
        EXPECT_EQ(u.values[rg::TILING], d.tiling) << i << " " << cls;
        EXPECT_EQ(u.values[rg::TYPE], d.type) << i << " " << cls;
        EXPECT_EQ(u.values[rg::ZLAYER], d.layer) << i << " " << cls;
    }
}

// What a memo found goes with it and with the table it came from: a table written anew,
// directly or by loading, is read again by the next unit.
TEST_F(Metadata, AMemoNeverOutlivesTheTableItFoundItsClassesIn) {
    ASSERT_TRUE(rg::loadtileslist(R"({"object010": {"name": "rock", "tile": [1, 2]}})"));
    {
        // Lives to the end of the inner block, across both the edit in place and the reload.
        const rg::MetadataMemo memo;
        EXPECT_EQ(rg::getmetadata(make("object010")), &def("object010"));
        // An entry edited in place is the entry the memo holds.
        rg::g_metadata.tileslist.at("object010").layer = 7;
        rg::ObjectRecord& u = make("object010");
        rg::getmetadata(u);
        EXPECT_EQ(u.values[rg::ZLAYER], 7);
        // Loading replaces the table while the memo lives.
        ASSERT_TRUE(rg::loadtileslist(R"({"object010": {"name": "tree", "tile": [1, 2]}})"));
        rg::ObjectRecord& v = make("object010");
        // def() looks the class up again after the reload. The name is checked too, because a new
        // entry could happen to lie at the old address and the pointers alone would then prove
        // little.
        EXPECT_EQ(rg::getmetadata(v), &def("object010"));
        EXPECT_EQ(v.strings[rg::UNITNAME], "tree");
    }
    rg::ObjectDefinition stone;
    stone.name = "stone";
    // Replaces the table by plain assignment, with no loader involved and no memo alive. The memo
    // created next has to find the new entry by itself.
    rg::g_metadata.tileslist = {{"object010", stone}, {"object011", stone}};
    const rg::MetadataMemo memo;
    rg::ObjectRecord& w = make("object010");
    EXPECT_EQ(rg::getmetadata(w), &def("object010"));
    EXPECT_EQ(w.strings[rg::UNITNAME], "stone");
}

// A memo checks a class's name id once, when it first finds the class: a name edited between
// two memos reaches the units of the next one with its own word id, within the memo as after.
TEST_F(Metadata, ANameEditedBetweenMemosComesWithItsWordId) {
    ASSERT_TRUE(rg::loadtileslist(R"({"object010": {"name": "rock", "tile": [1, 2]},
                                      "object011": {"name": "flag", "tile": [2, 2]}})"));
    const std::vector<std::string> names = {"rock", "boulder", "text_boulder", "flag"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        rg::g_metadata.tileslist.at("object010").name = name;
        const rg::MetadataMemo memo;
        // object010 comes twice with another class between, so its name is read once when the memo
        // first finds the class and once when it is found again.
        for (const char* cls : {"object010", "object011", "object010"}) {
            rg::ObjectRecord& u = make(cls);
            rg::getmetadata(u);
            // The full name counts, prefix included: for "text_boulder" both UNITNAME and the word
            // id belong to the whole word. In the last round both classes are called "flag" and
            // must share one id.
            const std::string want = cls == std::string("object010") ? name : "flag";
            EXPECT_EQ(u.strings[rg::UNITNAME], want) << cls;
            EXPECT_EQ(u.nameid, rg::wordid(want)) << cls;
        }
    }
}

// Does not use the fixture, because the engine has to be reset with folders of this test's own.
TEST(MetadataFile, ReadsTheCatalogueFromTheDataFolder) {
    namespace fs = std::filesystem;
    // The process id keeps test programs running at the same time out of each other's folder.
    fs::path root = fs::temp_directory_path() / ("rulegrid_metadata_" + std::to_string(::getpid()));
    fs::create_directories(root / "data");
    fs::create_directories(root / "user");
    rg::EngineOptions opts;
    opts.log_to_stderr = false;
    opts.data_root = (root / "data").string();
    opts.user_root = (root / "user").string();
    rg::engine_reset(opts);
    rg::g_metadata = {};

    // The data folder exists but has no objects.json yet: the load fails with one alert and does
    // not throw.
    EXPECT_FALSE(rg::loadtileslist_file());
    EXPECT_EQ(rg::engine().calls.count("host_alert"), 1u);

    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the next load reads it.
    std::ofstream(root / "data" / "objects.json")
        << R"({"object007": {"name": "flag", "tile": [7, 0]}})";
    EXPECT_TRUE(rg::loadtileslist_file());
    EXPECT_EQ(rg::g_metadata.tileslist.at("object007").name, "flag");
    fs::remove_all(root);
}

} // namespace
