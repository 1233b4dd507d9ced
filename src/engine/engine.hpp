// Our host engine: the object store, the tile map, the stores as files, file lists, the
// named steps, the host's random source and the record of host_ calls. The front ends and
// the tests drive the game through it; the game logic sees only src/host.
#pragma once

#include "engine/buttons.hpp"
#include "engine/calllog.hpp"
#include "engine/storefile.hpp"
#include "engine/visuals.hpp"
#include "host/host.hpp"
#include "host/input.hpp"
#include "host/names.hpp"
#include "host/uniform.hpp"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace rg {

struct EngineOptions {
    // Shipped game content; game paths "Data/..." are read from here.
    std::string data_root = RULEGRID_DATA_DIR;
    // Writable folder for saves, settings and edited levels. Game paths are looked up here
    // first, so a player's files stand over the shipped ones. Empty: the user's data folder.
    std::string user_root;
    // Folder of the main pack under Data/Worlds. Levels read from a path (sketches included)
    // are played in it, so letters may spell every word of the catalogue.
    std::string mainpack = "demo";
    unsigned seed = 1;         // seed of the host's random source
    bool log_to_stderr = true; // alerts (and notices when debugging) also go to standard error
    // Developer notices (host_print) reach standard error only when debugging; the log
    // vector keeps them either way.
    bool debug_notices = false;
    // A headless run of one level keeps every store edit in memory, so the player's folder
    // is left as it was.
    bool write_user_files = true;
    // Keep the record of host calls (tests read it). Play and benchmarks turn it off: it
    // grows with every call.
    bool record_calls = true;
    int room_width = 20; // room of the first tile map, border ring included
    int room_height = 15;
    int tilesize = 24;
    // A gamepad with a known profile is in use (the terminal has none; tests may set one).
    bool gamepad = false;
    // With a gamepad: whether the host knows its profile, and its name.
    bool gamepad_profile = true;
    std::string gamepad_name = "gamepad";
};

enum class ObjectKind { Unit, Special };

class ObjectStore {
  public:
    ObjectStore() = default;
    ObjectStore(const ObjectStore&) = delete;
    ObjectStore& operator=(const ObjectStore&) = delete;
    ~ObjectStore();

    ObjectId create(const std::string& cls, ObjectKind kind);
    // Every look-up of a record by id comes here: it is kept to an index into one table.
    ObjectRecord* get(ObjectId id) {
        if (id < base_ || id >= next_) return nullptr;
        return slots_[front_ + static_cast<size_t>(id - base_)].record;
    }
    // Takes the object out of play; its record stays as it was until collect(), so a record
    // held during the current host event never dangles.
    bool remove(ObjectId id);
    void collect();
    // Removed records still kept for collect().
    size_t held() const { return graveyard_.size(); }
    // Live objects in creation order.
    std::vector<ObjectId> ids(std::optional<ObjectKind> kind = {}) const;
    size_t size() const { return count_; }

  private:
    // Far above 2, and above every empty-cell key (200 + tile id), so ids never collide.
    static constexpr ObjectId FIRST_ID = 1000000;
    struct Slot {
        ObjectRecord* record = nullptr; // made in one of `blocks_`; null once removed
        ObjectKind kind = ObjectKind::Unit;
    };
    // The room of one record, aligned as the record is.
    struct alignas(ObjectRecord) Room {
        unsigned char bytes[sizeof(ObjectRecord)];
    };
    Slot* slot(ObjectId id);
    const Slot* slot(ObjectId id) const;
    // Room for the next record: a spare one, or a new block when none is left.
    Room* room();
    // The room of the last record collected, that record destroyed.
    Room* reuse();
    // Ids are handed out in order, so the slot of an id is found by subtraction; removed
    // slots at the front are passed over, and dropped once they are half the table.
    ObjectId next_ = FIRST_ID;
    ObjectId base_ = FIRST_ID; // id of slots_[front_]
    std::vector<Slot> slots_;
    size_t front_ = 0; // the slots before it are removed ones still to be dropped
    size_t count_ = 0;
    // The ids in creation order, removed ones included until they outnumber the live ones:
    // listing the objects costs what is live, not every id ever handed out.
    std::vector<ObjectId> order_;
    std::vector<ObjectRecord*> graveyard_; // removed records, still whole until collect()
    // Collected records, still whole until their room is taken: the last collected goes first,
    // before any spare room, so rooms are handed out as if each were freed at collect().
    std::vector<ObjectRecord*> collected_;
    // Records are made in blocks of room, one allocation for many records, so that a turn
    // making thousands of units (or a level's start) allocates a few times, not once per
    // unit. A collected record's room serves the next object, and it is destroyed then; the
    // blocks are kept until the store goes, so they hold at most the most records ever alive
    // at once.
    std::vector<std::unique_ptr<Room[]>> blocks_;
    std::vector<Room*> spare_;
    size_t made_ = 0; // rooms in all the blocks
};

