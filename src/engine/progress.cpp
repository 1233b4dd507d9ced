#include "engine/progress.hpp"

#include "engine/cutscenes.hpp"
#include "engine/engine.hpp"
#include "engine/frames.hpp"
#include "engine/run_packs.hpp"
#include "host/names.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/stores.hpp"
#include "level/surrounds.hpp"
#include "level/units.hpp"
#include "turn/levelconversions.hpp"
#include "worldmap/leveltree.hpp"
#include "worldmap/map.hpp"
#include "worldmap/mapcursor.hpp"
#include "worldmap/mapload.hpp"

#include <algorithm>
#include <filesystem>

namespace rg {

ProgressState g_progress;

namespace {

// The deepest level tree a saved position may hold.
constexpr size_t MAX_TREE = 64;

// The key suffix of an entrance's level file in a map's "levels" section.
const std::string ENTRANCE_FILE_KEY = "file";

void logline(const std::string& line) {
    // The host's log: an alert reaches standard error, never standard output.
    host_alert(line);
}

bool hasevent(size_t mark, const std::string& name) {
    const auto& ev = engine().events;
    return std::find(ev.begin() + static_cast<long>(std::min(mark, ev.size())), ev.end(), name) !=
           ev.end();
}

ObjectRecord* gd() {
    return g_load.generaldata;
}

// Lines that hold something, so a file that parses whole keeps every one of them.
size_t contentlines(const std::string& text) {
    size_t n = 0, pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) ++n;
        pos = end + 1;
    }
    return n;
}

// A save file is ours when every line of it is a section or an entry; anything else (a
// file cut short by a crash, another program's file, bytes that are no text) would be lost
// on the first write, since only what parses is written back.
bool wellformed(const std::string& text) {
    if (text.find('\0') != std::string::npos) return false;
    const StoreDocument doc = StoreDocument::parse(text);
    size_t n = 0;
    for (const std::string& s : doc.sections())
        n += 1 + doc.keys(s).size();
    return n == contentlines(text);
}

// Binds the save store to the slot's file. A damaged file is moved aside whole (or, when it
// cannot be moved, the slot is played in memory) so no write replaces it with less.
void bindslot(int slot, const std::string& pack) {
    Engine& e = engine();
    const std::string path = slotfile(slot);
    const auto file = resolve_game_path(path, true);
    std::string text, error;
    const ReadStatus st = file ? read_file(*file, text, error) : ReadStatus::Missing;
    const bool damaged = st == ReadStatus::Refused || (st == ReadStatus::Ok && !wellformed(text));
    if (damaged && file) {
        const std::string aside = damaged_copyname(*file);
        std::error_code ec;
        std::filesystem::rename(*file, aside, ec);
        if (ec) {
            e.memoryfiles[path] = StoreDocument{};
            logline("Save slot " + std::to_string(slot) + " (" + *file +
                    ") is damaged and cannot be moved aside; this game is not saved");
        } else {
            logline("Save slot " + std::to_string(slot) + " (" + *file +
                    ") is damaged; it is kept as " + aside + " and the slot starts afresh");
        }
    }
    host_setfile("save", path);
    if (damaged || st != ReadStatus::Ok) return;
    const StoreDocument doc = StoreDocument::parse(text);
    const auto sections = doc.sections();
    const bool ours = std::any_of(sections.begin(), sections.end(), [&](const std::string& s) {
        return s == pack || s.rfind(pack + "_", 0) == 0;
    });
    if (!sections.empty() && !ours)
        logline("Save slot " + std::to_string(slot) + " holds no progress of pack " + pack +
                "; the pack starts beside what it holds");
}

void savetree() {
    if (!g_progress.active) return;
    const std::string section = positionsection(g_progress.pack);
    host_store("save", section, "leveltree", getleveltree());
    host_store("save", section, "leveltree_id", getleveltree_id());
}

