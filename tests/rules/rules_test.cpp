// The rule rebuild and the sentence grammar: sketches of text and the rules they spell.
#include "fixture.hpp"
#include "level/changes.hpp"
#include "level/constants.hpp"
#include "level/metadata.hpp"
#include "level/modsupport.hpp"
#include "level/unitmap.hpp"
#include "level/units.hpp"
#include "rules/grammar.hpp"
#include "rules/letterunits.hpp"
#include "rules/queries.hpp"
#include "rules/rules.hpp"

#include <algorithm>

namespace rg {
namespace {

// Takes its vector by value, so a caller's list keeps its order. Repeats stay in, so two sorted
// lists are equal just when they hold the same strings the same number of times.
std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}
bool contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

// One legend for every sketch of this file.
const char* const LEGEND = R"(v = text_vazu
r = text_rock
f = text_flag
i = text_is
h = text_has
m = text_make
y = text_you
p = text_push
w = text_win
n = text_not
a = text_and
o = text_on
e = text_near
l = text_lonely
c = text_facing
d = text_right
g = text_feeling
A = text_all
I = text_is, text_is
Y = text_you, text_win
P = text_push, text_win
V = vazu
R = rock
F = flag
O = text_word
)";

std::string sketch(const std::vector<std::string>& rows) {
    // LEGEND ends with a line break of its own, so "[grid]" starts a new line without one being
    // added here.
    std::string s = std::string("sketch\n[legend]\n") + LEGEND + "[grid]\n";
    for (const std::string& r : rows)
        s += r + "\n";
    return s;
}

class RulesTest : public SketchTest {
  protected:
    // Loads the sketch as the current level and leaves its rules in the store, so a test can read
    // rules() straight afterwards. A later call replaces that level, so ids fetched before it must
    // be fetched again.
    void grid(const std::vector<std::string>& rows) { play(sketch(rows)); }
    // Rebuilds the store from the level as it stands.
    static void rebuild() {
        // Raising the flag marks a rebuild as due, whatever the last one left it at. Tests that
        // change units or level data by hand call this before they look at the store again.
        g_rules.updatecode = 1;
        code();
    }
    // Gives the text of the alerts raised after the mark, in call order. Take the mark just before
    // the step under test, or alerts from loading the level are counted too.
    std::vector<std::string> alertssince(size_t mark) const {
        std::vector<std::string> out;
        for (const HostCall& c : engine().calls.since(mark))
            if (c.fn == "host_alert") out.push_back(c.text(0));
        return out;
    }
    // The parsed rule with this triple (the n-th of them).
    static const Rule* find(const std::string& t, const std::string& v, const std::string& e,
                            int n = 0) {
        // The counter drops only on a matching triple, because && stops before n-- otherwise. With
        // two rules "vazu is you" in the store, n = 1 gives the second. The pointer does not hold
        // the record, so a later rebuild may refill what it points to.
        for (const RulePtr& r : g_features.features)
            if (r->triple == Triple{t, v, e} && n-- == 0) return r.get();
        return nullptr;
    }
    // The object id of the unit of that name on the cell (grid column and row, from 0).
    static ObjectId at(const std::string& name, int col, int row, int nth = 0) {
        // Sketch cells count from 0 and units from 1: at("text_rock", 2, 0) looks for x 3, y 1. As
        // the last operand, nth-- counts only units of that name on that cell, which picks one out
        // of a stack. The result is 0 when nothing matches.
        for (const ObjectRecord* u : g_units.units)
            if (u->strings[UNITNAME] == name && u->values[XPOS] == col + 1 &&
                u->values[YPOS] == row + 1 && nth-- == 0)
                return u->fixed;
        return 0;
    }
};

// One sketch with the rules it must give. The order of the rules does not matter but their number
// does, and "what" labels a failure.
struct SentenceCase {
    const char* what;
    std::vector<std::string> grid;
    std::vector<std::string> rules;
};

