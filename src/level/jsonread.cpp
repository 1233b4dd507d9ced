/*
 * Measures nesting with a flat scan of the text before handing it to the parser, so deep input is
 * turned away while no value exists yet. The scan checks no grammar: a text it lets through can
 * still fail to parse.
 */
#include "level/jsonread.hpp"

namespace rg {

int jsondepth(std::string_view text, int limit) {
    int depth = 0, deepest = 0;
    bool instring = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (instring) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                instring = false;
            continue;
        }
        if (c == '"') {
            instring = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            if (deepest > limit) return deepest;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

nlohmann::json parsejson(std::string_view text, const nlohmann::json::parser_callback_t& cb,
                         std::string* why) {
    if (jsondepth(text) > JSON_MAX_DEPTH) {
        if (why) *why = "nested deeper than " + std::to_string(JSON_MAX_DEPTH) + " levels";
        return nlohmann::json::value_t::discarded;
    }
    nlohmann::json j = nlohmann::json::parse(text, cb, false);
    if (j.is_discarded() && why) *why = "not valid JSON";
    return j;
}

} // namespace rg
