// Invariants of the shipped object catalogue (data/objects.json): the loaders, the rule parser
// and the editor rely on these without checking them again.

#include "level/random.hpp"
#include "level/values.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// Words and objects share one set of names: the object "rock" has the word "text_rock". Cutting
// this prefix off a word gives the name it stands for.
const std::string kTextPrefix = "text_";

// Word types as the catalogue stores them.
enum WordType {
    // Also the fallback wherever a type is read, so a definition without a "type" counts as a
    // noun.
    Noun = 0,
    Verb = 1,
    Property = 2,
    Prefix = 3,
    Not = 4,
    Letter = 5,
    And = 6,
    Infix = 7,
    // The highest type, so it is the upper bound of the range checks. The lists of argument types
    // use the same numbers, which is why "play" with {8} below takes custom words.
    Custom = 8
};

// The file is read once, on the first call, and shared by the tests as a constant. With exceptions
// off, a missing or malformed file gives a discarded value instead of a throw, and SetUp turns
// that into a readable failure.
const json& catalogue() {
    static const json data = [] {
        std::ifstream in(std::string(RULEGRID_DATA_DIR) + "/objects.json");
        return json::parse(in, nullptr, false);
    }();
    return data;
}

bool isText(const std::string& name) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // "text_rock" passes, plain "text" does not.
    return name.rfind(kTextPrefix, 0) == 0;
}

// Pads the number to three digits: 7 gives "object007", 42 gives "object042" and 117 gives
// "object117". The number must lie between 0 and 999, because the count of zeros is unsigned and
// would wrap at four digits.
std::string className(int n) {
    std::string digits = std::to_string(n);
    return "object" + std::string(3 - digits.size(), '0') + digits;
}

// A value of the wrong kind is treated like an absent one, so a "type" written as a string or as
// 1.0 reads as the fallback. Callers choose a fallback that either is the default or fails their
// check.
int intField(const json& def, const char* key, int fallback) {
    auto it = def.find(key);
    return it != def.end() && it->is_number_integer() ? it->get<int>() : fallback;
}

std::string stringField(const json& def, const char* key, const std::string& fallback) {
    auto it = def.find(key);
    return it != def.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// Name -> definition, for lookups by object name.
std::map<std::string, json> byName() {
    // The definitions are copied, so tests build the map once and keep it. Classes with the same
    // name collapse into the last one, and those without a name gather under "error";
    // NamesAreUnique is what rules both out.
    std::map<std::string, json> out;
    for (const auto& [cls, def] : catalogue().items())
        out[stringField(def, "name", "error")] = def;
    return out;
}

bool isPair(const json& v) {
    // The size is tested before the elements are touched, so an empty or short array is refused
    // without being indexed.
    return v.is_array() && v.size() == 2 && v[0].is_number_integer() && v[1].is_number_integer();
}

class Catalogue : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so each test can take the
        // catalogue to be an object.
        ASSERT_TRUE(catalogue().is_object()) << "objects.json is missing or not valid JSON";
    }
};

TEST_F(Catalogue, ClassesAreNumberedWithoutGaps) {
    // The palette takes classes from object000 upward and must reach 151 of them.
    const json& data = catalogue();
    ASSERT_GE(data.size(), 151u);
    // Finding as many consecutive names as there are entries also proves that no entry is named
    // otherwise: with 151 entries, the keys can only be object000 to object150.
    for (int i = 0; i < static_cast<int>(data.size()); ++i)
        EXPECT_TRUE(data.contains(className(i))) << className(i);
}

TEST_F(Catalogue, TilesAreUniqueAndNeverTheEmptyCell) {
    std::map<std::pair<int, int>, std::string> seen;
    for (const auto& [cls, def] : catalogue().items()) {
        ASSERT_TRUE(def.contains("tile") && isPair(def["tile"])) << cls;
        std::pair<int, int> cell{def["tile"][0].get<int>(), def["tile"][1].get<int>()};
        EXPECT_NE(cell, std::make_pair(0, 0)) << cls << " sits on the no-object cell";
        // The column must be 0 to 39, while the row has no upper bound, so the sheet may grow
        // downward.
        EXPECT_TRUE(cell.first >= 0 && cell.first < 40 && cell.second >= 0) << cls;
        // emplace leaves an existing entry alone, so on a clash the iterator points at the earlier
        // class and the message can name both.
        auto [it, fresh] = seen.emplace(cell, cls);
        EXPECT_TRUE(fresh) << cls << " shares its tile with " << it->second;
    }
}