TEST_F(RulesTest, SentencesSpellTheirRules) {
    // Lists on both sides multiply: "varipaw" has two subjects and two effects, so four rules. A
    // subject with NOT gives its own rule plus one for each other name present, and a name counts
    // as present even if just its text stands there. In "viynrip" no vazu object exists, yet "not
    // rock is push" yields "vazu is push". In "voAiy" over "RF", vazu joins flag and rock in the
    // same way.
    const std::vector<SentenceCase> cases = {
        {"reading right", {"viy"}, {"vazu is you"}},
        {"reading down", {"v", "i", "y"}, {"vazu is you"}},
        {"two sentences cross at a shared word",
         {".r.", "viy", ".p."},
         {"vazu is you", "rock is push"}},
        {"a leading verb is dropped", {"iviy"}, {"vazu is you"}},
        {"a noun after a noun starts again", {"vviy"}, {"vazu is you"}},
        {"two verbs end the reading", {"viiy"}, {}},
        {"two properties end the reading", {"viypw"}, {"vazu is you"}},
        {"a property before a noun ends the reading", {"viyrip"}, {"vazu is you", "rock is push"}},
        {"nothing readable after the text", {"v.i.y"}, {}},
        {"stacked effects", {"viY"}, {"vazu is you", "vazu is win"}},
        {"AND lists on both sides",
         {"varipaw"},
         {"vazu is push", "vazu is win", "rock is push", "rock is win"}},
        {"a second verb breaks the sentence",
         {"viyarip"},
         {"vazu is you", "vazu is rock", "rock is push"}},
        {"a stacked choice after the break",
         {"viyariP"},
         {"vazu is you", "vazu is rock", "rock is push", "rock is win"}},
        {"the remembered NOT starts the next sentence",
         {"viynrip"},
         {"vazu is you", "not rock is push", "vazu is push"}},
        {"NOT subject", {"nviy", "RF.."}, {"not vazu is you", "rock is you", "flag is you"}},
        {"NOT effect", {"viny"}, {"vazu is not you"}},
        {"double NOT cancels", {"vinny"}, {"vazu is you"}},
        {"NOT before AND stops at the AND", {"viynap"}, {"vazu is you"}},
        {"prefix condition", {"lviy"}, {"vazu is you [lonely]"}},
        {"negated prefix condition", {"nlviy"}, {"vazu is you [not lonely]"}},
        {"infix condition", {"voriy"}, {"vazu is you [on rock]"}},
        {"infix condition with an AND list", {"vorafiy"}, {"vazu is you [on rock flag]"}},
        {"two infix conditions", {"voraefiy"}, {"vazu is you [on rock] [near flag]"}},
        {"condition on the subject list",
         {"vareriy"},
         {"vazu is you [near rock]", "rock is you [near rock]"}},
        {"ON ALL spreads over the names present",
         {"voAiy", "RF"},
         {"vazu is you [on flag rock vazu]"}},
        {"ON NOT ALL", {"vonAiy"}, {"vazu is you [on empty text]"}},
        {"HAS takes no property", {"vhp"}, {}},
        {"HAS keeps the nouns before a property", {"vhrap"}, {"vazu has rock"}},
        {"FACING takes its extra words", {"vcdiy"}, {"vazu is you [facing right]"}},
        {"FACING takes no other property", {"vcpiy"}, {}},
        {"FEELING takes properties", {"vgpiy"}, {"vazu is you [feeling push]"}},
    };
    // Each case loads a level of its own, so none sees the rules of the one before. The check is
    // an EXPECT, so one failing sentence does not keep the others from running.
    for (const SentenceCase& c : cases) {
        SCOPED_TRACE(c.what);
        grid(c.grid);
        EXPECT_EQ(sorted(rules()), sorted(c.rules));
    }
}

// The first three id lists are the units of subject, verb and effect. The lists after them hold
// one further unit each, for the words that joined, negated or conditioned the rule.
TEST_F(RulesTest, IdListsFollowTheSentence) {
    grid({"varipaw"});
    const Rule* r = find("rock", "is", "win");
    ASSERT_TRUE(r);
    // In "varipaw" the rule for rock and win needs both ANDs, at columns 1 and 5. VAZU and PUSH
    // are missing from its lists because they belong to the other pairings.
    EXPECT_EQ(r->ids, (IdLists{{at("text_rock", 2, 0)},
                               {at("text_is", 3, 0)},
                               {at("text_win", 6, 0)},
                               {at("text_and", 1, 0)},
                               {at("text_and", 5, 0)}}));

    grid({"vorafiy"});
    r = find("vazu", "is", "you");
    ASSERT_TRUE(r);
    // The extra lists do not follow the grid: the AND at column 3 comes before ON at column 1 and
    // the two names it joins.
    EXPECT_EQ(r->ids, (IdLists{{at("text_vazu", 0, 0)},
                               {at("text_is", 5, 0)},
                               {at("text_you", 6, 0)},
                               {at("text_and", 3, 0)},
                               {at("text_on", 1, 0)},
                               {at("text_rock", 2, 0)},
                               {at("text_flag", 4, 0)}}));

    grid({"vinny"});
    r = find("vazu", "is", "you");
    ASSERT_TRUE(r);
    // The two NOTs cancel in the meaning, but both units still belong to the rule: three lists for
    // the triple and one for each NOT. The size is asserted first because indexes 3 and 4 are read
    // next.
    ASSERT_EQ(r->ids.size(), 5u);
    EXPECT_EQ(r->ids[3], std::vector<ObjectId>{at("text_not", 2, 0)});
    EXPECT_EQ(r->ids[4], std::vector<ObjectId>{at("text_not", 3, 0)});
}

// An AND is held until a later word confirms it; at the end of a sentence nothing does.
TEST_F(RulesTest, ADanglingAndJoinsNoRule) {
    // The second row puts a NOT after the AND, which must not count as the word that confirms it.
    for (const char* row : {"viyan", "viyann"}) {
        SCOPED_TRACE(row);
        grid({row});
        EXPECT_EQ(rules(), std::vector<std::string>{"vazu is you"});
        const ObjectId dangling = at("text_and", 3, 0);
        // A lookup that failed would give 0, an id no list would hold, and the counts below would
        // then pass without testing anything.
        ASSERT_NE(dangling, 0);
        // Goes through the whole store, base rules included, and not just the sentence on the
        // grid.
        for (const RulePtr& r : g_features.features)
            for (const auto& ids : r->ids)
                EXPECT_EQ(std::count(ids.begin(), ids.end(), dangling), 0)
                    << r->triple[0] << " " << r->triple[1] << " " << r->triple[2];
        const Rule* r = find("vazu", "is", "you");
        ASSERT_TRUE(r);
        // Three lists are the bare triple; an AND taken into the rule would have added a fourth.
        EXPECT_EQ(r->ids.size(), 3u);
        // Being active follows from being part of a rule: the dangling AND stays inactive while
        // YOU, in the same row, is active.
        EXPECT_FALSE(getobject(dangling)->unit.active);
        EXPECT_TRUE(getobject(at("text_you", 2, 0))->unit.active);
    }
}