// The level tree saved in the bound slot for the pack, when every entry of it is a level of
// the pack; none otherwise.
std::optional<std::vector<std::string>> savedtree(const std::string& pack) {
    const std::string text = host_read("save", positionsection(pack), "leveltree");
    if (text.empty()) return std::nullopt;
    std::vector<std::string> tree = host_parsestring(text);
    // A tree holds each level once: what follows a repeat (or the most a tree can hold) is no
    // position the game saved.
    for (size_t i = 0; i < tree.size(); ++i)
        if (i >= MAX_TREE ||
            std::find(tree.begin(), tree.begin() + long(i), tree[i]) != tree.begin() + long(i)) {
            logline("Save slot: the saved level tree of pack " + pack + " is cut to its first " +
                    std::to_string(i) + " levels");
            tree.resize(i);
        }
    for (const std::string& name : tree)
        if (!is_safe_name(name) || !host_findfile("Data/Worlds/" + pack + "/" + name + ".ld"))
            return std::nullopt;
    if (tree.empty()) return std::nullopt;
    return tree;
}

// The saved tree when every entry of it is a level of the pack; otherwise one log line and
// none, so the pack starts from its first level or map.
bool resumetree() {
    const std::string section = positionsection(g_progress.pack);
    const auto tree = savedtree(g_progress.pack);
    if (!tree) {
        if (!host_read("save", section, "leveltree").empty())
            logline("Save slot " + std::to_string(g_progress.slot) +
                    ": the saved position names no level of pack " + g_progress.pack +
                    "; the pack starts from its beginning");
        return false;
    }
    std::vector<std::string> ids = host_parsestring(host_read("save", section, "leveltree_id"));
    if (ids.size() > tree->size()) ids.resize(tree->size());
    storeleveltree(*tree, ids);
    return true;
}

int readsave(const std::string& section, const std::string& key) {
    return readint("save", section, key, 0);
}

void addcount(const std::string& section, const std::string& key) {
    host_store("save", section, key, std::to_string(readsave(section, key) + 1));
}

// The entrances a map lists: the level files of its "levels" section, the ways back to the
// maps above it in the tree left out (they are never cleared from below).
std::vector<std::string> mapentrances(const LevelSource& map) {
    std::vector<std::string> out;
    const auto& tree = g_map.leveltree;
    const auto self = std::find(tree.begin(), tree.end(), map.level);
    for (const std::string& key : map.ld.keys("levels")) {
        const size_t digits = key.find_first_not_of("0123456789");
        if (digits == 0 || digits == std::string::npos || key.substr(digits) != ENTRANCE_FILE_KEY)
            continue;
        const std::string file = map.ld.get("levels", key);
        if (file.empty() || std::find(tree.begin(), self, file) != self) continue;
        out.push_back(file);
    }
    return out;
}

// A win at the root of the level tree (a pack whose first level is a plain level): the win
// and its prize are kept, and play goes back to the menus the pack was started from.
void finishrootwin(const std::string& level) {
    const std::string pack = g_progress.pack;
    if (readsave(pack, level) != 3) addcount(pack + "_prize", "total");
    host_store("save", pack, level, "3");
    if (g_progress.bonus > 0 && readsave(pack + "_bonus", level) == 0) {
        host_store("save", pack + "_bonus", level, "1");
        addcount(pack + "_bonus", "total");
    }
    uplevel();
    savetree();
    packs_backtomenu();
}

// Where a won level's win leads instead of its map: the level of the pack its maker set as
// its return target in the editor ("" for its map). A target that is no level of the pack
// is said once in the log and the map is used.
std::string returntarget(const std::string& level, const std::string& mapname) {
    const LevelSource* current = engine_currentlevel();
    const std::string target = current ? current->ld.get("general", "customparent") : "";
    // "<win>" is the editor's "level after a win": where a win leads anyway, the map.
    if (target.empty() || target == "<win>" || target == mapname || target == level) return "";
    std::string error;
    if (!packlevel(target, error)) {
        logline("The return target of " + level + " is no level of the pack (" + error +
                "); its map is used");
        return "";
    }
    return target;
}

