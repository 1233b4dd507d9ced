/*
 * Records per-class overrides of object definitions, writes them to a level file, reads them back,
 * and checks what units, the name table and the condition words make of them. An override enters
 * g_changes through savechange and is written out by storechanges; listedchanges, addchange and
 * handleobjectchanges bring it back, in that order. Resetting a class or restoring the defaults
 * has to undo the record and its effects on the other tables. The tests share global state such as
 * g_changes, g_load and the engine's log of host calls, so they rely on the fixture's set-up.
 */
#include "Editor/editor.hpp"
#include "fixture.hpp"
#include "level/changes.hpp"
#include "level/clears.hpp"
#include "level/colours.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "level/metadata.hpp"
#include "level/units.hpp"
#include "rules/features.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace rg {
namespace {

// Pads to three digits, so 4 gives object004. The width matters, because listedchanges passes over
// names such as object12 and object0001.
std::string classname(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "object%03d", n);
    return buf;
}

// Gives the tests short forms of what the editor and the level build do: record an override, load
// the listed ones, leave and re-enter a level. A test that stores or reloads binds a level first.
class ChangesTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        worldinit();
        clearunits();
    }

    // The level file the overrides are stored in and read from; binding reads it from disk.
    void bindlevel(const std::string& text) {
        // The file is written without the Data prefix but bound with it. It has to exist before
        // rebind, which reads it.
        writeuserfile("Worlds/p/t.ld", text);
        rebind();
    }
    static void rebind() { host_setfile("level", "Data/Worlds/p/t.ld"); }
    static std::string tiles(const std::string& key) { return host_read("level", "tiles", key); }

    // Overrides as the editor records them, through an object of the class.
    static void override_(const std::string& cls, const ChangeFields& f) {
        // savechange applies an override to a unit of the class and raises an alert when there is
        // none, so a temporary one is made first and removed once the change is recorded.
        const ObjectId tmp = host_create(cls);
        savechange(cls, f, tmp);
        host_cleanremove(tmp);
    }
    // The level build's part: every listed class read back, then applied.
    static void loadoverrides() {
        // As in override_, each class gets a temporary object, here for addchange to work from. It
        // is removed before the next class is read.
        for (const std::string& cls : listedchanges()) {
            const ObjectId tmp = host_create(cls);
            addchange(tmp);
            host_cleanremove(tmp);
        }
        // Runs once, after the loop, so that the records of all listed classes are in place before
        // any is applied.
        handleobjectchanges();
    }
    // Leaving the level and entering it again from the file.
    static void reload() {
        // restoredefaults drops the overrides held in memory, so whatever g_changes holds after
        // loadoverrides has come from the file and not from earlier in the test.
        rebind();
        restoredefaults();
        loadoverrides();
    }
    // The texts of every alert logged so far, oldest first. The log is not emptied here, so alerts
    // from earlier steps of a test are included.
    static std::vector<std::string> alerts() {
        std::vector<std::string> out;
        for (const HostCall& c : engine().calls.of("host_alert"))
            out.push_back(c.text(0));
        return out;
    }
    // Compares whole texts, so a test must give the message exactly, object name included.
    static bool alerted(const std::string& text) {
        for (const std::string& a : alerts())
            if (a == text) return true;
        return false;
    }
};

