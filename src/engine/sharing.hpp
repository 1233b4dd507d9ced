// The game's client of the level server: the protocol's limits and checks shared with the
// server, a synchronous client that any thread may use, and the host's side of the sharing
// screens: requests run in a worker thread while the frame driver keeps drawing, and a
// finished request is taken up by the frame driver (sharing_frame) on the game's thread.
// The protocol is described in docs/sharing.md.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rg {

// ---- The protocol --------------------------------------------------------------------------

inline constexpr int SHARE_PROTOCOL = 1;
inline constexpr const char* SHARE_API = "/api/1";
// Limits of an upload; the server refuses more and the client does not send it.
inline constexpr size_t SHARE_MAX_LEVEL_BYTES = 256 << 10;    // the ".ld" text
inline constexpr size_t SHARE_MAX_MAP_BYTES = 256 << 10;      // the ".l" text
inline constexpr size_t SHARE_MAX_THUMBNAIL_BYTES = 64 << 10; // the PNG, before base64
inline constexpr int SHARE_MAX_THUMBNAIL_SIDE = 1024;         // pixels
inline constexpr size_t SHARE_MAX_TEXT_BYTES = 100;           // name, author, subtitle, tagline
// A whole request body (the upload's JSON, base64 thumbnail included).
inline constexpr size_t SHARE_MAX_REQUEST_BYTES = 1 << 20;
// A whole answer: a fetched level at its limits, escaped, or a featured page of thumbnails.
inline constexpr size_t SHARE_MAX_ANSWER_BYTES = 4 << 20;
inline constexpr int SHARE_FEATURED_PAGE_SIZE = 6;

std::string base64encode(std::string_view bytes);
// Strict: only the standard alphabet with its padding; nullopt for anything else.
std::optional<std::string> base64decode(std::string_view text);
// A PNG no larger than the thumbnail limits.
bool isthumbnail(const std::string& png);

// What the sharing screens show of a level, from its level file.
struct SharedLevelInfo {
    std::string name, author, subtitle;
};
// Checks a shared level with the game's own readers (the game must be started: tiles are
// resolved through the object catalogue): the level file and map parse, stay within the
// limits, carry no control characters, and every name that becomes a file name is a safe
// one. On failure error holds an error id of the protocol and a line saying why.
std::optional<SharedLevelInfo> checksharedlevel(const std::string& ld, const std::string& map,
                                                std::string& error, std::string& why);

// A typed code made well-formed: upper-cased, the dash put in as the code entry does;
// nullopt when the result is no level code.
std::optional<std::string> normalisecode(const std::string& typed);

// ---- The synchronous client ----------------------------------------------------------------

struct ShareConnection {
    std::string server; // "http://HOST[:PORT]"
    // The whole request, from the name lookup to the last byte of the answer, its headers
    // included.
    std::chrono::milliseconds timeout{10000};
    std::chrono::milliseconds connect_timeout{3000};
    // Set from another thread, ends the request at once ("cancelled").
    std::shared_ptr<std::atomic<bool>> cancelled;
};

// The most header lines, and bytes of the status line and headers together, that the client
// takes of an answer before it gives up on it ("too_large").
inline constexpr size_t SHARE_MAX_ANSWER_HEADERS = 64;
inline constexpr size_t SHARE_MAX_ANSWER_HEAD_BYTES = 16 << 10;

enum class ShareOp { Upload, Fetch, Featured, Win, Report };

struct SharedLevel {
    std::string code, name, author, subtitle;
    std::string ld, map;   // exactly as uploaded
    std::string thumbnail; // PNG bytes, "" when none
    int wins = 0;
};

struct FeaturedEntry {
    std::string code, name, author, subtitle, tagline;
    std::string thumbnail; // PNG bytes, "" when none
    int wins = 0;
};

struct FeaturedPage {
    int page = 0, pages = 0;
    std::vector<FeaturedEntry> levels;
};

// The outcome of one request. On failure `error` holds the short error code shown on the
// fail screens: one of the client's own ("no_server", "bad_server", "bad_code", "refused",
// "timeout", "too_large", "bad_answer", "bad_level", "no_level", "io", "busy") or the
// server's error id ("unknown_code", "level_does_not_parse", "unsafe_name",
// "thumbnail_too_large", ...).
struct ShareResult {
    ShareOp op = ShareOp::Fetch;
    bool ok = false;
    std::string error;
    std::string code;      // upload: the code given; the others: the code asked about
    SharedLevel level;     // fetch
    FeaturedPage featured; // featured
    int count = 0;         // win: wins of the level; report: reports of the level
    std::string why;       // a failure of the connection or the answer: a line for the log
};

ShareResult share_upload(const ShareConnection& c, const std::string& ld, const std::string& map,
                         const std::string& thumbnail);
