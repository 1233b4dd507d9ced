// The editor's keys in the window for the actions the editing screen has no button for:
// locking a hotbar slot, emptying the whole room and picking words by name. The window asks
// here before its own key table.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace rg {

// The editor action (and its argument) of a key, named as the window names keys ("K",
// "Delete", "F"), with Shift and Ctrl; none for a key this table leaves to the window.
std::optional<std::pair<std::string, std::string>> editorkeys_action(const std::string& key,
                                                                     bool shift, bool ctrl);

} // namespace rg
