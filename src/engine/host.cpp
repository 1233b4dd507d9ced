// The host_ functions: each records itself with its arguments, then does its work.
#include "engine/cutscenes.hpp"
#include "engine/engine.hpp"
#include "engine/letters.hpp"
#include "engine/progress.hpp"
#include "engine/sound.hpp"
#include "engine/synth.hpp"
#include "engine/visuals.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/metadata.hpp"
#include "level/unitmap.hpp"
#include "turn/effects.hpp"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fnmatch.h>
#include <functional>
#include <iostream>
#include <sys/stat.h>

namespace rg {

namespace {

[[maybe_unused]] HostArg arg(const std::string& s) {
    return s;
}
[[maybe_unused]] HostArg arg(const char* s) {
    return std::string(s);
}
[[maybe_unused]] HostArg arg(bool b) {
    return b;
}
[[maybe_unused]] HostArg arg(int v) {
    return static_cast<double>(v);
}
[[maybe_unused]] HostArg arg(double v) {
    return v;
}

template <typename... A> void record(Engine& e, const char* fn, const A&... a) {
    if (e.options.record_calls) [[unlikely]]
        e.calls.add(HostCall{fn, {arg(a)...}});
}

template <typename... A> void record(const char* fn, const A&... a) {
    record(engine(), fn, a...);
}

void write_log(const std::string& line, bool notice = false) {
    Engine& e = engine();
    // Old lines go in batches: the log stays bounded however much is reported.
    if (e.log.size() >= 2 * LOG_KEEP)
        e.log.erase(e.log.begin(), e.log.end() - static_cast<long>(LOG_KEEP) + 1);
    e.log.push_back(line);
    if (e.options.log_to_stderr && (!notice || e.options.debug_notices)) std::cerr << line << '\n';
}

// Places a record at the middle of a cell's square on screen.
void unit_at_cell(const Engine& e, ObjectRecord& r, int x, int y) {
    r.x = x * e.options.tilesize + e.options.tilesize / 2.0;
    r.y = y * e.options.tilesize + e.options.tilesize / 2.0;
}

StoreDocument* bound_document(const std::string& store) {
    Engine& e = engine();
    auto b = e.bindings.find(store);
    if (b == e.bindings.end()) return nullptr;
    auto d = e.documents.find(b->second);
    return d == e.documents.end() ? nullptr : &d->second;
}

// A file as it stood when it was read: its name on disk and what stat says of it. `settled`
// when it had not changed for a while before the read, so that a later change shows in the
// stamp even where the clock's steps are coarse.
struct FileStamp {
    std::string file;
    unsigned long long device = 0, inode = 0;
    long long size = 0, mtime = 0, ctime = 0; // times in nanoseconds
    bool settled = false;
    bool operator==(const FileStamp& o) const {
        return file == o.file && device == o.device && inode == o.inode && size == o.size &&
               mtime == o.mtime && ctime == o.ctime;
    }
};

// What each bound document was read from, by game path: binding a file again that has not
// changed since keeps the parsed contents (the language file is bound for every text looked
// up). A stamp counts only while the engine holds the document, so a fresh engine reads anew.
std::map<std::string, FileStamp>& stamps() {
    static std::map<std::string, FileStamp> kept;
    return kept;
}

long long nanoseconds(const timespec& t) {
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// The stamp of a file about to be read; none when stat fails. A file changed within the last
// two seconds is not settled: a change in the same tick of the file system's clock could
// leave its stamp as it was.
std::optional<FileStamp> stampof(const std::string& file) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return std::nullopt;
    FileStamp s;
    s.file = file;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    s.mtime = nanoseconds(st.st_mtim);
    s.ctime = nanoseconds(st.st_ctim);
    s.settled = nanoseconds(now) - std::max(s.mtime, s.ctime) > 2000000000LL;
    return s;
}

bool is_maprecord(const ObjectRecord& r) {
    return r.className == "path" || r.className == "specialobject";
}

// The map's path records, in creation order.
std::vector<ObjectRecord*> pathrecords() {
    std::vector<ObjectRecord*> out;
    Engine& e = engine();
    for (ObjectId id : e.objects.ids(ObjectKind::Unit))
        if (ObjectRecord* r = e.objects.get(id); r && r->className == "path") out.push_back(r);
    return out;
}

std::string savedpack() {
    return g_load.generaldata ? g_load.generaldata->strings[WORLD] : "";
}

// Progress only grows: a state is written unless the save already holds a higher one.
void saveprogress(const std::string& key, int state) {
    const std::string pack = savedpack();
    const StoreDocument* d = bound_document("save");
    if (d) {
        const std::string old = d->get(pack, key);
        char* end = nullptr;
        const double v = std::strtod(old.c_str(), &end);
        if (!old.empty() && end == old.c_str() + old.size() && v >= state) return;
    }
    host_store("save", pack, key, std::to_string(state));
}

// Applies an edit to the file bound to a store. A memory file changes in memory; any other
// is written to the user's folder (reads may come from the shipped copy) through an atomic
// replace, and the bound contents change only once the write went through. The edit
// returns false when it changed nothing.
void editbound(const std::string& store, const std::string& what,
               const std::function<bool(StoreDocument&)>& edit) {
    Engine& e = engine();
    auto b = e.bindings.find(store);
    if (b == e.bindings.end()) {
        write_log("Store " + store + " is not bound; " + what + " not written");
        return;
    }
    if (auto m = e.memoryfiles.find(b->second); m != e.memoryfiles.end()) {
        if (edit(m->second)) e.documents[b->second] = m->second;
        return;
    }
    if (!e.options.write_user_files) {
        // From now on the file lives in memory, so binding it again sees the edit.
        StoreDocument doc = e.documents[b->second];
        edit(doc);
        e.documents[b->second] = e.memoryfiles[b->second] = std::move(doc);
        return;
    }
    auto file = resolve_game_path(b->second, true);
    if (!file) return;
    auto bound = e.documents.find(b->second);
    if (bound == e.documents.end()) {
        write_log(*file + ": not written, the file could not be read");
        return;
    }
    StoreDocument doc = bound->second;
    if (!edit(doc)) return;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(*file).parent_path(), ec);
    if (!write_file_atomic(*file, doc.serialize())) {
        write_log("Could not write " + *file + "; the old file is kept");
        return;
    }
    // Written through the host: the next binding reads it again.
    stamps().erase(b->second);
    e.documents[b->second] = std::move(doc);
}

} // namespace

