// The editor's palette actions by name and the palette's part of the headless state.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace rg {

// The title of the question that asks for the words to pick by name.
inline constexpr const char* AUTOPICK_QUESTION = "namegiving_editor_autopick";

// Runs a palette action: "add" NAME, "remove" NAME, "rename" OLD:NEW, "colour" and
// "acolour" NAME:COLUMN:ROW, "autoadd" TEXT, "autopick" TEXT (without TEXT the words are
// asked for, and the typed answer is picked), "dopairs", "menu" NAME[:EXTRA].
// Whether it was done (a refusal writes one log line); nothing for another action.
std::optional<bool> objectlist_action(const std::string& action, const std::string& arg);

// The palette in order: [{"name", "object", "tile": [column, row], "pair"}], pair null for
// an entry without a partner.
nlohmann::json palettejson();

} // namespace rg