// The code is checked first: a code of the wrong form makes no request.
ShareResult share_fetch(const ShareConnection& c, const std::string& code);
ShareResult share_featured(const ShareConnection& c, int page);
ShareResult share_win(const ShareConnection& c, const std::string& code);
ShareResult share_report(const ShareConnection& c, const std::string& code,
                         const std::string& reason = "");

// ---- The host's side of the sharing screens --------------------------------------------------

// Drops every request (waiting for running ones, each bounded by its timeout) and all
// downloaded state.
void sharing_reset();
// The server named on the command line (--server URL); it stands over the settings' server.
void sharing_setserver(const std::string& url);
// The server in use: --server, else key "server" of section "sharing" of the settings; "".
std::string sharing_server();
// The total deadline of every request (10 s; tests shorten it).
void sharing_settimeout(std::chrono::milliseconds timeout);

// The window code renders the level's thumbnail offscreen at upload: it gets the level file
// name in the current pack and returns PNG bytes ("" for none). Called on the game's thread.
using ThumbnailRenderer = std::function<std::string(const std::string& level)>;
void sharing_setthumbnailrenderer(ThumbnailRenderer render);

// Requests. Each returns false, and leaves its failure for sharing_frame, when it cannot
// start (no server, a bad code, the level's files missing); a newer featured request drops
// the result of an older one.
bool sharing_upload(const std::string& level); // a level file of the current pack
bool sharing_fetch(const std::string& typedcode);
bool sharing_featured(int page);
bool sharing_win(const std::string& code);
bool sharing_report(const std::string& code);
// Whether a request is still running (one that was dropped does not count).
bool sharing_busy();
// Drops the running requests of a kind, as when the player leaves their wait screen: each
// ends at once, and whatever it brings is never taken up (no file, no history, no result).
void sharing_drop(ShareOp op);

// Called by the frame driver every frame: takes up finished requests on the game's thread.
// A failure of the connection or the answer is said in one line of the log. A finished upload adds
// its code to the history "get_u"; a fetched level is checked, goes to the temporary level with its
// code stored and joins the history "get_d"; a featured page becomes what host_getlevelcount,
// host_getpagecount and host_getlistlevel answer, its thumbnails go to "Data/Temp/" under their
// codes and generaldata2 PAGECOUNT takes the page count; a failure puts its error code in editor2
// ERRORCODE.
void sharing_frame();
// The latest results taken up by sharing_frame, oldest first, handed over once (the host
// opens the matching screen from them).
std::vector<ShareResult> sharing_takeresults();
// Runs sharing_frame until no request is running or the wait is over (headless runs).
bool sharing_wait(std::chrono::milliseconds most);

// The level last fetched: its info for the found and saved screens, and its code.
std::optional<SharedLevel> sharing_fetched();
// Plays the fetched level without saving it (the temporary level), its code as the current
// level's online code (generaldata4 LEVEL_DATABASEID); false when there is none to play.
// Its first win is then recorded on the server by the frame driver.
bool sharing_playfetched();
// Saves the fetched level into the player folder's pack "levels" under its code as the
// file name (after the safe-name check); the level file name, or nullopt.
std::optional<std::string> sharing_savefetched();
// The online code stored in a level file of the current pack ("" when none), read without
// binding the level store.
std::string sharing_levelcode(const std::string& level);
// Plays a saved online level of the pack "levels" (a level file named by its code), its code
// as the current level's online code; false when it is not there or does not read.
bool sharing_playsaved(const std::string& code);
// The level just built plays as the online level of its file's code when that is a level
// code (its report offered, its first win sent and marked); any other code makes it no
// online level, so a code played before does not stay with it.
void sharing_playsonline(const std::string& code);

// Called with every result sharing_frame takes up, on the game's thread, instead of keeping
// it for sharing_takeresults (the sharing screens answer results as they come). An empty
// handler keeps them again; sharing_reset drops the handler.
using ShareResultHandler = std::function<void(const ShareResult&)>;
void sharing_setresulthandler(ShareResultHandler handler);

// The online marks of a level code as kept in the save store's section "levels_won": under
// the code a record id, under the record id "won,bonus,end,done,converted".
inline constexpr const char* ONLINE_MARKS_SECTION = "levels_won";
struct OnlineMarksRecord {
    int won = 0, bonus = 0, end = 0, done = 0, converted = 0;
};
// Binds the save store to the current slot's save file (settings "savegame" "slot", 0 when
// none), where the online marks are kept.
void sharing_bindsave();
// Adds what a play of an online level reached to its record (each field keeps the most
// reached); binds the save store to the current slot's save file. False for a malformed code.
bool sharing_storemarks(const std::string& code, const OnlineMarksRecord& reached);

// The player's copy of a code (the result screen's "copy"): the window hands the text to
// the system's clipboard; the last text copied is kept for headless runs.
using ClipboardWriter = std::function<void(const std::string& text)>;
void sharing_setclipboard(ClipboardWriter writer);
void sharing_copy(const std::string& text);
std::string sharing_copied();

} // namespace rg
