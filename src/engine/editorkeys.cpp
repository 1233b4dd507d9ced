#include "engine/editorkeys.hpp"

namespace rg {

std::optional<std::pair<std::string, std::string>> editorkeys_action(const std::string& key,
                                                                     bool shift, bool ctrl) {
    struct Binding {
        const char* key;
        bool shift, ctrl;
        const char* action;
    };
    // Pick by name waits for typed words: its key is a Ctrl one, which types no letter into
    // the question it opens.
    static const Binding BINDINGS[] = {
        {"K", false, false, "lock"},
        {"Delete", false, true, "deleteall"},
        {"Backspace", false, true, "deleteall"},
        {"F", false, true, "autopick"},
    };
    for (const Binding& b : BINDINGS)
        if (key == b.key && shift == b.shift && ctrl == b.ctrl)
            return std::pair<std::string, std::string>{b.action, ""};
    return std::nullopt;
}

} // namespace rg