TEST_F(Catalogue, NamesAreUnique) {
    std::map<std::string, std::string> seen;
    for (const auto& [cls, def] : catalogue().items()) {
        std::string name = stringField(def, "name", "");
        // "error" is refused as well as the empty name because other lookups use it as the
        // fallback; a class really named so could not be told from one without a name.
        EXPECT_FALSE(name.empty() || name == "error") << cls << " has no usable name";
        auto [it, fresh] = seen.emplace(name, cls);
        EXPECT_TRUE(fresh) << name << " in " << cls << " and " << it->second;
    }
}

TEST_F(Catalogue, UnitTypeAgreesWithNameAndWordType) {
    for (const auto& [cls, def] : catalogue().items()) {
        std::string name = stringField(def, "name", "error");
        std::string unittype = stringField(def, "unittype", "object");
        int type = intField(def, "type", Noun);
        if (isText(name)) {
            EXPECT_EQ(unittype, "text") << cls;
            EXPECT_TRUE(type >= Noun && type <= Custom) << cls << " type " << type;
            std::string word = name.substr(kTextPrefix.size());
            // The check holds both ways: "text_a" must be a letter, and a word such as "text_is"
            // must not be typed as one. The two checks below tie "not" and "and" to their own
            // types in the same manner.
            EXPECT_EQ(type == Letter, word.size() == 1) << cls << ": letters and only letters "
                                                        << "are one character long";
            EXPECT_EQ(type == Not, word == "not") << cls;
            EXPECT_EQ(type == And, word == "and") << cls;
            // An absent layer reads as 10 and fails, so each word has to state layer 20 itself.
            EXPECT_EQ(intField(def, "layer", 10), 20) << cls;
        } else {
            EXPECT_EQ(unittype, "object") << cls;
            EXPECT_EQ(type, Noun) << cls << ": objects are nouns";
        }
    }
}

TEST_F(Catalogue, ColoursAreOnThePalette) {
    // A colour is a column from 0 to 6 and a row from 0 to 4. The pair test comes first, so only
    // integers are compared.
    auto onPalette = [](const json& v) {
        return isPair(v) && v[0] >= 0 && v[0] <= 6 && v[1] >= 0 && v[1] <= 4;
    };
    for (const auto& [cls, def] : catalogue().items()) {
        ASSERT_TRUE(def.contains("colour")) << cls;
        EXPECT_TRUE(onPalette(def["colour"])) << cls << " colour " << def["colour"].dump();
        if (stringField(def, "unittype", "object") == "text") {
            // Words need a second colour, "active", beside the plain one; objects may go without
            // it.
            ASSERT_TRUE(def.contains("active")) << cls;
            EXPECT_TRUE(onPalette(def["active"])) << cls << " active " << def["active"].dump();
        }
    }
}

TEST_F(Catalogue, TilingAndTagsAreKnown) {
    // A closed list: a new tag in the catalogue must be added here too, which also catches
    // misspelt ones.
    const std::set<std::string> tags = {
        "text_verb", "text_quality", "text_condition", "text_prefix", "common", "movement",
        "animal",    "obstacle",     "floor",          "danger",      "plant",  "item"};
    for (const auto& [cls, def] : catalogue().items()) {
        // An absent tiling reads as -1, the lowest value allowed. Objects may go up to 4, words
        // only to 0.
        int tiling = intField(def, "tiling", -1);
        EXPECT_TRUE(tiling >= -1 && tiling <= 4) << cls;
        if (stringField(def, "unittype", "object") == "text") {
            EXPECT_LE(tiling, 0) << cls << ": word tiles do not animate";
        }
        for (const auto& tag : def.value("tags", json::array()))
            EXPECT_TRUE(tags.count(tag.get<std::string>())) << cls << " tag " << tag;
    }
}

TEST_F(Catalogue, EveryObjectIsFollowedByItsWord) {
    const json& data = catalogue();
    for (int i = 0; i < static_cast<int>(data.size()); ++i) {
        const json& def = data[className(i)];
        std::string name = stringField(def, "name", "error");
        // Only objects ask something of the class after them; words may follow one another freely.
        // As object117 is "line", object118 has to be "text_line".
        if (isText(name)) continue;
        // Stops before the lookup below, since reading an absent key of a constant JSON object is
        // undefined.
        ASSERT_TRUE(data.contains(className(i + 1))) << name << " is the last class";
        const json& word = data[className(i + 1)];
        EXPECT_EQ(stringField(word, "name", ""), kTextPrefix + name) << className(i);
        EXPECT_EQ(intField(word, "type", Noun), Noun) << className(i + 1);
    }
}

