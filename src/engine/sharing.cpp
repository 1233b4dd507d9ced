/*
 * Exchanges levels with a level server: the first part speaks the protocol synchronously in HTTP
 * and JSON, the second runs those calls on worker threads for the game. A request validates its
 * input, gets a connection of its own and becomes a job; sharing_frame polls the jobs, has take
 * store what arrived, and passes the results on to the handler. The jobs, the featured page, the
 * fetched level and the online level being played sit in one state object without a lock, so its
 * functions belong to the game's thread, while workers get copies. A fetched level can be played
 * or saved only after a frame has taken its answer up, because both work from the files written
 * then.
 */
#include "engine/sharing.hpp"

#include "Editor/levelcodes.hpp"
#include "engine/engine.hpp"
#include "engine/httpclient.hpp"
#include "engine/level.hpp"
#include "engine/sketch.hpp"
#include "engine/storefile.hpp"
#include "host/host.hpp"
#include "host/names.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/jsonread.hpp"
#include "level/load.hpp"
#include "level/stores.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <regex>

namespace rg {

// ---- The protocol --------------------------------------------------------------------------

namespace {

// The position of a character is its six-bit value: the encoder indexes this text and the decoder
// searches it, so the order is part of the format. The padding sign is left out and handled apart.
constexpr std::string_view B64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Without the cast, bytes from 0x80 up could be negative where char is signed, and every letter
// outside ASCII would count as a control character.
bool controlchar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f;
}

// With linebreaks set only "\n" is let through; a tab or a carriage return still counts as a
// control character.
bool hascontrol(std::string_view text, bool linebreaks) {
    for (char c : text)
        if (controlchar(c) && !(linebreaks && c == '\n')) return true;
    return false;
}

bool endswith(const std::string& s, std::string_view tail) {
    // The size test has to come first, as the subtraction would wrap around for a text shorter
    // than the tail.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The caller makes sure that four bytes exist from `at` on. The bytes 0, 0, 1, 44 give 1 * 256 +
// 44 = 300.
uint32_t bigendian(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i)
        v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}

// The values of a level file that become file names when the level is played: its music,
// palette and particles, sprites of its object overrides, and the level files its map
// entrances lead to.
std::vector<std::string> filenamevalues(const StoreDocument& ld) {
    std::vector<std::string> out;
    for (const char* key : {"music", "palette", "particles"})
        out.push_back(ld.get("general", key));
    // Object overrides and map entrances are known by how their keys end, since the part before
    // the ending differs from entry to entry.
    for (const std::string& key : ld.keys("tiles"))
        if (endswith(key, "_image")) out.push_back(ld.get("tiles", key));
    for (const std::string& key : ld.keys("levels"))
        if (endswith(key, "file")) out.push_back(ld.get("levels", key));
    for (const std::string& key : ld.keys("specials")) {
        const std::string data = ld.get("specials", key);
        // In "level,cave,3" the next comma is at 10, so 10 - 6 = 4 characters are taken: "cave".
        // With no second comma the length becomes huge and substr takes the rest of the text.
        if (data.rfind("level,", 0) == 0) out.push_back(data.substr(6, data.find(',', 6) - 6));
    }
    // An empty value names no file, so it must not reach the name check of checksharedlevel.
    std::erase(out, "");
    return out;
}

} // namespace

