// Headless editing: `rulegrid run --edit [LEVEL] --keys ... [--json]`.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace rg {

// One key of an editing run.
struct EditKey {
    enum class Kind { Cell, Action, Brush, Play, Menu } kind = Kind::Play;
    std::string text; // the key as given
    std::string name; // action, brush name or play key
    std::string arg;  // what follows the action's name, the brush's facing
    int x = 0, y = 0; // cell:X:Y
};

// Parses "cell:3:4,brush:vazu:right,ed:place"; on a key of no known form fills error.
std::optional<std::vector<EditKey>> parseeditkeys(const std::string& text, std::string& error);
// Plays one key on the editor (or on the level under test play).
void playeditkey(const EditKey& key);
// A menu other than the editing screen stands on top: the directions move its cursor.
bool editor_menuontop();
// A menu key (select, escape, type:TEXT, click:PX:PY) while editing; false when it does
// nothing there.
bool editor_menukey(const std::string& key);
// The editor's part of the JSON state.
nlohmann::json editorjson();
// The whole state of an editing run, in the shape of `rulegrid run --json` with the
// editor's fields added.
nlohmann::json editstatejson(int keysplayed);
// The command: the arguments after "run". Returns the exit code.
int run_edit(const std::vector<std::string>& args);

} // namespace rg