TEST_F(Catalogue, EveryNounWordNamesAnObject) {
    // The special nouns stand for sets or for the level itself, never for an object class.
    const std::set<std::string> special = {"all",   "text",   "empty", "level",
                                           "group", "group2", "group3"};
    auto names = byName();
    for (const auto& [name, def] : names) {
        // The reverse of the test above: it starts from the noun words and asks for the object.
        // Words of other types, letters among them, need none.
        if (!isText(name) || intField(def, "type", Noun) != Noun) continue;
        std::string word = name.substr(kTextPrefix.size());
        if (special.count(word)) continue;
        EXPECT_TRUE(names.count(word)) << name << " has no object " << word;
    }
    // The exempted nouns must still exist as words, so a name left in the set after its word is
    // gone fails here.
    for (const auto& word : special)
        EXPECT_TRUE(names.count(kTextPrefix + word)) << word;
}

TEST_F(Catalogue, PathObjectOfTheMainPackIsTheLine) {
    ASSERT_TRUE(catalogue().contains("object117"));
    EXPECT_EQ(stringField(catalogue()["object117"], "name", ""), "line");
    EXPECT_TRUE(byName().count("cursor"));
}

TEST_F(Catalogue, OldTileSheetNamesExist) {
    const std::vector<std::string> oldSheet = {
        "belt",        "box",         "brick",      "cloud",       "door",       "dust",
        "flag",        "grass",       "hand",       "hedge",       "ice",        "key",
        "lava",        "love",        "me",         "moon",        "orb",        "pillar",
        "rock",        "rose",        "skull",      "star",        "statue",     "tile",
        "tovi",        "vazu",        "violet",     "wall",        "water",      "text_all",
        "text_and",    "text_back",   "text_belt",  "text_best",   "text_blue",  "text_bonus",
        "text_box",    "text_brick",  "text_cloud", "text_defeat", "text_door",  "text_down",
        "text_dust",   "text_eat",    "text_empty", "text_fall",   "text_flag",  "text_float",
        "text_follow", "text_grass",  "text_group", "text_hand",   "text_has",   "text_hedge",
        "text_hide",   "text_hot",    "text_ice",   "text_is",     "text_key",   "text_lava",
        "text_left",   "text_level",  "text_love",  "text_make",   "text_me",    "text_melt",
        "text_moon",   "text_more",   "text_move",  "text_not",    "text_on",    "text_open",
        "text_orb",    "text_pillar", "text_pull",  "text_push",   "text_red",   "text_restart",
        "text_right",  "text_rock",   "text_rose",  "text_safe",   "text_shift", "text_shut",
        "text_sink",   "text_skull",  "text_star",  "text_statue", "text_stick", "text_stop",
        "text_swap",   "text_tele",   "text_text",  "text_tile",   "text_tovi",  "text_up",
        "text_vazu",   "text_violet", "text_wall",  "text_water",  "text_weak",  "text_win",
        "text_wonder", "text_you"};
    auto names = byName();
    // These checks are not fatal, so one run reports every name that is missing.
    for (const auto& name : oldSheet)
        EXPECT_TRUE(names.count(name)) << name;
}

TEST_F(Catalogue, TuneObjectsExist) {
    const std::vector<std::string> tunes = {
        "tovi",   "box",     "rock",   "key",   "vazu",    "skull",  "piano",
        "guitar", "sax",     "drum",   "hihat", "trumpet", "frog",   "fire",
        "lava",   "crystal", "gem",    "shell", "vase",    "mirror", "car",
        "water",  "fish",    "bubble", "crab",  "bottle",  "bunny",  "arm"};
    // The names carry no prefix, so it is the object that must exist; having only its word is not
    // enough.
    auto names = byName();
    for (const auto& name : tunes)
        EXPECT_TRUE(names.count(name)) << name;
}

TEST_F(Catalogue, LettersAToZAreLetterWords) {
    auto names = byName();
    for (char c = 'a'; c <= 'z'; ++c) {
        std::string name = kTextPrefix + c;
        // Must stop the test on a missing letter, because indexing the map below would insert an
        // empty definition under that name.
        ASSERT_TRUE(names.count(name)) << name;
        EXPECT_EQ(intField(names[name], "type", Noun), Letter) << name;
    }
}

