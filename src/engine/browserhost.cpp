/*
 * Carries out what the level browser and the theme menus ask for: text questions, opening and
 * creating levels, making and deleting packs, and saving, loading and removing themes. The pack
 * worked on is taken from the WORLD string of the general data, so that must be set before a job
 * that concerns the current pack. Documents are read with readdocument, changed in memory and
 * written whole through writeplayerfile, which also records the path. An open question is shared
 * between this state and g_menuhost.textentry, and both sides are set and cleared together.
 */
#include "engine/browserhost.hpp"

#include "Editor/levelfiles.hpp"
#include "engine/editorhost.hpp"
#include "engine/engine.hpp"
#include "engine/level.hpp"
#include "engine/playerfiles.hpp"
#include "engine/run_menu.hpp"
#include "engine/storefile.hpp"
#include "host/browser.hpp"
#include "host/editor.hpp"
#include "host/host.hpp"
#include "host/names.hpp"
#include "level/changes.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "level/stores.hpp"
#include "level/units.hpp"
#include "menus/levellist.hpp"
#include "menus/menu.hpp"
#include "menus/resourcelists.hpp"
#include "menus/thememenus.hpp"

#include <filesystem>
#include <set>

namespace rg {

namespace {

struct BrowserHost {
    std::function<void(const std::string&)> pending; // the open text entry's use
    std::string question;                            // its title, "" when none is open
    // Paths of the files written, in order; a removed file is listed with a "-" before its path.
    // The list grows until browserhost_register replaces the whole state.
    std::vector<std::string> written;
};
// Started afresh with every engine (browserhost_register runs at its start-up).
BrowserHost g_browserhost;

BrowserHost& host() {
    return g_browserhost;
}

void note(const std::string& line) {
    host_alert("editor: " + line);
}

std::string world() {
    return g_load.generaldata ? g_load.generaldata->strings[WORLD] : "";
}

// A whole file written into the player folder through a temporary file.
bool writeplayerfile(const std::string& gamepath, const std::string& text) {
    // With true the path is resolved for writing, and no result means it cannot lie in the player
    // folder.
    const auto file = resolve_game_path(gamepath, true);
    if (!file) {
        note(gamepath + " cannot be a file of the player folder");
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(*file).parent_path(), ec);
    // create_directories returns false for a folder that already exists, so only the error code
    // tells a failure.
    if (ec || !write_file_atomic(*file, text)) {
        note("could not write " + *file + "; what was there stays as it was");
        return false;
    }
    host().written.push_back(*file);
    return true;
}

// The document a game path holds now (the player's copy first), empty when it has none.
StoreDocument readdocument(const std::string& gamepath, bool& damaged) {
    // Tells a file that is not there from one that must not be replaced. A refused read or an
    // unresolved path sets damaged, so a caller can stop before writing an almost empty document
    // over the file; any other status but Ok gives an empty document to start from.
    damaged = false;
    const auto file = resolve_game_path(gamepath, false);
    if (!file) {
        damaged = true;
        return {};
    }
    std::string text, error;
    const ReadStatus status = read_file(*file, text, error);
    if (status == ReadStatus::Refused) {
        damaged = true;
        note(error);
        return {};
    }
    return status == ReadStatus::Ok ? StoreDocument::parse(text) : StoreDocument{};
}

// The store bound to a document in memory for the length of one job, then bound back.
class MemoryBinding {
  public:
    // PATH is one fixed name, so two bindings must not be alive at once: the second would replace
    // the first one's document.
    MemoryBinding(const std::string& store, StoreDocument doc) : store_(store) {
        Engine& e = engine();
        if (auto b = e.bindings.find(store); b != e.bindings.end()) previous_ = b->second;
        e.memoryfiles[PATH] = std::move(doc);
        host_setfile(store, PATH);
    }
    ~MemoryBinding() {
        Engine& e = engine();
        e.memoryfiles.erase(PATH);
        e.documents.erase(PATH);
        // With no earlier binding, or one that was PATH itself, there is nothing to go back to,
        // and the store is left unbound.
        if (!previous_.empty() && previous_ != PATH)
            host_setfile(store_, previous_);
        else
            e.bindings.erase(store_);
    }
    MemoryBinding(const MemoryBinding&) = delete;
    MemoryBinding& operator=(const MemoryBinding&) = delete;
    // The reference lasts only as long as the binding; copy the document before the block ends.
    StoreDocument& document() { return engine().memoryfiles[PATH]; }