TileMap* host_gettilemap(int id) {
    Engine& e = engine();
    return id == e.tilemap_id ? &e.tilemap : nullptr;
}

ObjectId host_create(const std::string& cls) {
    record("host_create", cls);
    // Menu objects are no units: a level's clear leaves them alone.
    const ObjectId id = engine().objects.create(cls, engine_ismenuclass(cls) ? ObjectKind::Special
                                                                             : ObjectKind::Unit);
    // Map records carry their class as their name; a path record also belongs to the map
    // being built, under which its state is saved.
    if (cls == "path" || cls == "specialobject") {
        ObjectRecord* r = getobject(id);
        r->setname(cls);
        if (cls == "path" && g_load.generaldata)
            r->strings[U_LEVELFILE] = g_load.generaldata->strings[CURRLEVEL];
    }
    return id;
}

ObjectId host_emptycreate(const std::string& cls, int x, int y) {
    // The engine is found once: a conversion makes each of its products here.
    Engine& e = engine();
    record(e, "host_emptycreate", cls, x, y);
    const ObjectId id = e.objects.create(cls, ObjectKind::Unit);
    unit_at_cell(e, *e.objects.get(id), x, y);
    return id;
}

ObjectId host_specialcreate(const std::string& cls) {
    record("host_specialcreate", cls);
    const ObjectId id = engine().objects.create(cls, ObjectKind::Special);
    visuals_adopt(id, cls);
    return id;
}

ObjectId host_effectcreate(const std::string& cls) {
    record("host_effectcreate", cls);
    // It plays for its frames, past the end of the turn that made it.
    const ObjectId id = engine().objects.create(cls, ObjectKind::Special);
    visuals_adopt(id, cls);
    return id;
}

void host_remove(ObjectId id) {
    record("host_remove", id);
    engine().objects.remove(id);
}

void host_cleanremove(ObjectId id) {
    record("host_cleanremove", id);
    engine().objects.remove(id);
}

std::vector<ObjectId> host_getunits() {
    record("host_getunits");
    // Border pieces, map path and special records and the kept objects of units that flew
    // away as DONE are not units.
    std::vector<ObjectId> out;
    for (ObjectId id : engine().objects.ids(ObjectKind::Unit)) {
        const ObjectRecord* r = engine().objects.get(id);
        if (r->className != "edge" && !is_maprecord(*r) && !r->flags[DEAD]) out.push_back(id);
    }
    return out;
}

