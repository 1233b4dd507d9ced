/*
 * Makes, writes, copies and deletes level packs and levels in the player's folder, and answers the
 * editor's actions and confirmations about them. Paths to be written or removed are first resolved
 * by playerfiles_path, which refuses links. A new level takes a free number, is written as a map
 * and a data file, and then moves the pack's counter on. Deleting a level takes two steps that
 * share g_pending: the question stores the level, and the answer checks it again before removing
 * its files. playerfiles_storemap and playerfiles_loadmap carry entrances and paths between the
 * placed units and the level's data.
 */
#include "engine/playerfiles.hpp"

#include "Editor/editor.hpp"
#include "Editor/levelcodes.hpp"
#include "Editor/levelfiles.hpp"
#include "engine/editorhost.hpp"
#include "engine/engine.hpp"
#include "engine/run_menu.hpp"
#include "host/names.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "level/metadata.hpp"
#include "level/tools.hpp"
#include "level/unitmap.hpp"
#include "level/units.hpp"
#include "menus/confirmations.hpp"
#include "menus/menu.hpp"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <set>

namespace rg {

namespace fs = std::filesystem;

namespace {

// Names the level the question was asked about, so the answer does not depend on what the editor
// has open by then.
struct PendingDelete {
    std::string pack, level;
};
// Empty means that no question is waiting. Asking fills it; refusing, dropping and confirming
// empty it.
std::optional<PendingDelete> g_pending;

// Ends in a slash so that a file name can be appended directly. The pack name is used as given;
// checking it is up to the caller.
std::string packfolder(const std::string& pack) {
    return "Data/Worlds/" + pack + "/";
}

std::string packfile(const std::string& pack) {
    return packfolder(pack) + "world_data.txt";
}

// Returns false so that a refusal and its message fit in one return statement.
bool fail(std::string& error, const std::string& what) {
    error = what;
    return false;
}

// A store file of the player's folder as it is on disk (empty when there is none).
StoreDocument readstore(const std::string& file) {
    // A file that cannot be read is no error here: the caller gets an empty document, whose
    // missing keys are then handled like those of any other.
    std::string text;
    return read_file(file, text) ? StoreDocument::parse(text) : StoreDocument{};
}

// Resolves the path, makes the folder and writes the file, stopping at the first failure. The path
// is added to the list only after the write, so the list names only files that were written; a
// null list is allowed.
bool writeatomic(const std::string& gamepath, const std::string& content, std::string& error,
                 std::vector<std::string>* written) {
    const auto file = playerfiles_path(gamepath);
    if (!file) return fail(error, "\"" + gamepath + "\" is no file of the player's folder");
    std::error_code ec;
    fs::create_directories(fs::path(*file).parent_path(), ec);
    if (ec) return fail(error, "could not make the folder of " + *file + " (" + ec.message() + ")");
    if (!write_file_atomic(*file, content)) return fail(error, "could not write " + *file);
    if (written) written->push_back(*file);
    return true;
}

// The pack's level counter moves past a level made in it, so its number is never handed out
// again even once the level is deleted.
bool bumpcounter(const std::string& pack, const std::string& level, std::string& error) {
    // The single levels have no pack file, so there is no counter to move.
    if (pack == EDITOR_PACK) return true;
    const auto file = playerfiles_path(packfile(pack));
    if (!file) return fail(error, "the pack " + pack + " has no pack file of the player's");
    StoreDocument world = readstore(*file);
    // Cuts the five letters of "level" off the end: "12level" leaves "12". This relies on the name
    // having the form that playerfiles_newlevelfile gives it.
    const std::string digits = level.substr(0, level.size() - 5);
    long long n = 0, counter = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), n);
    const std::string old = world.get("levels", "levelid");
    // A counter that is missing or not a number leaves the zero set above.
    std::from_chars(old.data(), old.data() + old.size(), counter);
    // The counter only moves forward. For level 12 a counter of 12 becomes 13, while one of 13 or
    // more is left alone and the pack file is not rewritten.
    if (counter > n) return true;
    world.set("levels", "levelid", std::to_string(n + 1));
    if (!writeatomic(packfile(pack), world.serialize(), error, nullptr)) return false;
    host_setfile("world", packfile(pack));
    return true;
}

