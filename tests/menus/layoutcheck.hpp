// Whether what the top menu shows is laid out whole: every visible button, slider bar and
// letter inside the screen, no two buttons over each other, each button's own letters on it,
// and no other letter over a button that shows a label or an icon of its own, nor over a
// slider's bar. Boxes are in screen pixels, measured as the window draws them.
#pragma once

#include "engine/buttons.hpp"
#include "engine/letters.hpp"
#include "host/letters.hpp"
#include "host/object.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace rg::layout {

struct Box {
    double l = 0, t = 0, r = 0, b = 0;
};

inline std::string str(const Box& x) {
    std::ostringstream o;
    o << "[" << x.l << ", " << x.t << " .. " << x.r << ", " << x.b << "]";
    return o.str();
}

// Two boxes share more than a sliver (a pixel of rounding apart).
inline bool overlap(const Box& a, const Box& b) {
    const double slack = 1;
    return a.l < b.r - slack && b.l < a.r - slack && a.t < b.b - slack && b.t < a.b - slack;
}

inline bool inside(const Box& in, const Box& out) {
    const double slack = 1;
    return in.l >= out.l - slack && in.r <= out.r + slack && in.t >= out.t - slack &&
           in.b <= out.b + slack;
}

inline Box boxof(const MenuButtonView& v) {
    return {v.x - v.width / 2, v.y - v.height / 2, v.x + v.width / 2, v.y + v.height / 2};
}

// A letter's glyph about its place: the window draws each one centred there, 16 pixels high
// and about 10 wide.
inline Box letterbox(const ObjectRecord& r) {
    return {r.x - 4, r.y - 7, r.x + 4, r.y + 7};
}

// The visible letters of the menus (the credits' rising lines apart).
inline std::vector<const ObjectRecord*> letters() {
    std::vector<const ObjectRecord*> out;
    Engine& e = engine();
    for (ObjectId id : e.objects.ids(ObjectKind::Special)) {
        const ObjectRecord* r = e.objects.get(id);
        if (r && r->visible && r->className == "Letter" && r->values[LETTER_CREDITS] == 0)
            out.push_back(r);
    }
    return out;
}

// Checks the top menu; `what` names it in the failures.
inline void expectlaidout(const std::string& what) {
    SCOPED_TRACE(what);
    const std::optional<MenuView> v = engine_menuview();
    ASSERT_TRUE(v.has_value());
    ASSERT_FALSE(v->buttons.empty());
    const Box screen{0, 0, static_cast<double>(g_load.screenw),
                     static_cast<double>(g_load.screenh)};
    const auto name = [](const MenuButtonView& b) {
        return b.func + (b.label.empty() ? "" : " \"" + b.label + "\"");
    };
    for (size_t i = 0; i < v->buttons.size(); ++i) {
        const MenuButtonView& a = v->buttons[i];
        EXPECT_TRUE(inside(boxof(a), screen)) << name(a) << " " << str(boxof(a));
        for (size_t j = i + 1; j < v->buttons.size(); ++j) {
            const MenuButtonView& b = v->buttons[j];
            EXPECT_FALSE(overlap(boxof(a), boxof(b)))
                << name(a) << " " << str(boxof(a)) << " and " << name(b) << " " << str(boxof(b));
        }
    }
    // Each fault once: a button's label off it, a text over a button.
    std::set<std::string> faults;
    for (const ObjectRecord* l : letters()) {
        const Box box = letterbox(*l);
        const std::string group = l->strings[LETTER_GROUP];
        if (!inside(box, screen))
            faults.insert("a letter of " + group + " off the screen at " + str(box));
        const double owner = l->values[LETTER_OWNER];
        for (const MenuButtonView& b : v->buttons) {
            if (owner == static_cast<double>(b.id)) {
                if (!inside(box, boxof(b)))
                    faults.insert("the label of " + name(b) + " runs off it " + str(boxof(b)));
                continue;
            }
            // A button without a label of its own may carry texts (a pack's lines).
            const bool shows = !b.label.empty() || b.icon || b.value;
            if (shows && overlap(box, boxof(b)))
                faults.insert("a text of " + group + " at " + str(box) + " over " + name(b) + " " +
                              str(boxof(b)));
        }
    }
    for (const std::string& f : faults)
        ADD_FAILURE() << f;
}

} // namespace rg::layout