  private:
    static constexpr const char* PATH = "Data/Temp/browser.mem";
    std::string store_, previous_;
};

// The classes a "tiles" section overrides.
std::set<std::string> overriddenclasses(const StoreDocument& doc) {
    // A key is cut at its first underscore: "object001_name" gives "object001". Keys without an
    // underscore, or starting with one, name no class and are skipped.
    std::set<std::string> out;
    for (const std::string& key : doc.keys("tiles"))
        if (const size_t cut = key.find('_'); cut != std::string::npos && cut > 0)
            out.insert(key.substr(0, cut));
    return out;
}

// Run after editor_open: points the editor host and the game's records at the same pack and level,
// then shows the editor menu if one is registered.
void opened(const std::string& pack, const std::string& level) {
    ObjectRecord* gd = g_load.generaldata;
    g_editorhost.pack = pack;
    gd->strings[WORLD] = pack;
    gd->strings[CURRLEVEL] = level;
    if (ObjectRecord* e3 = g_load.editor3) e3->strings[PREVLEVELFILE] = level;
    if (menufuncs_find("editor")) changemenu("editor");
}

// The lists make way for the editor: their buttons and letters go with them.
void leavelists() {
    // closemenu is called until one menu is left, and changemenu then replaces that one with the
    // empty name.
    while (g_menu.menu.size() > 1)
        closemenu();
    changemenu("");
}

} // namespace

// Only one question can be open: asking again replaces the earlier one, whose function is then
// never called.
void host_browser_asktext(const std::string& title, std::function<void(const std::string&)> done) {
    host_setnamegiving(title);
    host().pending = std::move(done);
    host().question = title;
    g_menuhost.textentry = [](const std::string& text) {
        // Taken out first: the answer may ask the next question.
        auto use = std::move(host().pending);
        // A moved-from std::function may still hold something, so it is emptied explicitly;
        // host_browser_asking relies on that.
        host().pending = nullptr;
        host().question.clear();
        g_menuhost.textentry = nullptr;
        if (use) use(text);
    };
}

// Both are needed: textentry may be set by another asker, and a pending function without it can no
// longer receive an answer.
bool host_browser_asking() {
    return static_cast<bool>(host().pending) && static_cast<bool>(g_menuhost.textentry);
}

// Withdraws a question without calling its function. The title must match, so a caller cannot drop
// a question that someone else has opened since.
void host_browser_droptext(const std::string& title) {
    if (!host_browser_asking() || host().question != title) return;
    host().pending = nullptr;
    host().question.clear();
    g_menuhost.textentry = nullptr;
}

bool host_browser_editlevel(const std::string& level) {
    const std::string pack = world();
    if (!is_safe_name(pack) || !is_safe_name(level)) {
        note("no level \"" + level + "\" of the pack \"" + pack + "\" can be opened");
        return false;
    }
    const auto file = resolve_game_path("Data/Worlds/" + pack + "/" + level + ".ld", false);
    std::string error;
    std::optional<LevelSource> L;
    // The level is read before the lists are closed, so when it cannot be read the player is still
    // in the list.
    if (file) L = readlevel(*file, error);
    if (!L) {
        note("the level " + level + " was not opened: " + error);
        return false;
    }
    L->pack = pack;
    L->level = level;
    leavelists();
    editor_open(&*L, pack);
    opened(pack, level);
    return true;
}

bool host_browser_newlevel(const std::string& name) {
    const std::string pack = world();
    if (!is_safe_name(pack)) {
        note("a new level needs a pack to go in");
        return false;
    }
    // The read below goes to whatever file the "world" store is bound to, so it is bound to this
    // pack first.
    host_setfile("world", "Data/Worlds/" + pack + "/world_data.txt");
    const long long rolling = static_cast<long long>(
        parsenumber(host_read("world", "levels", "rolling_levelid")).value_or(0));
    // The file name comes from a free slot and the levelid from the pack's counter, and the two
    // are independent. Slot 12 with a counter of 7 gives the file "12level" and levelid 8; a pack
    // without the counter starts at 1.
    const std::string file = std::to_string(findfreelevelslot()) + "level";
    leavelists();
    editor_open(nullptr, pack);
    // The names and ids are filled in after editor_open has started the empty level and before
    // editor_save writes it.
    g_editorhost.pack = pack;
    g_editorhost.level = file;
    g_editorhost.ld.set("general", "name", name);
    g_editorhost.ld.set("general", "levelid", std::to_string(rolling + 1));
    g_load.generaldata->strings[LEVELNAME] = name;
    g_load.editor->strings[LEVELFILE] = file;
    std::string error;
    if (!editor_save(error)) {
        note("the new level was not written: " + error);
        return false;
    }
    for (const std::string& f : g_editorhost.saved)
        host().written.push_back(f);
    // host_browser_setpackkey finds its pack through WORLD, so this comes before the counters are
    // written.
    g_load.generaldata->strings[WORLD] = pack;
    // The single levels have no pack file, and host_browser_setpackkey would refuse them. The
    // counters move on only after a successful save, so a failed one uses up no number.
    if (pack != SINGLE_LEVELS) {
        host_browser_setpackkey("levels", "rolling_levelid", std::to_string(rolling + 1));
        host_browser_setpackkey(
            "levels", "levelid",
            std::to_string(slotnumber(file + ".ld", "level.ld").value_or(0) + 1));
    }
    opened(pack, file);
    return true;
}

// Returns the new pack's folder, such as "3world" for free slot 3, or "" when its file could not
// be written. The current pack does not change.
std::string host_browser_newpack(const std::string& name) {
    const std::string folder = std::to_string(findfreeworldslot()) + "world";
    StoreDocument doc;
    doc.set("general", "name", name);
    doc.set("general", "author", "");
    if (!writeplayerfile("Data/Worlds/" + folder + "/world_data.txt", doc.serialize())) return "";
    return folder;
}

bool host_browser_deletepack(const std::string& folder) {
    std::string error;
    std::vector<std::string> removed;
    if (!playerfiles_deletepack(folder, error, &removed)) {
        note("the pack was not deleted: " + error);
        return false;
    }
    for (const std::string& r : removed)
        host().written.push_back("-" + r);
    return true;
}

// Reads the whole pack file, changes one key and writes everything back, so the other keys
// survive. The result goes to the player folder even when the document read was not the player's
// copy.
bool host_browser_setpackkey(const std::string& section, const std::string& key,
                             const std::string& value) {
    const std::string pack = world();
    if (!is_safe_name(pack) || pack == SINGLE_LEVELS) {
        note("the single levels have no pack file to write " + key + " into");
        return false;
    }
    const std::string path = "Data/Worlds/" + pack + "/world_data.txt";
    bool damaged = false;
    StoreDocument doc = readdocument(path, damaged);
    // An unreadable file is left alone; writing now would reduce it to this one key.
    if (damaged) return false;
    doc.set(section, key, value);
    if (!writeplayerfile(path, doc.serialize())) return false;
    host_setfile("world", path);
    return true;
}

bool host_theme_save(const std::string& file, const std::string& name) {
    const std::string pack = world();
    if (!is_safe_name(pack) || !is_safe_name(file)) {
        note("a theme cannot be saved as \"" + file + "\" in \"" + pack + "\"");
        return false;
    }
    StoreDocument doc;
    {
        // The overrides as the level file keeps them.
        MemoryBinding bound("level", {});
        // storechanges writes into the "level" store, which is bound to memory here, so the
        // overrides are gathered without touching the level's own file.
        storechanges();
        doc = bound.document();
    }
    // What the section holds about the level does not belong in a theme; only the name goes back
    // in, and host_theme_load requires it.
    doc.erasesection("general");
    doc.set("general", "name", name);
    return writeplayerfile("Data/Worlds/" + pack + "/Themes/" + file, doc.serialize());
}

bool host_theme_load(const std::string& path) {
    bool damaged = false;
    const StoreDocument theme = readdocument(path, damaged);
    // Checked before restoredefaults, so a bad theme leaves the present overrides in place.
    if (damaged || theme.sections().empty() || !theme.has("general", "name")) {
        note("the theme " + path + " is missing or damaged; nothing was loaded");
        return false;
    }
    restoredefaults();
    {
        MemoryBinding bound("level", theme);
        std::set<std::string> done;
        const std::set<std::string> classes = overriddenclasses(theme);
        // One unit stands for its whole class: with three units of an overridden class, only the
        // first gets past done.insert. A class with no unit in the room is not applied here, but
        // its keys are still copied into the level's document below.
        for (ObjectRecord* u : g_units.units)
            if (classes.count(u->className) && done.insert(u->className).second) {
                addchange(u->fixed);
                dochanges_full(u->className);
            }
    }
    StoreDocument& ld = g_editorhost.ld;
    // The section is emptied first, so overrides of the previous theme that this one lacks do not
    // linger.
    ld.erasesection("tiles");
    for (const std::string& key : theme.keys("tiles"))
        ld.set("tiles", key, theme.get("tiles", key));
    // Nothing has been written to disk yet; the level only counts as changed.
    if (g_load.editor3) g_load.editor3->values[UNSAVED] = 1;
    return true;
}

bool host_theme_delete(const std::string& file) {
    const std::string pack = world();
    if (!is_safe_name(pack) || !is_safe_name(file)) {
        note("no theme \"" + file + "\" can be removed");
        return false;
    }
    // symlink_status does not follow links, so a symbolic link is not a regular file here and is
    // refused.
    const auto target = resolve_game_path("Data/Worlds/" + pack + "/Themes/" + file, true);
    std::error_code ec;
    // Only a plain file of the player's own folder goes; a shipped theme is never removed.
    if (!target ||
        !std::filesystem::is_regular_file(std::filesystem::symlink_status(*target, ec))) {
        note("the theme " + file + " is not one of the player's files; nothing was removed");
        return false;
    }
    // remove also returns false, without an error, when the file has gone in the meantime.
    if (!std::filesystem::remove(*target, ec) || ec) {
        note("could not remove " + *target);
        return false;
    }
    host().written.push_back("-" + *target);
    return true;
}

void browserhost_register() {
    // Drops an open question and the list of written files. A textentry left over from before does
    // not count as a question, since pending is empty again.
    g_browserhost = {};
    levellist_register();
    resourcelists_register();
    thememenus_register();
}

std::string browserhost_question() {
    return host_browser_asking() ? host().question : "";
}

// This is the live list, not a copy: a later write may invalidate iterators into it.
const std::vector<std::string>& browserhost_written() {
    return host().written;
}

} // namespace rg