bool packinplayerfolder(const std::string& pack) {
    if (!is_safe_name(pack)) return false;
    // The single levels need no pack file.
    if (pack == EDITOR_PACK) return true;
    // A pack counts as the player's when its pack file is a regular file at a path
    // playerfiles_path accepts. A failed lookup reads as "no", since the error code form does not
    // throw.
    const auto file = playerfiles_path(packfile(pack));
    std::error_code ec;
    return file && fs::is_regular_file(*file, ec);
}

// Separates a missing or malformed value from a real zero, which lets each caller choose its own
// default or skip the entry. "3" gives 3; "", "3x" and "3.5" give nothing.
std::optional<int> readint(const StoreDocument& d, const std::string& section,
                           const std::string& key) {
    const std::string t = d.get(section, key);
    int v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || ec != std::errc{} || end != t.data() + t.size()) return std::nullopt;
    return v;
}

// Unit values are doubles, and the level data wants whole numbers: 2.0 is written as "2", not
// "2.000000". A fraction is cut off, not rounded.
std::string number(double v) {
    return std::to_string(static_cast<long long>(v));
}

// The floor tile an entrance stands on when its cell has no object of its own.
const ObjectDefinition* entrancefloor() {
    // The name is optional in a definition, so it is tested before it is compared. Without a match
    // the result is null, and playerfiles_storemap then adds no floor.
    for (const auto& [cls, def] : g_metadata.tileslist)
        if (def.name && *def.name == "tile") return &def;
    return nullptr;
}

// Entry indices of a section whose keys are an index and a suffix, in increasing order.
std::vector<int> indices(const StoreDocument& d, const std::string& section) {
    // The set merges the keys of one entry and sorts by number, not by text: "10X", "2X" and "2Y"
    // give 2, 10.
    std::set<int> out;
    for (const std::string& key : d.keys(section)) {
        size_t n = 0;
        // Stopping after six digits keeps the value within int, so the conversion below cannot
        // overflow.
        while (n < key.size() && n < 6 && key[n] >= '0' && key[n] <= '9')
            ++n;
        // A key with no leading digit, or with nothing after its digits, belongs to no entry and
        // is skipped.
        if (n > 0 && n < key.size()) out.insert(std::stoi(key.substr(0, n)));
    }
    return {out.begin(), out.end()};
}

// Turns "2,4" into column 2, row 4. Text without a comma, a half that does not start with a
// number, a column outside 0..6 or a row outside 0..4 gives nothing, and callers then leave the
// colour unset.
std::optional<PaletteColour> colourof(const std::string& text) {
    const size_t comma = text.find(',');
    if (comma == std::string::npos) return std::nullopt;
    int c = 0, r = 0;
    const std::string a = text.substr(0, comma), b = text.substr(comma + 1);
    if (std::from_chars(a.data(), a.data() + a.size(), c).ec != std::errc{} ||
        std::from_chars(b.data(), b.data() + b.size(), r).ec != std::errc{})
        return std::nullopt;
    if (c < 0 || c > 6 || r < 0 || r > 4) return std::nullopt;
    return PaletteColour{c, r};
}

} // namespace

// The numbered level file for a new level of the pack: the pack's own counters and files
// decide, as for every other new level.
std::string playerfiles_newlevelfile(const std::string& pack) {
    // The slot search takes no argument, so the pack is passed to it through the WORLD string and
    // the host's "world" file. The string is put back afterwards; the "world" file stays on this
    // pack.
    ObjectRecord* gd = g_load.generaldata;
    const std::string before = gd ? gd->strings[WORLD] : "";
    if (gd) gd->strings[WORLD] = pack;
    host_setfile("world", packfile(pack));
    const long long n = findfreelevelslot();
    if (gd) gd->strings[WORLD] = before;
    // Slot 12 gives "12level", the form that bumpcounter takes apart again.
    return std::to_string(n) + "level";
}