void host_setcolour(ObjectId id, int col, int row) {
    // Every unit registered is coloured here: the engine is found once.
    Engine& e = engine();
    record(e, "host_setcolour", id, col, row);
    if (ObjectRecord* r = e.objects.get(id)) r->display.colour = PaletteColour{col, row};
}

void host_defaultcolour(ObjectId id) {
    record("host_defaultcolour", id);
    if (ObjectRecord* r = getobject(id)) r->display.colour.reset();
}

void host_changesprite(ObjectId id, const std::string& sprite, bool in_root) {
    record("host_changesprite", id, sprite, in_root);
    if (ObjectRecord* r = getobject(id)) {
        r->display.sprite = sprite;
        r->display.sprite_in_root = in_root;
        engine().class_sprites[r->className] = {sprite, in_root};
    }
}

void host_animframe(ObjectId id, int frame) {
    // Every unit registered in play comes here: the engine is found once.
    Engine& e = engine();
    record(e, "host_animframe", id, frame);
    if (ObjectRecord* r = e.objects.get(id)) r->display.animframe = frame;
}

void host_particles(const std::string& kind, int x, int y, int count, int col, int row, int layer,
                    bool zoom) {
    record("host_particles", kind, x, y, count, col, row, layer, zoom);
    if (!visuals_particleson()) return;
    doparticles(kind, x, y, count, col, row, layer, zoom ? 1 : 0);
}

ObjectId host_particle(const std::string& kind, int x, int y, int col, int row, int layer) {
    record("host_particle", kind, x, y, col, row, layer);
    return visuals_particleson() ? visuals_particle(kind, x, y, col, row, layer, true) : 0;
}

ObjectId host_staticparticle(const std::string& kind, int x, int y, int col, int row, int layer) {
    record("host_staticparticle", kind, x, y, col, row, layer);
    return visuals_particleson() ? visuals_particle(kind, x, y, col, row, layer, false) : 0;
}

void host_cleandecors() {
    record("host_cleandecors");
    visuals_end(VisualKind::Decor);
}

ObjectId host_finddecor(ObjectId unit) {
    record("host_finddecor", unit);
    return visuals_finddecor(unit);
}

void host_particles_for_unit(const std::string& kind, int x, int y, int count, int col, int row,
                             int layer, bool zoom, ObjectId unit) {
    record("host_particles_for_unit", kind, x, y, count, col, row, layer, zoom, unit);
    if (!visuals_particleson()) return;
    doparticles(kind, x, y, count, col, row, layer, zoom ? 1 : 0);
}

ObjectId host_drawtext(const std::string& text, ObjectId owner, double x, double y,
                       const std::string& group, bool centred, int layer, int col, int row,
                       int size) {
    record("host_drawtext", text, owner, x, y, group, centred, layer, col, row, size);
    ObjectId id = engine().objects.create("Hud_customtext", ObjectKind::Special);
    ObjectRecord* r = getobject(id);
    r->strings[1] = text;
    r->strings[2] = group;
    r->values[4] = 10; // character size: the advance per byte
    r->x = x;
    r->y = y;
    r->layer = layer;
    r->display.colour = PaletteColour{col, row};
    return id;
}

void host_letterclear(const std::string& group) {
    record("host_letterclear", group);
    engine_clearletters(group);
}

void host_intro() {
    record("host_intro");
    cutscene_startintro();
}

void host_setbackcolour() {
    // The front end draws the background from the record, in the `background` colour.
    record("host_setbackcolour");
    engine().backcolour.reset();
}

void host_updatelevelcolour(ObjectId id) {
    record("host_updatelevelcolour", id);
    ObjectRecord* r = getobject(id);
    if (!r) return;
    // Map state 3 is a cleared level.
    const std::string& text =
        r->values[COMPLETED] >= 3 ? r->strings[CLEARCOLOUR] : r->strings[COLOUR];
    size_t comma = text.find(',');
    if (comma == std::string::npos) return;
    char* end = nullptr;
    long col = std::strtol(text.c_str(), &end, 10);
    if (end != text.c_str() + comma) return;
    const char* rowtext = text.c_str() + comma + 1;
    long row = std::strtol(rowtext, &end, 10);
    if (end == rowtext || *end != '\0') return;
    r->display.colour = PaletteColour{static_cast<int>(col), static_cast<int>(row)};
}