// PLAY takes custom words, the notes of the tune table: each has a word tile, except the
// natural notes, which are the letters themselves.
TEST_F(Catalogue, EveryNoteIsAWordThatPlayTakes) {
    // Fills the table of notes, so it has to run before the size and the entries are read.
    rg::generatefreqs();
    ASSERT_EQ(rg::play_data.freqs.size(), 81u);
    auto names = byName();
    // A missing "argtype" gives an empty list, and the search for the custom type below then fails
    // for each longer note.
    const std::vector<int> playtakes =
        names[kTextPrefix + "play"].value("argtype", std::vector<int>{});
    for (const auto& [note, freq] : rg::play_data.freqs) {
        SCOPED_TRACE(note);
        auto it = names.find(kTextPrefix + note);
        ASSERT_NE(it, names.end());
        const int type = intField(it->second, "type", Noun);
        // A note of one character shares its tile with the letter of that name, so its type is
        // Letter and the list of "play" is not consulted for it.
        if (note.size() == 1) {
            EXPECT_EQ(type, Letter);
            continue;
        }
        EXPECT_EQ(type, Custom);
        EXPECT_NE(std::find(playtakes.begin(), playtakes.end(), type), playtakes.end());
    }
    // No note word that the table would not sound.
    for (const auto& [name, def] : names) {
        // The other direction: the custom type is reserved for notes, so giving it to a word of
        // another use fails here.
        if (intField(def, "type", Noun) == Custom) {
            EXPECT_TRUE(rg::play_data.freqs.count(name.substr(kTextPrefix.size()))) << name;
        }
    }
}

TEST_F(Catalogue, ArgumentWordsAreDeclaredForVerbsAndInfixConditions) {
    auto names = byName();
    for (const auto& [name, def] : names) {
        int type = intField(def, "type", Noun);
        // Objects, properties, prefixes and the rest must lack the key altogether; even an empty
        // "argtype" fails.
        if (type != Verb && type != Infix) {
            EXPECT_FALSE(def.contains("argtype")) << name << " takes no arguments";
            continue;
        }
        ASSERT_TRUE(def.contains("argtype") && def["argtype"].is_array()) << name;
        // An empty list would leave a verb or infix condition with no word it could take.
        EXPECT_FALSE(def["argtype"].empty()) << name;
        for (const auto& t : def["argtype"])
            EXPECT_TRUE(t.is_number_integer() && t >= 0 && t <= 8) << name << " argtype " << t;
        // An extra argument is a word the level can actually spell.
        for (const auto& extra : def.value("argextra", json::array()))
            EXPECT_TRUE(names.count(kTextPrefix + extra.get<std::string>()))
                << name << " extra " << extra;
    }
}

TEST_F(Catalogue, RuleWordsHaveTheirGrammar) {
    struct Case {
        std::string word;
        int type;
        std::vector<int> argtype; // empty: not checked
        // Unlike the types, compared in every case: empty here means that the word must have no
        // extra arguments.
        std::vector<std::string> argextra;
    };
    // Types are compared as lists, order included, so "is" has to store nouns before properties:
    // 0, then 1.
    const std::vector<Case> cases = {
        {"is", Verb, {Noun, Property}, {}},
        {"has", Verb, {Noun}, {}},
        {"make", Verb, {Noun}, {}},
        {"eat", Verb, {Noun}, {}},
        {"play", Verb, {8}, {}},
        {"not", Not, {}, {}},
        {"and", And, {}, {}},
        {"lonely", Prefix, {}, {}},
        {"powered2", Prefix, {}, {}},
        {"on", Infix, {Noun}, {}},
        {"without", Infix, {Noun}, {}},
        {"feeling", Infix, {Property}, {}},
        {"facing", Infix, {Noun}, {"right", "up", "left", "down"}},
        {"you", Property, {}, {}},
        {"3d", Property, {}, {}},
        {"rosy", Property, {}, {}},
        {"right", Property, {}, {}},
        {"level", Noun, {}, {}},
        {"group3", Noun, {}, {}},
    };
    auto names = byName();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        auto it = names.find(kTextPrefix + c.word);
        ASSERT_NE(it, names.end());
        EXPECT_EQ(intField(it->second, "type", Noun), c.type);
        // Leaving the types unchecked loses little for words such as "not" or "you", since the
        // test above already forbids them an "argtype".
        if (!c.argtype.empty()) {
            EXPECT_EQ(it->second.value("argtype", std::vector<int>{}), c.argtype);
        }
        EXPECT_EQ(it->second.value("argextra", std::vector<std::string>{}), c.argextra);
    }
}

TEST_F(Catalogue, EngineOnlyWordsAreAbsent) {
    // These names are kept for the engine: players and renaming may not create them.
    auto names = byName();
    // "level" is barred only as an object; its word "text_level" is required by the tests above. A
    // class without a name is also caught here, as byName files it under "error".
    for (const char* name : {"text_never", "text_crash", "text_error", "error", "level"})
        EXPECT_FALSE(names.count(name)) << name;
}

} // namespace