// Seventy classes do not fit one list of 60, so this covers the split into changed and changed2 as
// well as the round trip of each field.
TEST_F(ChangesTest, SeventyClassesRoundTripThroughNumberedLists) {
    bindlevel("");
    for (int i = 0; i < 70; ++i) {
        const std::string cls = classname(i);
        // The divisors spread the optional fields so that classes carry different mixtures:
        // object000 gets every one of name, colour, activecolour, root and image, while object001
        // gets only tiling and layer.
        ChangeFields f;
        f.tiling = i % 5;
        f.layer = 30 + i;
        if (i % 10 == 0) f.name = "thing" + std::to_string(i);
        if (i % 7 == 0) f.colour = "2,1";
        if (i % 9 == 0) f.activecolour = "3,4";
        if (i % 11 == 0) f.root = true;
        if (i % 13 == 0) f.image = "sprite" + std::to_string(i);
        // One class also carries the fields for words and their arguments. The checks after the
        // reload look for it in the condition and custom object tables.
        if (i == 12) {
            f.argtype = "0,2,";
            f.argextra = "a,b";
            f.customobjects = "x,y";
            f.unittype = "text";
            f.type = 7;
        }
        override_(cls, f);
    }
    // The file repeats object004's own tiling: no such field, yet the class is listed.
    override_("object004", ChangeFields{.tiling = -1});
    // A value equal to the definition's own is dropped from the record, but the record itself
    // stays, which is why object004 must still appear in the stored list below.
    ASSERT_FALSE(g_changes.changes.at("object004").tiling);

    storechanges();
    EXPECT_EQ(tiles("changed_count"), "2");
    const std::string first = tiles("changed"), second = tiles("changed2");
    // Each entry is a class name and a comma, ten characters, so 60 entries make 600. The other 10
    // of the 70 go to changed2.
    EXPECT_EQ(first.size(), 600u);
    EXPECT_EQ(host_parsestring(first).size(), 60u);
    EXPECT_EQ(host_parsestring(second).size(), 10u);
    EXPECT_NE(first.find("object004,"), std::string::npos);
    // The short list is not split: it names all 70 classes in one value, and the editor object
    // holds the same string.
    EXPECT_EQ(host_parsestring(tiles("changed_short")).size(), 70u);
    EXPECT_EQ(g_load.editor->strings[CHANGEDOBJECTS], tiles("changed_short"));
    // Text is stored as it was given, trailing comma included; the comma only disappears when the
    // list is parsed into {0, 2} after the reload.
    EXPECT_EQ(tiles("object012_argtype"), "0,2,");
    EXPECT_EQ(tiles("object011_root"), "1");

    // A copy, not a reference: reload empties g_changes and fills it again, and the comparison
    // needs the state before that.
    const auto saved = g_changes.changes;
    reload();
    EXPECT_EQ(g_changes.changes, saved);
    // Equal records alone would not show that the overrides were applied. The name, condition and
    // custom object tables are filled from them, so these are checked too.
    EXPECT_EQ(g_load.unitreference.at("thing10"), "object010");
    ASSERT_TRUE(g_load.conditions.count("object012"));
    EXPECT_EQ(g_load.conditions.at("object012").argtype, (std::vector<int>{0, 2}));
    EXPECT_EQ(g_load.customobjects.at("object012"), (std::vector<std::string>{"x", "y"}));
}

TEST_F(ChangesTest, ResetOverridesAreErasedFromTheFile) {
    bindlevel("");
    // Classes 0 to 60 are 61 entries, one more than a list holds, so the file starts with two
    // lists and has to shrink to one.
    for (int i = 0; i <= 60; ++i)
        override_(classname(i), ChangeFields{.tiling = 3});
    override_("object004", ChangeFields{.name = "boulder"});
    storechanges();
    ASSERT_EQ(tiles("changed_count"), "2");
    reload();
    ASSERT_EQ(g_changes.changes.size(), 61u);

    for (int i = 50; i <= 60; ++i)
        resetchanges_objname(classname(i));
    resetchanges_objname("object004");
    // Setting the definition's own tiling is not a reset: the field goes but the class stays
    // listed with an empty record, unlike object004, which is removed altogether.
    override_("object000", ChangeFields{.tiling = g_metadata.tileslist.at("object000").tiling});
    storechanges();

    EXPECT_EQ(tiles("changed_count"), "1");
    // Keys left from the earlier store must be erased, not just left out of the new lists, or they
    // would still be in the file at the next load.
    EXPECT_EQ(tiles("changed2"), "");
    EXPECT_EQ(tiles("object055_tiling"), "");
    EXPECT_EQ(tiles("object004_name"), "");
    EXPECT_EQ(tiles("object004_tiling"), "");
    EXPECT_EQ(tiles("object000_tiling"), "");
    EXPECT_EQ(tiles("object001_tiling"), "3");

    reload();
    // 61 classes less the eleven from 50 to 60 and object004 leaves 49, with object000 still
    // counted among them.
    EXPECT_EQ(g_changes.changes.size(), 49u);
    EXPECT_FALSE(g_changes.changes.count("object004"));
    EXPECT_FALSE(g_changes.changes.count("object055"));
    EXPECT_EQ(g_changes.changes.at("object000"), ChangeRecord{});
    EXPECT_FALSE(g_load.unitreference.count("boulder"));
    EXPECT_EQ(g_load.unitreference.at("rock"), "object004");
}

struct RenameCase {
    const char* what;
    bool byreset; // undone by resetting the class rather than by leaving the level
};

