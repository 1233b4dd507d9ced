// The turn entry: keys from the host, automatic turns and the play log.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace rg {

struct SyntaxState {
    int last_key = 0;
    std::map<int, int> auto_dir; // player -> key id waiting for the next automatic turn
};
extern SyntaxState g_syntax;

// One game key: a direction or idle moves (or, under automatic turns, waits for the timer);
// restart asks the host to restart; every known key is logged.
void command(const std::string& key, int player = 1);
// The automatic-turn timer: plays one turn per holding LEVEL IS AUTO rule.
void command_auto();
// 1 keeps the current turn, 0 drops it; none counts as 1.
void setundo(std::optional<int> value);
void victory();
// End of a turn: converted empty cells may convert again.
void cleanup();
// A play event for the host's log, when logging is on.
void dolog(const std::string& key, const std::string& etype = "input",
           const std::string& details = "");

} // namespace rg