class EngineTileMap : public TileMap {
  public:
    void resize(int w, int h);
    int width() const override { return w_; }
    int height() const override { return h_; }
    TileCell get(int layer, int x, int y) const override;
    void set(int layer, int x, int y, int col, int row) override;
    void setdir(int layer, int x, int y, int dir) override;
    void clearcell(int layer, int x, int y) override;

  private:
    TileCell* at(int layer, int x, int y);
    int w_ = 0, h_ = 0;
    std::vector<TileCell> cells_;
};

using StepFn = std::function<void()>;

// The host's time. The automatic-turn timer lives in AUTO_TIMER of generaldata5.
struct FrameClock {
    long frame = 0;    // frames since start-up
    int animation = 0; // frames since the last step of the animation timer
};

// The host's side of the cutscenes (engine/cutscenes.cpp).
struct CutsceneHost {
    ObjectId enddata = 0, introdata = 0; // the cutscenes' data records, made on first use
    std::vector<ObjectId> blossoms;      // blossoms already sent on their flight to END
    bool introlevel = false;             // the intro still has its first level to set up
    int closing = 0;                     // frames the ending's last picture has been shown
    bool credits = false;                // the credits had started on the last frame
    std::string playing;                 // the cutscene of the last frame, "" when none
};

struct Engine {
    EngineOptions options;
    ObjectStore objects;
    EngineTileMap tilemap;
    int tilemap_id = 1;
    std::map<std::string, std::string> bindings;    // store name -> game path
    std::map<std::string, StoreDocument> documents; // game path -> contents
    // Files that live in memory only (a level read from a sketch or from a path outside the
    // data folders): binding reads them, writing changes them, nothing reaches the disk.
    std::map<std::string, StoreDocument> memoryfiles;
    std::map<std::string, StepFn> steps;
    StepFn on_update;                // the end-of-turn sequence run by host_update
    StepFn on_restart;               // rebuilds the level for host_restart
    std::vector<std::string> events; // flow calls: "win", "end", "restart", "destroy:STYLE", ...
    // Sprites given to classes: what is done to a class through one object stays.
    std::map<std::string, std::pair<std::string, bool>> class_sprites;
    std::mt19937 random;
    CallLog calls;
    std::vector<std::string> log; // alerts and notices, in order: the latest LOG_KEEP or more
    std::vector<std::string> playlog;
    FrameClock clock;
    // The level's own background colour (host_backcolour); none: the interface's.
    std::optional<PaletteColour> backcolour;
    bool backcolour_dim = false;
    PointerState pointer; // what the window last saw of the mouse
    CutsceneHost cutscenes;
    VisualStore visuals; // particles, blobs, decorations and 3D-view objects in play
    ButtonHost buttons;  // the menus' cursor, list pages and press routes
};

// The log keeps at least this many of its latest lines and at most twice as many.
inline constexpr size_t LOG_KEEP = 1000;

// The one engine. engine_reset recreates it (tests start clean with it).
Engine& engine();
void engine_reset(const EngineOptions& options = {});

// Maps a game path ("Data/...") to a file. Reading prefers the user's copy; writing always
// goes to the user's folder. Refuses (nullopt) absolute paths, "..", "." and empty parts,
// backslashes and control characters.
std::optional<std::string> resolve_game_path(const std::string& path, bool for_write);
// The checked part of a game path after "Data/", or nullopt.
std::optional<std::string> game_relpath(const std::string& path);

void engine_registerstep(const std::string& name, StepFn fn);

} // namespace rg