// Runs the same renames once for each way of undoing them, since both have to leave the name table
// as it was.
class ChangesRenameTest : public ChangesTest, public ::testing::WithParamInterface<RenameCase> {
  protected:
    static void undo() {
        if (GetParam().byreset)
            resetchanges_objname("object000");
        else
            restoredefaults();
    }
};

TEST_P(ChangesRenameTest, NameTableFollowsRenamesAndComesBack) {
    // A reference to the live table, so each check below sees the effect of the step before it.
    auto& ref = g_load.unitreference;
    override_("object000", ChangeFields{.name = "boulder"});
    EXPECT_EQ(ref.at("boulder"), "object000");
    EXPECT_EQ(ref.at("vazu"), "object000"); // a free name leaves the old one in place
    undo();
    EXPECT_FALSE(ref.count("boulder"));
    EXPECT_EQ(ref.at("vazu"), "object000");

    // Another class's name is taken over, and the class gives up its own.
    override_("object000", ChangeFields{.name = "rock"});
    EXPECT_EQ(ref.at("rock"), "object000");
    EXPECT_FALSE(ref.count("vazu"));
    // Creating by name goes through the name table, so rock now makes a unit of object000,
    // although object004 is the class defined with that name.
    const ObjectId id = create("rock", 2, 2, 0).first;
    EXPECT_EQ(getobject(id)->className, "object000");
    EXPECT_EQ(getobject(id)->strings[UNITNAME], "rock");

    // Two entries have to come back here: vazu, which was given up, and rock, which must point to
    // object004 again and not just vanish.
    undo();
    EXPECT_EQ(ref.at("vazu"), "object000");
    EXPECT_EQ(ref.at("rock"), "object004");
    EXPECT_FALSE(g_changes.changes.count("object000"));
}