TEST_F(RulesTest, StackedVerbsGiveOneRulePerUnit) {
    grid({"vIy"});
    // The cell in the middle holds two IS units, so the same triple is made twice. The rules are
    // not merged, because their verb ids differ.
    const Rule* a = find("vazu", "is", "you", 0);
    const Rule* b = find("vazu", "is", "you", 1);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->ids[1], std::vector<ObjectId>{at("text_is", 1, 0, 0)});
    EXPECT_EQ(b->ids[1], std::vector<ObjectId>{at("text_is", 1, 0, 1)});
    EXPECT_EQ(a->ids[0], b->ids[0]);
}

// The whole store as text: every record with its ids and tags, the visible copies, and each
// index as positions in the rule list.
std::string storedump() {
    // Ids go into the text as they are, so two dumps can be compared only within one loaded level.
    const FeatureState& f = g_features;
    std::string out;
    const auto record = [&](const Rule& r) {
        out += r.triple[0] + " " + r.triple[1] + " " + r.triple[2];
        for (const Condition& c : r.conds) {
            out += " [" + c.word;
            for (const std::string& p : c.params)
                out += " " + p;
            out += "]";
        }
        for (const auto& list : r.ids) {
            out += " (";
            for (ObjectId id : list)
                out += std::to_string(id) + " ";
            out += ")";
        }
        for (const std::string& t : r.tags)
            out += " #" + t;
        out += "\n";
    };
    const auto position = [&](const RulePtr& r) {
        // Compares pointers, not contents. An index entry that still points at a record no longer
        // in the rule list prints as "?", so a leftover from an earlier rebuild changes the dump
        // even if its words look right.
        auto it = std::find(f.features.begin(), f.features.end(), r);
        return it == f.features.end() ? std::string("?") : std::to_string(it - f.features.begin());
    };
    const auto positions = [&](const std::vector<RulePtr>& list) {
        for (const RulePtr& r : list)
            out += " " + position(r);
        out += "\n";
    };
    for (const RulePtr& r : f.features)
        record(*r);
    out += "shown:\n";
    for (const RulePtr& r : f.visualfeatures) {
        // An EXPECT inside the helper marks the calling test as failed but lets the dump go on.
        EXPECT_EQ(position(r), "?") << "a shown rule is a record of its own";
        record(*r);
    }
    for (const auto* index : {&f.featureindex, &f.condfeatureindex}) {
        std::vector<std::string> words;
        for (const auto& [word, list] : *index)
            words.push_back(word);
        // Sorting takes the map's iteration order out of the comparison. A word whose list is
        // empty still gets a line, so a key left behind with no rules shows as a difference.
        std::sort(words.begin(), words.end());
        for (const std::string& w : words) {
            out += w + ":";
            positions(index->at(w));
        }
    }
    out += "groups:";
    positions(f.groupfeatures);
    for (const auto& [effect, byposition] : f.notfeatures)
        for (const auto& [at, list] : byposition) {
            out += "not " + effect + " " + std::to_string(at) + ":";
            positions(list);
        }
    return out;
}

