// The one way the game and the level server read JSON: refused past a nesting depth before a
// value is built, since copying, printing and comparing a parsed value recurse once a level.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace rg {

// Far deeper than any catalogue, palette or server answer; shallow enough for any stack.
inline constexpr int JSON_MAX_DEPTH = 128;

// The deepest nesting of arrays and objects in a JSON text, strings skipped; stops counting
// once past `limit`.
int jsondepth(std::string_view text, int limit = JSON_MAX_DEPTH);

// nlohmann::json::parse without exceptions: a discarded value for a text that does not parse
// or nests deeper than JSON_MAX_DEPTH. When `why` is given, it says which in a few words.
nlohmann::json parsejson(std::string_view text,
                         const nlohmann::json::parser_callback_t& cb = nullptr,
                         std::string* why = nullptr);

} // namespace rg
