// A started game with the front menus and the pack, slot and custom level screens installed,
// a player folder to fill with packs, levels and slots, and looks at the top menu.
#pragma once

#include "engine/buttons.hpp"
#include "engine/letters.hpp"
#include "engine/progress.hpp"
#include "engine/run_menu.hpp"
#include "engine/run_packs.hpp"
#include "engine/storefile.hpp"
#include "fixture.hpp"
#include "host/buttons.hpp"
#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/stores.hpp"
#include "menus/menu.hpp"
#include "menus/text.hpp"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace rg {

class PackScreens : public SketchTest {
  protected:
    using Strings = std::vector<std::string>;
    void configure(EngineOptions& o) override { o.record_calls = true; }
    void SetUp() override {
        SketchTest::SetUp();
        menu_start();
    }
    // A pack folder of the player's with its pack file ("" for none).
    void pack(const std::string& folder, const std::string& file) {
        if (file.empty())
            std::filesystem::create_directories(user / "Worlds" / folder);
        else
            writeuserfile("Worlds/" + folder + "/world_data.txt", file);
    }
    // The top menu's buttons as function ids, with "-" after a disabled one and "*" after a
    // selected one.
    static Strings buttons() {
        Strings out;
        const auto view = engine_menuview();
        if (!view) return out;
        for (const MenuButtonView& b : view->buttons)
            out.push_back(b.func + (b.disabled ? "-" : "") + (b.selected ? "*" : ""));
        return out;
    }
    static Strings texts(const std::string& group) {
        Strings out;
        for (const ShownText& t : engine_shown_texts())
            if (t.group == group) out.push_back(t.text);
        return out;
    }
    static bool shows(const std::string& group, const std::string& text) {
        for (const std::string& t : texts(group))
            if (lowerletters(t) == lowerletters(text)) return true;
        return false;
    }
    static std::string top() { return currentmenu(); }
    // Presses the shown button of a function id; false when there is none or nothing took it.
    static bool press(const std::string& func) {
        for (ObjectId id : host_getbutton(func))
            if (const ObjectRecord* r = getobject(id); r && r->visible)
                return engine_pressbutton(id);
        return false;
    }
    static void setpage(const std::string& menu, int page) { engine_setmenupage(menu, page); }
    static std::vector<std::vector<std::string>> grid() { return menu_gridrows(); }
    std::string userfile(const std::string& rel) const {
        std::ifstream in(user / rel, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The kinds of the completion icons of a group, in order.
    static std::vector<int> iconkinds(const std::string& group) {
        std::vector<int> kinds;
        for (ObjectId id : host_getbuttongroup(group))
            if (const ObjectRecord* r = getobject(id); r->className == "Hud_completionicon")
                kinds.push_back(static_cast<int>(r->values[ICON_DIRECTION]));
        std::sort(kinds.begin(), kinds.end());
        return kinds;
    }
    size_t alerts() const { return engine().calls.count("host_alert"); }
};

} // namespace rg
