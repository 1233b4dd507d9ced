/*
 * Runs a level-sharing server over HTTP, with its levels, wins and reports in one SQLite file. A
 * request passes the per-address limit in dispatch, is matched against the route table, and its
 * handler checks the input before calling LevelStore, whose results go back as JSON. LevelStore
 * and RateLimit hold the shared state and each lock a mutex of their own. serve reads the options,
 * boots the engine, opens the store, blocks the stop signals and then runs the front until a
 * signal or a failure ends it. With --feature it marks one level as featured and exits without
 * listening.
 */
#include "app/serve.hpp"

#include "app/httpfront.hpp"

#include "Editor/levelcodes.hpp"
#include "engine/boot.hpp"
#include "engine/engine.hpp"
#include "engine/sharing.hpp"
#include "level/jsonread.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <regex>
#include <sys/random.h>
#include <sys/socket.h>
#include <thread>

namespace rg {

namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// randomcode takes a byte modulo 36, the length of this string, and draws again from 252 up, the
// largest multiple of 36 a byte can reach. A change of length has to change both numbers.
constexpr const char* CODE_ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// How many fresh codes add tries when the one drawn is already taken.
constexpr int CODE_TRIES = 16;

// The command line's settings, with the values that hold when an option is not given.
struct ServeOptions {
    std::string listen = "127.0.0.1";
    int port = 8765;
    // Empty means the default file in the player folder, filled in by serve.
    std::string db;
    std::optional<std::string> feature; // feature this code and exit
    // Used with `feature`; left empty, the level keeps the tagline it has.
    std::string tagline;
    double rate = 20;       // requests a second per client address; 0: no limit
    double uploadrate = 20; // uploads a minute per client address; 0: no limit
};

// Returns the exit status 2 along with the message, so that a caller can write `return fail(...)`;
// parseoptions ignores the status and returns nullopt instead.
int fail(const std::string& message) {
    std::fprintf(stderr, "rulegrid serve: %s\n", message.c_str());
    return 2;
}

// ---- Codes -----------------------------------------------------------------------------------

// A fresh code from the system's random source: 36^8 codes, no two in sequence alike, so a
// code tells nothing of the others. Bytes from 252 up are drawn again, so that every
// character is equally likely. nullopt when the source fails (no weak code is made instead).
std::optional<std::string> randomcode() {
    std::string code;
    // One buffer of 16 bytes usually fills the code; the loop draws another when too many bytes
    // were passed over.
    while (code.size() < 8) {
        unsigned char buf[16];
        if (getrandom(buf, sizeof buf, 0) != static_cast<ssize_t>(sizeof buf)) return std::nullopt;
        // 252 is 7 * 36, so each character stands for seven byte values: 0, 36 and on to 216 give
        // 'A', 35, 71 and on to 251 give '9'. The size test drops the bytes left over once eight
        // characters are there.
        for (unsigned char b : buf)
            if (b < 252 && code.size() < 8) code.push_back(CODE_ALPHABET[b % 36]);
    }
    // Eight characters such as ABCD1234 become ABCD-1234, the form in which a code is stored,
    // looked up and sent.
    return code.substr(0, 4) + "-" + code.substr(4);
}

// ---- The database ----------------------------------------------------------------------------

// One statement, reset and cleared whenever it is let go.
class Statement {
  public:
    // A failed prepare leaves a null handle, which ok() reports; LevelStore::open stops there,
    // before the statement can be run.
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK) st_ = nullptr;
    }
    // Finalizing a null handle does nothing, so a statement that failed to prepare needs no
    // special case.
    ~Statement() { sqlite3_finalize(st_); }
    // The object owns its handle: a copy would finalize it a second time. This is why LevelStore
    // keeps its statements behind unique_ptr, which lets the vector grow without moving them.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool ok() const { return st_ != nullptr; }
    sqlite3_stmt* get() { return st_; }

  private:
    sqlite3_stmt* st_ = nullptr;
};