// The win sequence has played: the level is left for its map, which shows the unlock, or
// for the return target its maker set.
void finishwin() {
    ObjectRecord* g = gd();
    g->values[WINTIMER] = 0;
    const std::string level = g->strings[CURRLEVEL];
    if (g_map.leveltree.size() == 1) return finishrootwin(level);
    if (g_map.leveltree.size() < 2) return;
    const std::string mapname = g_map.leveltree[g_map.leveltree.size() - 2];
    std::string error;
    auto map = packlevel(mapname, error);
    if (!map) {
        logline(error);
        return;
    }
    const bool cleared = storewin(level, *map, g_progress.bonus);
    const std::string target = returntarget(level, mapname);
    if (target.empty())
        uplevel();
    else
        handlecustomparent(target); // the target takes the map's place in the tree
    g_progress.wonlevel = level;
    const bool built = progress_switchlevel();
    g_progress.wonlevel.clear();
    // The won level's unlock plays on its own map; the target opens as it stands.
    if (!built || !target.empty()) return;
    ObjectRecord* g2 = g_load.generaldata2;
    g2->values[UNLOCK] = 2;
    g2->values[UNLOCKTIMER] = 0;
    g2->values[MAPCLEAR] = cleared ? 1 : 0;
}

// Entering levels belongs to pack play: a map played on its own has no save slot to keep the
// way back in.
void enterlevelstep() {
    if (!g_progress.active) return;
    ObjectRecord* vars = g_load.vardata;
    ObjectRecord* entrance = vars ? getobject(static_cast<ObjectId>(vars->values[1])) : nullptr;
    if (!entrance) return;
    const std::string file = entrance->strings[U_LEVELFILE];
    std::string error;
    if (!packlevel(file, error)) {
        logline(error);
        return;
    }
    getlevelsurrounds(entrance->fixed);
    sublevel(file, static_cast<int>(entrance->values[VISUALLEVEL]),
             static_cast<int>(entrance->values[VISUALSTYLE]));
    if (g_load.generaldata2)
        host_store("save", g_progress.pack, "levelsurrounds",
                   g_load.generaldata2->strings[LEVELSURROUNDS]);
    progress_switchlevel();
}

// The pack's time played: whole seconds of unpaused play, kept in the slot as they pass so
// that a game closed at any moment keeps them.
void counttime() {
    if (g_load.generaldata2 && g_load.generaldata2->values[INPAUSEMENU] != 0) return;
    if (++g_progress.frames < FRAMES_PER_SECOND) return;
    g_progress.frames = 0;
    // The menus read other slots' files through the same store; the time goes to this one.
    const std::string file = slotfile(g_progress.slot);
    if (auto b = engine().bindings.find("save"); b == engine().bindings.end() || b->second != file)
        host_setfile("save", file);
    addcount(g_progress.pack, "time");
}

} // namespace

std::string slotfile(int slot) {
    return savefilepath(slot);
}

bool savefile_damaged(int slot) {
    const auto file = resolve_game_path(slotfile(slot), true);
    if (!file) return false;
    std::string text, error;
    const ReadStatus st = read_file(*file, text, error);
    return st == ReadStatus::Refused || (st == ReadStatus::Ok && !wellformed(text));
}

std::string positionsection(const std::string& pack) {
    return pack + "_position";
}

std::optional<LevelSource> packlevel(const std::string& level, std::string& error) {
    const std::string pack = gd() ? gd()->strings[WORLD] : "";
    if (!is_safe_name(pack) || !is_safe_name(level)) {
        error = "Not a level of a pack: \"" + pack + "/" + level + "\"";
        return std::nullopt;
    }
    const auto file = resolve_game_path("Data/Worlds/" + pack + "/" + level + ".ld", false);
    if (!file) {
        error = "Not a level of a pack: \"" + pack + "/" + level + "\"";
        return std::nullopt;
    }
    auto source = readlevel(*file, error);
    if (!source) return std::nullopt;
    source->pack = pack;
    source->level = level;
    return source;
}

bool mapcleared(const LevelSource& map) {
    const std::string pack = g_progress.pack;
    const std::vector<std::string> entrances = mapentrances(map);
    const auto limit = parsenumber(map.ld.get("general", "unlockcount"));
    if (limit && *limit > 0) return readsave(pack + "_prize", map.level) >= *limit;
    if (entrances.empty()) return false;
    return std::all_of(entrances.begin(), entrances.end(),
                       [&](const std::string& f) { return readsave(pack, f) == 3; });
}