// A rebuild fills the records and index entries the last one left; whatever they held, the
// store comes out as one built from nothing, and the same text takes the same records again.
TEST_F(RulesTest, ARebuildOverTheLastRebuildsRecordsBuildsTheSameStore) {
    // Cells are written as in the sketch, from 0; the +1 is added where update is called.
    struct Move {
        const char* name;
        int col, row, tocol, torow;
    };
    struct Case {
        const char* what;
        std::vector<Move> moves; // from the sketch to the other text, undone in reverse
    };
    // Words are moved to column 9, rows 5 to 8, which are blank, so they leave their sentence
    // without forming another. The exception is YOU, which goes from (2, 0) onto PUSH at (3, 1):
    // the first sentence loses its effect and the second gets a stacked one. The last case breaks
    // all four sentences by taking three verbs and one subject.
    const Case cases[] = {
        {"the conditions leave their rule", {{"text_lonely", 0, 2, 9, 5}, {"text_on", 2, 2, 9, 6}}},
        {"a NOT subject becomes plain", {{"text_not", 0, 1, 9, 5}}},
        {"a sentence loses its verb", {{"text_is", 1, 0, 9, 5}}},
        {"a stacked word joins another sentence", {{"text_you", 2, 0, 3, 1}}},
        {"every sentence goes",
         {{"text_is", 1, 0, 9, 5},
          {"text_is", 2, 1, 9, 6},
          {"text_is", 4, 2, 9, 7},
          {"text_vazu", 0, 3, 9, 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        grid({"viy.........", "nrip........", "lrofiw......", "vIY.........", "VRF.........",
              "............", "............", "............", "............"});
        const std::string fresh = storedump();
        // Makes sure the sketch really has a rule with two conditions, since the first case is
        // about taking them away.
        ASSERT_NE(fresh.find("rock is win [lonely] [on flag]"), std::string::npos) << fresh;
        std::vector<ObjectId> moved;
        for (const Move& m : c.moves) {
            // The ids are kept for the way back: once a unit has moved, its sketch cell no longer
            // finds it.
            moved.push_back(at(m.name, m.col, m.row));
            ASSERT_NE(moved.back(), 0) << m.name;
            update(moved.back(), m.tocol + 1, m.torow + 1);
        }
        rebuild();
        // Proves that the move changed the store. If it had not, the match after moving back would
        // say nothing about reused records.
        EXPECT_NE(storedump(), fresh);
        for (size_t i = c.moves.size(); i-- > 0;)
            update(moved[i], c.moves[i].col + 1, c.moves[i].row + 1);
        rebuild();
        // This store was filled over the records of the other text, so anything left in them, such
        // as a condition, an id or a tag, would show here.
        EXPECT_EQ(storedump(), fresh);

        // Collects raw pointers on purpose. Copies of the RulePtr would hold the records, and a
        // held record is not taken again by a rebuild.
        const auto addresses = [](const std::vector<RulePtr>& list) {
            std::vector<const Rule*> out;
            for (const RulePtr& r : list)
                out.push_back(r.get());
            return out;
        };
        const std::vector<const Rule*> records = addresses(g_features.features);
        const std::vector<const Rule*> shown = addresses(g_features.visualfeatures);
        // With the text unchanged, both lists must come out with the same records in the same
        // positions.
        rebuild();
        EXPECT_EQ(addresses(g_features.features), records);
        EXPECT_EQ(addresses(g_features.visualfeatures), shown);
    }
}

// A record something outside the store still holds is left as it is; the rebuild makes
// another.
TEST_F(RulesTest, ARuleHeldOutsideTheStoreOutlivesTheRebuildUnchanged) {
    grid({"viy......", "lrofiw...", "VRF......", ".........", "........."});
    const Rule* win = find("rock", "is", "win");
    ASSERT_TRUE(win);
    // The raw pointer from find does not hold the record. The loop looks up the store's own
    // RulePtr for it, and that copy is what keeps the record out of reuse.
    RulePtr held;
    for (const RulePtr& r : g_features.features)
        if (r.get() == win) held = r;
    const Rule before = *held;
    // Cell (8, 5) counts from 1 and is blank, so LONELY drops out of the sentence and the rule
    // loses its first condition.
    update(at("text_lonely", 0, 1), 8, 5);
    rebuild();
    EXPECT_EQ(held->triple, before.triple);
    EXPECT_EQ(held->ids, before.ids);
    // The held record keeps both conditions, while the store's new rule has just "on flag".
    ASSERT_EQ(held->conds.size(), 2u);
    EXPECT_EQ(held->conds[0].word, "lonely");
    // The held record has left the store's list; the rule without LONELY is a different record.
    EXPECT_EQ(std::count(g_features.features.begin(), g_features.features.end(), held), 0);
    EXPECT_EQ(sorted(rules()), sorted({"rock is win [on flag]", "vazu is you"}));
}

// A rebuild keeps the room of the answer rows and the records of rules let go of; the rows
// answer for the new rules, and a record held over a rebuild is taken again once let go.
TEST_F(RulesTest, ARebuildKeepsItsTablesRoomAndAnswersForTheNewRules) {
    grid({"viy......", "rip......", "VR.......", ".........", "........."});
    const ObjectId rock = at("rock", 1, 2);
    EXPECT_TRUE(PropertyAsker("rock").is(Property::Push, rock));
    EXPECT_FALSE(PropertyAsker("vazu").is(Property::Push, at("vazu", 0, 2)));
    // The two questions above must have filled some rows. With a capacity of 0 the comparisons
    // further down would hold whatever the rebuild did.
    ASSERT_FALSE(g_features.fixedrows.empty());
    const size_t room = g_features.fixedrows.capacity();

    // Any record would do here. Holding it keeps the next rebuild from refilling it, and the raw
    // pointer remembers its address for later without holding it.
    RulePtr held = g_features.features.front();
    const Rule* kept = held.get();
    // PUSH goes to cell (8, 4) counted from 1, which is column 7, row 3 in the lookup that brings
    // it back to (3, 2).
    update(at("text_push", 2, 1), 8, 4);
    rebuild();
    EXPECT_GE(g_features.fixedrows.capacity(), room);
    // The same unit was answered with true before. A row kept from the old rules would still say
    // so.
    EXPECT_FALSE(PropertyAsker("rock").is(Property::Push, rock));
    EXPECT_EQ(std::count(g_features.features.begin(), g_features.features.end(), held), 0);

    // The hold has to go before the rebuild, or the record could not be taken again.
    held.reset();
    update(at("text_push", 7, 3), 3, 2);
    rebuild();
    EXPECT_TRUE(PropertyAsker("rock").is(Property::Push, rock));
    EXPECT_GE(g_features.fixedrows.capacity(), room);
    // Looks through the whole list, as the record may now carry another rule at another position.
    // The old pointer is compared by address and not read through.
    const bool takenagain = std::any_of(g_features.features.begin(), g_features.features.end(),
                                        [kept](const RulePtr& r) { return r.get() == kept; });
    EXPECT_TRUE(takenagain);
}

TEST_F(RulesTest, ParsedRulesAreShownAndTheirSpreadIsNot) {
    // Both sentences lead to more than their written form: the NOT adds rules for other names, and
    // ALL is replaced by the names present. The shown rules keep the wording of the text.
    grid({"nviy", "voAiy", "RF"});
    std::vector<std::string> shown;
    for (const RulePtr& r : g_features.visualfeatures) {
        // A NOT before the subject is part of the first word of the triple, so it needs no
        // handling here. Of the conditions just the parameters are added, which is enough to tell
        // "all" from a list of names.
        std::string line = r->triple[0] + " " + r->triple[1] + " " + r->triple[2];
        for (const Condition& c : r->conds)
            for (const std::string& p : c.params)
                line += " " + p;
        shown.push_back(line);
    }
    EXPECT_EQ(sorted(shown), sorted({"not vazu is you", "vazu is you all"}));
}

// Every verb and condition of the catalogue reads in a sentence of its own.
TEST_F(RulesTest, EveryVerbAndConditionOfTheCatalogueParses) {
    // The counters guard the loop itself: if the filter let nothing through, no sentence would be
    // checked and the test would otherwise pass.
    int verbs = 0, prefixes = 0, infixes = 0;
    for (const auto& [cls, def] : g_metadata.tileslist) {
        const std::string name = def.name_or_default();
        // Keeps text whose type is 1 (verb), 3 (prefix condition) or 7 (infix condition).
        if (def.unittype != "text" || (def.type != 1 && def.type != 3 && def.type != 7)) continue;
        // Drops the five characters of "text_", so "text_has" gives "has", the form used in rules.
        const std::string word = name.substr(5);
        const std::vector<int> types = def.argtype_or_default();
        const bool nouns = std::find(types.begin(), types.end(), 0) != types.end();
        const bool properties = std::find(types.begin(), types.end(), 2) != types.end();
        // An argument the word admits: a noun, else a property.
        const std::string arg = nouns ? "rock" : properties ? "push" : "";
        if (def.type != 3 && arg.empty()) continue; // admits only custom words: none here
        // X is not in the shared legend, so it can stand for the word under test. For HAS, the row
        // "vXr" must give "vazu has rock".
        const std::string legend =
            std::string("sketch\n[legend]\n") + LEGEND + "X = " + name + "\n[grid]\n";
        std::string row, expected;
        if (def.type == 1) {
            row = std::string("vX") + (nouns ? "r" : "p");
            expected = "vazu " + word + " " + arg;
            ++verbs;
        } else if (def.type == 3) {
            row = "Xviy";
            expected = "vazu is you [" + word + "]";
            ++prefixes;
        } else {
            row = std::string("vX") + (nouns ? "r" : "p") + "iy";
            expected = "vazu is you [" + word + " " + arg + "]";
            ++infixes;
        }
        SCOPED_TRACE(name);
        play(legend + row + "\n");
        // Asks whether the rule is among the results, not whether it is the only one.
        EXPECT_TRUE(contains(rules(), expected));
    }
    EXPECT_GE(verbs, 9);
    EXPECT_EQ(prefixes, 7);
    EXPECT_EQ(infixes, 11);
}

TEST_F(RulesTest, ArgumentTypesFollowTheLevelsOverrides) {
    // First shows that HAS refuses a property as the catalogue stands, so the rule further down
    // can come only from the change.
    grid({"vhp"});
    EXPECT_TRUE(rules().empty());
    ChangeFields f;
    // The types are given as one text with commas: 0 admits nouns and 2 admits properties.
    f.argtype = "0,2";
    // The change is filed under the object class of the word, looked up by its name, and takes
    // effect on rules with the rebuild that follows.
    savechange(g_load.unitreference.at("text_has"), f);
    rebuild();
    EXPECT_EQ(rules(), (std::vector<std::string>{"vazu has push"}));
}

TEST_F(RulesTest, AVerbWithoutAnObjectClassEndsTheSentence) {
    grid({"vhr"});
    // The HAS unit stays on the grid; just the way from its name to its object class is gone. This
    // comes after loading, so the alert falls in the marked rebuild.
    g_load.unitreference.erase("text_has");
    const size_t mark = engine().calls.mark();
    rebuild();
    EXPECT_TRUE(contains(alertssince(mark), "No object found for has!"));
    EXPECT_TRUE(rules().empty());
}

TEST_F(RulesTest, WithoutTextOnlyBaseRulesStandAndTheRebuildStaysDue) {
    grid({"VR"});
    // Base rules are in the store at this point, as the next check shows, so rules() does not list
    // them.
    EXPECT_TRUE(rules().empty());
    EXPECT_EQ(g_features.features.size(), g_load.baserulelist.size());
    EXPECT_EQ(g_rules.updatecode, 1);
    grid({"viy"});
    EXPECT_EQ(g_rules.updatecode, 0);
}

TEST_F(RulesTest, TheRebuildAfterTheLimitDestroysTheLevel) {
    grid({"viy"});
    // Set to two below the limit, the counter leaves room for one more rebuild; the one after it
    // reaches the limit.
    g_rules.HACK_INFINITY = REBUILD_LIMIT - 2;
    rebuild(); // the 199th rebuild still runs
    EXPECT_FALSE(g_rules.destroylevel_check);
    ASSERT_EQ(rules().size(), 1u);
    const size_t mark = engine().calls.mark();
    // Removes the parsed rule, the last in the list. A rebuild would bring it back, so the empty
    // result at the end shows that none took place.
    g_features.features.pop_back();
    rebuild();
    EXPECT_EQ(alertssince(mark),
              (std::vector<std::string>{"Level destroyed - code() run too many times"}));
    EXPECT_TRUE(g_rules.destroylevel_check);
    EXPECT_EQ(g_rules.destroylevel_style, "infinity");
    EXPECT_TRUE(rules().empty()); // the store was not rebuilt
}

// ROCK IS WORD, and the rock, once a word, spells ROCK IS NOT WORD, which undoes the rule that
// made it one: the rebuilds go round until the limit. However many rounds are passed over at
// once, the limit comes on the same step of the round, with the same rules in the store, as
// when every rebuild runs (a chain too short to see a round).
TEST_F(RulesTest, ARebuildLoopEndsAtTheLimitOnTheSameStepOfItsRound) {
    std::vector<std::vector<std::string>> stores;
    // Starts 0 and REBUILD_LIMIT - 4 end on the same step of the two-step round, and so do 1 and
    // REBUILD_LIMIT - 3. In each pair the first leaves a long chain in which rounds can be passed
    // over, and the second a chain of just a few rebuilds.
    for (int start : {0, REBUILD_LIMIT - 4, 1, REBUILD_LIMIT - 3}) {
        grid({"ri.", "...", "RinO"});
        // The sketch alone has no complete sentence: the first row lacks its last word, and the
        // third starts with a rock that is not yet a word. Adding WORD after loading keeps the
        // loop from starting before the counter and the mark are set.
        create("text_word", 3, 1, 0);
        g_rules.HACK_INFINITY = start;
        const size_t mark = engine().calls.mark();
        // One call is enough: the rebuilds follow each other inside it until the limit.
        rebuild();
        EXPECT_EQ(alertssince(mark),
                  (std::vector<std::string>{"Level destroyed - code() run too many times"}))
            << start;
        EXPECT_EQ(g_rules.destroylevel_style, "infinity") << start;
        stores.push_back(rules());
    }
    EXPECT_EQ(stores[0], stores[1]);
    EXPECT_EQ(stores[2], stores[3]);
    // Without this, the two matches above would also hold if both steps left the same rules, and
    // would prove nothing about the step.
    EXPECT_NE(stores[0], stores[2]); // the two steps of the round hold different rules
}

// Stacks of six words on the cells of the first row, from column 0 on.
void stacks(const std::vector<std::vector<std::string>>& cells) {
    for (size_t c = 0; c < cells.size(); ++c)
        for (const std::string& name : cells[c])
            create(name, static_cast<int>(c) + 1, 1, 0);
}

// Six words to a cell make the number of readings a power of six, which the limit tests rely on.
const std::vector<std::string> NOUNS6 = {"text_vazu", "text_rock", "text_flag",
                                         "text_key",  "text_door", "text_wall"};
const std::vector<std::string> IS6(6, "text_is");
const std::vector<std::string> AND6(6, "text_and");
const std::vector<std::string> PROPS6 = {"text_you",  "text_push", "text_win",
                                         "text_stop", "text_sink", "text_hot"};
// Shares no word with PROPS6, so a second property list adds effects and not repeats.
const std::vector<std::string> MORE6 = {"text_open", "text_shut",  "text_weak",
                                        "text_move", "text_float", "text_melt"};

TEST_F(RulesTest, TooManyVariantsDestroyTheLevel) {
    grid({"....."});
    // Five cells of six words are 7776 readings, which is over the limit; four cells stay below
    // it.
    stacks({NOUNS6, IS6, PROPS6, AND6, MORE6}); // 6^5 readings
    const size_t mark = engine().calls.mark();
    rebuild();
    EXPECT_EQ(alertssince(mark), std::vector<std::string>{"Level destroyed - too many variants B"});
    EXPECT_TRUE(g_rules.destroylevel_check);
    EXPECT_EQ(g_rules.destroylevel_style, "toocomplex");
    EXPECT_TRUE(rules().empty());
    EXPECT_EQ(g_rules.updatecode, 0); // the passes after the parse still ran
}

TEST_F(RulesTest, FourStackedCellsStayBelowTheVariantLimit) {
    grid({"....."});
    stacks({NOUNS6, IS6, PROPS6, AND6}); // 1296 readings
    rebuild();
    EXPECT_FALSE(g_rules.destroylevel_check);
    // Every noun with every property, once per IS unit: the readings' units differ.
    EXPECT_EQ(rules().size(), 216u);
}

TEST_F(RulesTest, TooManyStartsDestroyTheLevel) {
    grid({"viy"});
    StartRecord start;
    start.ids = {at("text_vazu", 0, 0)};
    // One start more than is allowed. They are all the same, since the limit counts starts and not
    // different sentences.
    std::vector<StartRecord> starts(5001, start);
    // Empties the store, so that the rules read below come from docode alone.
    g_features = FeatureState{};
    const size_t mark = engine().calls.mark();
    docode(starts);
    EXPECT_EQ(alertssince(mark),
              (std::vector<std::string>{"Level destroyed - firstwords run too many times"}));
    EXPECT_EQ(g_rules.destroylevel_style, "toocomplex");
    // The rules made before the limit stay until the wipe.
    EXPECT_EQ(rules(), (std::vector<std::string>{"vazu is you"}));
}

TEST_F(RulesTest, ExactlyTheLimitOfStartsIsParsed) {
    grid({"viy"});
    StartRecord start;
    start.ids = {at("text_vazu", 0, 0)};
    // The other side of the boundary: 5000 starts pass and 5001 do not.
    std::vector<StartRecord> starts(5000, start);
    docode(starts);
    EXPECT_FALSE(g_rules.destroylevel_check);
}

TEST_F(RulesTest, ReadingsOfAStackedRun) {
    grid({"viY"});
    // The two zeros are the offset from the given unit, so the reading starts on VAZU itself. The
    // counts of words in the cells multiply: 1 by 1 by 2 gives two readings.
    const SentenceReadings r = calculatesentences(at("text_vazu", 0, 0), 0, 0, READ_RIGHT);
    ASSERT_EQ(r.count, 2);
    // One more than the three cells that hold words.
    EXPECT_EQ(r.length, 4);
    ASSERT_EQ(r.variants.size(), 2u);
    EXPECT_EQ(r.finals.size(), 2u);
    // Holds, for each position, which word of the cell was taken, counted from 0. {0, 0, 1} takes
    // the second word of the last cell, WIN.
    EXPECT_EQ(r.variants[0]->id, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(r.variants[1]->id, (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(r.variants[1]->words[2]->name, "win");

    // Down from VAZU nothing follows: no reading.
    const SentenceReadings none = calculatesentences(at("text_vazu", 0, 0), 0, 0, READ_DOWN);
    EXPECT_EQ(none.count, 0);
    EXPECT_TRUE(none.variants.empty());
}

TEST_F(RulesTest, CodecheckListsTheWordsOfACell) {
    grid({"viY", "V.."});
    const ObjectId vazu = at("text_vazu", 0, 0);
    // The offset counts from the given unit: two cells to the right of VAZU is the stack of YOU
    // and WIN. The names come back without "text_".
    const CodeCheckResult here = codecheck(vazu, 2, 0, READ_RIGHT);
    ASSERT_EQ(here.words.size(), 2u);
    EXPECT_EQ(here.words[0].name, "you");
    EXPECT_EQ(here.words[1].name, "win");
    EXPECT_EQ(here.words[1].type, 2);
    EXPECT_FALSE(here.letters);
    // An object that is not a WORD unit is not read.
    EXPECT_TRUE(codecheck(vazu, 0, 1, READ_DOWN).words.empty());
}

// A word spelled by four letters, filed at its first and last cell as the letter reader files
// it, followed by IS PUSH.
class RulesLetterTest : public RulesTest {
  protected:
    void SetUp() override {
        RulesTest::SetUp();
        // Uses a legend of its own, because R and O stand for other things in the shared one and
        // are letters here.
        play("sketch\n[legend]\nR = text_r\nO = text_o\nC = text_c\nK = text_k\ni = text_is\n"
             "p = text_push\n[grid]\nROCKip\n");
        for (const char* l : {"text_r", "text_o", "text_c", "text_k"})
            letters.push_back(at(l, static_cast<int>(letters.size()), 0));
        LetterWord w;
        w.ids = std::make_shared<std::vector<ObjectId>>(letters);
        w.width = 4;
        w.word = "text_rock";
        w.type = WORD_NOUN;
        w.dir = READ_RIGHT;
        w.x = 1;
        w.y = 1;
        // Replaces the whole map, so this word is the only one filed. Both entries describe the
        // same word from cell 1, at its first cell (1, 1) and its last (4, 1), and share one list
        // of ids.
        g_letterunits.letterunits_map = {{tileid(1, 1), {w}}, {tileid(4, 1), {w}}};
    }
    // The four letter units in reading order, so an index here is also the letter's column.
    std::vector<ObjectId> letters;
};

TEST_F(RulesLetterTest, CodecheckReadsTheWordWhereItIsFiled) {
    struct Case {
        int from;   // letter the reading is asked from
        int offset; // cells on from it
        bool firstonly;
        bool read;
    };
    // The last letter's cell gives the word just when the reading starts at or before the word's
    // first letter and is not limited to first letters. From C, one cell on is K, but the word
    // began behind the reader, so it is not read.
    const std::vector<Case> cases = {
        {0, 0, true, true},   // the first letter
        {0, 3, true, false},  // the last letter, first letters only
        {0, 3, false, true},  // the last letter from before the word
        {2, 1, false, false}, // the last letter from inside the word
    };
    for (const Case& c : cases) {
        const CodeCheckResult r =
            codecheck(letters[static_cast<size_t>(c.from)], c.offset, 0, READ_RIGHT, c.firstonly);
        // Letters are reported even where no word is read, which tells such a cell from an empty
        // one.
        EXPECT_TRUE(r.letters);
        ASSERT_EQ(r.words.size(), c.read ? 1u : 0u) << c.from << " " << c.offset;
        if (!c.read) continue;
        EXPECT_EQ(r.words[0].name, "rock");
        EXPECT_EQ(r.words[0].width, 4);
        EXPECT_EQ(r.words[0].ids, letters);
    }
    // The word is filed for reading right, so a downward reading from the same letter does not
    // find it.
    EXPECT_TRUE(codecheck(letters[0], 0, 0, READ_DOWN).words.empty());
}

TEST_F(RulesLetterTest, ASpelledWordReadsAsOneWordOfTheSentence) {
    const SentenceReadings r = calculatesentences(letters[0], 0, 0, READ_RIGHT);
    ASSERT_EQ(r.count, 1);
    // Six cells and one more, though the reading has just three words.
    EXPECT_EQ(r.length, 7); // the letters-only cells are taken and skipped over
    ASSERT_EQ(r.variants[0]->words.size(), 3u);
    EXPECT_EQ(r.variants[0]->words[0]->name, "rock");
    EXPECT_EQ(r.variants[0]->words[1]->name, "is");

    g_features = FeatureState{};
    StartRecord start;
    // A spelled word starts a sentence with the ids of all its letters, and its width of 4 leads
    // on to the cell behind them.
    start.ids = letters;
    start.width = 4;
    std::vector<StartRecord> starts{start};
    docode(starts);
    ASSERT_EQ(rules(), std::vector<std::string>{"rock is push"});
    // The store was emptied and holds no base rules, so the first record is the parsed one. Its
    // subject list names all four letters.
    EXPECT_EQ(g_features.features[0]->ids[0], letters);
}

// A mod's hooks: one before the store goes, one for base rules, one after the rebuild.
TEST_F(RulesTest, ModHooksFrameTheRebuild) {
    // The script has to be written before the mods are set up, and the mods set up before the
    // level loads, for the hooks to run in that load.
    writeuserfile("Lua/rules.lua", R"(
table.insert(mod_hook_functions.rule_update, function(extra) print("update " .. tostring(extra[1])) end)
table.insert(mod_hook_functions.rule_baserules, function()
    print("baserules")
    addbaserule("vazu", "is", "float")
end)
table.insert(mod_hook_functions.rule_update_after, function(extra) print("after " .. tostring(extra[1])) end)
)");
    setupmods_global();
    const size_t mark = engine().calls.mark();
    grid({"viy"});
    std::vector<std::string> prints;
    for (const HostCall& c : engine().calls.since(mark))
        if (c.fn == "host_print" && c.text(0) != "clearunits") prints.push_back(c.text(0));
    EXPECT_EQ(prints, (std::vector<std::string>{"update false", "baserules", "after false"}));
    const Rule* mod = find("vazu", "is", "float");
    ASSERT_TRUE(mod);
    // The rule added by the script is tagged like the built-in base rules.
    EXPECT_EQ(mod->tags, std::vector<std::string>{"base"});
}

TEST_F(RulesTest, TheLogReportsSentencesThatComeAndGo) {
    grid({"viy"});
    // Logging is turned on after loading, so the first rebuild below starts with an empty record
    // of sentences.
    g_load.generaldata->flags[LOGGING] = true;
    rebuild();
    // After a rebuild its sentences have moved to the old list and the new list is empty, ready
    // for the next comparison. The text keeps a space after its last word.
    ASSERT_EQ(g_rules.logrulelist.old.size(), 1u);
    EXPECT_EQ(g_rules.logrulelist.old[0].text, "vazu is you ");
    EXPECT_TRUE(g_rules.logrulelist.new_.empty());

    const size_t mark = engine().calls.mark();
    const ObjectId you = at("text_you", 2, 0);
    // YOU leaves the sentence and WIN takes its cell, so one rebuild sees one sentence go and
    // another come. The removal is logged first, and both lines carry the cell where the sentence
    // starts.
    update(you, 3, 2);
    create("text_win", 3, 1, 0);
    rebuild();
    std::vector<std::string> logged;
    for (const HostCall& c : engine().calls.since(mark))
        if (c.fn == "host_log" && c.text(1).rfind("rule_", 0) == 0)
            logged.push_back(c.text(1) + " " + c.text(2));
    EXPECT_EQ(logged, (std::vector<std::string>{"rule_remove 1:1:vazu is you ",
                                                "rule_add 1:1:vazu is win "}));
}

TEST_F(RulesTest, TheLogComparesTextsAndCountsRepeats) {
    grid({"viy"});
    g_load.generaldata->flags[LOGGING] = true;
    // "b " stands at (2, 2) in one list and (5, 5) in the other but is not reported, as only the
    // text is compared. "c " is new twice and is logged twice, each with its own cell.
    g_rules.logrulelist.old = {{1, 1, "a "}, {2, 2, "b "}};
    g_rules.logrulelist.new_ = {{5, 5, "b "}, {3, 3, "c "}, {4, 4, "c "}};
    const size_t mark = engine().calls.mark();
    updatelogrules();
    std::vector<std::string> logged;
    for (const HostCall& c : engine().calls.since(mark))
        if (c.fn == "host_log") logged.push_back(c.text(1) + " " + c.text(2));
    EXPECT_EQ(logged, (std::vector<std::string>{"rule_remove 1:1:a ", "rule_add 3:3:c ",
                                                "rule_add 4:4:c "}));
    // The three new entries have replaced the two old ones, repeats included.
    EXPECT_EQ(g_rules.logrulelist.old.size(), 3u);
    EXPECT_TRUE(g_rules.logrulelist.new_.empty());
}

} // namespace
} // namespace rg