namespace {

std::string cleanname(const std::string& text, int context, size_t limit) {
    std::string name = sanitizetext(text, context);
    // Control characters never make a name, whatever the entry let through.
    std::erase_if(name, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
    // A name that is too long is replaced, not cut. The limit counts bytes, and passing npos
    // switches it off.
    if (name.empty() || name.size() > limit) return "EMPTY";
    return name;
}

} // namespace

std::string playerfiles_typedname(const std::string& typed, int context) {
    return cleanname(typed, context, PLAYER_NAME_MAX);
}

// Gives the real path of a game path inside the player's folder, or nothing when it does not
// resolve there or passes through a link. The file need not exist, so the same check serves for
// creating and for removing.
std::optional<std::string> playerfiles_path(const std::string& gamepath) {
    const auto rest = game_relpath(gamepath);
    if (!rest) return std::nullopt;
    const auto file = resolve_game_path(gamepath, true);
    if (!file) return std::nullopt;
    // No part on the way from the player's folder to the file may be a link: a link would
    // lead the write or the removal out of the folder.
    fs::path at = engine().options.user_root;
    std::error_code ec;
    // Tests each step in turn: for "Worlds/3world/1level.ld" that is "Worlds", then
    // "Worlds/3world", then the file. A part that does not exist yet is no link and passes. The
    // player's folder itself is the starting point and is not tested.
    for (const fs::path& part : fs::path(*rest)) {
        at /= part;
        if (fs::is_symlink(at, ec)) return std::nullopt;
    }
    return file;
}

std::optional<std::string> playerfiles_newpack(const std::string& typed, std::string& error) {
    const std::string name = playerfiles_typedname(typed, 1);
    // Slot 3 gives the folder "3world". The typed text becomes only the name stored in the pack
    // file, so it never shapes a path.
    const std::string folder = std::to_string(findfreeworldslot(0)) + "world";
    if (!is_safe_name(folder)) {
        error = "no free pack folder";
        return std::nullopt;
    }
    StoreDocument world;
    world.set("general", "name", name);
    world.set("general", "author", "");
    world.set("levels", "levelid", "0");
    // Writing the pack file also makes the folder, so no separate step is needed for it.
    if (!writeatomic(packfile(folder), world.serialize(), error, nullptr)) return std::nullopt;
    return folder;
}

bool playerfiles_writelevel(const std::string& pack, const std::string& level,
                            const StoreDocument& ld, const LevelMap& map, std::string& error,
                            std::vector<std::string>* written) {
    // Both names become parts of a path, so they are checked before any path is built from them.
    if (!is_safe_name(pack) || !is_safe_name(level))
        return fail(error, "\"" + pack + "/" + level + "\" cannot be a level's file name");
    const std::string base = packfolder(pack) + level;
    const auto lpath = playerfiles_path(base + ".l");
    if (!lpath) return fail(error, "\"" + base + "\" is no file of the player's folder");
    std::string oldmap;
    // The old map has to be read before the first write replaces it, since it is needed again if
    // the second write fails.
    const bool hadmap = read_file(*lpath, oldmap);
    // The paths are collected here first and handed on only when both files are written, so a
    // failed save adds nothing to the caller's list.
    std::vector<std::string> files;
    if (!writeatomic(base + ".l", writemap(map), error, &files)) return false;
    if (!writeatomic(base + ".ld", ld.serialize(), error, &files)) {
        // The two files go together: the map is put back as it was.
        std::error_code ec;
        // Without an earlier map, putting things back means removing the new one, so that no map
        // is left without its data file.
        if (hadmap)
            write_file_atomic(*lpath, oldmap);
        else
            fs::remove(*lpath, ec);
        return false;
    }
    if (written) written->insert(written->end(), files.begin(), files.end());
    return true;
}

std::optional<std::string> playerfiles_newlevel(const std::string& pack, const std::string& typed,
                                                std::string& error, int w, int h) {
    if (!packinplayerfolder(pack)) {
        error = "the pack \"" + pack + "\" is not in the player's folder";
        return std::nullopt;
    }
    // The number is picked before the files are written, and the counter moves only after them, so
    // a failed write uses up no number.
    const std::string level = playerfiles_newlevelfile(pack);
    StoreDocument ld;
    ld.set("general", "name", playerfiles_typedname(typed, 3));
    ld.set("general", "leveltype", "0");
    LevelMap map;
    // Sides outside the range are pulled to its nearest end instead of refused: a width of 1
    // becomes 3, and one above MAX_ROOM_SIDE becomes MAX_ROOM_SIDE.
    map.width = std::clamp(w, 3, MAX_ROOM_SIDE);
    map.height = std::clamp(h, 3, MAX_ROOM_SIDE);
    if (!playerfiles_writelevel(pack, level, ld, map, error)) return std::nullopt;
    if (!bumpcounter(pack, level, error)) return std::nullopt;
    return level;
}

// The document is taken by value, so the new name and the removed code stay in the copy and the
// caller's level keeps its own.
std::optional<std::string> playerfiles_savenew(const std::string& pack, StoreDocument ld,
                                               const LevelMap& map, const std::string& name,
                                               std::string& error) {
    if (!packinplayerfolder(pack)) {
        error = "the pack \"" + pack + "\" is not in the player's folder";
        return std::nullopt;
    }
    // A copy's name is the game's, not typed: it may run past the entry's limit.
    ld.set("general", "name", cleanname(name, 2, std::string::npos));
    // A new level is a level of its own: an online code belongs to the level uploaded.
    ld.erase("general", "levelcode");
    const std::string level = playerfiles_newlevelfile(pack);
    if (!playerfiles_writelevel(pack, level, ld, map, error)) return std::nullopt;
    if (!bumpcounter(pack, level, error)) return std::nullopt;
    return level;
}

bool playerfiles_askdelete(const std::string& pack, const std::string& level, std::string& error) {
    // Forgets the earlier question first. If this one is refused, a later "yes" then finds nothing
    // to delete instead of an older level.
    g_pending.reset();
    if (!is_safe_name(pack) || !is_safe_name(level))
        return fail(error, "\"" + pack + "/" + level + "\" names no level");
    const std::string ld = packfolder(pack) + level + ".ld";
    const auto rest = game_relpath(ld);
    std::error_code ec;
    // A level the game ships stays: removing the player's copy would only bring it back.
    if (rest && fs::exists(engine().options.data_root + "/" + *rest, ec))
        return fail(error, "the level " + level + " comes with the game and is not deleted");
    // The data file stands for the whole level: when it is missing, the level counts as absent
    // even if a map file is there.
    const auto file = playerfiles_path(ld);
    if (!file || !fs::is_regular_file(*file, ec))
        return fail(error, "the level " + level + " is not in the player's folder");
    g_pending = PendingDelete{pack, level};
    return true;
}

void playerfiles_dropdelete() {
    g_pending.reset();
}

// uncalled: the pending deletion, read by tests and tools
std::string playerfiles_pendingdelete() {
    return g_pending ? g_pending->pack + "/" + g_pending->level : "";
}

bool playerfiles_confirmdelete(std::string& error, std::vector<std::string>* removed) {
    if (!g_pending) return fail(error, "no deletion was asked for");
    // The copy is needed because the pending entry is cleared at once and the check below resets
    // it again.
    const PendingDelete p = *g_pending;
    g_pending.reset();
    // Checked again: the folder may have changed while the question was shown.
    std::string again;
    if (!playerfiles_askdelete(p.pack, p.level, again)) return fail(error, again);
    // A successful check has stored the level as pending again, so it is cleared a second time;
    // otherwise another "yes" would be accepted without a question.
    g_pending.reset();
    for (const char* ext : {".ld", ".l", ".png"}) {
        const auto file = playerfiles_path(packfolder(p.pack) + p.level + ext);
        std::error_code ec;
        // A file that is not there is passed over, so a level without a picture can still be
        // deleted.
        if (!file || !fs::is_regular_file(*file, ec)) continue;
        if (!fs::remove(*file, ec)) return fail(error, "could not remove " + *file);
        // Each path is added right after its removal. If a later file fails, the list still tells
        // which ones are gone.
        if (removed) removed->push_back(*file);
    }
    return true;
}

// Removes a whole folder, so each test has to pass before the first file is touched: the name, the
// shipped packs, the open editor, the link check and finally the folder's real place.
bool playerfiles_deletepack(const std::string& pack, std::string& error,
                            std::vector<std::string>* removed) {
    if (!is_safe_name(pack) || pack == EDITOR_PACK)
        return fail(error, "\"" + pack + "\" names no pack of the player's");
    const std::string base = g_load.generaldata ? g_load.generaldata->strings[BASEWORLD] : "";
    const std::string folder = "Data/Worlds/" + pack;
    const auto rest = game_relpath(folder);
    std::error_code ec;
    // A pack counts as shipped when it is the base or main pack by name, or when a folder of its
    // name exists among the game's own data.
    if (pack == base || pack == engine().options.mainpack ||
        (rest && fs::exists(engine().options.data_root + "/" + *rest, ec)))
        return fail(error, "the pack " + pack + " comes with the game and is not deleted");
    // Deleting this pack would take the folder away from the level being edited.
    if (g_editorhost.open && g_editorhost.pack == pack)
        return fail(error, "the pack " + pack + " has a level open in the editor");
    const std::string root = engine().options.user_root;
    const auto dir = playerfiles_path(folder);
    // symlink_status looks at the entry itself and not at its target, so a link to a folder does
    // not count as a folder here.
    if (root.empty() || !dir || !fs::is_directory(fs::symlink_status(*dir, ec)))
        return fail(error, "the pack " + pack + " is not a folder of the player's");
    // The folder must sit right in the player's "Worlds", whatever the paths spell.
    std::error_code ec1, ec2;
    // Both sides are brought to their real form, with ".." and links resolved, before they are
    // compared. Each has its own error code, so a failure on the first cannot be hidden by success
    // on the second.
    const fs::path worlds = fs::weakly_canonical(fs::path(root) / "Worlds", ec1);
    const fs::path parent = fs::weakly_canonical(fs::path(*dir).parent_path(), ec2);
    if (ec1 || ec2 || worlds.empty() || parent != worlds)
        return fail(error, "the pack " + pack + " is not a folder of the player's");
    // Links inside are removed as links: what they point at stays.
    fs::remove_all(*dir, ec);
    if (ec) return fail(error, "could not remove " + *dir + " (" + ec.message() + ")");
    if (removed) removed->push_back(*dir);
    return true;
}

namespace {

void editornote(const std::string& line) {
    host_alert("editor: " + line);
}

// Leaving without saving: the changes go with the level, and the player ends where leaving
// leads when nothing is unsaved: the pack's level list, or the editor's start.
void leavewithoutsaving(const std::string& menu) {
    editor_close();
    // The editing screen and every menu over it go.
    collapsemenu(menu == "level" && menufuncs_find(menu) ? menu : "editor_start");
}

} // namespace

// Ties the confirmation menus to the functions above. The actions further down only open those
// menus; the work is done here once the player has answered.
void playerfiles_installeditoranswers() {
    ConfirmHandlers del;
    // Runs when the question appears. If the level is refused, nothing is pending, and a "yes"
    // then ends in a note instead of a deletion.
    del.asked = [](const MenuExtra&) {
        std::string error;
        if (!playerfiles_askdelete(g_editorhost.pack, g_editorhost.level, error))
            editornote("the level cannot be deleted: " + error);
    };
    del.yes = [](const MenuExtra&) {
        std::string error;
        // The pack is copied before the deletion, so reopening the editor below works with the
        // pack the level belonged to.
        const std::string pack = g_editorhost.pack;
        if (!playerfiles_confirmdelete(error)) {
            editornote("nothing was deleted: " + error);
            return;
        }
        // The null level opens the pack without one, as the level that was being edited no longer
        // exists.
        editor_open(nullptr, pack);
        if (menufuncs_find("level")) changemenu("level");
    };
    del.no = [](const MenuExtra&) { playerfiles_dropdelete(); };
    confirmations_sethandlers(DELETE_CONFIRM, del);

    ConfirmHandlers unsaved;
    unsaved.yes = [](const MenuExtra&) { leavewithoutsaving("level"); };
    confirmations_sethandlers(UNSAVED_CONFIRM, unsaved);
    // Differs from the question above in where it leads: to quitting when the extra is "quit",
    // otherwise to the editor's start.
    ConfirmHandlers unsavedfull;
    unsavedfull.yes = [](const MenuExtra& extra) {
        // Asked before quitting: the level maker quits.
        if (extra.text() == "quit")
            g_editorhost.quit = true;
        else
            leavewithoutsaving("editor_start");
    };
    confirmations_sethandlers(UNSAVED_CONFIRMFULL, unsavedfull);

    ConfirmHandlers copy;
    copy.yes = [](const MenuExtra& extra) {
        auto& h = g_editorhost;
        // Works on copies, since storing the map rewrites sections of the document and may add
        // floor objects to the map. The open level itself is not altered.
        StoreDocument ld = h.ld;
        LevelMap map = editor_levelmap();
        playerfiles_storemap(ld, map);
        std::string error;
        // The extra's text is the name the "copylevel" action worked out when it opened the
        // question.
        const auto level = playerfiles_savenew(h.pack, ld, map, extra.text(), error);
        if (!level) {
            editornote("the level was not copied: " + error);
            return;
        }
        editornote("the copy is " + *level + " of " + h.pack);
        if (menufuncs_find(COPY_DONE)) submenu(COPY_DONE);
    };
    confirmations_sethandlers(COPY_CONFIRM, copy);
}

bool playerfiles_setpackstart(const std::string& pack, const std::string& level,
                              std::string& error) {
    // The single levels are excluded by name because packinplayerfolder accepts them without a
    // pack file, and the start has to be written into one.
    if (pack == EDITOR_PACK || !packinplayerfolder(pack))
        return fail(error, "only the player's own packs have a start");
    if (!is_safe_name(level) || !host_findfile(packfolder(pack) + level + ".ld"))
        return fail(error, "the pack " + pack + " has no level \"" + level + "\"");
    const auto file = playerfiles_path(packfile(pack));
    if (!file) return fail(error, "the pack file of " + pack + " is not the player's");
    // The whole file is read and written back with one key changed, so the pack's name, author and
    // counter are kept.
    StoreDocument world = readstore(*file);
    world.set("general", "start", level);
    if (!writeatomic(packfile(pack), world.serialize(), error, nullptr)) return false;
    host_setfile("world", packfile(pack));
    return true;
}

namespace {

bool openpacklevel(const std::string& pack, const std::string& level) {
    if (!is_safe_name(pack) || !is_safe_name(level)) {
        editornote("\"" + level + "\" names no level of " + pack);
        return false;
    }
    const auto file = resolve_game_path(packfolder(pack) + level + ".ld", false);
    std::string error;
    // The file is read only if the path was resolved, so a missing file and an unreadable one are
    // both caught by the single test below.
    const auto source = file ? readlevel(*file, error) : std::nullopt;
    if (!source) {
        editornote("the level " + level + " of " + pack + " cannot be opened: " + error);
        return false;
    }
    // The pointer is to a local value and is valid only while this call runs.
    editor_open(&*source, pack);
    return true;
}

// A name given with the action, or the next text typed.
bool withname(const std::string& arg, std::function<bool(const std::string&)> use) {
    // With a name the action's own result is returned. Without one, true says only that the name
    // is being waited for; the result of the later run is not passed on.
    if (!arg.empty()) return use(arg);
    g_menuhost.textentry = [use](const std::string& typed) {
        // Emptying the entry destroys this closure: what it runs is taken out first.
        const auto run = use;
        // Cleared before the run, so an action that sets up a new text entry does not have it
        // wiped afterwards.
        g_menuhost.textentry = nullptr;
        run(typed);
    };
    return true;
}

bool unsaved() {
    return g_load.editor3 && g_load.editor3->values[UNSAVED] == 1;
}

} // namespace

std::optional<bool> playerfiles_editoraction(const std::string& action, const std::string& arg) {
    auto& h = g_editorhost;
    if (action == "newpack")
        return withname(arg, [](const std::string& name) {
            std::string error;
            const auto pack = playerfiles_newpack(name, error);
            if (!pack) {
                editornote("no pack was made: " + error);
                return false;
            }
            editor_open(nullptr, *pack);
            editornote("the new pack is " + *pack);
            return true;
        });
    if (action == "newlevel")
        return withname(arg, [](const std::string& name) {
            // The pack is read when the name is used, not when it was asked for, so a typed name
            // goes to the pack open at that moment.
            const std::string pack = g_editorhost.pack;
            std::string error;
            const auto level = playerfiles_newlevel(pack, name, error);
            if (!level) {
                editornote("no level was made: " + error);
                return false;
            }
            return openpacklevel(pack, *level);
        });
    if (action == "openlevel") return openpacklevel(h.pack, arg);
    if (action == "deletepack") {
        // The pack chooser's question, asked about the pack named; "yes" removes it.
        if (!is_safe_name(arg) || !menufuncs_find(DELETEWORLD_CONFIRM)) {
            editornote("\"" + arg + "\" names no pack to ask about");
            return false;
        }
        const auto file = playerfiles_path(packfile(arg));
        // Gives the question a readable name. When the pack file cannot be resolved or holds no
        // name, the folder's name is shown instead.
        const std::string name = file ? readstore(*file).get("general", "name") : "";
        submenu(DELETEWORLD_CONFIRM, std::vector<std::string>{arg, name.empty() ? arg : name});
        return true;
    }
    // Takes over placing only when a matching record stands under the cursor. In all other cases
    // it falls through to the end and returns nothing, which leaves the placing to the caller.
    if (action == "place" && editor_tool() == TOOL_NORMAL && g_load.editor_selector) {
        // The pen with a map brush on a record of its kind opens that record's setup.
        const std::string brush = g_load.editor_selector->strings[NAME];
        if (brush == "level" || brush == "path")
            if (auto cell = g_unitmap.unitmap.find(tileid(h.cursorx, h.cursory));
                cell != g_unitmap.unitmap.end())
                for (ObjectId id : cell->second)
                    if (const ObjectRecord* r = getobject(id); r && r->className == brush) {
                        // Returning right after this call also ends the walk over the cell's list,
                        // so nothing reads the list after the change. Only the first matching
                        // record is set up.
                        changetile(brush, h.cursorx, h.cursory, editor_layer(), 3, id);
                        return true;
                    }
    }
    if (action == "packstart") {
        std::string error;
        // Without an argument the level now open becomes the start.
        if (playerfiles_setpackstart(h.pack, arg.empty() ? h.level : arg, error)) return true;
        editornote("the pack's start stays as it was: " + error);
        return false;
    }
    if (action == "deletelevel") {
        if (!menufuncs_find(DELETE_CONFIRM)) return false;
        submenu(DELETE_CONFIRM);
        return true;
    }
    if (action == "copylevel") {
        if (!menufuncs_find(COPY_CONFIRM)) return false;
        submenu(COPY_CONFIRM, getlevelcopyname(h.ld.get("general", "name")));
        return true;
    }
    if (action == "leave" || action == "leavefull") {
        const bool full = action == "leavefull";
        // The question is asked only when there is unsaved work and its menu exists; otherwise the
        // editor is left at once.
        if (unsaved() && menufuncs_find(full ? UNSAVED_CONFIRMFULL : UNSAVED_CONFIRM)) {
            submenu(full ? UNSAVED_CONFIRMFULL : UNSAVED_CONFIRM);
            return true;
        }
        leavewithoutsaving(full ? "editor_start" : "level");
        return true;
    }
    return std::nullopt;
}

// Writes the placed entrances and paths into the document and lays floor under entrances that have
// none. Both arguments are changed, so callers pass copies when the open level must stay as it is.
void playerfiles_storemap(StoreDocument& ld, LevelMap& map) {
    // Entries are numbered afresh from zero, so the old ones go first. With three entrances before
    // and two now, the keys of entry 2 would otherwise stay behind and bring back the third on
    // loading.
    ld.erasesection("levels");
    ld.erasesection("paths");
    int entrance = 0, path = 0;
    const ObjectDefinition* floor = entrancefloor();
    for (const ObjectRecord* u : g_units.units) {
        const int x = static_cast<int>(u->values[XPOS]), y = static_cast<int>(u->values[YPOS]);
        if (u->className == "level") {
            const std::string i = std::to_string(entrance++);
            ld.set("levels", i + "X", std::to_string(x));
            ld.set("levels", i + "Y", std::to_string(y));
            ld.set("levels", i + "file", u->strings[U_LEVELFILE]);
            ld.set("levels", i + "number", number(u->values[VISUALLEVEL]));
            ld.set("levels", i + "style", number(u->values[VISUALSTYLE]));
            ld.set("levels", i + "state", number(u->values[COMPLETED]));
            // A colour is written only when it names a valid palette cell. A missing key is read
            // back as "no colour of its own".
            if (colourof(u->strings[COLOUR])) ld.set("levels", i + "colour", u->strings[COLOUR]);
            if (colourof(u->strings[CLEARCOLOUR]))
                ld.set("levels", i + "clearcolour", u->strings[CLEARCOLOUR]);
            // The map cursor is no entrance: the floor goes first, so the entrance's data
            // is laid on it.
            const bool stands =
                std::any_of(map.objects.begin(), map.objects.end(), [&](const MapObject& o) {
                    return o.x == x && o.y == y && o.note != "cursor";
                });
            // One insertion serves all entrances on the same cell: the floor placed for the first
            // is found by the test for the next. Without a floor definition the cell is left as it
            // is.
            if (!stands && floor)
                map.objects.insert(map.objects.begin(),
                                   {x, y, 0, 3, floor->tile.x, floor->tile.y, "tile"});
        } else if (u->className == "path") {
            // Paths have a counter of their own, so both sections start at zero whatever the order
            // of the units.
            const std::string i = std::to_string(path++);
            ld.set("paths", i + "X", std::to_string(x));
            ld.set("paths", i + "Y", std::to_string(y));
            ld.set("paths", i + "style", number(u->values[PATH_STYLE]));
            ld.set("paths", i + "gate", number(u->values[PATH_GATE]));
            ld.set("paths", i + "requirement", number(u->values[PATH_REQUIREMENT]));
            if (!u->strings[PATH_OBJECT].empty())
                ld.set("paths", i + "object", u->strings[PATH_OBJECT]);
        }
    }
    // One entrance or path is enough to make the level a map. With neither, the document keeps the
    // type it had.
    if (entrance > 0 || path > 0) ld.set("general", "leveltype", "1");
}

// The reverse of playerfiles_storemap: places one unit for each stored entry and fills in its
// values. Values outside their range are pulled into it, so a file edited by hand still loads.
void playerfiles_loadmap(const StoreDocument& ld) {
    const PlaceFlags quiet{.skipleveldialogue = true, .undoing = true};
    for (int i : indices(ld, "levels")) {
        const std::string k = std::to_string(i);
        const auto x = readint(ld, "levels", k + "X"), y = readint(ld, "levels", k + "Y");
        // An entry without a readable position, or with one outside the level, is skipped and the
        // rest are still loaded.
        if (!x || !y || !inbounds(*x, *y, 1)) continue;
        const ObjectId id = placetile("level", *x, *y, 3, {}, quiet);
        ObjectRecord* r = getobject(id);
        if (!r) continue;
        r->strings[U_LEVELFILE] = ld.get("levels", k + "file");
        r->strings[U_LEVELNAME] = ld.get("levels", k + "name");
        // An entrance stored without a name goes by its file name.
        if (r->strings[U_LEVELNAME].empty()) r->strings[U_LEVELNAME] = r->strings[U_LEVELFILE];
        r->values[VISUALLEVEL] = readint(ld, "levels", k + "number").value_or(0);
        r->values[VISUALSTYLE] = readint(ld, "levels", k + "style").value_or(0);
        // Missing or unreadable text counts as 0, and a number outside 0..2 takes the nearer end:
        // "5" becomes 2.
        r->values[COMPLETED] = std::clamp(readint(ld, "levels", k + "state").value_or(0), 0, 2);
        for (const auto& [slot, key] : {std::pair{COLOUR, "colour"}, {CLEARCOLOUR, "clearcolour"}})
            if (const auto c = colourof(ld.get("levels", k + key))) {
                r->strings[slot] = ld.get("levels", k + key);
                // Only the plain colour is shown at once; the clear colour is just kept on the
                // record.
                if (slot == COLOUR) host_setcolour(id, c->col, c->row);
            }
    }
    for (int i : indices(ld, "paths")) {
        const std::string k = std::to_string(i);
        const auto x = readint(ld, "paths", k + "X"), y = readint(ld, "paths", k + "Y");
        if (!x || !y || !inbounds(*x, *y, 1)) continue;
        ObjectRecord* r = getobject(placetile("path", *x, *y, 0, {}, quiet));
        if (!r) continue;
        r->values[PATH_STYLE] = std::clamp(readint(ld, "paths", k + "style").value_or(0), 0, 1);
        // A gate of 7 becomes 4 and a negative one 0. The requirement below has only a lower
        // bound.
        r->values[PATH_GATE] = std::clamp(readint(ld, "paths", k + "gate").value_or(0), 0, 4);
        r->values[PATH_REQUIREMENT] =
            std::max(0, readint(ld, "paths", k + "requirement").value_or(0));
        r->strings[PATH_OBJECT] = ld.get("paths", k + "object");
    }
}

} // namespace rg