// Binds and runs a prepared statement; reset when it goes.
class Run {
  public:
    // Borrows the statement, which has to outlive it. Two Runs of one statement must not overlap,
    // since the end of the first would reset the second.
    explicit Run(Statement& s) : st_(s.get()) {}
    // Without the reset a SELECT stopped after its first row would keep its read transaction open,
    // and the next use could not bind. Clearing drops the old values, so none leaks into a later
    // run.
    ~Run() {
        sqlite3_reset(st_);
        sqlite3_clear_bindings(st_);
    }
    // Parameters count from 1, as in ?1, while columns count from 0. SQLITE_TRANSIENT makes SQLite
    // copy the bytes, so the string may go before step() is called. An empty string is bound as
    // empty text, not as NULL.
    Run& text(int i, const std::string& v) {
        sqlite3_bind_text(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // An empty value is stored as NULL, which is how a level without a thumbnail is kept.
    Run& blob(int i, const std::string& v) {
        if (v.empty())
            sqlite3_bind_null(st_, i);
        else
            sqlite3_bind_blob(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Run& number(int i, long long v) {
        sqlite3_bind_int64(st_, i, v);
        return *this;
    }
    int step() { return sqlite3_step(st_); }
    // Reads text and blobs alike as raw bytes with their length, so a zero byte does not cut the
    // value short. NULL and an empty blob both give a null pointer and come back as "". The copy
    // is needed because the pointer dies with the next step or reset.
    std::string column(int i) {
        const void* p = sqlite3_column_blob(st_, i);
        const int n = sqlite3_column_bytes(st_, i);
        return p ? std::string(static_cast<const char*>(p), static_cast<size_t>(n)) : "";
    }
    long long integer(int i) { return sqlite3_column_int64(st_, i); }

  private:
    sqlite3_stmt* st_;
};

// A level as read from the database. featured() leaves `ld` and `map` empty, since a list does not
// need them; get() fills every field.
struct StoredLevel {
    std::string code, name, author, subtitle, tagline, ld, map, thumbnail;
    long long wins = 0;
};

// `featured` is NULL for a level not featured, otherwise a rising number that gives the order. The
// primary key (code, client) on wins and reports is what makes a client count once per level. IF
// NOT EXISTS lets this run at every start on a file that already has its tables.
const char* SCHEMA = R"(
CREATE TABLE IF NOT EXISTS levels (
    code TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    author TEXT NOT NULL,
    subtitle TEXT NOT NULL,
    tagline TEXT NOT NULL DEFAULT '',
    ld BLOB NOT NULL,
    map BLOB NOT NULL,
    thumbnail BLOB,
    created INTEGER NOT NULL,
    featured INTEGER
);
CREATE INDEX IF NOT EXISTS levels_featured ON levels(featured) WHERE featured IS NOT NULL;
CREATE TABLE IF NOT EXISTS wins (
    code TEXT NOT NULL REFERENCES levels(code),
    client TEXT NOT NULL,
    PRIMARY KEY (code, client)
);
CREATE TABLE IF NOT EXISTS reports (
    code TEXT NOT NULL REFERENCES levels(code),
    client TEXT NOT NULL,
    reason TEXT NOT NULL,
    created INTEGER NOT NULL,
    PRIMARY KEY (code, client)
);
)";

// Owns the connection and its prepared statements. The public methods that touch the database
// after open() take mutex_ for their whole length, because binding, stepping, reading columns and
// asking for the last error or change count are separate calls on shared state. The private
// helpers expect the lock to be held; the mutex is not recursive, so locking again in them would
// hang.
class LevelStore {
  public:
    ~LevelStore() {
        // The statements go first: sqlite3_close refuses to close a connection that still has
        // unfinalized ones.
        statements_.clear();
        if (db_) sqlite3_close(db_);
    }

    bool open(const std::string& path, std::string& error) {
        // SQLite usually hands back a handle even when opening fails. It carries the error text
        // and still has to be closed, which the destructor does.
        if (sqlite3_open_v2(path.c_str(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                            nullptr) != SQLITE_OK) {
            error = path + ": " + (db_ ? sqlite3_errmsg(db_) : "cannot open");
            return false;
        }
        // Waits up to 5000 ms for a lock held by another process, such as a --feature run on the
        // same file while the server is up, before a statement fails as busy.
        sqlite3_busy_timeout(db_, 5000);
        // The journal makes every transaction whole or absent after a crash; each commit is
        // on disk before the client hears of it.
        for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL",
                                "PRAGMA foreign_keys=ON", SCHEMA}) {
            if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
                error = path + ": " + sqlite3_errmsg(db_);
                return false;
            }
        }
        // The order has to match enum Index below, whose values are positions in this array; a
        // statement added in one place must be added at the same place in the other. The tables
        // must exist by now, as preparing checks their names.
        const char* sqls[] = {
            "INSERT INTO levels (code, name, author, subtitle, ld, map, thumbnail, created) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
            "SELECT code, name, author, subtitle, tagline, ld, map, thumbnail, "
            "(SELECT COUNT(*) FROM wins WHERE wins.code = levels.code) FROM levels WHERE code = ?1",
            "SELECT COUNT(*) FROM levels WHERE featured IS NOT NULL",
            "SELECT code, name, author, subtitle, tagline, thumbnail, "
            "(SELECT COUNT(*) FROM wins WHERE wins.code = levels.code) FROM levels "
            "WHERE featured IS NOT NULL ORDER BY featured DESC LIMIT ?1 OFFSET ?2",
            "INSERT OR IGNORE INTO wins (code, client) SELECT code, ?2 FROM levels WHERE code = ?1",
            "SELECT COUNT(*) FROM wins WHERE code = ?1",
            "INSERT OR IGNORE INTO reports (code, client, reason, created) "
            "SELECT code, ?2, ?3, ?4 FROM levels WHERE code = ?1",
            "SELECT COUNT(*) FROM reports WHERE code = ?1",
            "UPDATE levels SET featured = (SELECT COALESCE(MAX(featured), 0) + 1 FROM levels), "
            "tagline = CASE WHEN ?2 = '' THEN tagline ELSE ?2 END WHERE code = ?1",
            "SELECT COUNT(*) FROM levels",
            "SELECT 1 FROM levels WHERE code = ?1",
            "BEGIN IMMEDIATE",
            "COMMIT",
            "ROLLBACK",
        };
        for (const char* sql : sqls) {
            statements_.push_back(std::make_unique<Statement>(db_, sql));
            if (!statements_.back()->ok()) {
                error = std::string("cannot prepare: ") + sqlite3_errmsg(db_);
                return false;
            }
        }
        return true;
    }

    // Stores a level under a fresh code; nullopt when it could not be stored.
    std::optional<std::string> add(const SharedLevelInfo& info, const std::string& ld,
                                   const std::string& map, const std::string& thumbnail) {
        std::lock_guard lock(mutex_);
        // Each round draws a code and tries it in a transaction of its own. Only a clash with a
        // stored row leads to another round; other failures end the call.
        for (int attempt = 0; attempt < CODE_TRIES; ++attempt) {
            const auto code = randomcode();
            if (!code) return std::nullopt;
            // Takes the write lock before the insert, so waiting for another writer happens here
            // and not halfway through the transaction.
            if (!begin()) return std::nullopt;
            int rc = 0;
            {
                // The inner block ends this Run, and so resets the insert, before the commit or
                // rollback below.
                Run r(st(INSERT));
                rc = r.text(1, *code)
                         .text(2, info.name)
                         .text(3, info.author)
                         .text(4, info.subtitle)
                         .blob(5, ld)
                         .blob(6, map)
                         .blob(7, thumbnail)
                         .number(8, now())
                         .step();
            }
            // The code is handed out only after the commit has succeeded. A failed commit falls
            // through to the rollback, and since rc is then SQLITE_DONE and not a constraint, the
            // call ends with nullopt.
            if (rc == SQLITE_DONE && commit()) return code;
            rollback();
            if (rc != SQLITE_CONSTRAINT) { // not a taken code
                logfailure("an upload");
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

    // nullopt for an unknown code; `failed` when the database could not say.
    std::optional<StoredLevel> get(const std::string& code, bool& failed) {
        std::lock_guard lock(mutex_);
        Run r(st(GET));
        r.text(1, code);
        const int rc = r.step();
        // SQLITE_DONE here means that no row has the code, which is an answer and not a failure;
        // the route turns it into a 404 and `failed` into a 500.
        failed = rc != SQLITE_ROW && rc != SQLITE_DONE;
        if (failed) logfailure("a fetch");
        if (rc != SQLITE_ROW) return std::nullopt;
        // The values are copied out before `r` is destroyed and resets the row they come from.
        return StoredLevel{r.column(0), r.column(1), r.column(2), r.column(3), r.column(4),
                           r.column(5), r.column(6), r.column(7), r.integer(8)};
    }

    // The featured levels of a page, newest featured first, and the number of pages.
    std::pair<std::vector<StoredLevel>, int> featured(int page, bool& failed) {
        // One lock covers the count and the page, so no win or upload through this store falls
        // between them.
        std::lock_guard lock(mutex_);
        long long total = 0;
        failed = false;
        {
            Run r(st(FEATURED_COUNT));
            if (r.step() == SQLITE_ROW)
                total = r.integer(0);
            else
                failed = true;
        }
        // Rounds up: with a page size of 10, 21 levels give (21 + 9) / 10 = 3 pages, and none give
        // 0. A page past the end is no error: its list is empty and the number of pages still
        // right.
        const int pages =
            static_cast<int>((total + SHARE_FEATURED_PAGE_SIZE - 1) / SHARE_FEATURED_PAGE_SIZE);
        std::vector<StoredLevel> out;
        Run r(st(FEATURED_PAGE));
        // 1LL makes the product 64 bits wide, so a large page number cannot overflow an int.
        r.number(1, SHARE_FEATURED_PAGE_SIZE).number(2, 1LL * page * SHARE_FEATURED_PAGE_SIZE);
        int rc = SQLITE_ROW;
        while ((rc = r.step()) == SQLITE_ROW) {
            StoredLevel L;
            // The column numbers follow FEATURED_PAGE, not GET: without ld and map the thumbnail
            // is column 5 and the wins column 6.
            L.code = r.column(0);
            L.name = r.column(1);
            L.author = r.column(2);
            L.subtitle = r.column(3);
            L.tagline = r.column(4);
            L.thumbnail = r.column(5);
            L.wins = r.integer(6);
            out.push_back(std::move(L));
        }
        // The loop also ends on an error, and then the levels read so far are an incomplete page;
        // the route sends a failure in their place.
        if (rc != SQLITE_DONE) failed = true;
        if (failed) logfailure("a featured page");
        return {out, pages};
    }

    // A win or a report of a client: counted once per client address. The new count, or
    // nullopt for an unknown code; `failed` when the database could not say or keep it.
    std::optional<long long> win(const std::string& code, const std::string& client, bool& failed) {
        std::lock_guard lock(mutex_);
        // Asked first because the insert cannot tell the cases apart: an unknown code and a
        // repeated win both add no row and end in SQLITE_DONE.
        if (!exists(code, failed)) return std::nullopt;
        {
            Run r(st(ADD_WIN));
            // OR IGNORE makes a second win from the same address succeed without a new row: a
            // count of 5 stays 5 and is returned as usual.
            failed = r.text(1, code).text(2, client).step() != SQLITE_DONE;
        }
        return counted(COUNT_WINS, code, failed, "a win");
    }

    std::optional<long long> report(const std::string& code, const std::string& client,
                                    const std::string& reason, bool& failed) {
        std::lock_guard lock(mutex_);
        if (!exists(code, failed)) return std::nullopt;
        {
            // A repeated report is ignored as well, so the first reason and time of an address are
            // the ones kept.
            Run r(st(ADD_REPORT));
            failed = r.text(1, code).text(2, client).text(3, reason).number(4, now()).step() !=
                     SQLITE_DONE;
        }
        return counted(COUNT_REPORTS, code, failed, "a report");
    }

    // What a quick integrity check finds: "ok", or its first finding; and whether the file
    // can be written.
    std::string check() {
        std::lock_guard lock(mutex_);
        std::string found = "ok";
        sqlite3_stmt* q = nullptr;
        // Prepared here and not in the shared list, since serve runs it once at the start.
        if (sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &q, nullptr) != SQLITE_OK) {
            found = sqlite3_errmsg(db_);
        } else {
            const int rc = sqlite3_step(q);
            if (rc == SQLITE_ROW)
                found = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
            else
                found = sqlite3_errmsg(db_);
        }
        sqlite3_finalize(q);
        // One line, however much it found.
        std::replace(found.begin(), found.end(), '\n', ' ');
        if (found.size() > 300) found = found.substr(0, 300) + "...";
        // Appended even to "ok", so a sound but read-only file also differs from "ok" and gets its
        // warning in serve.
        if (sqlite3_db_readonly(db_, "main") == 1) found += "; the file is read-only";
        return found;
    }

    // True when the level exists and was changed. Its new number is the highest so far plus one:
    // with 1, 2 and 3 given out it gets 4 and comes first, and featuring a level again moves it
    // back to the front.
    bool feature(const std::string& code, const std::string& tagline) {
        std::lock_guard lock(mutex_);
        Run r(st(FEATURE));
        // An UPDATE that matches no row still ends in SQLITE_DONE, so the change count is what
        // shows whether the code exists. The lock keeps another thread's write from altering that
        // count in between.
        return r.text(1, code).text(2, tagline).step() == SQLITE_DONE && sqlite3_changes(db_) == 1;
    }

    long long levels() {
        std::lock_guard lock(mutex_);
        Run r(st(COUNT_LEVELS));
        return r.step() == SQLITE_ROW ? r.integer(0) : 0;
    }

  private:
    // Positions in the `sqls` array of open(), in the same order.
    enum Index {
        INSERT,
        GET,
        FEATURED_COUNT,
        FEATURED_PAGE,
        ADD_WIN,
        COUNT_WINS,
        ADD_REPORT,
        COUNT_REPORTS,
        FEATURE,
        COUNT_LEVELS,
        EXISTS,
        BEGIN,
        COMMIT,
        ROLLBACK
    };
    Statement& st(Index i) { return *statements_[static_cast<size_t>(i)]; }
    static long long now() {
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
    // The temporary Run lives to the end of the statement, so the result is compared before the
    // reset; the same holds for commit and rollback.
    bool begin() { return Run(st(BEGIN)).step() == SQLITE_DONE; }
    bool commit() { return Run(st(COMMIT)).step() == SQLITE_DONE; }
    void rollback() { Run(st(ROLLBACK)).step(); }
    bool exists(const std::string& code, bool& failed) {
        Run r(st(EXISTS));
        const int rc = r.text(1, code).step();
        failed = rc != SQLITE_ROW && rc != SQLITE_DONE;
        if (failed) logfailure("a lookup");
        return rc == SQLITE_ROW;
    }
    // The count after a write; nullopt with `failed` when the write or the count failed.
    std::optional<long long> counted(Index i, const std::string& code, bool& failed,
                                     const char* what) {
        if (!failed) {
            Run r(st(i));
            if (r.text(1, code).step() == SQLITE_ROW) return r.integer(0);
            failed = true;
        }
        logfailure(what);
        return std::nullopt;
    }
    // One line for whoever looks after the server; no client address and no level content.
    void logfailure(const char* what) {
        std::fprintf(stderr, "rulegrid serve: storage: %s failed: %s\n", what, sqlite3_errmsg(db_));
    }

    sqlite3* db_ = nullptr;
    // Guards the connection and the statements.
    std::mutex mutex_;
    std::vector<std::unique_ptr<Statement>> statements_;
};

// ---- Limits per client address ----------------------------------------------------------------

// A token bucket per address: `rate` a second, up to `burst` at once.
class RateLimit {
  public:
    RateLimit(double rate, double burst) : rate_(rate), burst_(burst) {}
    bool allow(const std::string& client) {
        // A rate of 0 turns the limit off and keeps no buckets.
        if (rate_ <= 0) return true;
        std::lock_guard lock(mutex_);
        // Read under the lock, so the times follow the order of the calls and the time since
        // `last` cannot be negative.
        const auto t = Clock::now();
        // Addresses quiet long enough to be full again are forgotten, so the table stays small.
        if (buckets_.size() > 10000) {
            // Dropping a full bucket changes nothing for its address, which would start full
            // again. With 20 a second and a burst of 40, an emptied bucket can go after 2 seconds.
            std::erase_if(buckets_, [&](const auto& kv) {
                return seconds(t - kv.second.last) * rate_ + kv.second.tokens >= burst_;
            });
        }
        auto [it, fresh] = buckets_.try_emplace(client, Bucket{burst_, t});
        Bucket& b = it->second;
        // Refills for the time passed, capped at the burst: at 20 a second, 0.05 s give one token
        // back. A refused request takes no token and keeps the fraction gained, so steady asking
        // does not hold the refill back.
        if (!fresh) b.tokens = std::min(burst_, b.tokens + seconds(t - b.last) * rate_);
        b.last = t;
        if (b.tokens < 1) return false;
        b.tokens -= 1;
        return true;
    }

  private:
    struct Bucket {
        double tokens;
        Clock::time_point last;
    };
    static double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
    double rate_, burst_;
    std::mutex mutex_;
    std::map<std::string, Bucket> buckets_;
};

// ---- The HTTP side ---------------------------------------------------------------------------

void answer(httplib::Response& res, int status, const Json& body) {
    res.status = status;
    // Text that is not UTF-8 (a tagline given on a command line) is sent replaced, never
    // thrown over.
    res.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
}

void refuse(httplib::Response& res, int status, const std::string& id, const std::string& why) {
    answer(res, status, {{"error", id}, {"message", why}});
}

// The code of a request path, checked before it reaches the database.
std::optional<std::string> pathcode(const httplib::Request& req, httplib::Response& res) {
    // matches[0] is the whole path and matches[1] the part in the pattern's parentheses, filled in
    // by dispatch.
    const std::string code = req.matches.size() > 1 ? req.matches[1].str() : "";
    // On nullopt the refusal is already written to `res`, so a caller just returns; jsonbody works
    // the same way.
    if (islevelcode(code)) return code;
    refuse(res, 400, "bad_code", "a level code is four letters or digits, a dash and four more");
    return std::nullopt;
}

// A request body that is one JSON object, or nullopt after refusing it.
std::optional<Json> jsonbody(const httplib::Request& req, httplib::Response& res) {
    Json j = parsejson(req.body);
    if (j.is_discarded() || !j.is_object()) {
        refuse(res, 400, "bad_request", "the body is not a JSON object");
        return std::nullopt;
    }
    return j;
}

// A PNG decoded whole, every chunk's check included, to the size its header gives: a header
// alone or a damaged image is never stored and shown to others.
bool decodes(const std::string& png) {
    SDL_RWops* rw = SDL_RWFromConstMem(png.data(), static_cast<int>(png.size()));
    if (!rw) return false;
    SDL_Surface* image = IMG_LoadPNG_RW(rw);
    // The stream only reads the caller's bytes, and the decoded surface does not need it, so it is
    // closed before the result is looked at.
    SDL_RWclose(rw);
    if (!image) return false;
    // PNG keeps its numbers with the highest byte first: 0, 0, 1, 64 is 256 + 64 = 320. The casts
    // to unsigned char keep bytes from 128 up from turning negative. In a PNG that has loaded, the
    // width is at byte 16 and the height at byte 20.
    const auto be32 = [&](size_t at) {
        return static_cast<int>((static_cast<unsigned char>(png[at]) << 24) |
                                (static_cast<unsigned char>(png[at + 1]) << 16) |
                                (static_cast<unsigned char>(png[at + 2]) << 8) |
                                static_cast<unsigned char>(png[at + 3]));
    };
    const bool ok = image->w == be32(16) && image->h == be32(20);
    SDL_FreeSurface(image);
    return ok;
}

void storagefailure(httplib::Response& res) {
    refuse(res, 500, "storage", "the server's storage failed; try again later");
}

// The part shared by a single level and a list entry; the route for one level adds `ld` and `map`.
// Without a thumbnail the key is left out.
Json levelentry(const StoredLevel& L) {
    Json j = {{"code", L.code},         {"name", L.name},       {"author", L.author},
              {"subtitle", L.subtitle}, {"tagline", L.tagline}, {"wins", L.wins}};
    if (!L.thumbnail.empty()) j["thumbnail"] = base64encode(L.thumbnail);
    return j;
}

void upload(LevelStore& store, RateLimit& uploads, const httplib::Request& req,
            httplib::Response& res) {
    // Comes before the body is parsed, so an upload refused later for its content has used up a
    // token too.
    if (!uploads.allow(req.remote_addr))
        return refuse(res, 429, "too_many_requests", "too many uploads, try again later");
    const auto body = jsonbody(req, res);
    if (!body) return;
    const auto ld = body->find("ld"), map = body->find("map");
    if (ld == body->end() || map == body->end() || !ld->is_string() || !map->is_string())
        return refuse(res, 400, "bad_request", "an upload holds the level file and its map");
    std::string thumbnail;
    if (const auto t = body->find("thumbnail"); t != body->end()) {
        if (!t->is_string()) return refuse(res, 400, "bad_request", "the thumbnail is base64");
        const std::string& b64 = t->get_ref<const std::string&>();
        // Base64 turns 3 bytes into 4 characters, and the 4 extra allow for rounding and padding:
        // a limit of 3001 bytes gives 4001 + 4 = 4005, and 3001 bytes take 4004. This stops an
        // oversized text before it is decoded; the exact size is checked afterwards.
        if (b64.size() > SHARE_MAX_THUMBNAIL_BYTES * 4 / 3 + 4)
            return refuse(res, 413, "thumbnail_too_large", "the thumbnail is too big");
        auto png = base64decode(b64);
        if (!png) return refuse(res, 400, "bad_request", "the thumbnail is not base64");
        if (png->size() > SHARE_MAX_THUMBNAIL_BYTES)
            return refuse(res, 413, "thumbnail_too_large", "the thumbnail is too big");
        // The cheaper look at the bytes comes first, and decodes runs only on what passes it.
        if (!isthumbnail(*png) || !decodes(*png))
            return refuse(res, 422, "bad_thumbnail", "the thumbnail is not a PNG of its size");
        thumbnail = std::move(*png);
    }
    std::string error, why;
    // On nullopt `error` holds the id sent to the client and `why` the message; "too_large" is the
    // one id answered with 413.
    const auto info = checksharedlevel(ld->get_ref<const std::string&>(),
                                       map->get_ref<const std::string&>(), error, why);
    if (!info) return refuse(res, error == "too_large" ? 413 : 422, error, why);
    const auto code = store.add(*info, ld->get_ref<const std::string&>(),
                                map->get_ref<const std::string&>(), thumbnail);
    if (!code) return storagefailure(res);
    answer(res, 201, {{"code", *code}});
}

// One route: a method and a path pattern.
struct Route {
    std::string method;
    std::regex path;
    std::function<void(const httplib::Request&, httplib::Response&)> handle;
};

// The handlers keep references to the store and the upload limit, so both have to outlive the
// table; serve declares them before it.
std::vector<Route> routes(LevelStore& store, RateLimit& uploads) {
    const std::string api = SHARE_API;
    std::vector<Route> out;
    const auto add = [&](const char* method, const std::string& path, auto handle) {
        // The patterns are compiled once here and reused for each request.
        out.push_back({method, std::regex(path), handle});
    };
    add("GET", api, [&store](const httplib::Request&, httplib::Response& res) {
        answer(res, 200,
               {{"server", "rulegrid"}, {"protocol", SHARE_PROTOCOL}, {"levels", store.levels()}});
    });
    add("POST", api + "/levels",
        [&store, &uploads](const httplib::Request& req, httplib::Response& res) {
            upload(store, uploads, req, res);
        });
    // [^/]+ stops at a slash, so this pattern does not also take the paths ending in /win or
    // /report, and the order of the routes does not matter.
    add("GET", api + "/levels/([^/]+)",
        [&store](const httplib::Request& req, httplib::Response& res) {
            const auto code = pathcode(req, res);
            if (!code) return;
            bool failed = false;
            const auto L = store.get(*code, failed);
            if (failed) return storagefailure(res);
            if (!L) return refuse(res, 404, "unknown_code", "no level has this code");
            Json j = levelentry(*L);
            j["ld"] = L->ld;
            j["map"] = L->map;
            answer(res, 200, j);
        });
    add("GET", api + "/featured", [&store](const httplib::Request& req, httplib::Response& res) {
        int page = 0;
        if (req.has_param("page")) {
            const std::string v = req.get_param_value("page");
            // The whole value has to be a number: "3x" stops before its end, an empty value gives
            // an error, and "-1" parses but is below 0.
            const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), page);
            if (ec != std::errc{} || end != v.data() + v.size() || page < 0 || page > 1000000)
                return refuse(res, 400, "bad_request", "a page is a number from 0");
        }
        bool failed = false;
        auto [levels, pages] = store.featured(page, failed);
        if (failed) return storagefailure(res);
        Json list = Json::array();
        for (const StoredLevel& L : levels)
            list.push_back(levelentry(L));
        answer(res, 200, {{"page", page}, {"pages", pages}, {"levels", list}});
    });
    add("POST", api + "/levels/([^/]+)/win",
        [&store](const httplib::Request& req, httplib::Response& res) {
            const auto code = pathcode(req, res);
            if (!code) return;
            bool failed = false;
            const auto wins = store.win(*code, req.remote_addr, failed);
            if (failed) return storagefailure(res);
            if (!wins) return refuse(res, 404, "unknown_code", "no level has this code");
            answer(res, 200, {{"code", *code}, {"wins", *wins}});
        });
    add("POST", api + "/levels/([^/]+)/report",
        [&store](const httplib::Request& req, httplib::Response& res) {
            const auto code = pathcode(req, res);
            if (!code) return;
            std::string reason;
            // A report may come without a body or without a reason; the reason is then stored as
            // empty text.
            if (!req.body.empty()) {
                const auto body = jsonbody(req, res);
                if (!body) return;
                if (const auto r = body->find("reason"); r != body->end()) {
                    if (!r->is_string() ||
                        r->get_ref<const std::string&>().size() > SHARE_MAX_TEXT_BYTES)
                        return refuse(res, 400, "bad_request", "a reason is a short text");
                    reason = r->get<std::string>();
                }
            }
            bool failed = false;
            const auto reports = store.report(*code, req.remote_addr, reason, failed);
            if (failed) return storagefailure(res);
            if (!reports) return refuse(res, 404, "unknown_code", "no level has this code");
            answer(res, 200, {{"code", *code}, {"reports", *reports}});
        });
    return out;
}

// Answers a whole request: the address's request limit first, then its route; whatever else
// is asked gets a JSON answer too, so a client never guesses.
void dispatch(const std::vector<Route>& table, RateLimit& requests, httplib::Request& req,
              httplib::Response& res) {
    // Comes before the route lookup, so requests for unknown paths count as well.
    if (!requests.allow(req.remote_addr))
        return refuse(res, 429, "too_many_requests", "too many requests, try again later");
    for (const Route& r : table) {
        // regex_match writes the groups into the request, where pathcode reads them; they point
        // into req.path, which must not change before the handler is done. A known path asked with
        // another method matches no route and gets the 404.
        if (r.method != req.method || !std::regex_match(req.path, req.matches, r.path)) continue;
        return r.handle(req, res);
    }
    refuse(res, 404, "not_found", "the server cannot answer this request");
}

// The answer to a request the front refuses before any route sees it; the connection closes.
std::string refusal(int status) {
    const char* id = status == 408   ? "timeout"
                     : status == 413 ? "too_large"
                     : status == 414 ? "uri_too_long"
                     : status == 431 ? "headers_too_large"
                     : status == 429 ? "too_many_requests"
                     : status == 503 ? "busy"
                                     : "bad_request";
    const Json body = {{"error", id}, {"message", "the server cannot answer this request"}};
    return httpanswer(status, "application/json", body.dump(), false);
}

bool number(const std::string& text, double& out) {
    // The text must be used up to its end, so "20x" fails. from_chars also reads "inf" and "nan",
    // which isfinite turns away.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc{} && end == text.data() + text.size() && std::isfinite(out) && out >= 0;
}

std::optional<ServeOptions> parseoptions(const std::vector<std::string>& args) {
    ServeOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Options come in pairs of name and value, so a name in last place has no value to read.
        // When an option is given twice, the later value holds.
        if (i + 1 >= args.size()) {
            fail("\"" + a + "\" wants a value or is unknown");
            return std::nullopt;
        }
        const std::string& v = args[++i];
        double n = 0;
        if (a == "--port") {
            // The range is tested before the cast to int, which would be undefined for a huge
            // value. The last test turns away fractions such as 80.5.
            if (!number(v, n) || n > 65535 || n != static_cast<int>(n)) {
                fail("--port wants a port number 0 to 65535, not \"" + v + "\"");
                return std::nullopt;
            }
            o.port = static_cast<int>(n);
        } else if (a == "--db") {
            o.db = v;
        } else if (a == "--listen") {
            o.listen = v;
        } else if (a == "--feature") {
            o.feature = v;
        } else if (a == "--tagline") {
            o.tagline = v;
        } else if (a == "--rate" || a == "--upload-rate") {
            if (!number(v, n)) {
                fail(a + " wants a number from 0, not \"" + v + "\"");
                return std::nullopt;
            }
            (a == "--rate" ? o.rate : o.uploadrate) = n;
        } else {
            fail("unknown argument \"" + a + "\"");
            return std::nullopt;
        }
    }
    return o;
}

// In the player folder, made when it is not there yet.
std::string defaultdb() {
    const std::string folder = engine().options.user_root;
    std::error_code ec;
    // The error code keeps a failure here from throwing; opening the database then reports it.
    std::filesystem::create_directories(folder, ec);
    return folder + "/levelserver.db";
}

int featurelevel(LevelStore& store, const ServeOptions& o) {
    // The checks run before the store is touched. Exit status 2 stands for unusable input, 1 for a
    // level that could not be featured.
    if (!islevelcode(*o.feature)) return fail("\"" + *o.feature + "\" is not a level code");
    if (o.tagline.size() > SHARE_MAX_TEXT_BYTES) return fail("the tagline is too long");
    // The same rule as an uploaded level's texts: no control characters.
    for (const unsigned char ch : o.tagline)
        if (ch < 0x20 || ch == 0x7f) return fail("the tagline holds a control character");
    if (!store.feature(*o.feature, o.tagline)) {
        std::fprintf(stderr, "rulegrid serve: no level has the code %s\n", o.feature->c_str());
        return 1;
    }
    std::fprintf(stderr, "rulegrid serve: %s is featured\n", o.feature->c_str());
    return 0;
}

} // namespace

