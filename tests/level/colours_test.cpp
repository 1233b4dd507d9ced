/*
 * Checks how a unit's colour is chosen from its class definition in g_metadata.tileslist and the
 * overrides in g_colours.objectcolours, and how the choice reaches the unit record and the host.
 * One table of cases is run through the plain look-up, inside a ColourMemo and with a definition
 * handed in, and all of them have to agree. The tests write the global class tables, make a unit,
 * mark the host's call log and then look only at calls after the mark. Order matters around memos:
 * the tables change only while none is alive. Later tests cover level icons, text in the editor,
 * recolouring a whole level and the interface colours.
 */
#include "fixture.hpp"
#include "level/colours.hpp"
#include "level/constants.hpp"
#include "level/metadata.hpp"
#include "level/units.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rg {
namespace {

using Pair = std::optional<PaletteColour>;

// The helpers write straight into the global class tables, so a test decides exactly which sources
// of colour exist for a class.
class ColoursTest : public GameTest {
  protected:
    // A unit record of a class; registration is not needed to colour it.
    ObjectRecord& makeunit(const std::string& cls, const std::string& name,
                           const std::string& unittype = "object") {
        ObjectRecord* r = getobject(host_create(cls));
        r->strings[NAME] = name;
        // A text unit named "level" gets the unit name "text_level" while its NAME stays "level".
        // That difference is what separates the word from a level icon in the tests below.
        r->strings[UNITNAME] = unittype == "text" ? "text_" + name : name;
        r->strings[UNITTYPE] = unittype;
        return *r;
    }
    // Replaces the whole definition of the class. An empty pair means that the definition has no
    // such colour.
    void define(const std::string& cls, Pair colour, Pair active, int layer = 10) {
        ObjectDefinition def;
        def.name = cls;
        def.colour = colour;
        def.active = active;
        def.layer = layer;
        g_metadata.tileslist[cls] = def;
    }
    // Writes both fields at once, so an empty pair removes what was there, whereas addobjectcolour
    // leaves the other field alone.
    void override_(const std::string& cls, Pair colour, Pair active) {
        g_colours.objectcolours[cls] = ColourOverride{colour, active};
    }
    // A unit of a class defined and overridden as the case says, and nothing else.
    template <typename Case> ObjectRecord& caseunit(const Case& c) {
        // The cases share one class name, so the definition and the overrides of the case before
        // must go first. Otherwise a case without a definition would still find the previous one.
        const std::string cls = "object_test";
        g_metadata.tileslist.erase(cls);
        g_colours.objectcolours.clear();
        if (c.hasdef) define(cls, c.defcolour, c.defactive);
        if (c.hasoverride) override_(cls, c.ovcolour, c.ovactive);
        return makeunit(cls, "thing");
    }
};

// A source can be missing in several ways: no entry at all when the has flag is false, an entry
// whose pair is empty, or a pair that starts with -1. The cases keep these apart because all of
// them must fall through to the next source.
struct ResolutionCase {
    const char* what;
    bool hasdef;
    Pair defcolour, defactive;
    bool hasoverride;
    Pair ovcolour, ovactive;
    const char* field;
    PaletteColour expect;
    bool hostdefault; // the host's own default colour is used
};

// For "colour" the order is the override's colour, the definition's colour, then the host default
// {0, 3}. For "active" it is the override's active, the definition's active, the override's
// colour, the definition's colour, then the default. With an override colour {5, 2} and a
// definition of {0, 1} and {0, 3}, "active" therefore gives {0, 3}. That equals the default, so
// the last flag is needed to tell which host call is due.
const ResolutionCase resolution_cases[] = {
    {"override colour beats definition",
     true,
     {{0, 1}},
     {},
     true,
     {{5, 2}},
     {},
     "colour",
     {5, 2},
     false},
    {"definition active beats override colour",
     true,
     {{0, 1}},
     {{0, 3}},
     true,
     {{5, 2}},
     {},
     "active",
     {0, 3},
     false},
    {"override colour when definition has no active",
     true,
     {{0, 1}},
     {},
     true,
     {{5, 2}},
     {},
     "active",
     {5, 2},
     false},
    {"override active beats everything",
     true,
     {{0, 1}},
     {{0, 3}},
     true,
     {{5, 2}},
     {{6, 4}},
     "active",
     {6, 4},
     false},
    {"definition colour", true, {{2, 2}}, {{4, 1}}, false, {}, {}, "colour", {2, 2}, false},
    {"definition active", true, {{2, 2}}, {{4, 1}}, false, {}, {}, "active", {4, 1}, false},
    {"active falls back to definition colour",
     true,
     {{2, 2}},
     {},
     false,
     {},
     {},
     "active",
     {2, 2},
     false},
    {"no definition: override colour", false, {}, {}, true, {{5, 2}}, {}, "active", {5, 2}, false},
    {"no source at all", false, {}, {}, false, {}, {}, "colour", {0, 3}, true},
    {"definition without colours", true, {}, {}, false, {}, {}, "active", {0, 3}, true},
    {"override of -1 counts as absent",
     true,
     {{0, 1}},
     {},
     true,
     {{-1, -1}},
     {},
     "colour",
     {0, 1},
     false},
    {"override active of -1 counts as absent",
     true,
     {{0, 1}},
     {},
     true,
     {},
     {{-1, 2}},
     "active",
     {0, 1},
     false},
    {"only a -1 override", false, {}, {}, true, {{-1, -1}}, {}, "colour", {0, 3}, true},
};

TEST_F(ColoursTest, ResolutionOrder) {
    for (const ResolutionCase& c : resolution_cases) {
        SCOPED_TRACE(c.what);
        ObjectRecord& unit = caseunit(c);

        // One mark serves both calls below: getcolour must add nothing to the log, so the single
        // call counted later has to come from setcolour.
        size_t mark = engine().calls.mark();
        EXPECT_EQ(getcolour(unit.fixed, c.field), c.expect);
        EXPECT_TRUE(engine().calls.since(mark).empty()) << "getcolour has no effect";

        EXPECT_EQ(setcolour(unit.fixed, c.field), c.expect);
        // Asserted first, because the next line dereferences the optional.
        ASSERT_TRUE(unit.unit.colour.has_value());
        EXPECT_EQ(*unit.unit.colour, c.expect);
        auto calls = engine().calls.since(mark);
        ASSERT_EQ(calls.size(), 1u);
        // With no source, the unit record still stores {0, 3}, but the host is asked for its own
        // default and the display record gets no colour.
        if (c.hostdefault) {
            EXPECT_EQ(calls[0].fn, "host_defaultcolour");
            EXPECT_FALSE(unit.display.colour.has_value());
        } else {
            EXPECT_EQ(calls[0].fn, "host_setcolour");
            // Argument 0 of this call is the unit's id, so the column and row follow as 1 and 2.
            EXPECT_EQ(calls[0].num(1), c.expect.col);
            EXPECT_EQ(calls[0].num(2), c.expect.row);
        }
    }
}

// Inside a memo every class resolves as it does outside, each field on its own, with the same
// host calls; once the memo ends a change to the class tables shows again.
TEST_F(ColoursTest, MemoResolvesAsWithoutIt) {
    for (const ResolutionCase& c : resolution_cases) {
        SCOPED_TRACE(c.what);
        ObjectRecord& unit = caseunit(c);
        const std::string cls = unit.className;
        const char* other = std::string(c.field) == "active" ? "colour" : "active";
        // Taken before any memo exists, as the reference for what the memo must answer.
        const PaletteColour plain = setcolour(unit.fixed, c.field);
        const PaletteColour plainother = getcolour(unit.fixed, other);
        {
            const ColourMemo memo;
            // A memo opened inside another must not change the answers. Both end with this block.
            const ColourMemo nested;
            // The first round may have to look the colours up and the second can use what was
            // remembered. Both must make the host call, since remembering a colour does not mean
            // that the unit has received it.
            for (int asked = 0; asked < 2; ++asked) {
                const size_t mark = engine().calls.mark();
                EXPECT_EQ(setcolour(unit.fixed, c.field), plain);
                EXPECT_EQ(getcolour(unit.fixed, other), plainother);
                const auto calls = engine().calls.since(mark);
                ASSERT_EQ(calls.size(), 1u);
                EXPECT_EQ(calls[0].fn, c.hostdefault ? "host_defaultcolour" : "host_setcolour");
            }
        }
        // Both fields get the same new colour, so the check works whichever field the case asks
        // for.
        override_(cls, PaletteColour{6, 4}, PaletteColour{6, 4});
        EXPECT_EQ(setcolour(unit.fixed, c.field), (PaletteColour{6, 4}));
    }
}

// The memo finds a class's colours by the unit's name id, which a renamed unit or one without
// a name shares with units of other classes: each unit still gets its own class's colour,
// field by field, and a later memo answers for the tables as they are then.
TEST_F(ColoursTest, UnitsSharingANameIdKeepTheirOwnClassColoursInAMemo) {
    // The column names the class and the row the field, so a wrong answer shows whether the class
    // or the field was mixed up. For object_a, {1, 1} is the colour and {1, 2} the active one.
    define("object_a", PaletteColour{1, 1}, PaletteColour{1, 2});
    define("object_b", PaletteColour{2, 1}, PaletteColour{2, 2});
    // This class has its colour from the definition and its active colour from the override, so
    // its two fields resolve from different sources.
    define("object_c", PaletteColour{3, 1}, {});
    override_("object_c", {}, PaletteColour{3, 3});
    struct Unit {
        const char* cls;
        const char* name; // written with setname; "" leaves the name id at 0
    };
    // Three classes share "rock", two share the missing name and two share "flag". object_a also
    // appears under all three, so the name id alone never settles the class here.
    const std::vector<Unit> units = {
        {"object_a", "rock"}, {"object_b", "rock"}, {"object_c", "rock"}, {"object_a", ""},
        {"object_b", ""},     {"object_c", "flag"}, {"object_a", "flag"}};
    std::vector<ObjectId> ids;
    for (const Unit& u : units) {
        ObjectRecord& r = makeunit(u.cls, "thing");
        // makeunit writes the name string directly, and setname is what gives the record its name
        // id. Skipping it leaves the unit on the id 0 that other nameless units share.
        if (*u.name) r.setname(u.name);
        ids.push_back(r.fixed);
    }
    // Every unit and field outside a memo, as the memo must answer.
    const auto expected = [&] {
        std::vector<std::pair<PaletteColour, PaletteColour>> out;
        for (ObjectId id : ids)
            out.emplace_back(getcolour(id, "colour"), getcolour(id, "active"));
        return out;
    };
    const auto check = [&](const std::vector<std::pair<PaletteColour, PaletteColour>>& want) {
        const ColourMemo memo;
        // Each field of each unit, the fields in turn and the units back and forth.
        for (int pass = 0; pass < 2; ++pass)
            for (size_t i = 0; i < ids.size(); ++i) {
                // The second pass runs backwards, so each unit is asked after a different
                // neighbour. With seven units, i = 0 gives unit 6 and i = 6 gives unit 0.
                const size_t at = pass == 0 ? i : ids.size() - 1 - i;
                SCOPED_TRACE(std::string(units[at].cls) + " named '" + units[at].name + "'");
                // Alternates along the list and flips between passes, so each unit is set with
                // both fields in the end. Unit 0 is set with its colour in pass 0 and with its
                // active colour in pass 1.
                const bool active = (at + static_cast<size_t>(pass)) % 2 == 1;
                const PaletteColour want_ = active ? want[at].second : want[at].first;
                ObjectRecord& r = *getobject(ids[at]);
                const size_t mark = engine().calls.mark();
                EXPECT_EQ(setcolour(r, active), want_);
                EXPECT_EQ(r.unit.colour, want_);
                const auto calls = engine().calls.since(mark);
                ASSERT_EQ(calls.size(), 1u);
                EXPECT_EQ(calls[0].num(1), want_.col);
                // Asks for the other field straight after the first, so that one field's answer
                // cannot stand in for the other's.
                EXPECT_EQ(getcolour(ids[at], active ? "colour" : "active"),
                          active ? want[at].first : want[at].second);
            }
    };
    const auto first = expected();
    EXPECT_NE(first[0], first[1]); // the table below means something only if they differ
    check(first);
    // The memo inside check has ended by now, so the new overrides must show in the next one.
    override_("object_a", PaletteColour{5, 0}, PaletteColour{5, 1});
    // Only object_b's colour changes, to {6, 0}. Its active colour stays {2, 2}, because a
    // definition's active colour goes before an override's plain colour.
    override_("object_b", PaletteColour{6, 0}, {});
    const auto second = expected();
    EXPECT_EQ(second[0], (std::pair{PaletteColour{5, 0}, PaletteColour{5, 1}}));
    check(second);
}

// A memo looks a class's definition up once for both fields, and a later memo looks it up
// again: between two rebuilds the tile list may be made anew or lose the class.
TEST_F(ColoursTest, ALaterMemoReadsTheDefinitionsAsTheyAreThen) {
    define("object_a", PaletteColour{1, 1}, PaletteColour{1, 2});
    define("object_b", PaletteColour{2, 1}, PaletteColour{2, 2});
    // Two units of the same class and name, so that what is looked up for one can answer for the
    // other.
    ObjectRecord& first = makeunit("object_a", "thing");
    ObjectRecord& second = makeunit("object_a", "thing");
    first.setname("rock");
    second.setname("rock");
    {
        const ColourMemo memo;
        EXPECT_EQ(setcolour(first, false), (PaletteColour{1, 1}));
        EXPECT_EQ(setcolour(second, true), (PaletteColour{1, 2}));
        EXPECT_EQ(setcolour(first, true), (PaletteColour{1, 2}));
    }
    struct Change {
        const char* what;
        void (*apply)();
    };
    // The changes add up: the class is first given new colours and then removed from the list that
    // was made anew, which leaves only the host default.
    const Change changes[] = {
        {"the tile list is made anew",
         [] {
             // Copying the list and assigning the copy back replaces its entries, so a pointer to
             // the old definition kept from the earlier memo could not be relied on.
             auto made = g_metadata.tileslist;
             made.at("object_a").colour = PaletteColour{4, 1};
             made.at("object_a").active = PaletteColour{4, 2};
             g_metadata.tileslist = std::move(made);
         }},
        {"the class leaves the tile list", [] { g_metadata.tileslist.erase("object_a"); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.apply();
        // As the colours resolve without a memo.
        const PaletteColour colour = setcolour(first, false), active = setcolour(second, true);
        // Makes sure the change took effect. If the class still gave {1, 1}, a stale memo would go
        // unnoticed.
        EXPECT_NE(colour, (PaletteColour{1, 1}));
        const ColourMemo memo;
        EXPECT_EQ(setcolour(first, false), colour);
        EXPECT_EQ(setcolour(second, true), active);
        EXPECT_EQ(setcolour(first, true), active);
    }
}

// Registration hands setcolour the definition it has just read: the unit gets the colour and
// host call the plain "colour" look-up gives, in and out of a memo, whatever the case.
TEST_F(ColoursTest, AGivenDefinitionColoursAsTheLookUpDoes) {
    for (const ResolutionCase& c : resolution_cases) {
        // The form that takes a definition is compared with the plain "colour" look-up, so cases
        // about "active" do not apply, and those without a definition have nothing to hand over.
        if (std::string(c.field) != "colour" || !c.hasdef) continue;
        SCOPED_TRACE(c.what);
        for (bool memo : {false, true}) {
            ObjectRecord& plain = caseunit(c);
            // A second unit of the same class, so each form writes to a record of its own. It is
            // made with makeunit because caseunit would set the class tables up again.
            ObjectRecord& given = makeunit(plain.className, "thing");
            // An optional lets the same code run with and without a memo. It ends with each round,
            // before caseunit changes the tables for the next one.
            std::optional<ColourMemo> scope;
            if (memo) scope.emplace();
            size_t mark = engine().calls.mark();
            const PaletteColour expect = setcolour(plain.fixed);
            const auto plaincalls = engine().calls.since(mark);
            mark = engine().calls.mark();
            EXPECT_EQ(setcolour(given.fixed, g_metadata.tileslist.at(plain.className)), expect);
            const auto givencalls = engine().calls.since(mark);
            EXPECT_EQ(expect, c.expect);
            EXPECT_EQ(given.unit.colour, plain.unit.colour);
            EXPECT_EQ(given.display.colour, plain.display.colour);
            ASSERT_EQ(givencalls.size(), 1u);
            ASSERT_EQ(plaincalls.size(), 1u);
            EXPECT_EQ(givencalls[0].fn, plaincalls[0].fn);
        }
    }
}

// The class has a colour to give, so it is the class itself that makes setcolour refuse: it
// returns {-1, -1}, stores nothing and makes no host call.
TEST_F(ColoursTest, LevelAndPathUnitsAreLeftAlone) {
    for (const char* cls : {"level", "path"}) {
        SCOPED_TRACE(cls);
        define(cls, PaletteColour{4, 1}, {});
        ObjectRecord& unit = makeunit(cls, cls);
        size_t mark = engine().calls.mark();
        EXPECT_EQ(setcolour(unit.fixed), (PaletteColour{-1, -1}));
        EXPECT_FALSE(unit.unit.colour.has_value());
        EXPECT_TRUE(engine().calls.since(mark).empty());
        // Looking the colour up still works for them.
        EXPECT_EQ(getcolour(unit.fixed), (PaletteColour{4, 1}));
    }
}

// An id without an object gives {-1, -1}, meaning no colour, and not the host default {0, 3} that
// a unit without any source gets.
TEST_F(ColoursTest, UnknownObjectHasNoColour) {
    size_t mark = engine().calls.mark();
    EXPECT_EQ(setcolour(123), (PaletteColour{-1, -1}));
    EXPECT_EQ(getobjectcolour(123, "colour"), (PaletteColour{-1, -1}));
    EXPECT_TRUE(engine().calls.since(mark).empty());
}

// Unlike getcolour, this look-up answers for the asked field alone and gives {-1, -1} when neither
// the override nor the definition has it, so callers can tell a missing colour from a default one.
TEST_F(ColoursTest, GetObjectColourNeverFallsBackToTheOtherField) {
    const std::string cls = "object_test";
    ObjectRecord& unit = makeunit(cls, "thing");
    EXPECT_EQ(getobjectcolour(unit.fixed, "colour"), (PaletteColour{-1, -1}));

    define(cls, PaletteColour{0, 1}, {});
    EXPECT_EQ(getobjectcolour(unit.fixed, "colour"), (PaletteColour{0, 1}));
    EXPECT_EQ(getobjectcolour(unit.fixed, "active"), (PaletteColour{-1, -1}));

    // The override now exists but has no plain colour, so "colour" must still come from the
    // definition.
    addobjectcolour(cls, "active", 6, 4);
    EXPECT_EQ(getobjectcolour(unit.fixed, "active"), (PaletteColour{6, 4}));
    EXPECT_EQ(getobjectcolour(unit.fixed, "colour"), (PaletteColour{0, 1}));
}

TEST_F(ColoursTest, AddObjectColourKeepsTheOtherField) {
    addobjectcolour("object_test", "colour", 5, 2);
    addobjectcolour("object_test", "active", 1, 4);
    // Overwrites the {5, 2} from the first call, while the active colour written in between has to
    // stay.
    addobjectcolour("object_test", "colour", 3, 3);
    const ColourOverride& ov = g_colours.objectcolours.at("object_test");
    EXPECT_EQ(ov.colour, (Pair{{3, 3}}));
    EXPECT_EQ(ov.active, (Pair{{1, 4}}));

    addobjectcolour("object_other", "shade", 1, 1);
    // A field name other than "colour" or "active" adds no entry. count is used because indexing
    // the table would create the very entry being looked for.
    EXPECT_FALSE(g_colours.objectcolours.count("object_other"));
}

TEST_F(ColoursTest, TextShowsItsActiveColourOnlyInTheEditor) {
    define("text_thing", PaletteColour{0, 1}, PaletteColour{0, 3});
    // The object has an active colour as well, so it would turn {4, 1} in the editor if the rule
    // for text were applied to it.
    define("object_thing", PaletteColour{2, 2}, PaletteColour{4, 1});
    ObjectRecord& text = makeunit("text_thing", "thing", "text");
    ObjectRecord& object = makeunit("object_thing", "thing");
    struct Case {
        bool edit;
        PaletteColour text, object;
    };
    for (const Case& c : {Case{false, {0, 1}, {2, 2}}, Case{true, {0, 3}, {2, 2}}}) {
        SCOPED_TRACE(c.edit);
        updateunitcolour(text.fixed, c.edit);
        updateunitcolour(object.fixed, c.edit);
        EXPECT_EQ(text.unit.colour, Pair{c.text});
        EXPECT_EQ(object.unit.colour, Pair{c.object});
    }
}

// The class is an ordinary one with a colour of its own. It is the unit's name "level" that gets
// it skipped, even with the editor flag on.
TEST_F(ColoursTest, UpdateUnitColourSkipsLevelUnits) {
    define("object_icon", PaletteColour{2, 2}, {});
    ObjectRecord& icon = makeunit("object_icon", "level");
    size_t mark = engine().calls.mark();
    updateunitcolour(icon.fixed, true);
    EXPECT_TRUE(engine().calls.since(mark).empty());
}

TEST_F(ColoursTest, UpdateColoursRecoloursEveryUnitThenRebuildsRules) {
    define("text_thing", PaletteColour{0, 1}, PaletteColour{0, 3});
    ObjectRecord& text = makeunit("text_thing", "thing", "text");
    ObjectRecord& icon = makeunit("level", "level");
    // Starts in the active colour, so the normal colour at the end must have been written by the
    // update.
    text.unit.colour = PaletteColour{0, 3};
    // makeunit does not add the unit to this list, and updatecolours goes through the list.
    g_units.units = {&text, &icon};

    size_t mark = engine().calls.mark();
    updatecolours(false);
    auto calls = engine().calls.since(mark);
    // At least three, because the rule rebuild that follows may add calls of its own. The order of
    // the first three is fixed: the background, then the units as listed.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0].fn, "host_setbackcolour");
    EXPECT_EQ(calls[1].fn, "host_setcolour");
    EXPECT_EQ(calls[1].num(0), text.fixed);
    // An icon is not coloured through setcolour but handed to the host with a call of its own.
    EXPECT_EQ(calls[2].fn, "host_updatelevelcolour");
    EXPECT_EQ(calls[2].num(0), icon.fixed);
    // No rule makes the text work, so the rebuild leaves it in its normal colour.
    EXPECT_EQ(text.unit.colour, (Pair{{0, 1}}));
}

// The word LEVEL shows "level" as its word but is an ordinary text tile, not a level icon.
TEST_F(ColoursTest, TheWordLevelIsColouredAsText) {
    define("text_level", PaletteColour{4, 0}, PaletteColour{4, 1});
    ObjectRecord& word = makeunit("text_level", "level", "text");
    // The test means something only if the unit really carries the name that marks an icon.
    ASSERT_EQ(word.strings[NAME], "level");

    updateunitcolour(word.fixed, true);
    EXPECT_EQ(word.unit.colour, (Pair{{4, 1}}));

    g_units.units = {&word};
    size_t mark = engine().calls.mark();
    updatecolours(false);
    EXPECT_TRUE(engine().calls.of("host_updatelevelcolour").empty());
    bool coloured = false;
    // Searches by unit id, since only the fact that the word was coloured matters here and not
    // when.
    for (const HostCall& c : engine().calls.since(mark))
        coloured = coloured || (c.fn == "host_setcolour" && c.num(0) == word.fixed);
    EXPECT_TRUE(coloured);
    EXPECT_EQ(word.unit.colour, (Pair{{4, 0}}));
}

TEST_F(ColoursTest, UpdateAllColoursUsesTheEditorColouringAndResetsLayers) {
    // The definition's layer is 20 and the unit starts on layer 3, so the layer check cannot pass
    // by chance.
    define("text_thing", PaletteColour{0, 1}, PaletteColour{0, 3}, 20);
    ObjectRecord& text = makeunit("text_thing", "thing", "text");
    text.values[ZLAYER] = 3;
    g_units.units = {&text};
    updateallcolours();
    // updateallcolours takes no editor flag, yet the text ends in its active colour, as
    // updateunitcolour gives it with the flag set.
    EXPECT_EQ(text.unit.colour, (Pair{{0, 3}}));
    EXPECT_EQ(text.values[ZLAYER], 20);
}

TEST_F(ColoursTest, UiColourLookup) {
    struct Case {
        const char* key;
        const char* sub;
        PaletteColour expect;
    };
    // A missing key and a missing entry both give {0, 3}. The pair "edge" and "presents" shows
    // that a known key does not lend its own {1, 0} to an entry it lacks.
    const Case cases[] = {
        {"edge", "", {1, 0}},          {"blocked", "", {2, 2}},
        {"intro", "presents", {1, 4}}, {"intro", "nosuchentry", {0, 3}},
        {"nosuchkey", "", {0, 3}},     {"edge", "presents", {0, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "/" + c.sub);
        EXPECT_EQ(getuicolour(c.key, c.sub), c.expect);
    }
    EXPECT_EQ(getuicolour("background"), (PaletteColour{0, 4}));
}

TEST_F(ColoursTest, SetThisUiColour) {
    ObjectId part = host_specialcreate("uipart");
    setthisuicolour(part, "intro", "presents");
    EXPECT_EQ(getobject(part)->display.colour, (Pair{{1, 4}}));

    // Without the default: a missing entry leaves the colour and prints a notice.
    size_t mark = engine().calls.mark();
    // "intro" has entries but no colour of its own, so asking without one counts as missing, and
    // the notice says nil for the omitted part.
    setthisuicolour(part, "intro");
    setthisuicolour(part, "nosuchkey", "dim");
    EXPECT_EQ(getobject(part)->display.colour, (Pair{{1, 4}}));
    auto prints = engine().calls.since(mark);
    // Two notices and nothing else, so neither failed call reached the host with a colour.
    ASSERT_EQ(prints.size(), 2u);
    EXPECT_EQ(prints[0].fn, "host_print");
    EXPECT_EQ(prints[0].text(0), "No colour at intro, nil");
    EXPECT_EQ(prints[1].text(0), "No colour at nosuchkey, dim");
}

TEST_F(ColoursTest, SetBackColourAsksTheHost) {
    size_t mark = engine().calls.mark();
    setbackcolour();
    auto calls = engine().calls.since(mark);
    // Exactly one request goes out, which leaves the choice of the background colour to the host.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].fn, "host_setbackcolour");
}

} // namespace
} // namespace rg