std::string base64encode(std::string_view bytes) {
    std::string out;
    // Four characters for every started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for texts of fewer than two
    // bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t v = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16 |
                           static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        for (int s = 18; s >= 0; s -= 6)
            out.push_back(B64[(v >> s) & 63]);
    }
    // One or two bytes are left over and the missing ones count as zero bits. "M" is 77, so v is
    // 0x4D0000, the first two groups are 19 and 16, and the output is "TQ==".
    if (const size_t rest = bytes.size() - i; rest > 0) {
        uint32_t v = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        if (rest == 2) v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        out.push_back(B64[(v >> 18) & 63]);
        out.push_back(B64[(v >> 12) & 63]);
        out.push_back(rest == 2 ? B64[(v >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

// Strict decoding: a length that is no multiple of four, a line break, a space or misplaced
// padding refuses the whole text. An empty text decodes to an empty string, not to nullopt.
std::optional<std::string> base64decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        uint32_t v = 0;
        int pad = 0;
        for (size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            const bool last = i + 4 == text.size();
            // Padding may stand only in the last group, at its fourth place, or at its third when
            // the fourth is padding too. "TQ==" passes; "T=Q=" fails at its second character.
            if (c == '=' && last && k >= 2 && (k == 3 || text[i + 3] == '=')) {
                ++pad;
                // Padding still shifts by six bits, so that the bytes sit at the same places in v
                // as in a full group.
                v <<= 6;
                continue;
            }
            const size_t p = c == '=' ? std::string_view::npos : B64.find(c);
            if (p == std::string_view::npos || pad > 0) return std::nullopt;
            v = (v << 6) | static_cast<uint32_t>(p);
        }
        // Each padding sign takes one byte off the group: "TQ==" gives v = 0x4D0000 with pad 2,
        // and only 0x4D is kept.
        out.push_back(static_cast<char>((v >> 16) & 0xff));
        if (pad < 2) out.push_back(static_cast<char>((v >> 8) & 0xff));
        if (pad < 1) out.push_back(static_cast<char>(v & 0xff));
    }
    return out;
}

// Judges the bytes by size and header fields and does not decode the picture. The least size of 33
// is 8 bytes of signature, 4 of length, 4 of type, 13 of header data and 4 of checksum, so the
// reads below, which end at offset 23, stay inside.
bool isthumbnail(const std::string& png) {
    // The signature holds no zero byte, so a string built from the plain literal has all eight
    // bytes.
    static const std::string SIGNATURE = "\x89PNG\r\n\x1a\n";
    // The signature, then the header chunk: its length 13, "IHDR", width and height.
    if (png.size() > SHARE_MAX_THUMBNAIL_BYTES || png.size() < 33) return false;
    if (png.compare(0, 8, SIGNATURE) != 0 || bigendian(png, 8) != 13) return false;
    if (png.compare(12, 4, "IHDR") != 0) return false;
    const uint32_t w = bigendian(png, 16), h = bigendian(png, 20);
    return w > 0 && h > 0 && w <= SHARE_MAX_THUMBNAIL_SIDE && h <= SHARE_MAX_THUMBNAIL_SIDE;
}

// Used on both ways, before an upload and after a download. The first rule broken decides: `error`
// gets the id that the protocol and the screens use, `why` a line for people. On success neither
// is changed.
std::optional<SharedLevelInfo> checksharedlevel(const std::string& ld, const std::string& map,
                                                std::string& error, std::string& why) {
    auto refuse = [&](const char* id, std::string line) -> std::optional<SharedLevelInfo> {
        error = id;
        why = std::move(line);
        return std::nullopt;
    };
    // The size limits come before anything that walks or parses the text, so the work on a refused
    // level stays small.
    if (ld.size() > SHARE_MAX_LEVEL_BYTES) return refuse("too_large", "the level file is too big");
    if (map.size() > SHARE_MAX_MAP_BYTES) return refuse("too_large", "the map is too big");
    // Whole files are looked at here, so line breaks are allowed; the parsed values are held to a
    // stricter rule below.
    if (hascontrol(ld, true) || hascontrol(map, true))
        return refuse("level_does_not_parse", "control characters in the level's text");
    // A shared level is a level file with its map, never a sketch.
    if (issketch(ld)) return refuse("level_does_not_parse", "a sketch is not a level file");
    std::optional<LevelSource> level;
    std::string readerror;
    {
        // The readers look at the catalogue of the one engine; requests of the server's
        // threads take turns.
        static std::mutex readers;
        std::lock_guard lock(readers);
        level = readlevelsource("shared.ld", ld, map, readerror);
    }
    if (!level) return refuse("level_does_not_parse", readerror);
    const StoreDocument& doc = level->ld;
    if (doc.sections().empty()) return refuse("level_does_not_parse", "the level file is empty");
    // Once parsed, a section, key or value may hold no line break either, although the raw text
    // passed with them.
    for (const std::string& section : doc.sections())
        for (const std::string& key : doc.keys(section))
            if (hascontrol(section, false) || hascontrol(key, false) ||
                hascontrol(doc.get(section, key), false))
                return refuse("level_does_not_parse", "control characters in " + section);
    for (const std::string& name : filenamevalues(doc))
        if (!is_safe_name(name) || name.size() > 200)
            return refuse("unsafe_name", "a file name that is not safe: \"" + name + "\"");
    SharedLevelInfo info{doc.get("general", "name"), doc.get("general", "author"),
                         doc.get("general", "subtitle")};
    // Sizes are in bytes, so a name in letters that take several bytes in UTF-8 reaches the limit
    // with fewer characters.
    for (const std::string* t : {&info.name, &info.author, &info.subtitle})
        if (t->size() > SHARE_MAX_TEXT_BYTES)
            return refuse("text_too_long", "the name, author or subtitle is too long");
    return info;
}

// Brings a code typed by a player into the form that islevelcode accepts. Letters are raised by
// hand, so the locale has no say and bytes outside a to z stay as they are; this has to happen
// before the form is judged. A text of more than 16 bytes is refused, not cut.
std::optional<std::string> normalisecode(const std::string& typed) {
    if (typed.size() > 16) return std::nullopt;
    std::string code;
    for (char c : typed)
        code.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    code = sanitizetext(code, 12);
    if (!islevelcode(code)) return std::nullopt;
    return code;
}

// ---- The synchronous client ----------------------------------------------------------------

namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// An empty `error` is the sign of success, and callers read `body` only then. The status stays 0
// when the request failed before an answer came.
struct Answer {
    int status = 0;
    Json body;
    std::string error; // set when there is no usable answer
    std::string why;   // what went wrong with the connection or the answer, for the log
};

// "http://HOST[:PORT]" or https, nothing after it but one "/"; nullopt for any other text.
std::optional<std::string> serverbase(std::string url) {
    // Takes a host name or an address in square brackets and an optional port; a path, a query or
    // a user name makes the match fail. The port has one to five digits, which serveraddress
    // relies on when it converts it.
    static const std::regex FORM(
        R"(^(https?)://([A-Za-z0-9]([A-Za-z0-9.\-]{0,252})|\[[0-9A-Fa-f:.]{2,45}\])(:[0-9]{1,5})?/?$)");
    // The length is limited before the match, whose cost grows with the text.
    if (url.size() > 300 || !std::regex_match(url, FORM)) return std::nullopt;
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}

// The host is kept without the square brackets that a URL puts around an IPv6 address.
struct ServerAddress {
    std::string host;
    int port = 80;
    bool tls = false;
};

// The host and port of a URL that serverbase took.
std::optional<ServerAddress> serveraddress(const std::string& base) {
    ServerAddress a;
    a.tls = base.compare(0, 8, "https://") == 0;
    a.port = a.tls ? 443 : 80;
    std::string rest = base.substr(base.find("://") + 3);
    // An IPv6 address has colons of its own, so only a colon behind the closing bracket starts a
    // port. In "host:8080" there is no bracket, the colon is at 4, and the port is 8080.
    const size_t close = rest.rfind(']');
    const size_t colon = rest.rfind(':');
    if (colon != std::string::npos && (close == std::string::npos || colon > close)) {
        // One to five digits cannot overflow an int or make stoi throw; a number such as 99999
        // gets this far and is refused by the range test below.
        a.port = std::stoi(rest.substr(colon + 1));
        rest.erase(colon);
    }
    if (a.port < 1 || a.port > 65535) return std::nullopt;
    if (!rest.empty() && rest.front() == '[') rest = rest.substr(1, rest.size() - 2);
    a.host = rest;
    return a;
}

// One request with the whole answer bounded in size and time. Error codes for failures of
// the connection; the answer's status and JSON otherwise.
Answer call(const ShareConnection& c, const std::string& method, const std::string& path,
            const std::string& body = "") {
    Answer a;
    // An empty server is told apart from an unusable one, so that the player can be told that none
    // is set.
    if (c.server.empty()) {
        a.error = "no_server";
        return a;
    }
    const auto base = serverbase(c.server);
    const auto address = base ? serveraddress(*base) : std::nullopt;
    if (!address) {
        a.error = "bad_server";
        return a;
    }
    HttpCall h;
    h.host = address->host;
    h.port = address->port;
    h.tls = address->tls;
    h.method = method;
    h.path = path;
    h.body = body;
    if (!body.empty() || method == "POST") h.contenttype = "application/json";
    // One end time for the request, counted from here, while the time allowed for connecting is a
    // span of its own.
    h.deadline = Clock::now() + c.timeout;
    h.connect_timeout = c.connect_timeout;
    h.limits.headbytes = SHARE_MAX_ANSWER_HEAD_BYTES;
    h.limits.headlines = SHARE_MAX_ANSWER_HEADERS;
    h.limits.bodybytes = SHARE_MAX_ANSWER_BYTES;
    // A plain pointer into the shared flag: `c` outlives the call and keeps the flag alive. It is
    // null for a connection made without a flag.
    h.cancelled = c.cancelled.get();
    const HttpOutcome res = http_call(h);
    if (!res.error.empty()) {
        a.error = res.error;
        a.why = c.server + ": " + res.why;
        return a;
    }
    const std::string& text = res.body;
    a.status = res.status;
    // The body is parsed before the status is judged, as a refusal carries its reason in JSON too.
    // An error page that is no JSON object therefore ends as "bad_answer", whatever its status.
    a.body = parsejson(text);
    if (a.body.is_discarded() || !a.body.is_object()) {
        a.error = "bad_answer";
        a.why = c.server + ": the answer is no JSON object";
        return a;
    }
    // Any other status is a failure even with a readable body. A 503 whose "error" is missing, or
    // is more than lower-case letters and underscores, becomes "server_503".
    if (a.status != 200 && a.status != 201) {
        // The server's own error id when it gave a plain one.
        static const std::regex ID("^[a-z_]{1,40}$");
        const auto id = a.body.find("error");
        if (id != a.body.end() && id->is_string() && std::regex_match(id->get<std::string>(), ID))
            a.error = id->get<std::string>();
        else
            a.error = "server_" + std::to_string(a.status);
    }
    return a;
}

// A text field of an answer no longer than `most`, or nullopt.
std::optional<std::string> textfield(const Json& j, const char* key, size_t most) {
    // A text over the limit counts as missing and is not cut, so a required field that is too long
    // makes the caller refuse the answer.
    const auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return std::nullopt;
    std::string s = it->get<std::string>();
    if (s.size() > most) return std::nullopt;
    return s;
}

// A whole number field, or nullopt.
std::optional<int> numberfield(const Json& j, const char* key) {
    const auto it = j.find(key);
    // A number written with a fraction, even 3.0, is no integer to the JSON library and counts as
    // missing.
    if (it == j.end() || !it->is_number_integer()) return std::nullopt;
    const long long v = it->get<long long>();
    // The upper bound lies below the largest 32-bit int, so the cast keeps the value.
    if (v < 0 || v > 1000000000) return std::nullopt;
    return static_cast<int>(v);
}

// An answer's thumbnail: the PNG when it is one, else none.
std::string thumbnailfield(const Json& j) {
    // Base64 needs four characters for three bytes, and the 4 leaves room for the last, padded
    // group: 3000 bytes need 4000 characters and the limit is 4004. A longer text is dropped
    // before it is decoded.
    const auto b64 = textfield(j, "thumbnail", SHARE_MAX_THUMBNAIL_BYTES * 4 / 3 + 4);
    if (!b64) return "";
    auto png = base64decode(*b64);
    return png && isthumbnail(*png) ? *png : "";
}

// Successful results start here as well: callers pass an empty error and then set ok and the data.
ShareResult failed(ShareOp op, std::string error, std::string code = "") {
    ShareResult r;
    r.op = op;
    r.error = std::move(error);
    r.code = std::move(code);
    return r;
}

// A request that had no usable answer: its error and what the log says of it.
ShareResult failed(ShareOp op, const Answer& a, std::string code = "") {
    ShareResult r = failed(op, a.error, std::move(code));
    r.why = a.why;
    return r;
}

// The code goes into the path unescaped, so callers must have passed it through islevelcode first.
std::string levelpath(const std::string& code) {
    return std::string(SHARE_API) + "/levels/" + code;
}

// Win and report: a POST about a code answered with a count.
ShareResult countrequest(ShareOp op, const ShareConnection& c, const std::string& code,
                         const char* what, const Json& body, const char* field) {
    // A malformed code is refused here and costs no connection. A good status is not enough
    // afterwards: without a proper count in `field` the result is "bad_answer".
    if (!islevelcode(code)) return failed(op, "bad_code");
    const Answer a = call(c, "POST", levelpath(code) + "/" + what, body.dump());
    if (!a.error.empty()) return failed(op, a, code);
    const auto n = numberfield(a.body, field);
    if (!n) return failed(op, "bad_answer", code);
    ShareResult r = failed(op, "", code);
    r.ok = true;
    r.count = *n;
    return r;
}

} // namespace

ShareResult share_upload(const ShareConnection& c, const std::string& ld, const std::string& map,
                         const std::string& thumbnail) {
    // Sizes are tested before the Base64 and JSON copies of the texts are made.
    if (ld.size() > SHARE_MAX_LEVEL_BYTES || map.size() > SHARE_MAX_MAP_BYTES ||
        thumbnail.size() > SHARE_MAX_THUMBNAIL_BYTES)
        return failed(ShareOp::Upload, "too_large");
    Json body = {{"ld", ld}, {"map", map}};
    if (!thumbnail.empty()) body["thumbnail"] = base64encode(thumbnail);
    // Text that is not UTF-8 cannot travel in JSON; the level is refused as the server would.
    std::string text;
    try {
        text = body.dump();
    } catch (const Json::exception&) {
        return failed(ShareOp::Upload, "level_does_not_parse");
    }
    const Answer a = call(c, "POST", std::string(SHARE_API) + "/levels", text);
    if (!a.error.empty()) return failed(ShareOp::Upload, a);
    // The code later becomes part of file names and paths, so an answer whose code has another
    // form counts as a failed upload.
    const auto code = textfield(a.body, "code", 9);
    if (!code || !islevelcode(*code)) return failed(ShareOp::Upload, "bad_answer");
    ShareResult r = failed(ShareOp::Upload, "", *code);
    r.ok = true;
    return r;
}

ShareResult share_fetch(const ShareConnection& c, const std::string& code) {
    if (!islevelcode(code)) return failed(ShareOp::Fetch, "bad_code");
    const Answer a = call(c, "GET", levelpath(code));
    if (!a.error.empty()) return failed(ShareOp::Fetch, a, code);
    SharedLevel L;
    const auto got = textfield(a.body, "code", 9);
    const auto ld = textfield(a.body, "ld", SHARE_MAX_LEVEL_BYTES);
    const auto map = textfield(a.body, "map", SHARE_MAX_MAP_BYTES);
    // The code, the level file and the map are required, and the code must be the one asked for,
    // or another level would be stored under this code. The fields below may be missing and then
    // stay empty or 0.
    if (!got || *got != code || !ld || !map) return failed(ShareOp::Fetch, "bad_answer", code);
    L.code = code;
    L.ld = *ld;
    L.map = *map;
    L.name = textfield(a.body, "name", SHARE_MAX_TEXT_BYTES).value_or("");
    L.author = textfield(a.body, "author", SHARE_MAX_TEXT_BYTES).value_or("");
    L.subtitle = textfield(a.body, "subtitle", SHARE_MAX_TEXT_BYTES).value_or("");
    L.wins = numberfield(a.body, "wins").value_or(0);
    L.thumbnail = thumbnailfield(a.body);
    ShareResult r = failed(ShareOp::Fetch, "", code);
    r.ok = true;
    r.level = std::move(L);
    return r;
}

ShareResult share_featured(const ShareConnection& c, int page) {
    // A negative page asks for page 0. The result holds the page number that the server reports,
    // which need not be the one asked for.
    page = std::max(page, 0);
    const Answer a =
        call(c, "GET", std::string(SHARE_API) + "/featured?page=" + std::to_string(page));
    if (!a.error.empty()) return failed(ShareOp::Featured, a);
    const auto got = numberfield(a.body, "page");
    const auto pages = numberfield(a.body, "pages");
    const auto levels = a.body.find("levels");
    // A broken frame or too many entries refuse the whole list, while a broken entry is only
    // skipped below, so a page can come out shorter than the server sent it.
    if (!got || !pages || levels == a.body.end() || !levels->is_array() ||
        levels->size() > SHARE_FEATURED_PAGE_SIZE)
        return failed(ShareOp::Featured, "bad_answer");
    ShareResult r = failed(ShareOp::Featured, "");
    r.ok = true;
    r.featured.page = *got;
    r.featured.pages = *pages;
    for (const Json& e : *levels) {
        if (!e.is_object()) continue;
        const auto code = textfield(e, "code", 9);
        // An entry without a well-formed code could name no file and fetch nothing.
        if (!code || !islevelcode(*code)) continue;
        FeaturedEntry f;
        f.code = *code;
        f.name = textfield(e, "name", SHARE_MAX_TEXT_BYTES).value_or("");
        f.author = textfield(e, "author", SHARE_MAX_TEXT_BYTES).value_or("");
        f.subtitle = textfield(e, "subtitle", SHARE_MAX_TEXT_BYTES).value_or("");
        f.tagline = textfield(e, "tagline", SHARE_MAX_TEXT_BYTES).value_or("");
        f.wins = numberfield(e, "wins").value_or(0);
        f.thumbnail = thumbnailfield(e);
        r.featured.levels.push_back(std::move(f));
    }
    return r;
}

ShareResult share_win(const ShareConnection& c, const std::string& code) {
    // A win carries nothing but its code, which is in the path, so the body is an empty object.
    return countrequest(ShareOp::Win, c, code, "win", Json::object(), "wins");
}

ShareResult share_report(const ShareConnection& c, const std::string& code,
                         const std::string& reason) {
    Json body = Json::object();
    // A reason that is too long, has control characters or is not UTF-8 is left out, and the
    // report is still sent.
    if (!reason.empty() && reason.size() <= SHARE_MAX_TEXT_BYTES && !hascontrol(reason, false))
        body["reason"] = reason;
    // A trial run: dump throws for text that is not UTF-8, and countrequest dumps the body outside
    // any try block.
    try {
        (void)body.dump();
    } catch (const Json::exception&) {
        body = Json::object();
    }
    return countrequest(ShareOp::Report, c, code, "report", body, "reports");
}

// ---- The host's side of the sharing screens --------------------------------------------------

namespace {

// One request under way. The numbers in `seq` rise with each start, which tells an older featured
// request from a newer one.
struct Job {
    uint64_t seq = 0;
    ShareOp op = ShareOp::Fetch;
    std::string levelname; // upload: the name the history shows
    std::future<ShareResult> result;
    // Shared with the worker's copy of the connection: setting it here reaches the HTTP call that
    // is running there.
    std::shared_ptr<std::atomic<bool>> cancelled;
    bool dropped = false; // its result is thrown away when it comes
};

struct SharingState {
    std::optional<std::string> server; // --server
    std::optional<std::chrono::milliseconds> timeout; // set by sharing_settimeout
    ThumbnailRenderer thumbnails;
    std::vector<Job> jobs;
    std::vector<ShareResult> refused; // requests that could not start, for the next frame
    std::vector<ShareResult> results; // taken up, not yet handed to the host
    uint64_t nextseq = 1;
    // The number of the newest featured request; answers to older ones are thrown away. 0 stands
    // for none, as numbering starts at 1.
    uint64_t latestfeatured = 0;
    FeaturedPage featured;
    std::optional<SharedLevel> fetched;
    // The online level being played, until its first win is sent, and what its play
    // reached so far.
    std::string playing;
    OnlineMarksRecord reached;
    // How far watchwin has read into the engine's event list.
    size_t eventsseen = 0;
    std::string copied; // the last code the player copied
};

// Null until something needs it. The frame and the list functions test it and do not create it, so
// a game that shares nothing pays nothing.
std::unique_ptr<SharingState> g_state;
// Kept apart from the state: the screens install them once per start-up.
ShareResultHandler g_handler;
// sharing_reset clears the handler but leaves this writer in place.
ClipboardWriter g_clipboard;

// Creates the state at first use. A reference from here is dead after sharing_reset, so it must
// not be kept between calls.
SharingState& state() {
    if (!g_state) g_state = std::make_unique<SharingState>();
    return *g_state;
}

void bindsettings();

// The deadline of a request: as set, else the settings' (milliseconds), else 10 s.
std::chrono::milliseconds requesttimeout() {
    if (state().timeout) return *state().timeout;
    bindsettings();
    const auto ms = parsenumber(host_read("settings", "sharing", "timeout"));
    // A value outside the range is ignored, not moved to the nearest bound: 50 gives the 10
    // seconds below, while 2500.4 is rounded to 2500.
    if (ms && *ms >= 100 && *ms <= 600000) return std::chrono::milliseconds(std::lround(*ms));
    return std::chrono::milliseconds(10000);
}

ShareConnection connection() {
    ShareConnection c;
    c.server = sharing_server();
    c.timeout = requesttimeout();
    // Connecting may take no longer than the whole request: a timeout of 500 gives 500, the usual
    // 10000 gives 3000.
    c.connect_timeout = std::min(c.timeout, std::chrono::milliseconds(3000));
    // A new flag for each request, so that cancelling one leaves the others running.
    c.cancelled = std::make_shared<std::atomic<bool>>(false);
    return c;
}

// Runs a request on the connection `c` in a worker thread.
template <typename F>
void startjob(ShareOp op, const std::string& levelname, const ShareConnection& c, F work) {
    SharingState& s = state();
    Job job;
    job.seq = s.nextseq++;
    job.op = op;
    job.levelname = levelname;
    job.cancelled = c.cancelled;
    if (op == ShareOp::Featured) s.latestfeatured = job.seq;
    // The launch policy matters: a deferred task would never report ready to the zero wait in
    // sharing_frame, and its job would stay listed for good.
    job.result = std::async(std::launch::async, [op, work = std::move(work)]() {
        // Nothing thrown in the worker may end the game.
        try {
            return work();
        } catch (...) {
            return failed(op, "bad_answer");
        }
    });
    s.jobs.push_back(std::move(job));
}

// The refusal is queued and not reported at once, so a caller meets it in the next frame by the
// same path as an answer from the server. Returning false lets callers write "return refuse(...)".
bool refuse(ShareOp op, const std::string& error, const std::string& code = "") {
    state().refused.push_back(failed(op, error, code));
    return false;
}

// Writes a file of a game path in the player's folder, its folder made first.
bool writegamefile(const std::string& path, const std::string& bytes) {
    const auto file = resolve_game_path(path, true);
    if (!file) return false;
    std::error_code ec;
    // The error code is not looked at: a folder that exists is fine, and one that could not be
    // made shows in the write that follows.
    std::filesystem::create_directories(std::filesystem::path(*file).parent_path(), ec);
    return write_file_atomic(*file, bytes);
}

bool readgamefile(const std::string& path, std::string& out) {
    const auto file = resolve_game_path(path, false);
    return file && read_file(*file, out);
}

// Called ahead of each use of the settings store here, so no function depends on another having
// bound it.
void bindsettings() {
    host_setfile("settings", settingsfilepath());
}

// Without the editor's object, as in a run with no menus, the error still reaches the handler
// through the result.
void seterrorcode(const std::string& error) {
    if (g_load.editor2) g_load.editor2->strings[ERRORCODE] = error;
}

// A fetched level becomes the temporary level, its code stored in it.
bool takefetched(ShareResult& r) {
    // Changes `r` in place: a failure clears ok and sets the error, which take looks at again
    // afterwards.
    std::string error, why;
    const auto info = checksharedlevel(r.level.ld, r.level.map, error, why);
    if (!info) {
        r.ok = false;
        r.error = "bad_level";
        return false;
    }
    // What the level file says stands over what the answer said of it.
    r.level.name = info->name;
    r.level.author = info->author;
    r.level.subtitle = info->subtitle;
    StoreDocument ld = StoreDocument::parse(r.level.ld);
    // From here the file itself carries the code, so a saved copy still tells which online level
    // it is.
    ld.set("general", "levelcode", r.code);
    const std::string base = "Data/Temp/temp";
    if (!writegamefile(base + ".ld", ld.serialize()) || !writegamefile(base + ".l", r.level.map)) {
        r.ok = false;
        r.error = "io";
        return false;
    }
    // The picture is an extra; the level counts as fetched even when this write fails.
    if (!r.level.thumbnail.empty())
        writegamefile("Data/Temp/" + r.code + ".png", r.level.thumbnail);
    // The temporary level was just replaced: a binding of it reads the new file.
    engine().memoryfiles.erase(TEMP_LEVEL_FILE);
    bindsettings();
    addcodetohistory(r.code, r.level.name, "get_d");
    // Set last, once both files are written, because playing and saving read those files and not
    // this copy.
    state().fetched = r.level;
    return true;
}

void takefeatured(const ShareResult& r) {
    SharingState& s = state();
    s.featured = r.featured;
    // Pictures are stored under the level's code, the same name that host_getlistlevel gives out.
    // share_featured has already dropped entries whose code has a wrong form.
    for (const FeaturedEntry& e : s.featured.levels)
        if (!e.thumbnail.empty()) writegamefile("Data/Temp/" + e.code + ".png", e.thumbnail);
    if (g_load.generaldata2) g_load.generaldata2->values[PAGECOUNT] = s.featured.pages;
}

void take(ShareResult r, const std::string& levelname) {
    if (r.ok) {
        switch (r.op) {
        case ShareOp::Upload:
            // The server answers an upload with the code alone, so the name for the history comes
            // from the job.
            bindsettings();
            addcodetohistory(r.code, levelname, "get_u");
            break;
        case ShareOp::Fetch:
            takefetched(r);
            break;
        case ShareOp::Featured:
            takefeatured(r);
            break;
        case ShareOp::Win:
        case ShareOp::Report:
            break;
        }
    }
    // Tested again and not as an else branch, because takefetched can turn a good answer into a
    // failure.
    if (!r.ok) seterrorcode(r.error);
    if (!r.ok && !r.why.empty()) host_print("Level server " + r.why);
    state().results.push_back(std::move(r));
}

} // namespace

// uncalled: the tests drop requests and downloads between cases.
void sharing_reset() {
    // Every flag is set before the first future is destroyed, so the waits for the workers overlap
    // and do not add up.
    if (g_state)
        for (Job& job : g_state->jobs)
            job.cancelled->store(true);
    g_state.reset(); // the futures wait for their requests, which end at once
    g_state = std::make_unique<SharingState>();
    g_handler = nullptr;
}

void sharing_setresulthandler(ShareResultHandler handler) {
    g_handler = std::move(handler);
}

void sharing_setclipboard(ClipboardWriter writer) {
    g_clipboard = std::move(writer);
}

void sharing_copy(const std::string& text) {
    state().copied = text;
    if (g_clipboard) g_clipboard(text);
}

// uncalled: the tests read what the game put on the clipboard.
std::string sharing_copied() {
    return state().copied;
}

void sharing_setserver(const std::string& url) {
    state().server = url;
}

std::string sharing_server() {
    // A server set to an empty text still wins over the settings and makes requests end as
    // "no_server".
    if (state().server) return *state().server;
    bindsettings();
    return host_read("settings", "sharing", "server");
}

// uncalled: the tests shorten the request timeout.
void sharing_settimeout(std::chrono::milliseconds timeout) {
    state().timeout = timeout;
}

void sharing_setthumbnailrenderer(ThumbnailRenderer render) {
    state().thumbnails = std::move(render);
}

bool sharing_upload(const std::string& level) {
    // Both names become part of a path, so they are judged before any file is touched. The files
    // are sent as they stand on the disk.
    const std::string pack = g_load.generaldata ? g_load.generaldata->strings[WORLD] : "";
    if (!is_safe_name(pack) || !is_safe_name(level)) return refuse(ShareOp::Upload, "no_level");
    const std::string base = "Data/Worlds/" + pack + "/" + level;
    std::string ld, map;
    if (!readgamefile(base + ".ld", ld) || !readgamefile(base + ".l", map))
        return refuse(ShareOp::Upload, "no_level");
    std::string error, why;
    const auto info = checksharedlevel(ld, map, error, why);
    if (!info) return refuse(ShareOp::Upload, error);
    // The picture is drawn here, on the calling thread. One that fails the check is left out and
    // the level goes up without it.
    std::string thumbnail = state().thumbnails ? state().thumbnails(level) : "";
    if (!isthumbnail(thumbnail)) thumbnail.clear();
    const ShareConnection c = connection();
    if (c.server.empty()) return refuse(ShareOp::Upload, "no_server");
    // The texts are captured by value, since the worker runs on after this function has returned.
    startjob(ShareOp::Upload, info->name, c,
             [c, ld, map, thumbnail] { return share_upload(c, ld, map, thumbnail); });
    return true;
}

namespace {

// A request about a code: refused before any connection when the code has another form.
template <typename F> bool coderequest(ShareOp op, const std::string& code, F send) {
    // These tests come before startjob: false means that no thread was started, and the reason
    // arrives as a result in the next frame.
    if (!islevelcode(code)) return refuse(op, "bad_code");
    const ShareConnection c = connection();
    if (c.server.empty()) return refuse(op, "no_server", code);
    startjob(op, "", c, [c, code, send] { return send(c, code); });
    return true;
}

} // namespace

bool sharing_fetch(const std::string& typedcode) {
    // Only a fetch takes what a player typed; wins and reports expect a code already in its final
    // form.
    const auto code = normalisecode(typedcode);
    if (!code) return refuse(ShareOp::Fetch, "bad_code");
    return coderequest(ShareOp::Fetch, *code, [](const ShareConnection& c, const std::string& k) {
        return share_fetch(c, k);
    });
}

bool sharing_featured(int page) {
    const ShareConnection c = connection();
    if (c.server.empty()) return refuse(ShareOp::Featured, "no_server");
    startjob(ShareOp::Featured, "", c, [c, page] { return share_featured(c, page); });
    return true;
}

bool sharing_win(const std::string& code) {
    return coderequest(ShareOp::Win, code, [](const ShareConnection& c, const std::string& k) {
        return share_win(c, k);
    });
}

bool sharing_report(const std::string& code) {
    return coderequest(ShareOp::Report, code, [](const ShareConnection& c, const std::string& k) {
        return share_report(c, k);
    });
}

bool sharing_busy() {
    const std::vector<Job>& jobs = state().jobs;
    // Dropped jobs do not count, so this can be false while their workers are still ending.
    return std::any_of(jobs.begin(), jobs.end(), [](const Job& j) { return !j.dropped; });
}

void sharing_drop(ShareOp op) {
    // A job stays listed until its worker ends (a future's destructor would wait for it).
    for (Job& job : state().jobs)
        if (job.op == op) {
            // Both marks are needed: the flag ends a running request early, and `dropped` throws
            // away an answer that had already arrived.
            job.dropped = true;
            job.cancelled->store(true);
        }
}

namespace {

// What the play of an online level reaches is noted as its events come; its first win goes
// to the server once and into the level's online marks.
void watchwin(SharingState& s) {
    const std::vector<std::string>& events = engine().events;
    // The list got shorter, so it was started afresh: with 12 seen and 3 present, reading begins
    // at 0 again.
    if (s.eventsseen > events.size()) s.eventsseen = 0;
    // The win is only noted in the loop and acted on after it, so a bonus in the same batch still
    // gets into the stored record.
    bool won = false;
    for (size_t i = s.eventsseen; i < events.size(); ++i) {
        const std::string& e = events[i];
        if (e == "win")
            won = true;
        else if (e == "bonus")
            s.reached.bonus = 1;
        else if (e == "end" || e == "end_single")
            s.reached.end = 1;
        else if (e == "done" || e == "allisdone" || e == "done_single")
            s.reached.done = 1;
        else if (e == "levelconversion")
            s.reached.converted = 1;
    }
    s.eventsseen = events.size();
    if (!won || s.playing.empty()) return;
    const std::string current =
        g_load.generaldata4 ? g_load.generaldata4->strings[LEVEL_DATABASEID] : "";
    // The player may have gone on to another level since the watch began; its win must not be
    // credited to this code.
    if (current == s.playing) {
        s.reached.won = 1;
        sharing_storemarks(current, s.reached);
        sharing_win(current);
    }
    // Cleared whether or not the win was credited, so a later win in the same play is not sent
    // again.
    s.playing.clear();
}

// Starts watching the play of an online level that has just been built.
void watchplay(SharingState& s, const std::string& code) {
    // Callers have made sure that generaldata4 exists, as this line does not test it.
    g_load.generaldata4->strings[LEVEL_DATABASEID] = code;
    s.playing = code;
    s.reached = {};
    // Starts behind the events already listed, so those of an earlier play do not count. This is
    // why the level must be built before the watch begins.
    s.eventsseen = engine().events.size();
}

// A missing, unreadable or negative field gives 0, so short or damaged records can still be
// merged. The upper bound keeps the cast within an int.
int markfield(const std::vector<std::string>& fields, size_t i) {
    if (i >= fields.size()) return 0;
    const auto v = parsenumber(fields[i]);
    return v && *v > 0 && *v < 1e6 ? static_cast<int>(*v) : 0;
}

} // namespace

void sharing_frame() {
    if (!g_state) return;
    SharingState& s = *g_state;
    // Comes first, so a win that is refused at once, for want of a server say, is reported in this
    // same frame.
    watchwin(s);
    std::vector<ShareResult> refused = std::move(s.refused);
    s.refused.clear();
    for (ShareResult& r : refused)
        take(std::move(r), "");
    // The index moves on only past a job that is still running; after an erase the next job has
    // slid into the same place.
    for (size_t i = 0; i < s.jobs.size();) {
        Job& job = s.jobs[i];
        if (job.result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            ++i;
            continue;
        }
        ShareResult r = job.result.get();
        // With pages asked for as requests 4 and 5, latestfeatured is 5, and the answer to 4 is
        // dropped even when it comes last.
        const bool stale =
            job.dropped || (job.op == ShareOp::Featured && job.seq < s.latestfeatured);
        // Copied before the erase, which ends the life of what `job` refers to.
        const std::string name = job.levelname;
        s.jobs.erase(s.jobs.begin() + static_cast<long>(i));
        if (!stale) take(std::move(r), name);
    }
    // The handler may start new requests: it runs once the list of jobs is walked.
    if (g_handler)
        for (const ShareResult& r : sharing_takeresults())
            g_handler(r);
}

std::vector<ShareResult> sharing_takeresults() {
    std::vector<ShareResult> out = std::move(state().results);
    // A vector that was moved from may hold anything by the language's rules, so it is emptied
    // explicitly.
    state().results.clear();
    return out;
}

// Runs whole frames on the calling thread, handler included, so requests that the handler starts
// are waited for as well. Even a time of 0 gives one frame.
bool sharing_wait(std::chrono::milliseconds most) {
    const auto until = Clock::now() + most;
    for (;;) {
        sharing_frame();
        if (!sharing_busy()) return true;
        if (Clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::optional<SharedLevel> sharing_fetched() {
    return state().fetched;
}

bool sharing_playfetched() {
    SharingState& s = state();
    if (!s.fetched || !g_load.generaldata4) return false;
    const auto file = resolve_game_path(TEMP_LEVEL_FILE, false);
    std::string error;
    // Read back from the temporary files, so what is played has the level code that takefetched
    // put in.
    const auto level = file ? readlevel(*file, error) : std::nullopt;
    if (!level) return false;
    engine_playlevel(*level);
    watchplay(s, s.fetched->code);
    return true;
}

std::string sharing_levelcode(const std::string& level) {
    const std::string pack = g_load.generaldata ? g_load.generaldata->strings[WORLD] : "";
    std::string ld;
    if (!is_safe_name(pack) || !is_safe_name(level) ||
        !readgamefile("Data/Worlds/" + pack + "/" + level + ".ld", ld))
        return "";
    return StoreDocument::parse(ld).get("general", "levelcode");
}

bool sharing_playsaved(const std::string& code) {
    // The code becomes a file name here, so it must pass the name test as well as the form of a
    // code.
    if (!islevelcode(code) || !is_safe_name(code) || !g_load.generaldata4) return false;
    const auto file = resolve_game_path("Data/Worlds/levels/" + code + ".ld", false);
    std::string error;
    auto level = file ? readlevel(*file, error) : std::nullopt;
    if (!level) return false;
    // A single level of the player's folder, whatever folder the reader took it for.
    level->pack = "levels";
    level->level = code;
    engine_playlevel(*level);
    watchplay(state(), code);
    return true;
}

void sharing_playsonline(const std::string& code) {
    if (!g_load.generaldata4) return;
    if (islevelcode(code)) {
        watchplay(state(), code);
        return;
    }
    // A text that is no code marks an offline level: the id is emptied and the watch ends, so its
    // win is not sent.
    g_load.generaldata4->strings[LEVEL_DATABASEID] = "";
    state().playing.clear();
}

void sharing_bindsave() {
    bindsettings();
    // Only slots 0 to 2 exist here; a missing or other value falls back to 0. The settings must be
    // bound first, as the slot is read from them.
    const auto slot = parsenumber(host_read("settings", "savegame", "slot"));
    host_setfile("save",
                 savefilepath(slot && *slot >= 0 && *slot <= 2 ? static_cast<int>(*slot) : 0));
}

bool sharing_storemarks(const std::string& code, const OnlineMarksRecord& reached) {
    if (!islevelcode(code)) return false;
    sharing_bindsave();
    // Marks take two steps: the code leads to a record id, and the id leads to the five marks. An
    // id already stored is kept, so the record stays where it was.
    std::string id = host_read("save", ONLINE_MARKS_SECTION, code);
    // The record's own key never looks like a level code.
    if (id.empty() || islevelcode(id)) id = "marks_" + code;
    const std::vector<std::string> old =
        host_parsestring(host_read("save", ONLINE_MARKS_SECTION, id));
    // The order of these fields is the stored format. Records are read by position and a missing
    // field counts as 0, so a new mark can only go at the end.
    const int fields[5] = {reached.won, reached.bonus, reached.end, reached.done,
                           reached.converted};
    std::string record;
    for (size_t i = 0; i < 5; ++i)
        record += (i ? "," : "") + std::to_string(std::max(fields[i], markfield(old, i)));
    host_store("save", ONLINE_MARKS_SECTION, code, id);
    host_store("save", ONLINE_MARKS_SECTION, id, record);
    return true;
}

std::optional<std::string> sharing_savefetched() {
    const auto& fetched = state().fetched;
    if (!fetched || !islevelcode(fetched->code) || !is_safe_name(fetched->code))
        return std::nullopt;
    // The temporary files are copied, not the level in memory, because only they have the code
    // written in.
    std::string ld, map;
    if (!readgamefile("Data/Temp/temp.ld", ld) || !readgamefile("Data/Temp/temp.l", map))
        return std::nullopt;
    const std::string base = "Data/Worlds/levels/" + fetched->code;
    if (!writegamefile(base + ".ld", ld) || !writegamefile(base + ".l", map)) return std::nullopt;
    // A picture that cannot be written does not make the save fail.
    if (!fetched->thumbnail.empty()) writegamefile(base + ".png", fetched->thumbnail);
    return fetched->code;
}

// ---- The host functions of the featured list -------------------------------------------------

namespace {

// Calls are noted only when the engine is set to record them, and before their result is worked
// out, so a call that finds nothing is recorded too.
void recordcall(const char* fn, std::vector<HostArg> args = {}) {
    Engine& e = engine();
    if (e.options.record_calls) e.calls.add(HostCall{fn, std::move(args)});
}

} // namespace

int host_getlevelcount() {
    recordcall("host_getlevelcount");
    return g_state ? static_cast<int>(g_state->featured.levels.size()) : 0;
}

int host_getpagecount() {
    recordcall("host_getpagecount");
    return g_state ? g_state->featured.pages : 0;
}

OnlineLevel host_getlistlevel(int index) {
    recordcall("host_getlistlevel", {static_cast<double>(index)});
    // Indexes start at 0. One outside the page, or a call before anything was shared, gives an
    // empty entry.
    if (!g_state || index < 0 || index >= static_cast<int>(g_state->featured.levels.size()))
        return {};
    const FeaturedEntry& e = g_state->featured.levels[static_cast<size_t>(index)];
    // The last field names the picture file written by takefeatured and is empty for a level that
    // came without one.
    return {e.code, e.name, e.author, e.subtitle, e.tagline, e.thumbnail.empty() ? "" : e.code};
}

} // namespace rg