// The what text becomes part of the test's name, so it has to be made of characters GoogleTest
// accepts there and differ between cases.
INSTANTIATE_TEST_SUITE_P(Undo, ChangesRenameTest,
                         ::testing::Values(RenameCase{"restoredefaults", false},
                                           RenameCase{"resetchanges", true}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(ChangesTest, NewlyRegisteredUnitsTakeTheOverrides) {
    // Designated initializers have to follow the order in which ChangeFields declares its members,
    // so keep this order when adding a field.
    override_("object004", ChangeFields{.name = "boulder",
                                        .colour = "1,2",
                                        .tiling = 1,
                                        .type = 2,
                                        .activecolour = "3,3",
                                        .layer = 3});
    override_("object005", ChangeFields{.name = "text_boulder"});

    const ObjectId id = create("boulder", 2, 2, 0).first;
    const ObjectRecord* u = getobject(id);
    EXPECT_EQ(u->className, "object004");
    EXPECT_EQ(u->strings[UNITNAME], "boulder");
    EXPECT_EQ(u->strings[NAME], "boulder");
    EXPECT_EQ(u->values[TILING], 1);
    EXPECT_EQ(u->values[TYPE], 2);
    EXPECT_EQ(u->values[ZLAYER], 3);
    EXPECT_EQ(u->unit.colour, (PaletteColour{1, 2}));
    // The active colour is looked up by class in g_colours, whereas the plain colour is read from
    // the unit itself.
    EXPECT_EQ(g_colours.objectcolours.at("object004").active, (PaletteColour{3, 3}));
    // The count must be exactly one: the overridden tiling puts the unit in the tiled list, and
    // registering it must not list it twice.
    EXPECT_EQ(std::count(g_units.tiledunits.begin(), g_units.tiledunits.end(), id), 1);

    const ObjectRecord* t = getobject(create("text_boulder", 3, 2, 0).first);
    EXPECT_EQ(t->strings[UNITNAME], "text_boulder");
    // For a text unit the two strings differ: UNITNAME keeps the text_ prefix and NAME is the word
    // without it.
    EXPECT_EQ(t->strings[NAME], "boulder");

    // A class without a record registers as its definition says.
    const ObjectRecord* v = getobject(create("vazu", 4, 2, 0).first);
    EXPECT_EQ(v->strings[UNITNAME], "vazu");
    EXPECT_EQ(v->values[ZLAYER], g_metadata.tileslist.at("object000").layer);
}

// A unit is listed under the name it ends up with: the unit list found through that name's
// word id holds it, and the list of the name its class had before a change does not.
TEST_F(ChangesTest, UnitsAreListedUnderTheNameTheyEndUpWith) {
    override_("object004", ChangeFields{.name = "boulder"});
    override_("object005", ChangeFields{.name = "text_boulder"});
    struct Case {
        const char* made;   // the name it is made by
        const char* before; // its class's name without the change; "" when the same
    };
    const Case cases[] = {{"boulder", "rock"}, {"text_boulder", "text_rock"}, {"vazu", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.made);
        const ObjectId id = create(c.made, 2, 2, 0).first;
        const ObjectRecord* u = getobject(id);
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(u->strings[UNITNAME], c.made);
        EXPECT_EQ(u->nameid, wordid(c.made));
        // The word id and the text passed here stand for the same name. The unit's own nameid was
        // checked first, so a failure here points to the list.
        const OrderedList<ObjectId>* now = findunitlist(wordid(c.made), c.made);
        ASSERT_NE(now, nullptr);
        EXPECT_TRUE(now->contains(id));
        if (!*c.before) continue;
        const OrderedList<ObjectId>* old = findunitlist(wordid(c.before), c.before);
        // The old name may have no list at all, or one without this unit; both are right. For
        // boulder, the list tried is that of rock.
        EXPECT_TRUE(!old || !old->contains(id));
    }
}

struct BadValueCase {
    const char* field;
    const char* value;
};

class ChangesBadValueTest : public ChangesTest,
                            public ::testing::WithParamInterface<BadValueCase> {};

TEST_P(ChangesBadValueTest, ValuesThatDoNotParseKeepTheDefinitions) {
    const BadValueCase& c = GetParam();
    // Writes the file text by hand, because the point is what loading does with values that did
    // not come through savechange.
    bindlevel(std::string("[tiles]\nchanged=object004,\nobject004_") + c.field + "=" + c.value +
              "\n");
    loadoverrides();
    // The bad field is dropped but the class still gets a record, an empty one, and the alert
    // tells that something was ignored.
    EXPECT_EQ(g_changes.changes.at("object004"), ChangeRecord{});
    EXPECT_FALSE(alerts().empty());

    const ObjectDefinition& def = g_metadata.tileslist.at("object004");
    const ObjectRecord* u = getobject(create("rock", 2, 2, 0).first);
    EXPECT_EQ(u->values[TILING], def.tiling);
    EXPECT_EQ(u->values[TYPE], def.type);
    EXPECT_EQ(u->values[ZLAYER], def.layer);
    EXPECT_EQ(u->unit.colour, def.colour);
    EXPECT_FALSE(g_load.conditions.count("object004"));
}

// The index keeps the names apart, as colour occurs twice: its cases become colour3 and colour4.
// Of these, 9,9 is a well-formed pair and must be refused all the same.
INSTANTIATE_TEST_SUITE_P(
    Fields, ChangesBadValueTest,
    ::testing::Values(BadValueCase{"tiling", "abc"}, BadValueCase{"layer", "1.5"},
                      BadValueCase{"type", "x"}, BadValueCase{"colour", "9,9"},
                      BadValueCase{"colour", "12"}, BadValueCase{"activecolour", "a,b"},
                      BadValueCase{"root", "maybe"}, BadValueCase{"argtype", "1,a"}),
    [](const auto& info) { return std::string(info.param.field) + std::to_string(info.index); });

TEST_F(ChangesTest, GarbageRootIsReportedWithTheObjectName) {
    bindlevel("[tiles]\nchanged=object004,\nobject004_root=yes\n");
    loadoverrides();
    // The message names the unit, rock, and not the class object004 that the file lists.
    EXPECT_TRUE(alerted("Root contains garbage data in addchange() for rock"));
}

// Separates what is recorded from what is in force: recorded is empty when the list equals the
// definition's, while condition is the list the word ends up with either way.
struct ArgtypeCase {
    const char* text;
    std::optional<std::vector<int>> recorded;
    std::vector<int> condition;
};

class ChangesArgtypeTest : public ChangesTest, public ::testing::WithParamInterface<ArgtypeCase> {};

TEST_P(ChangesArgtypeTest, ArgumentListsAreReadAndDroppedWhenEqual) {
    // object210 is an infix condition word accepting {0}.
    const ArgtypeCase& c = GetParam();
    override_("object210", ChangeFields{.argtype = c.text});
    EXPECT_EQ(g_changes.changes.at("object210").argtype, c.recorded);
    ASSERT_TRUE(g_load.conditions.count("object210"));
    EXPECT_TRUE(g_load.conditions.at("object210").arguments);
    EXPECT_EQ(g_load.conditions.at("object210").argtype, c.condition);
}

// A trailing comma changes nothing. With 0,2 the list differs from the definition's {0} and is
// recorded; with 0 or 0, it is equal, so no override is kept and the condition still reads {0}.
INSTANTIATE_TEST_SUITE_P(Lists, ChangesArgtypeTest,
                         ::testing::Values(ArgtypeCase{"0,2", std::vector<int>{0, 2}, {0, 2}},
                                           ArgtypeCase{"0,2,", std::vector<int>{0, 2}, {0, 2}},
                                           ArgtypeCase{"0", std::nullopt, {0}},
                                           ArgtypeCase{"0,", std::nullopt, {0}}));

TEST_F(ChangesTest, WordTypeOverrideMakesAConditionWordUntilReset) {
    // The type alone is enough to enter the class in the condition table, with its arguments flag
    // off. Resetting has to take that entry out again, not just the record.
    override_("object004", ChangeFields{.type = 3});
    ASSERT_TRUE(g_load.conditions.count("object004"));
    EXPECT_FALSE(g_load.conditions.at("object004").arguments);
    resetchanges_objname("object004");
    EXPECT_FALSE(g_load.conditions.count("object004"));
}

TEST_F(ChangesTest, ListsAreReadAsCountedAndOnlyClassNamesCount) {
    // There is no changed_count, so only the first list is read and object000 in changed2 is
    // ignored. Of the first list, rock, object12, objectabc, object0001 and the empty entry are
    // not object plus three digits, which leaves object004 and object002.
    bindlevel("[tiles]\nchanged=object004,rock,object12,objectabc,object0001,,object002\n"
              "changed2=object000,\nobject004_image=pebble\nobject004_root=1\n");
    EXPECT_EQ(listedchanges(), (std::vector<std::string>{"object004", "object002"}));
    loadoverrides();
    const auto sprites = engine().calls.of("host_changesprite");
    ASSERT_FALSE(sprites.empty());
    EXPECT_EQ(sprites.back().text(1), "pebble");
    EXPECT_EQ(sprites.back().args[2], HostArg(true));
    // The short list is in ascending order and without the object prefix, whatever the order in
    // the file; object002 is in it although no field of it was given.
    EXPECT_EQ(g_load.editor->strings[CHANGEDOBJECTS], "002,004,");

    // With a count of 2 the second list is read as well, and the classes come in the order of the
    // lists.
    bindlevel("[tiles]\nchanged_count=2\nchanged=object004,\nchanged2=object000,\n");
    EXPECT_EQ(listedchanges(), (std::vector<std::string>{"object004", "object000"}));
}

TEST_F(ChangesTest, EffectiveValuesTakeOverridesFirst) {
    using Texts = std::vector<std::string>;
    EXPECT_EQ(getactualdata("object004", "active"), FieldValue(Texts{"6", "2"}));
    override_("object004", ChangeFields{.colour = "1,2"});
    // Only the plain colour was overridden, yet the active colour reads 1,2 too, as this class has
    // no active colour of its own.
    EXPECT_EQ(getactualdata("object004", "active"), FieldValue(Texts{"1", "2"}));
    EXPECT_EQ(getactualdata("object004", "layer"), FieldValue(16));
    // An unknown class gives an empty value and not an error.
    EXPECT_EQ(getactualdata("object999", "name"), FieldValue());

    const std::string key = g_editor.editor_objlist_reference.at("rock");
    g_editor.editor_currobjlist = {{"object004", key, "rock"}};
    // Starts as true so that the check for false proves the call wrote the flag and did not merely
    // leave it alone.
    bool modified = true;
    EXPECT_EQ(getactualdata_objlist("object004", "sprite", modified), FieldValue("rock"));
    EXPECT_FALSE(modified);
    EXPECT_EQ(getactualdata_objlist("object004", "colour", modified), FieldValue(Texts{"1", "2"}));
    EXPECT_FALSE(modified); // colours never count as modified

    override_("object004", ChangeFields{.image = "pebble", .tiling = 1});
    EXPECT_EQ(getactualdata_objlist("object004", "sprite"), "pebble");
    getactualdata_objlist("object004", "sprite", modified);
    EXPECT_TRUE(modified);
    getactualdata_objlist("object004", "tiling", modified);
    EXPECT_TRUE(modified);
    // The flag is still true from the tiling call, so this also shows that it is set afresh for
    // each field asked about.
    getactualdata_objlist("object004", "layer", modified);
    EXPECT_FALSE(modified);

    // The entry now carries a key with no catalogue data behind it. The look-up reports the key
    // and the class.
    g_editor.editor_currobjlist = {{"object004", "999", "rock"}};
    getactualdata_objlist("object004", "sprite", modified);
    EXPECT_TRUE(alerted("Objlistdata is nil for 999, object004"));
}

TEST_F(ChangesTest, EditorResetGivesBackTheCatalogueValues) {
    const std::string key = g_editor.editor_objlist_reference.at("rock");
    // The editor's list entry holds the overridden name, so the reset has a name to put back there
    // as well as in the unit.
    g_editor.editor_currobjlist = {{"object004", key, "boulder"}};
    override_("object004", ChangeFields{.name = "boulder", .colour = "1,2", .layer = 3});
    const ObjectId id = create("boulder", 2, 2, 0).first;

    std::optional<ResetObjectResult> r = editor_resetobject(id, "object004", "7");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->colour_col, "6");
    EXPECT_EQ(r->colour_row, "2");
    EXPECT_EQ(r->sprite, "rock_0_1");
    EXPECT_FALSE(r->root); // the catalogue keeps rock in the pack's sprites
    EXPECT_EQ(r->name, "rock");
    // Rock has no active colour of its own, so the reset records the palette's default one.
    EXPECT_EQ(g_changes.changes.at("object004"), ChangeRecord{.activecolour = "0,3"});
    // The unit made before the reset is changed in place: its name and layer return without its
    // being created again.
    EXPECT_EQ(getobject(id)->strings[UNITNAME], "rock");
    EXPECT_EQ(getobject(id)->values[ZLAYER], 16);
    EXPECT_EQ(g_editor.editor_currobjlist[0].name, "rock");
    EXPECT_EQ(engine().calls.of("host_updateobjlistname_hack").back().text(1), "rock");

    // A class without data to reset to gives no result and an alert, so callers must test the
    // optional before using it.
    EXPECT_FALSE(editor_resetobject(id, "object010", ""));
    EXPECT_TRUE(alerted("No data found for object010"));
}

TEST_F(ChangesTest, LevelNumberIconsAreStoredAndRestored) {
    bindlevel("");
    g_load.generaldata2->values[ICONCOUNT] = 3;
    savechange(LevelIconFields{1, "star", true});
    storechanges();
    // Icon keys are the icon's number followed by the field. Icon 0 was not changed, so it has no
    // entry, and the object count stays 0 because icons are not counted as classes.
    EXPECT_EQ(host_read("level", "icons", "1file"), "star");
    EXPECT_EQ(host_read("level", "icons", "1root"), "1");
    EXPECT_EQ(host_read("level", "icons", "0file"), "");
    EXPECT_EQ(tiles("changed_count"), "0");

    restoredefaults();
    const auto defaults = engine().calls.of("host_defaultsprite");
    // Only the icon that was changed is given its default sprite again, not all three that
    // ICONCOUNT allows for.
    ASSERT_EQ(defaults.size(), 1u);
    EXPECT_EQ(defaults[0].num(2), 1);
    EXPECT_TRUE(g_changes.levelnum_icons.empty());
}

TEST_F(ChangesTest, ResetKeysAreErasedFromALevelHeldInMemory) {
    const std::string path = "Data/Worlds/p/memory.ld";
    // The document is put in the engine's memory files before binding, and no file is written to
    // disk, so the erasures have to reach the copy in memory.
    engine().memoryfiles[path] =
        StoreDocument::parse("[tiles]\nchanged_count=1\nchanged=object004,\nobject004_layer=3\n");
    host_setfile("level", path);
    loadoverrides();
    ASSERT_EQ(g_changes.changes.at("object004").layer, 3);
    resetchanges_objname("object004");
    storechanges();
    EXPECT_FALSE(engine().memoryfiles.at(path).has("tiles", "object004_layer"));
    // With no class left, the list key is removed entirely, while changed_count stays and is
    // written as 0.
    EXPECT_FALSE(engine().memoryfiles.at(path).has("tiles", "changed"));
    EXPECT_EQ(tiles("changed_count"), "0");
}

TEST_F(ChangesTest, OverridesWithoutAUnitAreRecordedAndReported) {
    // Calls savechange directly, as override_ would make a temporary unit. The record is kept even
    // though there is nothing to apply it to.
    savechange("object004", ChangeFields{.layer = 3});
    EXPECT_EQ(g_changes.changes.at("object004").layer, 3);
    EXPECT_TRUE(alerted("savechange(): no unit of object004 to apply its overrides to"));
}

} // namespace
} // namespace rg
