// The editor's palette actions by name and the palette's part of the headless state.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace rg {

// Runs a palette action: "add" NAME, "remove" NAME, "rename" OLD:NEW, "colour" and
// "acolour" NAME:COLUMN:ROW, "autoadd" TEXT, "autopick" TEXT, "dopairs", "menu" NAME[:EXTRA].
// Whether it was done (a refusal writes one log line); nothing for another action.
std::optional<bool> objectlist_action(const std::string& action, const std::string& arg);

// The palette in order: [{"name", "object", "tile": [column, row], "pair"}], pair null for
// an entry without a partner.
nlohmann::json palettejson();

} // namespace rg
