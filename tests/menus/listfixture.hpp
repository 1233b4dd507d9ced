// Reading back what the editor's list menus drew: the top menu's cursor rows, the texts of a
// letter group, the shown button of a function id, and typing into the open text entry.
#pragma once

#include "engine/buttons.hpp"
#include "engine/engine.hpp"
#include "engine/run_menu.hpp"
#include "host/browser.hpp"
#include "host/buttons.hpp"
#include "level/editor_constants.hpp"
#include "menus/menu.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace rg::listtest {

using Rows = std::vector<std::vector<std::string>>;

// The top menu's cursor grid as function ids.
inline Rows rows() {
    Rows out;
    const CursorGrid* grid = menudata_grid(currentmenu(), currentedition());
    if (!grid) return out;
    for (const CursorRow& r : *grid) {
        out.emplace_back();
        for (const CursorCell& c : r.cells)
            out.back().push_back(c.func);
    }
    return out;
}

// The texts drawn in the host font for a letter group.
inline std::vector<std::string> texts(const std::string& group) {
    std::vector<std::string> out;
    for (ObjectId id : engine().objects.ids(ObjectKind::Special))
        if (const ObjectRecord* r = getobject(id);
            r && r->className == "Hud_customtext" && r->strings[2] == group)
            out.push_back(r->strings[1]);
    return out;
}

inline bool shows(const std::vector<std::string>& all, const std::string& text) {
    return std::find(all.begin(), all.end(), text) != all.end();
}

// The shown button of a function id (a covered menu's buttons are hidden).
inline const ObjectRecord* button(const std::string& func) {
    for (ObjectId id : host_getbutton(func))
        if (const ObjectRecord* r = getobject(id); r && r->visible) return r;
    return nullptr;
}

inline bool press(const std::string& func) {
    const ObjectRecord* b = button(func);
    return b && engine_pressbutton(b->fixed);
}

// Text typed into the open text entry (type:TEXT).
inline void type(const std::string& text) {
    ASSERT_TRUE(host_browser_asking());
    g_menuhost.textentry(text);
}

inline std::string readfile(const std::filesystem::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace rg::listtest
