/*
 * Builds the screens on which a player picks a pack or a save slot, or erases a slot. Registration
 * hands over an installer that stores one entry per menu, and each entry's enter function draws
 * its screen from scratch. Such a function binds the "save" store where it needs slot data, reads
 * the pack file, creates the buttons, and collects their ids in a cursor grid laid out like the
 * screen. The grid goes to buildmenustructure once it is complete, so a button without a cell in
 * it is missing from that structure. The store bindings and the g_load records are shared state,
 * which makes the order of binding and reading matter.
 */
#include "menus/packmenus.hpp"

#include "host/buttons.hpp"
#include "host/host.hpp"
#include "host/names.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "level/stores.hpp"
#include "menus/buttons.hpp"
#include "menus/menu.hpp"
#include "menus/menudata.hpp"
#include "menus/screenparts.hpp"
#include "menus/text.hpp"

#include <algorithm>

namespace rg {

namespace {

using screen::centrex;
using screen::plainline;
using screen::tile;

std::string mainpack() {
    // Empty when the general data is not there; callers then build on an empty name.
    return g_load.generaldata ? g_load.generaldata->strings[BASEWORLD] : "";
}

void centredline(const std::string& text, double y, const std::string& menu) {
    writetext(text, -1, centrex(), y, menu, true);
}

// The pack icon ("icon.png" in the pack folder) at the left end of its button, when it is
// there: a thumbnail of the menu's group that names its image.
// The pack's icon at (x, y); false when the pack has none.
bool packthumbnail(const std::string& folder, double x, double y, const std::string& group) {
    const std::string image = "Data/Worlds/" + folder + "/icon.png";
    // Looked up before the object is created, so a pack without an icon leaves no empty thumbnail
    // behind.
    if (!host_findfile(image)) return false;
    ObjectRecord* r = getobject(host_specialcreate("Editor_thumbnail_pack"));
    if (!r) return false;
    // For a thumbnail, BUTTONID holds the menu's group and BUTTONFUNC the image path, not a
    // button's id and function.
    r->strings[BUTTONID] = group;
    r->strings[BUTTONFUNC] = image;
    r->x = x;
    r->y = y;
    r->layer = 2;
    return true;
}

// The cursor row of a page's buttons, one or two ids per row.
void addtorows(CursorGrid& grid, const std::string& id, bool newrow) {
    // An empty grid gets a new row whatever `newrow` says, since back() needs a row to exist.
    if (newrow || grid.empty())
        grid.push_back(CursorRow({CursorCell(id)}));
    else
        grid.back().cells.emplace_back(id);
}

// ---- The pack choosers ---------------------------------------------------------------------

void packs_enter(const std::string& name, const std::string& group, bool mobile) {
    // Draws up to three packs, the page arrows and the bottom buttons, from top to bottom. The
    // desktop form shows totals and slot actions, while the mobile form shows pack names only.
    const double t = tile();
    const std::vector<std::string> packs =
        listedpacks(mobile ? PackListKind::Mobile : PackListKind::Start);
    if (!mobile) {
        // Must come before the pack buttons: drawpackbutton reads totals from the bound save. The
        // mobile form reads no totals and binds nothing.
        host_setfile("save", savefilepath(currentslot()));
        centredline(langtext("slot_current"), 1.2 * t, name);
        writetext(literaltext(slotname(currentslot())), -1, centrex(), 2.2 * t, name, true,
                  std::nullopt, true, std::nullopt, 0, 0, false, true);
    }
    centredline(langtext("customlevels_pack"), (mobile ? 1.2 : 3.2) * t, name);

    const int n = static_cast<int>(packs.size());
    const int last = lastpage(n, PACKS_PER_PAGE);
    const int page = menupage(name, last);
    CursorGrid grid;
    double y = 6 * t;
    int frames = 0;
    // The 2 is PACKS_PER_PAGE - 1 written out, so both must change together. With 7 packs, page 2
    // runs from index 6 to min(8, 6) and shows one pack, at position 1.
    for (int i = page * PACKS_PER_PAGE; i <= std::min(page * PACKS_PER_PAGE + 2, n - 1); ++i) {
        const int position = i - page * PACKS_PER_PAGE + 1;
        const std::string& folder = packs[static_cast<size_t>(i)];
        if (mobile) {
            // The main pack's "m" twin goes by the main pack's own name.
            const bool twin = folder == mainpack() + "_m";
            // The twin's name comes from the main pack's file and language text, but the button's
            // id below still carries the twin's folder.
            const std::string shown = twin ? packdisplayname(mainpack(), readpackfile(mainpack()))
                                           : packdisplayname(folder, readpackfile(folder));
            // A name longer than the button in this edition's letters is drawn in the font.
            const std::string label = cutname(shown, 38);
            ButtonOptions o = ingroup(group);
            // Compares the label's width in this menu's letters with 23 tiles, one less than the
            // button's 24.
            o.forcecustom = gettextwidth(label) / 10 * lettercell(0, name).w > 23 * t;
            const CreatedButton b = createbutton(packbuttonid(position, folder), centrex(), y, 2,
                                                 24, 3, label, name, o);
            // drawpackbutton stores the folder itself; this branch creates its button directly and
            // has to do the same.
            if (ObjectRecord* r = getobject(b.id)) r->strings[BUTTONNAME] = folder;
        } else {
            PackButtonLayout layout;
            drawpackbutton(name, group, folder, position, centrex(), y, layout, frames);
        }
        // Uses the same id function as the button, so the cursor cell and the button match.
        addtorows(grid, packbuttonid(position, folder), true);
        y += 3.5 * t;
    }
    PageArrowSpec arrows;
    arrows.x = centrex();
    // Placed below a full page even when fewer packs are shown, so the arrows do not move between
    // pages: 6 + 3 * 3.5 - 0.5 = 16 tiles.
    arrows.y = 6 * t + PACKS_PER_PAGE * 3.5 * t - 0.5 * t;
    arrows.pagetext = "editor_spritelist_page";
    // The arrows' row joins the grid only when one was made.
    if (auto row = createpagearrows(name, group, page, last, arrows)) grid.push_back(*row);
    // Called before the lower buttons are added, so the counts cover just the pack rows and the
    // arrows.
    keeplistcursor(static_cast<int>(grid.size()),
                   grid.empty() ? 0 : static_cast<int>(grid.back().cells.size()));
    double by = arrows.y + 2 * t;
    if (!mobile) {
        const char* funcs[] = {"slot_change", "slot_rename", "remove"};
        const char* texts[] = {"slot_change", "customlevels_play_changename",
                               "customlevels_forget"};
        // Widths are measured first because the row can be centred only once its total is known.
        std::vector<DynamicWidth> widths;
        double total = 0;
        for (const char* text : texts) {
            DynamicWidth w = getdynamicbuttonwidth(langtext(text), 8, 11);
            widths.push_back(w);
            total += w.width + 0.5;
        }
        // The sum holds a gap after the last button too, hence the - 0.5. Widths 8, 8 and 11 sum
        // to 28.5, so the row spans 28 tiles and starts 14 left of the centre.
        double x = centrex() - (total - 0.5) * t / 2;
        CursorRow row;
        for (int i = 0; i < 3; ++i) {
            ButtonOptions o = ingroup(group);
            o.forcecustom = widths[static_cast<size_t>(i)].beyond;
            const double w = widths[static_cast<size_t>(i)].width;
            // createbutton takes the button's centre, while `x` walks along the left edges; half
            // the width is added to convert.
            createbutton(funcs[i], x + w * t / 2, by, 2, w, 1, langtext(texts[i]), name, o);
            x += (w + 0.5) * t;
            row.cells.emplace_back(funcs[i]);
        }
        grid.push_back(row);
        // The remove button is marked as selected while the editor's STATE is 1; without an editor
        // record it is unmarked.
        const bool forget = g_load.editor && g_load.editor->values[STATE] == 1;
        makeselection({"remove"}, forget ? 1 : 0);
        by += 1.5 * t;
        createbutton("return", centrex(), by, 2, 16, 1, langtext("return"), name, ingroup(group));
    } else {
        ButtonOptions o = ingroup(group);
        o.icon = bicon("m_return");
        o.tooltip = langtext("return");
        createbutton("return", centrex(), by, 2, 4, 4, "", name, o);
    }
    // Last in the grid, as "return" is the lowest button in both forms.
    grid.push_back(CursorRow({CursorCell("return")}));
    buildmenustructure(grid);
}

// ---- The slot choosers -----------------------------------------------------------------------

std::string gdstring(int slot) {
    return g_load.generaldata ? g_load.generaldata->strings[slot] : "";
}

// The completion icons of a slot, packed leftward from the right end of its button.
void sloticons(const std::string& group, double right, double y, const PackTotals& totals,
               bool collected, double gap) {
    // The first mark sits 0.8 tile inside the right edge. A mark not shown takes no room: with gap
    // 1.2 and no end mark, done stands at 0.8 and collected at 2.0 tiles from the edge.
    double x = right - 0.8 * tile();
    const std::pair<bool, int> marks[] = {{totals.end, 0}, {totals.done, 4}, {collected, 5}};
    for (const auto& [shown, kind] : marks) {
        if (!shown) continue;
        completionicon(group, x, y, kind);
        x -= gap * tile();
    }
}

void slots_enter(const std::string& name, const std::string& group, bool erasing) {
    // Serves both the slot chooser and the eraser, for either edition. The same pack is read from
    // three saves in turn, and the grid follows the layout: one row of three on mobile, three rows
    // on desktop.
    const double t = tile();
    const bool mobile = currentedition() == "m";
    // The desktop chooser shows the main pack's totals; the eraser and the "m" edition show those
    // of the pack in WORLD.
    std::string pack = erasing || mobile ? gdstring(WORLD) : mainpack();
    // Only the mobile chooser swaps the main pack for its twin; the eraser keeps the folder as
    // WORLD gives it.
    if (mobile && !erasing && pack == mainpack()) pack = mainpack() + "_m";
    // Comes after the swap, so an empty WORLD ends as the main pack and not as its twin.
    if (pack.empty()) pack = mainpack();
    centredline(langtext(erasing ? "erase_select" : "slots_select"), 1.5 * t, name);
    // Read once, ahead of the loop: the maxima belong to the pack and are the same for each slot.
    const PackFile file = readpackfile(pack);
    const bool custom = customfont_on();
    // The ids tell the two screens apart and count differently: the first slot is "s1" in the
    // chooser and "0qo" in the eraser.
    const char* const ids[2][3] = {{"s1", "s2", "s3"}, {"0qo", "1qo", "2qo"}};
    CursorGrid grid;
    CursorRow mrow;
    for (int slot = 0; slot < 3; ++slot) {
        // readpacktotals has no slot argument and reads the bound save, so each slot is bound
        // before its totals are read.
        host_setfile("save", savefilepath(slot));
        const PackTotals totals = readpacktotals(pack);
        const bool collected = packcollected(totals, file);
        const std::string id = ids[erasing ? 1 : 0][slot];
        ButtonOptions o = ingroup(group);
        o.c1 = erasing ? 2 : 3;
        o.c2 = 2;
        if (mobile) {
            // Puts the slots 9 tiles left of the centre, on it and 9 tiles right; the buttons are
            // 8 wide, which leaves a gap of 1.
            const double x = centrex() + (slot - 1) * 9 * t;
            const double y = 6 * t;
            createbutton(id, x, y, 2, 8, 6, "", name, o);
            const std::string line = totals.prizes == 0
                                         ? langtext("slot") + " " + std::to_string(slot + 1)
                                         : progressline_short(totals, custom);
            // Without END, done or a bonus the line moves down 0.9 tile; otherwise it stays at the
            // button's middle. `collected` has no part in this test.
            const bool bare = !totals.end && !totals.done && totals.bonus == 0;
            const double ly = y + (totals.prizes > 0 && bare ? 0.9 * t : 0);
            writetext(line, -1, x, ly, name, true);
            // The short line holds no time, so it gets a text of its own one tile above the
            // middle, and only once a prize is won.
            if (totals.prizes > 0)
                writetext(playedtime(totals.time) + progressglyphs(custom).time, -1, x, y - t, name,
                          true);
            if (totals.bonus > 0)
                writetext("+" + std::to_string(totals.bonus), -1, x - 3 * t, y + 2 * t, name);
            sloticons(group, x + 4 * t, y - 2 * t, totals, collected, 1.4);
            mrow.cells.emplace_back(id);
        } else {
            const double y = (4 + 2.5 * slot) * t;
            createbutton(id, centrex(), y, 2, 16, 2, slottext(slot, totals, custom), name, o);
            // The 8 is half the button's width of 16, so the icons start from its right edge.
            sloticons(group, centrex() + 8 * t, y, totals, collected, 1.2);
            grid.push_back(CursorRow({CursorCell(id)}));
        }
    }
    if (mobile) {
        grid.push_back(mrow);
        // The stored menu position goes back to 0, 0 before the structure is built, on mobile
        // only.
        if (g_load.editor2) {
            g_load.editor2->values[MENU_XPOS] = 0;
            g_load.editor2->values[MENU_YPOS] = 0;
        }
    }
    // The loop leaves the third slot's save bound; this rebinds the store so that later reads do
    // not take that slot's data.
    host_setfile("save", savefilepath(-1));
    const double y = (mobile ? 11 : 12) * t;
    CursorRow bottom;
    // `x` has two meanings: the horizontal centre on mobile, where the height is the captured `y`,
    // and the height on desktop, where the button is always centred. Callers must pass the one
    // that fits the edition.
    const auto iconbutton = [&](const char* func, const char* text, const char* icon, double x) {
        ButtonOptions o = ingroup(group);
        if (mobile) {
            o.icon = bicon(icon);
            o.tooltip = langtext(text);
            createbutton(func, x, y, 2, 4, 4, "", name, o);
        } else {
            createbutton(func, centrex(), x, 2, 16, 1, langtext(text), name, o);
        }
    };
    if (erasing) {
        iconbutton("return", "return", "m_return", mobile ? centrex() : y);
        grid.push_back(CursorRow({CursorCell("return")}));
    } else if (mobile) {
        iconbutton("return", "return", "m_return", centrex() - 3 * t);
        iconbutton("erase", "slots_erase", "m_erase", centrex() + 3 * t);
        grid.push_back(CursorRow({CursorCell("return"), CursorCell("erase")}));
    } else {
        // Here `y` is passed as the position, putting "return" at 12 tiles and "erase" below it at
        // 13.5.
        iconbutton("return", "return", "m_return", y);
        iconbutton("erase", "slots_erase", "m_erase", y + 1.5 * t);
        grid.push_back(CursorRow({CursorCell("return")}));
        grid.push_back(CursorRow({CursorCell("erase")}));
    }
    buildmenustructure(grid);
}

void eraseconfirm_enter(const std::string& name, const std::string& group) {
    // Asks before a slot is erased. "no" is the left button on mobile and the lower one on
    // desktop, and the grid has to list the two in the same order.
    const double t = tile();
    const bool mobile = currentedition() == "m";
    centredline(langtext(mobile ? "erase_confirm_mobile" : "erase_confirm"), 3 * t, name);
    centredline(langtext(mobile ? "erase_tip_mobile" : "erase_tip"), (mobile ? 5 : 4) * t, name);
    CursorGrid grid;
    if (mobile) {
        for (const auto& [func, icon, dx] :
             {std::tuple{"no", "m_return", -3.0}, std::tuple{"yes", "m_erase", 3.0}}) {
            ButtonOptions o = ingroup(group);
            o.icon = bicon(icon);
            o.tooltip = langtext(func);
            createbutton(func, centrex() + dx * t, 8 * t, 2, 5, 5, "", name, o);
        }
        grid.push_back(CursorRow({CursorCell("no"), CursorCell("yes")}));
    } else {
        createbutton("yes", centrex(), 6 * t, 2, 16, 1, langtext("yes"), name, ingroup(group));
        createbutton("no", centrex(), 7.5 * t, 2, 16, 1, langtext("no"), name, ingroup(group));
        grid.push_back(CursorRow({CursorCell("yes")}));
        grid.push_back(CursorRow({CursorCell("no")}));
    }
    // The cursor is meant to begin on "no" even though desktop lists "yes" first. The item is
    // named before the structure is built and looked up by findmenupos after it.
    if (g_load.editor4) g_load.editor4->strings[CURRMENUITEM] = "no";
    buildmenustructure(grid);
    findmenupos("no");
}

void slotsplay_enter(const std::string& name, const std::string& group) {
    const double t = tile();
    centredline(langtext("slots_select"), 1.5 * t, name);
    CursorGrid grid;
    for (int slot = 0; slot < 3; ++slot) {
        host_setfile("save", savefilepath(slot));
        // An own name is added after the slot's number here, whereas slotname() lets it replace
        // the number.
        const std::string own = host_read("settings", "slotnames", std::to_string(slot));
        std::string text = langtext("slot") + " " + std::to_string(slot + 1);
        // Cut before literaltext, so the limit of 24 counts bytes of the name as stored.
        if (!own.empty()) text += " - " + literaltext(cutname(own, 24));
        // Ids run from "1" to "3" while the save files are numbered from 0.
        const std::string id = std::to_string(slot + 1);
        // The player's name is drawn as typed, its "$", "#" and "@" plain characters.
        ButtonOptions o = ingroup(group);
        o.forcecustom = false;
        createbutton(id, centrex(), (4 + 2.5 * slot) * t, 2, 16, 2, text, name, o);
        grid.push_back(CursorRow({CursorCell(id)}));
    }
    // As in the slot chooser, the store must not stay on the last slot of the loop.
    host_setfile("save", savefilepath(-1));
    createbutton("return", centrex(), 12 * t, 2, 16, 1, langtext("return"), name, ingroup(group));
    grid.push_back(CursorRow({CursorCell("return")}));
    buildmenustructure(grid);
}

} // namespace

std::vector<std::string> packlist(const std::vector<std::string>& wrapped, PackListKind kind,
                                  const std::string& main, const std::string& edition) {
    const std::string mainm = main + "_m";
    // Works as a list of names still to be dropped: a match uses its entry up, so a second folder
    // of the same name would be kept.
    std::vector<std::string> drop{SINGLE_LEVELS, main, mainm};
    // The debug pack survives only on the Custom screen of the "debug" edition.
    if (kind != PackListKind::Custom || edition != "debug") drop.push_back("debug");
    // Of this pair each screen drops the one meant for the other kind: mobile keeps "new_adv_m",
    // the rest keep "new_adv".
    drop.push_back(kind == PackListKind::Mobile ? "new_adv" : "new_adv_m");
    std::vector<std::string> out;
    for (const std::string& w : wrapped) {
        // One wrapping character on each side and at least one between them make 3; "[abc]" gives
        // "abc", and "[]" is skipped.
        if (w.size() < 3) continue;
        const std::string folder = w.substr(1, w.size() - 2);
        if (!is_safe_name(folder)) {
            host_alert("A pack folder whose name cannot be part of a path is left out");
            continue;
        }
        const auto d = std::find(drop.begin(), drop.end(), folder);
        if (d != drop.end()) {
            drop.erase(d);
            continue;
        }
        out.push_back(folder);
    }
    // The loop has dropped the main pack, so putting it in front does not list it twice. With main
    // pack "base", the folders "fun", "base" and "levels" become "base", "fun" on the Start
    // screen. Custom lists get nothing in front.
    if (kind == PackListKind::Start) out.insert(out.begin(), main);
    if (kind == PackListKind::Mobile) out.insert(out.begin(), mainm);
    return out;
}

std::vector<std::string> listedpacks(PackListKind kind) {
    return packlist(host_dirlist("Data/Worlds/*"), kind, mainpack(), currentedition());
}

int currentslot() {
    const double s = g_load.generaldata2 ? g_load.generaldata2->values[SAVESLOT] : 0;
    // Clamped so that callers can use it as a slot number whatever is stored: 7 gives 2, -1 gives
    // 0, and a missing record gives 0.
    return std::clamp(static_cast<int>(s), 0, 2);
}

std::string slotname(int slot) {
    const std::string own = host_read("settings", "slotnames", std::to_string(slot));
    if (!own.empty()) return own;
    return langtext("slot") + " " + std::to_string(slot + 1);
}

std::string slottext(int slot, const PackTotals& t, bool customfont) {
    // The progress line is asked for without its bonus because the bonus is added below, where it
    // also reaches a slot with no prizes.
    std::string text = t.prizes == 0 ? langtext("slot") + " " + std::to_string(slot + 1)
                                     : progressline(t, false, customfont);
    if (t.bonus > 0) text += "  (+" + std::to_string(t.bonus) + ")  ";
    if (t.end) text += "  ";
    if (t.done) text += "  ";
    return text;
}

std::string cutname(const std::string& name, size_t limit) {
    // A limit below 3 returns the name whole, since limit - 3 would wrap round to a huge size_t.
    // With limit 38, a 40-byte name is cut to 35 and given the three dots.
    if (name.size() <= limit || limit < 3) return name;
    return cuttext(name, limit - 3) + "...";
}

ObjectId completionicon(const std::string& group, double x, double y, int kind, int frame) {
    const ObjectId id = host_create("Hud_completionicon");
    ObjectRecord* r = getobject(id);
    // 0 stands for no icon; a caller that goes on to use the id has to check its record, as
    // drawpackbutton does.
    if (!r) return 0;
    r->strings[GROUP] = group;
    // The position is written to the values, to the stored pair and to the record's own x and y,
    // so that all three agree from the start.
    r->values[XPOS] = x;
    r->values[YPOS] = y;
    r->values[BUTTON_STOREDX] = x;
    r->values[BUTTON_STOREDY] = y;
    // The kinds used here are 0 for END, 4 for done, 5 for collected and -1 for a pack's own icon,
    // whose image the caller sets.
    r->values[ICON_DIRECTION] = kind;
    r->values[ICON_FRAME] = frame;
    r->x = x;
    r->y = y;
    r->layer = 2;
    return id;
}

std::string packbuttonid(int position, const std::string& folder) {
    // Position 2 and folder "a,b" give "2,a,b". The number holds no comma, so the folder is all
    // that follows the first one.
    return std::to_string(position) + "," + folder;
}

void drawpackbutton(const std::string& menu, const std::string& group, const std::string& folder,
                    int position, double x, double y, const PackButtonLayout& layout,
                    int& iconframe) {
    // Expects the "save" store to be bound to the slot already, and leaves the "world" store bound
    // to this pack's file.
    const double t = tile();
    const PackFile file = readpackfile(folder);
    const PackTotals totals = readpacktotals(folder);
    ButtonOptions o = ingroup(group);
    o.sliding = true;
    const CreatedButton b = createbutton(packbuttonid(position, folder), x, y, 2, layout.width,
                                         layout.height, "", menu, o);
    // The button is created with an empty text and its lines are written separately over it, so
    // the folder is kept here.
    if (ObjectRecord* r = getobject(b.id)) r->strings[BUTTONNAME] = folder;
    // The lines stand right of the pack's icon, or from the button's edge when it has none.
    const bool icon = packthumbnail(folder, x - layout.width * t / 2 + 1.6 * t, y, group);
    // On a button 24 tiles wide the left edge is 12 from the centre, so the text starts at -8.8
    // with an icon and at -11.2 without.
    const double left = x - layout.width * t / 2 + (icon ? 3.2 : 0.8) * t;
    // An official pack drops its author line unless the layout asks for it, and the two lines left
    // move closer: 0.75 tile from the middle instead of 1.
    const bool official = packofficial(file) && !layout.authorforofficial;
    const double gap = official ? 0.75 * t : t;
    const std::string author = file.author.empty() ? langtext("noauthor") : file.author;
    plainline(cutname(packdisplayname(folder, file), layout.namelimit), left, y - gap, menu);
    if (!official)
        plainline(langtext("by") + " " + cutname(author, layout.namelimit), left, y, menu);
    // Judged by time played and not by prizes, so a slot that was played but has won nothing still
    // shows its line.
    const std::string progress = totals.time > 0 ? progressline(totals, true, customfont_on())
                                                 : langtext("customlevels_pack_emptysave");
    plainline(progress, left, y + gap, menu);
    const double right = x + layout.width * t / 2 - 0.8 * t;
    const bool collected = packcollected(totals, file);
    if (!layout.packicons) {
        // Each mark in its own place, so packs line up.
        if (totals.end) completionicon(group, right, y, 0);
        if (totals.done) completionicon(group, right - 1.5 * t, y, 4);
        if (collected) completionicon(group, right - 3 * t, y, 5);
        return;
    }
    // With pack icons there are two rows. The marks take the upper one, packed leftward without
    // gaps, and the pack's own icons take the lower one.
    double ix = right;
    const std::pair<bool, int> marks[] = {{totals.end, 0}, {totals.done, 4}, {collected, 5}};
    for (const auto& [shown, kind] : marks) {
        if (!shown) continue;
        completionicon(group, ix, y - 0.75 * t, kind);
        ix -= t;
    }
    ix = right;
    for (const PackIcon& icon : earnedpackicons(folder, file)) {
        // `iconframe` runs on from one button to the next through the caller's variable, so icons
        // drawn in one pass get different frames.
        const ObjectId id = completionicon(group, ix, y + 0.75 * t, -1, iconframe);
        // The image of a pack's own icon, from its folder.
        if (ObjectRecord* r = getobject(id))
            r->strings[BUTTONFUNC] = "Data/Worlds/" + folder + "/" + icon.file;
        ++iconframe;
        ix -= t;
    }
}

void packmenus_install(MenuData& data) {
    // Each entry is set up in full before it is stored, because the assignment copies it and later
    // changes to the local would not reach the menu data.
    MenuEntry packs = screen::drawnentry(PACKS_GROUP, "return",
                                         [](auto& n, auto& g) { packs_enter(n, g, false); });
    // Entering and leaving slide by opposite amounts; the two slide values are set as a pair here
    // and for the slot chooser.
    packs.slide = {1, 0};
    packs.slide_leave = {-1, 0};
    data.menufuncs[PACKS_MENU] = packs;
    MenuEntry packsm = screen::drawnentry(PACKS_GROUP, "return",
                                          [](auto& n, auto& g) { packs_enter(n, g, true); });
    packsm.slide = {1, 0};
    packsm.slide_leave = {-1, 0};
    data.menufuncs[PACKS_MENU_M] = packsm;
    MenuEntry slots = screen::drawnentry(SLOTS_GROUP, "return",
                                         [](auto& n, auto& g) { slots_enter(n, g, false); });
    slots.slide = {1, 0};
    slots.slide_leave = {-1, 0};
    data.menufuncs[SLOTS_MENU] = slots;
    // Shares slots_enter with the slot chooser; only the flag differs. No slide is set for this
    // menu or for the confirmation.
    data.menufuncs[SLOTS_ERASE_MENU] = screen::drawnentry(
        SLOTS_ERASE_GROUP, "return", [](auto& n, auto& g) { slots_enter(n, g, true); });
    // Names "no" where the other entries name "return", as this screen has no "return" button.
    data.menufuncs[ERASE_CONFIRM_MENU] =
        screen::drawnentry(ERASE_CONFIRM_GROUP, "no", eraseconfirm_enter);
    MenuEntry play = screen::drawnentry(SLOTS_PLAY_GROUP, "return", slotsplay_enter);
    play.slide = {0, 1};
    data.menufuncs[SLOTS_PLAY_MENU] = play;
}

void packmenus_register() {
    // Only hands the installer over; the entries exist once it has been run on a MenuData.
    menudata_addinstaller(packmenus_install);
}

} // namespace rg