// Returns 2 for bad options or a failed start, 1 when the front ends in failure, and 0 after a
// normal stop.
int serve(const std::vector<std::string>& args) {
    const auto parsed = parseoptions(args);
    if (!parsed) return 2;
    ServeOptions o = *parsed;
    // Has to come before engine_reset: the default path is read from the engine's present
    // user_root, which the options below replace with the data folder.
    if (o.db.empty()) o.db = defaultdb();
    // The game's readers check uploads against the shipped object catalogue. The server
    // neither reads the player's folder (no player mods run here) nor writes into it.
    EngineOptions eo;
    eo.user_root = eo.data_root;
    eo.log_to_stderr = false;
    eo.write_user_files = false;
    eo.record_calls = false;
    engine_reset(eo);
    engine_boot();

    LevelStore store;
    std::string error;
    if (!store.open(o.db, error)) return fail(error);
    // Leaves before the integrity check and the signal setup, which matter only to a running
    // server.
    if (o.feature) return featurelevel(store, o);
    // A damaged or read-only file is said at once, not found out by the players.
    const std::string found = store.check();
    if (found != "ok")
        std::fprintf(stderr, "rulegrid serve: %s: the integrity check found: %s\n", o.db.c_str(),
                     found.c_str());

    // SIGINT and SIGTERM stop the server from a thread of its own; every thread the server
    // starts inherits the blocked signals.
    sigset_t stopsignals;
    sigemptyset(&stopsignals);
    sigaddset(&stopsignals, SIGINT);
    sigaddset(&stopsignals, SIGTERM);
    // Has to come before the front and the stopper start threads, as a thread inherits the mask of
    // the one that makes it. An unblocked thread would take the signal and end the process without
    // an orderly stop.
    pthread_sigmask(SIG_BLOCK, &stopsignals, nullptr);

    // Two seconds' worth may come at once: 20 a second allow 40.
    RateLimit requests(o.rate, o.rate * 2);
    // Given per minute, kept per second: 20 become 1/3 a second with 10 at once. The floor of 1
    // matters for a rate such as 1 a minute, where a burst of 0.5 would never hold a whole token.
    RateLimit uploads(o.uploadrate / 60.0, std::max(1.0, o.uploadrate / 2));
    const std::vector<Route> table = routes(store, uploads);
    HttpLimits limits;
    limits.body_bytes = SHARE_MAX_REQUEST_BYTES;
    // Declared after the table and the limits its callback refers to, so it is destroyed before
    // them.
    HttpFront front(
        limits,
        [&](httplib::Request& req, httplib::Response& res) { dispatch(table, requests, req, res); },
        refusal);
    int port = 0;
    if (!front.listen(o.listen, o.port, port, error)) return fail(error);
    // Standard output carries just the port actually in use, for a program that starts the server
    // with --port 0; messages go to standard error. The flush is needed because output to a pipe
    // is buffered.
    std::printf("%d\n", port);
    std::fflush(stdout);
    std::fprintf(stderr, "rulegrid serve: listening on %s:%d, levels in %s\n", o.listen.c_str(),
                 port, o.db.c_str());

    std::atomic<bool> listening{true};
    std::thread stopper([&] {
        int sig = 0;
        while (listening) {
            // Waits 0.2 s at a time instead of without end, so the thread also sees `listening`
            // turn false when run() returns without a signal.
            timespec wait{0, 200'000'000};
            siginfo_t info;
            sig = sigtimedwait(&stopsignals, &info, &wait);
            if (sig == SIGINT || sig == SIGTERM) break;
        }
        // Reached on both ways out of the loop: after a signal it makes run() return, otherwise
        // run() has already returned.
        front.stop();
    });
    const bool ok = front.run();
    // Set before the join, or the stopper would go on waiting for a signal and the join would not
    // return.
    listening = false;
    stopper.join();
    return ok ? 0 : 1;
}

} // namespace rg