namespace {

// The level's own part of a win: its state 3, the prize counts and a bonus it gave.
void storelevelwin(const std::string& level, const std::string& map, int bonuses) {
    const std::string pack = g_progress.pack;
    const bool before = readsave(pack, level) == 3;
    host_store("save", pack, level, "3");
    if (!before) {
        addcount(pack + "_prize", "total");
        addcount(pack + "_prize", map);
    }
    // A level's bonus counts once, however often it is collected again.
    if (bonuses > 0 && readsave(pack + "_bonus", level) == 0) {
        host_store("save", pack + "_bonus", level, "1");
        addcount(pack + "_bonus", "total");
    }
}

} // namespace

void progress_keepwin() {
    const auto& tree = g_map.leveltree;
    if (!g_progress.active || !gd() || tree.size() < 2) return;
    storelevelwin(gd()->strings[CURRLEVEL], tree[tree.size() - 2], g_progress.bonus);
}

bool storewin(const std::string& level, const LevelSource& map, int bonuses) {
    const std::string pack = g_progress.pack;
    storelevelwin(level, map.level, bonuses);
    if (readsave(pack + "_complete", map.level) == 1 || !mapcleared(map)) return false;
    host_store("save", pack + "_complete", map.level, "1");
    host_store("save", pack, map.level, "3");
    addcount(pack + "_clears", "total");
    return true;
}

bool progress_playsintro(const std::string& pack, int slot) {
    const ObjectRecord* g = gd();
    if (!g || pack != g->strings[BASEWORLD] || slot < 0 || slot >= SAVE_SLOTS) return false;
    if (!is_safe_name(pack) || !host_findfile("Data/Worlds/" + pack + "/world_data.txt"))
        return false;
    host_setfile("world", "Data/Worlds/" + pack + "/world_data.txt");
    const std::string first = host_read("world", "general", "firstlevel");
    const std::string start = host_read("world", "general", "start");
    if (first.empty()) return false;
    // A damaged slot file is put aside at the start: the slot starts afresh.
    if (savefile_damaged(slot)) return true;
    host_setfile("save", slotfile(slot));
    if (savedtree(pack)) return false;
    const bool cleared = readsave(pack, first) == 3 && !start.empty();
    return !cleared && readsave(pack, "intro") == 0;
}

bool progress_startpack(const std::string& pack, int slot, std::string& error, bool intro) {
    if (!is_safe_name(pack) || !host_findfile("Data/Worlds/" + pack + "/world_data.txt")) {
        error = "No level pack named \"" + pack + "\"";
        return false;
    }
    if (slot < 0 || slot >= SAVE_SLOTS) {
        error = "Save slots are 0 to " + std::to_string(SAVE_SLOTS - 1);
        return false;
    }
    g_progress = {};
    g_progress.active = true;
    g_progress.pack = pack;
    g_progress.slot = slot;
    ObjectRecord* g = gd();
    g->strings[WORLD] = pack;
    g_load.generaldata2->values[SAVESLOT] = slot;
    bindslot(slot, pack);
    // A slot whose player passed the intro by is not offered it again.
    if (!intro && pack == g->strings[BASEWORLD]) host_store("save", pack, "intro", "1");
    host_setfile("world", "Data/Worlds/" + pack + "/world_data.txt");
    cutscene_resumeslot(pack);
    if (!resumetree()) {
        resetleveltree();
        firstlevel();
        // A pack without a start map has its first level at the root of the tree.
        if (g_map.leveltree.size() > 1 && g_map.leveltree.front().empty()) {
            g_map.leveltree.erase(g_map.leveltree.begin());
            if (!g_map.leveltree_id.empty()) g_map.leveltree_id.erase(g_map.leveltree_id.begin());
        }
    }
    if (g->strings[CURRLEVEL].empty()) {
        error = "Pack \"" + pack + "\" names no first level or start map";
        return false;
    }
    if (!progress_switchlevel()) {
        error = "Pack \"" + pack + "\": cannot play " + g->strings[CURRLEVEL];
        return false;
    }
    return true;
}

bool progress_switchlevel() {
    std::string error;
    auto level = packlevel(gd()->strings[CURRLEVEL], error);
    if (!level) {
        logline(error);
        return false;
    }
    g_progress.bonus = 0;
    engine_playlevel(*level);
    savetree();
    return true;
}

std::optional<LevelSource> progress_steplevel(const std::string& built) {
    if (!g_progress.active || !gd()) return std::nullopt;
    const std::string want = gd()->strings[CURRLEVEL];
    if (want.empty() || want == built) return std::nullopt;
    std::string error;
    auto level = packlevel(want, error);
    if (!level) logline(error);
    return level;
}