void host_playsound(const std::string& name) {
    record("host_playsound", name);
    sound_play(name, NORMAL_FREQUENCY);
}

void host_musicstate(int state) {
    record("host_musicstate", state);
    sound_musicstate(state);
}

// A mod's own sound, from its pack's mod folder only.
void host_loadsound(const std::string& name) {
    record("host_loadsound", name);
    sound_load(name);
}

// ---- Stores --------------------------------------------------------------------------------

void host_setfile(const std::string& store, const std::string& path) {
    record("host_setfile", store, path);
    Engine& e = engine();
    if (auto m = e.memoryfiles.find(path); m != e.memoryfiles.end()) {
        e.documents[path] = m->second;
        e.bindings[store] = path;
        return;
    }
    auto file = resolve_game_path(path, false);
    if (!file) {
        e.bindings.erase(store);
        write_log("Refused store path for " + store + ": " + path);
        return;
    }
    // A file is read again whenever it changed since it was read, also outside the game.
    const std::optional<FileStamp> stamp = stampof(*file);
    e.bindings[store] = path;
    if (stamp && e.documents.count(path))
        if (auto kept = stamps().find(path);
            kept != stamps().end() && kept->second.settled && kept->second == *stamp)
            return;
    stamps().erase(path);
    std::string text, error;
    const ReadStatus read = read_file(*file, text, error);
    if (read == ReadStatus::Refused) {
        // Nothing is read from it, and no write replaces a file that could not be read.
        e.documents.erase(path);
        write_log(error);
        return;
    }
    // A damaged file is named once, when it is first read, not on every binding.
    if (read == ReadStatus::Ok && !e.documents.count(path))
        if (auto note = store_damagenote(*file, text)) write_log(*note);
    e.documents[path] = read == ReadStatus::Ok ? StoreDocument::parse(text) : StoreDocument{};
    if (read == ReadStatus::Ok && stamp) stamps()[path] = *stamp;
}

std::string host_read(const std::string& store, const std::string& section,
                      const std::string& key) {
    record("host_read", store, section, key);
    const StoreDocument* d = bound_document(store);
    return d ? d->get(section, key) : "";
}

void host_store(const std::string& store, const std::string& section, const std::string& key,
                const std::string& value) {
    record("host_store", store, section, key, value);
    editbound(store, section + "/" + key, [&](StoreDocument& d) {
        d.set(section, key, value);
        return true;
    });
}

std::vector<std::string> host_parsestring(const std::string& text) {
    record("host_parsestring", text);
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find(',', pos);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return out;
}

