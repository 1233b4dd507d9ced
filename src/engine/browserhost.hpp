// The engine's side of the editor's level lists and theme menus (host/browser.hpp), and the
// start-up hook that puts those menus and the resource list builders into the menu tables.
#pragma once

#include <string>
#include <vector>

namespace rg {

// Adds the installers of the pack chooser, the level list, the resource lists and the theme
// menus; called once per start-up.
void browserhost_register();

// The title of the question a text entry waits to have answered, "" when none waits.
std::string browserhost_question();

// Files the level lists and theme menus wrote or removed since the engine started, as paths
// in the player folder, in order ("-" in front of a removed one).
const std::vector<std::string>& browserhost_written();

} // namespace rg