void progress_loadconversions() {
    if (!g_progress.active || !gd()) return;
    const std::string section = convertsection(gd()->strings[WORLD], gd()->strings[CURRLEVEL]);
    const int n = levelconversion_count(section);
    for (int i = 0; i < n; ++i) {
        auto record = parselevelconversionrecord(host_read("save", section, std::to_string(i)));
        if (record) handleconvertedlevels(record->level, record->targets);
    }
}

void progress_noticewin(size_t eventmark) {
    if (!g_progress.active || !gd() || gd()->values[WINTIMER] > 0) return;
    if (g_map.leveltree.empty() || !hasevent(eventmark, "win")) return;
    gd()->values[WINTIMER] = 1;
}

void progress_endturn(size_t eventmark) {
    packs_testendturn(eventmark);
    if (!hasevent(eventmark, "levelconversion")) return;
    if (g_load.editor && g_load.editor->values[INEDITOR] != 0) return;
    if (g_progress.active) {
        g_progress.conversionleave = true;
        return;
    }
    // Without a pack there is no map to show the level on.
    const auto& pending = g_levelconversion.level_to_convert;
    if (pending && !pending->targets.empty())
        host_print("LEVEL IS " + pending->targets.front() +
                   ": the level is not converted when it is played on its own");
}

// Gates that getgates found pending and that have not opened yet.
bool gateswaiting() {
    return std::any_of(g_map.gatelist.begin(), g_map.gatelist.end(), [](ObjectId id) {
        const ObjectRecord* gate = getobject(id);
        return gate && !gate->flags[DEAD] && gate->values[COMPLETED] < -1;
    });
}

// A pending gate that the last getgates did not collect.
bool newpendinggate() {
    for (const ObjectRecord* u : g_units.units)
        if (!u->flags[DEAD] && u->values[COMPLETED] < -1 &&
            std::find(g_map.gatelist.begin(), g_map.gatelist.end(), u->fixed) ==
                g_map.gatelist.end())
            return true;
    return false;
}

void progress_frame() {
    if (!g_progress.active || !gd()) return;
    counttime();
    if (g_progress.conversionleave) {
        g_progress.conversionleave = false;
        progress_switchlevel();
        return;
    }
    if (gd()->values[WINTIMER] > 0 && ++gd()->values[WINTIMER] >= WIN_FRAMES) {
        finishwin();
        return;
    }
    // Paths that the unlock revealed become path objects as they show; a gate among them
    // whose count is met waits for its opening like those found at the load.
    if (!g_map.paths.empty()) {
        const size_t before = g_map.paths.size();
        revealpaths(gd()->fixed);
        if (g_map.paths.size() != before && newpendinggate()) getgates();
    }
    // Pending gates open once nothing else plays (after the unlock of a win, too).
    ObjectRecord* g2 = g_load.generaldata2;
    if (g2 && g2->values[UNLOCK] == 0 && gd()->values[WINTIMER] <= 0 && gateswaiting()) {
        g2->values[UNLOCK] = 7;
        g2->values[UNLOCKTIMER] = 0;
    }
}

bool progress_pending() {
    if (packs_winpending()) return true;
    if (!g_progress.active || !gd()) return false;
    return gd()->values[WINTIMER] > 0 || g_progress.conversionleave || engine_unlockpending() ||
           gateswaiting();
}

void progress_bonus(int value) {
    g_progress.bonus = std::max(0, g_progress.bonus + (value == 1 ? 1 : -1));
}

void progress_select() {
    if (g_load.vardata) mapcursor_enter(g_load.vardata->fixed);
}

bool progress_settle(int limit) {
    for (int i = 0; i < limit && progress_pending(); ++i)
        engine_frame();
    return !progress_pending();
}

void progress_installsteps() {
    engine_registerstep("enterlevel", enterlevelstep);
}

const StoreDocument* savedocument() {
    Engine& e = engine();
    auto b = e.bindings.find("save");
    if (b == e.bindings.end()) return nullptr;
    auto d = e.documents.find(b->second);
    return d == e.documents.end() ? nullptr : &d->second;
}

} // namespace rg