namespace {

// Names in a game folder, from the shipped content and the user's folder together.
std::vector<std::string> list_folder(const std::string& folder, bool dirs,
                                     const std::string& pattern) {
    std::vector<std::string> out;
    std::string f = folder;
    while (!f.empty() && f.back() == '/')
        f.pop_back();
    auto rest = game_relpath(f);
    if (!rest) return out;
    const EngineOptions& o = engine().options;
    for (const auto& root : {o.data_root + "/" + *rest, o.user_root + "/" + *rest}) {
        std::error_code ec;
        for (auto it = std::filesystem::directory_iterator(root, ec);
             !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
            if (it->is_directory(ec) != dirs) continue;
            std::string name = it->path().filename().string();
            if (fnmatch(pattern.c_str(), name.c_str(), 0) == 0) out.push_back(name);
        }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

} // namespace

namespace {

// Our sprites are drawn from the catalogue, not read from image files: the shared sprite
// folder lists each catalogue sprite's still frame as though its file were there, so the
// sprite lists offer them.
void addcataloguesprites(const std::string& folder, const std::string& pattern,
                         std::vector<std::string>& out) {
    std::string f = folder;
    while (!f.empty() && f.back() == '/')
        f.pop_back();
    if (f != "Data/Sprites") return;
    for (const auto& [cls, def] : g_metadata.tileslist) {
        const std::string file = def.sprite_or_name() + "_0_1.png";
        if (fnmatch(pattern.c_str(), file.c_str(), 0) == 0) out.push_back(file);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

} // namespace

std::vector<std::string> host_filelist(const std::string& folder, const std::string& pattern) {
    record("host_filelist", folder, pattern);
    std::vector<std::string> out = list_folder(folder, false, pattern);
    addcataloguesprites(folder, pattern, out);
    return out;
}

std::vector<std::string> host_dirlist(const std::string& pattern) {
    record("host_dirlist", pattern);
    size_t slash = pattern.rfind('/');
    std::string folder = slash == std::string::npos ? pattern : pattern.substr(0, slash);
    std::string glob = slash == std::string::npos ? "*" : pattern.substr(slash + 1);
    std::vector<std::string> out;
    for (const auto& name : list_folder(folder, true, glob))
        out.push_back("[" + name + "]");
    return out;
}

bool host_findfile(const std::string& path) {
    record("host_findfile", path);
    auto file = resolve_game_path(path, false);
    std::error_code ec;
    return file && std::filesystem::is_regular_file(*file, ec);
}

std::string host_loadtext(const std::string& path) {
    record("host_loadtext", path);
    std::string text, error;
    auto file = resolve_game_path(path, false);
    if (!file) return "";
    if (read_file(*file, text, error) == ReadStatus::Refused) write_log(error);
    return text;
}

// ---- Steps and flow --------------------------------------------------------------------------

void host_loop(const std::string& step, int count) {
    record("host_loop", step, count);
    Engine& e = engine();
    auto it = e.steps.find(step);
    if (it == e.steps.end()) {
        write_log("No host step named " + step);
        return;
    }
    StepFn fn = it->second; // a step may register steps
    for (int i = 0; i < count; ++i)
        fn();
}

void host_update() {
    record("host_update");
    StepFn fn = engine().on_update;
    if (fn) fn();
}

void host_refreshfiles() {
    record("host_refreshfiles");
}

void host_deletesave_group(const std::string& section, const std::string& key) {
    record("host_deletesave_group", section, key);
    editbound("save", section + "/" + key, [&](StoreDocument& d) {
        if (key.empty()) {
            if (d.keys(section).empty()) return false;
            d.erasesection(section);
            return true;
        }
        if (!d.has(section, key)) return false;
        d.erase(section, key);
        return true;
    });
}

void host_levelconversion() {
    record("host_levelconversion");
    engine().events.push_back("levelconversion");
}

void host_alert(const std::string& text) {
    record("host_alert", text);
    write_log(text);
}

void host_print(const std::string& text) {
    record("host_print", text);
    write_log(text, true);
}

void host_log(const std::string& type, const std::string& key, const std::string& details) {
    record("host_log", type, key, details);
    engine().playlog.push_back(type + "," + key + "," + details);
}

std::string host_getversion() {
    return "0.1";
}

int host_random(int low, int high) {
    record("host_random", low, high);
    return uniform_draw(engine().random, low, high);
}

void host_restart(bool instant) {
    record("host_restart", instant);
    StepFn fn = engine().on_restart;
    if (fn) fn();
}

void host_win() {
    record("host_win");
    engine().events.push_back("win");
    sound_play("win", NORMAL_FREQUENCY);
}

// ---- Ends, wins and bonuses ------------------------------------------------------------------
// The end-of-turn sequence reads these events; a pass may report the same end more than once
// in one turn.

void host_end(ObjectId player, ObjectId endunit) {
    record("host_end", player, endunit);
    engine().events.push_back("end");
    cutscene_startend(player, endunit);
}

void host_end_single() {
    record("host_end_single");
    engine().events.push_back("end_single");
}

void host_allisdone() {
    record("host_allisdone");
    engine().events.push_back("done");
    engine().events.push_back("allisdone");
    cutscene_startallisdone();
}

void host_done_single() {
    record("host_done_single");
    engine().events.push_back("done_single");
    // Outside the editor this is a pack's own ALL IS DONE ending.
    const ObjectRecord* gd = g_load.generaldata;
    if (gd && gd->strings[WORLD] != gd->strings[BASEWORLD] &&
        !(g_load.editor && g_load.editor->values[INEDITOR] != 0))
        engine().events.push_back("levelpack_done");
}

void host_credits(int kind) {
    record("host_credits", kind);
    engine().events.push_back("credits:" + std::to_string(kind));
    cutscene_packcredits(kind);
}

void host_playsound_freq(const std::string& name, int freq) {
    record("host_playsound_freq", name, freq);
    sound_play(name, freq);
}

// ---- Undo's host side ------------------------------------------------------------------------

void host_setroomoffset(double x, double y) {
    record("host_setroomoffset", x, y);
    updatescreen(x, y);
}

void host_levelrotation(double degrees) {
    record("host_levelrotation", degrees);
    // The view's rotation is what the room is drawn under (particles and bursts read it).
    if (g_load.generaldata2) g_load.generaldata2->values[ROOMROTATION] = degrees;
}

void host_scrollroom(double dx, double dy) {
    record("host_scrollroom", dx, dy);
    updatescreen(g_load.Xoffset + dx, g_load.Yoffset + dy);
}

void host_setart(int art, const std::string& caption) {
    record("host_setart", art, caption);
}

void host_updatevision(double dir) {
    record("host_updatevision", dir);
    visuals_aimcamera(std::nullopt, std::nullopt, dir);
}

void host_updatevisionpos(double x, double y) {
    record("host_updatevisionpos", x, y);
    visuals_aimcamera(x, y, std::nullopt);
}

void host_bonus(int value) {
    record("host_bonus", value);
    progress_bonus(value);
    // Taking a bonus back on undo is no event of the turn.
    if (value == 1) engine().events.push_back("bonus");
}

void host_setcolourfromstring(ObjectId id, const std::string& colour) {
    record("host_setcolourfromstring", id, colour);
    ObjectRecord* r = getobject(id);
    size_t comma = colour.find(',');
    if (!r || comma == 0 || comma == std::string::npos || comma + 1 == colour.size()) return;
    const std::string coltext = colour.substr(0, comma), rowtext = colour.substr(comma + 1);
    auto digits = [](const std::string& t) {
        return t.size() <= 3 &&
               std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(coltext) || !digits(rowtext)) return;
    r->display.colour = PaletteColour{std::stoi(coltext), std::stoi(rowtext)};
}

ObjectId host_getfixed(int gameid) {
    record("host_getfixed", gameid);
    if (gameid <= 0) return 0;
    // A DONE unit's object is kept for undo, flagged DEAD: it is no live unit.
    for (ObjectId id : engine().objects.ids(ObjectKind::Unit)) {
        const ObjectRecord* r = getobject(id);
        if (r && !r->flags[DEAD] && r->values[ID] == gameid) return id;
    }
    return 0;
}

std::vector<ObjectId> host_findpaths(int x, int y) {
    record("host_findpaths", x, y);
    std::vector<ObjectId> out;
    for (const ObjectRecord* r : pathrecords())
        if (r->values[XPOS] == x && r->values[YPOS] == y) out.push_back(r->fixed);
    return out;
}

// ---- Map paths, gates and progress ---------------------------------------------------------

void host_savelevel(ObjectId entrance, int state) {
    record("host_savelevel", entrance, state);
    const ObjectRecord* r = getobject(entrance);
    if (!r || r->strings[U_LEVELFILE].empty()) return;
    saveprogress(r->strings[U_LEVELFILE], state);
}

void host_savepath(ObjectId path, int state) {
    record("host_savepath", path, state);
    const ObjectRecord* r = getobject(path);
    if (!r || !g_load.generaldata) return;
    const std::string& map = g_load.generaldata->strings[CURRLEVEL];
    saveprogress(map + "," + std::to_string(static_cast<int>(r->values[XPOS])) + "," +
                     std::to_string(static_cast<int>(r->values[YPOS])),
                 state);
}

std::vector<ObjectId> host_findgates() {
    record("host_findgates");
    std::vector<ObjectId> out;
    for (const ObjectRecord* r : pathrecords())
        if (r->values[PATH_GATE] > 0) out.push_back(r->fixed);
    return out;
}

std::pair<std::string, std::string> host_checkcustompathobject(ObjectId gate) {
    record("host_checkcustompathobject", gate);
    std::pair<std::string, std::string> out;
    for (const ObjectRecord* r : pathrecords())
        if (r->values[PATH_TARGET] == gate)
            out = {r->strings[PATH_OBJECT], r->strings[PATH_GATEOBJECT]};
    return out;
}

std::optional<bool> host_profilefound() {
    record("host_profilefound");
    if (!engine().options.gamepad) return std::nullopt;
    return engine().options.gamepad_profile;
}

void host_setupvision_single(ObjectId id) {
    record("host_setupvision_single", id);
    visionsingle_host(id);
}

void host_resizetilemap(int w, int h) {
    record("host_resizetilemap", w, h);
    EngineTileMap& m = engine().tilemap;
    if (m.width() == w && m.height() == h) return;
    const EngineTileMap old = m;
    m.resize(w, h);
    for (int layer = 0; layer < TILE_LAYERS; ++layer)
        for (int y = 0; y < std::min(h, old.height()); ++y)
            for (int x = 0; x < std::min(w, old.width()); ++x) {
                const TileCell c = old.get(layer, x, y);
                if (!c.empty()) m.set(layer, x, y, c.col, c.row);
                if (c.dir != 0) m.setdir(layer, x, y, c.dir);
            }
}

// ---- Level wipe ------------------------------------------------------------------------------

void host_removeblockeffect(ObjectId id) {
    record("host_removeblockeffect", id);
    Engine& e = engine();
    for (ObjectId o : e.objects.ids(ObjectKind::Special)) {
        ObjectRecord* r = e.objects.get(o);
        if (r->className == "Ingame_blocked" && (id == 0 || r->values[TYPE] == id))
            e.objects.remove(o);
    }
}

void host_destroyed(const std::string& style) {
    record("host_destroyed", style);
    engine().events.push_back("destroy:" + style);
}

// ---- Object overrides' host side -----------------------------------------------------------

void host_restoredefaults(ObjectId id, const std::string& sprite, bool in_root) {
    record("host_restoredefaults", id, sprite, in_root);
    if (ObjectRecord* r = getobject(id)) {
        r->display.sprite = sprite;
        r->display.sprite_in_root = in_root;
        engine().class_sprites[r->className] = {sprite, in_root};
    }
}

void host_defaultsprite(ObjectId id, int kind, int index, const std::string& group) {
    // Custom level-number icons are drawn by the front end from the record.
    record("host_defaultsprite", id, kind, index, group);
}

void host_updateobjlistname_hack(const std::string& id, const std::string& name) {
    record("host_updateobjlistname_hack", id, name);
}

void host_erasekey(const std::string& store, const std::string& section, const std::string& key) {
    record("host_erasekey", store, section, key);
    editbound(store, section + "/" + key, [&](StoreDocument& d) {
        if (!d.has(section, key)) return false;
        d.erase(section, key);
        return true;
    });
}

// ---- Sprites --------------------------------------------------------------------------------

bool host_findsprite(const std::string& file, bool root) {
    record("host_findsprite", file, root);
    std::string folder = "Data/Sprites/";
    if (!root) {
        // The current pack is what the game wrote into its generaldata record.
        std::string pack;
        for (ObjectId id : engine().objects.ids(ObjectKind::Special)) {
            const ObjectRecord* r = getobject(id);
            if (r && r->className == "generaldata") {
                pack = r->strings[WORLD];
                break;
            }
        }
        folder = "Data/Worlds/" + pack + "/Sprites/";
    }
    // The file must be a single path part; the path check refuses anything else.
    auto path = resolve_game_path(folder + file, false);
    std::error_code ec;
    return path && is_safe_name(file) && std::filesystem::is_regular_file(*path, ec);
}

// ---- The 3D view and quiet removal -------------------------------------------------------

void host_setupvision(double camera) {
    record("host_setupvision", camera);
    // The view shows the walls already in the level through copies, over the floor grid.
    visionstart_host();
}

void host_backcolour(int col, int row) {
    record("host_backcolour", col, row);
    engine().backcolour = PaletteColour{col, row};
    engine().backcolour_dim = false;
}

void host_backcolour_dim(int col, int row) {
    record("host_backcolour_dim", col, row);
    engine().backcolour = PaletteColour{col, row};
    engine().backcolour_dim = true;
}

void host_closevision() {
    record("host_closevision");
    visuals_endvision();
}

void host_resetobjectpos() {
    record("host_resetobjectpos");
    resetobjectpos();
}

void host_specialremove(ObjectId id, int style) {
    Engine& e = engine();
    record(e, "host_specialremove", id, style);
    e.objects.remove(id);
}

// ---- Cutscenes -------------------------------------------------------------------------------
// Pictures are recorded; sounds and music play; specials and credits tiles are real objects.

std::vector<ObjectId> host_findspecial(const std::string& tag) {
    record("host_findspecial", tag);
    std::vector<ObjectId> out;
    Engine& e = engine();
    for (ObjectId id : e.objects.ids(ObjectKind::Special))
        if (const ObjectRecord* r = e.objects.get(id); r && r->strings[SPECIAL_TAG] == tag)
            out.push_back(id);
    return out;
}

void host_cleanspecialremove(ObjectId id) {
    record("host_cleanspecialremove", id);
    engine().objects.remove(id);
}

void host_loadbackimage(const std::string& images) {
    record("host_loadbackimage", images);
}

void host_movebackimage(double dx, double dy) {
    record("host_movebackimage", dx, dy);
}

void host_loadsprite(ObjectId holder, const std::string& sprite, int slot, int flag) {
    record("host_loadsprite", holder, sprite, slot, flag);
}

void host_playsound_full(const std::string& name, int a, int b, int freq) {
    record("host_playsound_full", name, a, b, freq);
    sound_play(name, freq);
}

// The volume counts in quarters: 4 is the music's full volume.
void host_playsound_musicvolume(const std::string& name, int volume) {
    record("host_playsound_musicvolume", name, volume);
    sound_play(name, NORMAL_FREQUENCY, MUSICSOUND_CHANNEL, std::clamp(volume / 4.0, 0.0, 1.0));
}

// The first number is whether the track loops; the ending's plays once and stops at its end.
void host_playmusic(const std::string& name, int a, int b, int c) {
    record("host_playmusic", name, a, b, c);
    sound_playmusic(name, a != 0);
}

// 0 silences a channel; 1 (or more) gives it its full volume.
void host_channelvolume(int channel, int volume) {
    record("host_channelvolume", channel, volume);
    sound_channelvolume(channel, volume);
}

namespace {

std::vector<ObjectRecord*> creditsnamed(const std::string& tag) {
    std::vector<ObjectRecord*> out;
    Engine& e = engine();
    for (ObjectId id : e.objects.ids(ObjectKind::Special))
        if (ObjectRecord* r = e.objects.get(id);
            r && r->className == "Ending_credits" && r->strings[SPECIAL_TAG] == tag)
            out.push_back(r);
    return out;
}

} // namespace

void host_hack_movecredit(const std::string& tag, const std::string& dx, const std::string& dy,
                          int frame) {
    record("host_hack_movecredit", tag, dx, dy, frame);
    // The offsets are grid steps of 96 pixels; a text that is no number moves nothing.
    auto steps = [](const std::string& t) {
        char* end = nullptr;
        const double v = std::strtod(t.c_str(), &end);
        return end != t.c_str() && *end == '\0' ? v : 0.0;
    };
    for (ObjectRecord* r : creditsnamed(tag)) {
        r->values[XPOS] += steps(dx) * 96; // the tile's target
        r->values[YPOS] += steps(dy) * 96;
        if (frame >= 0) r->direction = frame;
    }
}

void host_hack_removecredit(const std::string& tag) {
    record("host_hack_removecredit", tag);
    for (ObjectRecord* r : creditsnamed(tag))
        engine().objects.remove(r->fixed);
}

// ---- Map cursors and unlock animations -------------------------------------------------------

namespace {

// Live objects of a class that pass a test, in creation order.
std::vector<ObjectId> findrecords(const std::string& cls,
                                  const std::function<bool(const ObjectRecord&)>& keep) {
    std::vector<ObjectId> out;
    for (ObjectId id : engine().objects.ids(ObjectKind::Unit)) {
        const ObjectRecord* r = getobject(id);
        if (r && (cls.empty() ? r->className != "path" : r->className == cls) && keep(*r))
            out.push_back(id);
    }
    return out;
}

} // namespace

void host_stopsound(const std::string& name) {
    record("host_stopsound", name);
    sound_stop(name);
}

ObjectId host_findpath_id(ObjectId id) {
    record("host_findpath_id", id);
    if (id == 0) return 0;
    auto found =
        findrecords("path", [id](const ObjectRecord& r) { return r.values[PATH_TARGET] == id; });
    return found.empty() ? 0 : found.front();
}

void host_gateeffect(ObjectId gate, int requirement, int gatetype) {
    record("host_gateeffect", gate, requirement, gatetype);
}

std::vector<ObjectId> host_findlevelunit(const std::string& levelfile) {
    record("host_findlevelunit", levelfile);
    if (levelfile.empty()) return {};
    return findrecords("",
                       [&](const ObjectRecord& r) { return r.strings[U_LEVELFILE] == levelfile; });
}

bool host_findunit_fixed(ObjectId id) {
    record("host_findunit_fixed", id);
    return id != 0 && id != -1 && getobject(id) != nullptr;
}

void host_menuselector_hack(int value) {
    record("host_menuselector_hack", value);
}

void host_bringtofront(ObjectId id) {
    record("host_bringtofront", id);
}

} // namespace rg
