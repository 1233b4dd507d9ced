#include "engine/engine.hpp"

#include "engine/sound.hpp"
#include "level/constants.hpp"
#include "rules/features.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <utility>

namespace rg {

namespace {

std::unique_ptr<Engine> g_engine;

std::string default_user_root() {
    if (const char* h = std::getenv("RULEGRID_HOME"); h && *h) return h;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/rulegrid";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/rulegrid";
    return ".rulegrid";
}

} // namespace

Engine& engine() {
    if (!g_engine) engine_reset();
    return *g_engine;
}

// Every look-up of a record by the game logic, tens of thousands in a turn: the engine is read
// straight, and the store's own look-up is inline, so that it costs one call.
ObjectRecord* getobject(ObjectId id) {
    if (Engine* e = g_engine.get()) [[likely]]
        return e->objects.get(id);
    return engine().objects.get(id);
}

void engine_reset(const EngineOptions& given) {
    const EngineOptions options = given; // may point into the engine being replaced
    g_engine = std::make_unique<Engine>();
    g_engine->options = options;
    if (g_engine->options.user_root.empty()) g_engine->options.user_root = default_user_root();
    g_engine->random.seed(options.seed);
    g_engine->tilemap.resize(options.room_width, options.room_height);
    sound_reset();
}

// ---- Objects -----------------------------------------------------------------------------

void ObjectRecord::setname(std::string name) {
    nameid = wordid(name);
    strings[UNITNAME] = std::move(name);
}

void ObjectRecord::setname(const std::string& name, std::uint32_t id) {
    assert(wordtext(id) == name);
    nameid = id;
    strings[UNITNAME] = name;
}

void ObjectRecord::setstring(int slot, std::string text) {
    if (slot == UNITNAME)
        setname(std::move(text));
    else
        strings[slot] = std::move(text);
}

ObjectStore::~ObjectStore() {
    for (const Slot& s : slots_)
        if (s.record) std::destroy_at(s.record);
    for (ObjectRecord* r : graveyard_)
        std::destroy_at(r);
    for (ObjectRecord* r : collected_)
        std::destroy_at(r);
}

ObjectStore::Room* ObjectStore::room() {
    if (spare_.empty()) {
        // Each block is as large as all before it, from 32 records up to 1024 (about 1 MB).
        const size_t n = std::clamp<size_t>(made_, 32, 1024);
        blocks_.push_back(std::make_unique_for_overwrite<Room[]>(n));
        made_ += n;
        Room* block = blocks_.back().get();
        // Handed out first to last, so neighbouring objects sit in neighbouring room.
        for (size_t i = n; i-- > 0;)
            spare_.push_back(block + i);
    }
    Room* r = spare_.back();
    spare_.pop_back();
    return r;
}

ObjectId ObjectStore::create(const std::string& cls, ObjectKind kind) {
    ObjectId id = next_++;
    // A spare room, the common case once records have come and gone, is taken here without a
    // call; room() makes a block when none is left.
    Room* at = nullptr;
    if (!collected_.empty()) {
        at = reuse();
    } else if (spare_.empty()) {
        at = room();
    } else {
        at = spare_.back();
        spare_.pop_back();
    }
    ObjectRecord* rec = std::construct_at(reinterpret_cast<ObjectRecord*>(at), id, cls);
    rec->values[21] = -1; // value slot ID: a new record has no game id yet
    slots_.push_back({rec, kind});
    order_.push_back(id);
    ++count_;
    return id;
}

// Destroying a record reads most of its lines, and by the time a turn's removals are
// collected the cache has long let them go: a record is destroyed when its room is taken
// instead, just before the new record writes those same lines.
void ObjectStore::collect() {
    collected_.insert(collected_.end(), graveyard_.begin(), graveyard_.end());
    graveyard_.clear();
}

ObjectStore::Room* ObjectStore::reuse() {
    ObjectRecord* old = collected_.back();
    collected_.pop_back();
    std::destroy_at(old);
    return reinterpret_cast<Room*>(old);
}

const ObjectStore::Slot* ObjectStore::slot(ObjectId id) const {
    if (id < base_ || id >= next_) return nullptr;
    return &slots_[front_ + static_cast<size_t>(id - base_)];
}

ObjectStore::Slot* ObjectStore::slot(ObjectId id) {
    return const_cast<Slot*>(std::as_const(*this).slot(id));
}

bool ObjectStore::remove(ObjectId id) {
    Slot* s = slot(id);
    if (!s || !s->record) return false;
    graveyard_.push_back(s->record);
    s->record = nullptr;
    --count_;
    while (front_ < slots_.size() && !slots_[front_].record) {
        ++front_;
        ++base_;
    }
    // Each slot is moved once on average before it is dropped.
    if (front_ >= 64 && 2 * front_ >= slots_.size()) {
        slots_.erase(slots_.begin(), slots_.begin() + static_cast<std::ptrdiff_t>(front_));
        front_ = 0;
    }
    if (order_.size() > 2 * count_ + 16)
        std::erase_if(order_, [this](ObjectId o) { return get(o) == nullptr; });
    return true;
}

std::vector<ObjectId> ObjectStore::ids(std::optional<ObjectKind> kind) const {
    std::vector<ObjectId> out;
    out.reserve(count_);
    for (ObjectId id : order_)
        if (const Slot* s = slot(id); s && s->record && (!kind || *kind == s->kind))
            out.push_back(id);
    return out;
}

// ---- Tile map ----------------------------------------------------------------------------

void EngineTileMap::resize(int w, int h) {
    w_ = w > 0 ? w : 0;
    h_ = h > 0 ? h : 0;
    cells_.assign(static_cast<size_t>(w_ * h_ * TILE_LAYERS), TileCell{});
}

TileCell* EngineTileMap::at(int layer, int x, int y) {
    if (layer < 0 || layer >= TILE_LAYERS || x < 0 || y < 0 || x >= w_ || y >= h_) return nullptr;
    return &cells_[static_cast<size_t>((layer * h_ + y) * w_ + x)];
}

TileCell EngineTileMap::get(int layer, int x, int y) const {
    auto* self = const_cast<EngineTileMap*>(this);
    TileCell* c = self->at(layer, x, y);
    return c ? *c : TileCell{};
}

void EngineTileMap::set(int layer, int x, int y, int col, int row) {
    if (TileCell* c = at(layer, x, y)) {
        c->col = col;
        c->row = row;
    }
}

void EngineTileMap::setdir(int layer, int x, int y, int dir) {
    if (TileCell* c = at(layer, x, y)) c->dir = dir;
}

void EngineTileMap::clearcell(int layer, int x, int y) {
    if (TileCell* c = at(layer, x, y)) *c = TileCell{};
}

// ---- Paths -------------------------------------------------------------------------------

std::optional<std::string> game_relpath(const std::string& path) {
    const std::string prefix = "Data/";
    if (path.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    std::string rest = path.substr(prefix.size());
    size_t pos = 0;
    while (pos <= rest.size()) {
        size_t end = rest.find('/', pos);
        if (end == std::string::npos) end = rest.size();
        if (!is_safe_name(rest.substr(pos, end - pos))) return std::nullopt;
        pos = end + 1;
    }
    return rest;
}

std::optional<std::string> resolve_game_path(const std::string& path, bool for_write) {
    auto rest = game_relpath(path);
    if (!rest) return std::nullopt;
    const Engine& e = engine();
    std::string user = e.options.user_root + "/" + *rest;
    if (for_write) return user;
    std::error_code ec;
    if (std::filesystem::exists(user, ec)) return user;
    return e.options.data_root + "/" + *rest;
}

void engine_registerstep(const std::string& name, StepFn fn) {
    engine().steps[name] = std::move(fn);
}

} // namespace rg
