// The palette in the level file, the default palette and hotbar, quick add and quick pick,
// and renaming palette objects.
#include "palette_fixture.hpp"

#include "Editor/editor_selection.hpp"
#include "engine/storefile.hpp"
#include "level/metadata.hpp"

namespace rg {
namespace {

// Path key the tests share for the level file: bind parses text into an in-memory document under
// it and points "level" at it, so palette saves and loads can be checked key by key through doc().
const char* const STORE = "Data/Temp/palette_test.ld";

// Runs each test against a bound level document that starts empty, so no palette is stored until
// the test saves one or binds its own text.
class EditorPaletteStore : public PaletteTest {
  protected:
    void SetUp() override {
        PaletteTest::SetUp();
        bind("");
    }
    // Replaces the whole document, so keys saved earlier in the same test are gone afterwards; a
    // test calls it again to start over.
    static void bind(const std::string& text) {
        engine().memoryfiles[STORE] = StoreDocument::parse(text);
        host_setfile("level", STORE);
    }
    static StoreDocument& doc() { return engine().memoryfiles[STORE]; }
    // Opens the bound level as the editor does, in a pack.
    static void load(const std::string& pack) {
        // Taken as a copy before setpack changes the current pack, then used to put it back, so
        // the pack given holds only while the palette loads.
        const std::string world = g_load.generaldata->strings[WORLD];
        setpack(pack);
        loadcurrobjlist();
        setpack(world);
    }
    static std::string base() { return g_load.generaldata->strings[BASEWORLD]; }
};

TEST_F(EditorPaletteStore, SavedPaletteComesBackWithItsMarksAndCells) {
    addobjtolist("flag");
    editor_currobjlist_add(key("text_is"));
    // Swapping moves whole entries but leaves the pair numbers, which count places from 1.
    // text_flag goes from place 2 to place 3, so flag's pair has to be set to 3 by hand.
    std::swap(g_editor.editor_currobjlist[1], g_editor.editor_currobjlist[2]);
    // flag (pair 3), text_is (no partner), text_flag (pair 1)
    g_editor.editor_currobjlist[0].pair = 3;
    g_editor.editor_currobjlist[2].pair = 0; // a partner that was listed before it
    const std::vector<PaletteEntry> saved = pal();
    savecurrobjlist();
    EXPECT_EQ(doc().get("general", "currobjlist_total"), "3");
    // Nine keys for each of the three entries: id, name, object, gox, goy, gfx, gfy, pair and
    // tile.
    EXPECT_EQ(doc().keys("currobjlist").size(), 27u);
    // No partner is written as -1, which keeps it apart from the pair 0 stored for entry 3.
    EXPECT_EQ(doc().get("currobjlist", "2pair"), "-1");
    EXPECT_EQ(doc().get("currobjlist", "3pair"), "0");
    EXPECT_EQ(doc().get("currobjlist", "2name"), "text_is");
    EXPECT_EQ(doc().get("currobjlist", "1id"), key("flag"));
    const Vec2 t = saved[0].tile;
    EXPECT_EQ(doc().get("currobjlist", "1tile"), std::to_string(t.x) + "," + std::to_string(t.y));
    EXPECT_EQ(doc().keys("currobjlist").front(), "1id");

    // A copy, not a reference, so that clearing and reloading the palette cannot change the
    // expected marks.
    const ObjListData marks = g_editor.objlistdata;
    clearobjlist();
    load("custom");
    ASSERT_EQ(pal().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(pal()[i].id, saved[i].id);
        EXPECT_EQ(pal()[i].name, saved[i].name);
        EXPECT_EQ(pal()[i].object, saved[i].object);
        EXPECT_EQ(pal()[i].tile, saved[i].tile);
        EXPECT_EQ(pal()[i].pair, saved[i].pair) << i;
        EXPECT_EQ(pal()[i].grid_overlap, saved[i].grid_overlap);
        EXPECT_EQ(pal()[i].grid_full, saved[i].grid_full);
    }
    EXPECT_EQ(g_editor.objlistdata.objectreference, marks.objectreference);
    EXPECT_EQ(g_editor.objlistdata.tilereference, marks.tilereference);
    EXPECT_EQ(g_editor.objlistdata.gridreference_full, marks.gridreference_full);
    EXPECT_EQ(cell(g_editor.objlistdata.gridreference_overlap, 0, 0).size(), 2u);

    // A smaller palette saved over it: the keys past its count are not read back.
    clearobjlist();
    addobjtolist("text_you");
    savecurrobjlist();
    load("custom");
    EXPECT_EQ(names(), std::vector<std::string>{"text_you"});
}

TEST_F(EditorPaletteStore, ALevelWithoutAPaletteGetsTheDefaultsOutsideTheBasePack) {
    // Three ways to have no palette: the empty string binds a document without the total key at
    // all, "0" is a count of nothing, and "many" is not a number.
    for (const std::string total : {"", "0", "many"}) {
        bind(total.empty() ? "" : "[general]\ncurrobjlist_total=" + total + "\n");
        load("custom");
        EXPECT_EQ(names(),
                  (std::vector<std::string>{"text_is", "tovi", "text_tovi", "text_you", "flag",
                                            "text_flag", "text_win", "text_and", "text_stop",
                                            "text_push", "wall", "text_wall"}))
            << total;
        // With no line entry among the defaults, the path object falls back to the class of the
        // first entry, here text_is.
        EXPECT_EQ(g_load.editor->strings[PATHOBJECT], pal()[0].object);
    }
    EXPECT_EQ(g_editorhost.hotbar[0], C("text_is"));
    const auto bars = engine().calls.of("host_addquickbar");
    ASSERT_FALSE(bars.empty());
    EXPECT_EQ(bars.front().num(0), 0);
    EXPECT_EQ(bars.front().num(2), 1); // the flag of the first slot
    EXPECT_EQ(g_editorhost.hotbar[8], C("wall"));

    // The last pass of the loop left a document whose total is "many"; this drops it, so only the
    // pack differs from the first pass.
    bind("");
    load(base());
    EXPECT_TRUE(pal().empty());
    // An empty palette has no first entry to fall back on, so the path object is a fixed class.
    EXPECT_EQ(g_load.editor->strings[PATHOBJECT], "object117");

    // The default hotbar fills only the slots whose objects the palette holds.
    g_editorhost.hotbar = {};
    // The hotbar is emptied first because the earlier loads filled it. Slot 3 is flag's place and
    // gets filled; slot 0 belongs to text_is, which this palette lacks, so it stays empty.
    addobjtolist("flag");
    editor_defaulthotbar();
    EXPECT_EQ(g_editorhost.hotbar[3], C("flag"));
    EXPECT_EQ(g_editorhost.hotbar[0], "");
}

// rock comes first in the list, so this shows that a line entry wins over the first-entry fallback
// wherever it stands.
TEST_F(EditorPaletteStore, TheLineEntryIsThePathObject) {
    addobjtolist("rock");
    addobjtolist("line");
    savecurrobjlist();
    load("custom");
    EXPECT_EQ(g_load.editor->strings[PATHOBJECT], C("line"));
}

TEST_F(EditorPaletteStore, DamagedEntriesAreLeftOutWithOneAlert) {
    std::string text = "[general]\ncurrobjlist_total=160\n[currobjlist]\n";
    // Writes the nine keys of one entry. goy is the entry's own number, so entry 1 has overlap
    // cell (0, 1), while gfx and gfy are never numbers, so no entry gets a full-grid cell.
    auto entry = [&](int i, const std::string& id, const std::string& name, const std::string& cls,
                     const std::string& pair) {
        const std::string n = std::to_string(i);
        text += n + "id=" + id + "\n" + n + "name=" + name + "\n" + n + "object=" + cls + "\n" + n +
                "gox=0\n" + n + "goy=" + n + "\n" + n + "gfx=x\n" + n + "gfy=\n" + n +
                "pair=" + pair + "\n" + n + "tile=1,0\n";
    };
    // Pairs are stored as places in the file, and these two point at each other. Entries 1, 3 and
    // 6 are kept and become 1, 2 and 3, so this pair of 3 must load as 2, while text_vazu's pair
    // of 1 stays 1.
    entry(1, key("vazu"), "vazu", C("vazu"), "3");
    entry(2, "77", "ghost", "object999", "-1"); // no such class
    entry(3, key("text_vazu"), "text_vazu", C("text_vazu"), "1");
    entry(4, "5", "twin", C("vazu"), "-1");     // a class listed already
    entry(5, key("rock"), "", C("rock"), "-1"); // no name
    // A pair that is not a number costs the entry only its link: it is still listed, without a
    // partner.
    entry(6, key("text_is"), "text_is", C("text_is"), "oops");
    // Entries 7 to 160 are missing altogether.
    bind(text);
    const auto alerts = alertsof([] { load("custom"); });
    EXPECT_EQ(names(), (std::vector<std::string>{"vazu", "text_vazu", "text_is"}));
    EXPECT_EQ(pal()[0].pair, 2); // links follow the kept entries
    EXPECT_EQ(pal()[1].pair, 1);
    EXPECT_FALSE(pal()[2].pair);
    EXPECT_EQ(pal()[0].grid_overlap, (Vec2{0, 1}));
    EXPECT_FALSE(pal()[0].grid_full); // not numbers: no cell
    EXPECT_EQ(pal()[0].tile, (Vec2{1, 0}));
    // Counts the alerts that begin with "Palette:". Several entries are bad, yet they must share a
    // single message.
    int palettealerts = 0;
    for (const std::string& a : alerts)
        palettealerts += a.rfind("Palette:", 0) == 0;
    EXPECT_EQ(palettealerts, 1);
    EXPECT_TRUE(contains(alerts, "entry 2 names no object class"));
    EXPECT_TRUE(contains(alerts, "past 150"));
}

TEST_F(EditorPaletteStore, QuickAddTakesObjectsWithTheirWords) {
    // Case is ignored, and each object brings its word along. text_vazu is already listed through
    // Vazu, so naming it again adds nothing and four entries result.
    editor_autoadd("Vazu flag text_vazu", true);
    EXPECT_EQ(names(), (std::vector<std::string>{"vazu", "text_vazu", "flag", "text_flag"}));
    EXPECT_EQ(g_load.editor3->values[UNSAVED], 1);
    editor_autoadd("you nosuchword image", true); // a word alone; nothing; redacted
    EXPECT_EQ(names().back(), "text_you");
    // The four entries from before plus text_you; the other two words add nothing.
    EXPECT_EQ(pal().size(), 5u);
}

TEST_F(EditorPaletteStore, QuickPickMakesAOneRowStampOfWords) {
    // Each typed word is looked up as its text object, and each class in the result is followed by
    // a comma, the last one too.
    const auto [classes, count] = editor_autopick("tovi is you");
    EXPECT_EQ(count, 3);
    EXPECT_EQ(classes, C("text_tovi") + "," + C("text_is") + "," + C("text_you") + ",");
    // tovi was not in the palette, so picking its word adds the object as well, with the picked
    // word first.
    EXPECT_EQ(names(), (std::vector<std::string>{"text_tovi", "tovi", "text_is", "text_you"}));
    const SelectionRect& sel = g_editor.selectionrect;
    EXPECT_EQ(sel.w, 3);
    EXPECT_EQ(sel.h, 1);
    EXPECT_EQ(g_load.editor4->values[SELECTIONWIDTH], 3);
    EXPECT_EQ(g_load.editor4->values[SELECTIONX], 2);
    EXPECT_EQ(engine().calls.of("host_loop").back().text(0), "createselectionrect_x");
    // The picks are off the grid.
    EXPECT_TRUE(at(0, 0).empty() && at(1, 0).empty());

    // A word the catalogue lacks leaves its column empty.
    const auto [classes2, count2] = editor_autopick("rock blorp win");
    EXPECT_EQ(count2, 3);
    // The unknown word still counts and keeps its comma, so the place in the list matches the
    // column: text_rock in 0, nothing in 1, text_win in 2.
    EXPECT_EQ(classes2, C("text_rock") + ",," + C("text_win") + ",");
    EXPECT_EQ(g_editor.selectionrect.w, 3);
    // Pieces are summed over the cells because the width of 3 also counts the empty column.
    size_t pieces = 0;
    for (const auto& [k, cellpieces] : g_editor.selectionrect.cells)
        pieces += cellpieces.size();
    EXPECT_EQ(pieces, 2u);

    // Empty text is no error: it leaves a selection of width 0 that is switched off.
    const auto [classes3, count3] = editor_autopick("");
    EXPECT_EQ(count3, 0);
    EXPECT_EQ(classes3, "");
    EXPECT_EQ(g_load.editor4->values[SELECTIONWIDTH], 0);
    EXPECT_EQ(g_load.editor4->values[SELECTION_ON], 0);
}

// The last argument picks the sprite folder: false takes the current pack's, true the shared
// Data/Sprites. The logged path leaves out the leading "Data/" that the host call carries.
TEST_F(EditorPaletteStore, ThumbnailForwarders) {
    HACK_updatethumbnailcolour("object004", 2, 3);
    EXPECT_EQ(engine().calls.of("host_thumbnail_updatecolour").back().num(2), 3);
    setpack("mine");
    const auto alerts = linesof([] { HACK_updatethumbnailsprite("object004", "pebble", false); });
    EXPECT_EQ(alerts, std::vector<std::string>{"object004, Worlds/mine/Sprites/pebble.png, false"});
    EXPECT_EQ(engine().calls.of("host_thumbnail_updatesprite").back().text(1),
              "Data/Worlds/mine/Sprites/pebble.png");
    HACK_updatethumbnailsprite("object004", "pebble", true);
    EXPECT_EQ(engine().calls.of("host_thumbnail_updatesprite").back().text(1),
              "Data/Sprites/pebble.png");
}

class EditorRename : public PaletteTest {
  protected:
    // Renames the first entry called from, using a temporary object of its class that is removed
    // whether or not the change is accepted. The place is passed as text counted from 1. An
    // unknown from gives an index past the end, and at() throws.
    static bool rename(const std::string& from, const std::string& to) {
        const std::vector<std::string> now = names();
        const size_t i = static_cast<size_t>(std::find(now.begin(), now.end(), from) - now.begin());
        const std::string cls = pal().at(i).object;
        const ObjectId tmp = host_create(cls);
        const bool ok = editor_trynamechange(cls, to, tmp, std::to_string(i + 1), from);
        host_cleanremove(tmp);
        return ok;
    }
};

TEST_F(EditorRename, NamesAreCleaned) {
    struct Case {
        const char* typed;
        const char* clean;
    };
    // Spaces, punctuation and accented letters are dropped, and a repeated text_ prefix shrinks to
    // one. A name with nothing usable left becomes empty.
    for (const Case& c : std::vector<Case>{{"my rock!", "myrock"},
                                           {"text_text_rock", "text_rock"},
                                           {"text_text_text_rock", "text_rock"},
                                           {"Été_2", "t_2"},
                                           {"?!", ""}})
        EXPECT_EQ(cleanobjectname(c.typed), c.clean) << c.typed;
}

TEST_F(EditorRename, ReservedNamesAreRefused) {
    addobjtolist("rock");
    // The last two have no usable name left: "text_" is a bare prefix and "?!" cleans to nothing.
    // After each refusal both the object and its word must keep their names.
    for (const char* bad : {"level", "error", "crash", "never", "text_never", "text_", "?!"}) {
        EXPECT_FALSE(rename("rock", bad)) << bad;
        EXPECT_EQ(names(), (std::vector<std::string>{"rock", "text_rock"}));
    }
    const std::vector<std::string> alerts = linesof([] {
        const std::string cls = pal()[0].object;
        // With no name given, the attempt is logged under the name "error" and refused.
        EXPECT_FALSE(editor_trynamechange(cls, std::nullopt, 0, "1", std::nullopt));
    });
    EXPECT_TRUE(contains(alerts, "Trying to change name: " + pal()[0].object + ", error, false"));
    EXPECT_FALSE(g_changes.changes.at(pal()[0].object).name);
}

TEST_F(EditorRename, RenamingAnObjectRenamesItsWord) {
    addobjtolist("vazu");
    // Classes stay fixed while names change, so they are noted now and used as keys to check both
    // entries after the rename.
    const std::string vazu = pal()[0].object, word = pal()[1].object;
    const ObjectId placed = placetile(vazu, 4, 4, 0, 0);
    EXPECT_TRUE(rename("vazu", "bob"));
    EXPECT_EQ(names(), (std::vector<std::string>{"bob", "text_bob"}));
    EXPECT_EQ(g_changes.changes.at(vazu).name, "bob");
    EXPECT_EQ(g_changes.changes.at(word).name, "text_bob");
    EXPECT_EQ(g_load.unitreference.at("bob"), vazu);
    EXPECT_EQ(g_load.unitreference.at("text_bob"), word);
    EXPECT_EQ(U(placed).strings[UNITNAME], "bob");
    EXPECT_EQ(engine().calls.of("host_updateobjlistname_hack").back().text(1), "bob");
    const auto byname = engine().calls.of("host_updateobjlistname_byname").back();
    EXPECT_EQ(byname.text(0), "text_vazu");
    EXPECT_EQ(byname.text(1), "text_bob");

    // The same name again clashes with itself.
    EXPECT_TRUE(rename("bob", "bob"));
    EXPECT_EQ(names(), (std::vector<std::string>{"bob2", "text_bob2"}));
}

TEST_F(EditorRename, RenamingAWordRenamesItsObject) {
    addobjtolist("vazu");
    // The link works both ways: the object takes the new word without its text_ prefix.
    EXPECT_TRUE(rename("text_vazu", "text_bob"));
    EXPECT_EQ(names(), (std::vector<std::string>{"bob", "text_bob"}));
    EXPECT_EQ(g_changes.changes.at(pal()[0].object).name, "bob");
    // A word given a plain name leaves its object alone.
    EXPECT_TRUE(rename("text_bob", "plain"));
    EXPECT_EQ(names(), (std::vector<std::string>{"bob", "plain"}));
}

TEST_F(EditorRename, NamesThatBreakAWordPairAreRefused) {
    addobjtolist("vazu");
    addobjtolist("text_is");
    g_editor.editor_currobjlist[2].name = "text_bob"; // an unrelated word named text_bob
    // vazu's word would have to become text_bob, which the third entry holds. Such a clash on the
    // partner's side is refused, not counted up.
    EXPECT_FALSE(rename("vazu", "bob"));
    EXPECT_EQ(names()[0], "vazu");
    addobjtolist("rock");
    g_editor.editor_currobjlist[3].name = "bob";
    // Frees text_bob again, so the next refusal can come only from the object name bob, which the
    // fourth entry now holds.
    g_editor.editor_currobjlist[2].name = "text_is";
    EXPECT_FALSE(rename("text_vazu", "text_bob"));
    // A name another entry holds is counted up and then taken.
    EXPECT_TRUE(rename("text_is", "bob"));
    EXPECT_EQ(names()[2], "bob2");
}

} // namespace
} // namespace rg
