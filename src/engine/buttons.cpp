// The host's side of the menus: menu objects by group, the cursor, list pages, and presses
// routed by function id and group.
#include "engine/buttons.hpp"

#include "Editor/editor_tutorial.hpp"
#include "engine/engine.hpp"
#include "engine/sound.hpp"
#include "engine/synth.hpp"
#include "engine/tutorialhost.hpp"
#include "host/letters.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "menus/menu.hpp"

#include <algorithm>
#include <cmath>

namespace rg {

namespace {

void record(const char* fn, std::vector<HostArg> args) {
    Engine& e = engine();
    if (e.options.record_calls) e.calls.add(HostCall{fn, std::move(args)});
}

HostArg num(double v) {
    return v;
}

bool startswith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

bool isthumbnail(const ObjectRecord& r) {
    return startswith(r.className, "Editor_thumbnail");
}

bool isbody(const ObjectRecord& r) {
    // The framed buttons, the object menus' object buttons, and the list buttons the level
    // browser and the sprite list make.
    return r.className == "Editor_editorbutton" || r.className == "Editor_objlistbutton" ||
           r.className == "Editor_levelbutton" || r.className == "Editor_spritebutton";
}

// Menu objects of a group, thumbnails apart or only thumbnails.
std::vector<ObjectRecord*> groupobjects(const std::string& group, bool thumbnails) {
    std::vector<ObjectRecord*> out;
    Engine& e = engine();
    for (ObjectId id : e.objects.ids(ObjectKind::Special)) {
        ObjectRecord* r = e.objects.get(id);
        if (!r || !engine_ismenuclass(r->className) || isthumbnail(*r) != thumbnails) continue;
        if (group.empty() ? thumbnails : r->strings[BUTTONID] == group) out.push_back(r);
    }
    return out;
}

ButtonHost& host() {
    return engine().buttons;
}

double uitile() {
    return g_load.f_tilesize > 0 ? g_load.f_tilesize : engine().options.tilesize;
}

// The group of the top menu's buttons, "" when it has no entry.
std::string topgroup() {
    if (tutorial_running()) return "tutorial"; // only the slide's buttons respond
    const MenuEntry* entry = menufuncs_find(currentmenu());
    return entry ? entry->button : "";
}

bool playing() {
    const std::string top = currentmenu();
    return top.empty() || top == "ingame";
}

// The visible body of the top menu with the function id, or nullptr.
ObjectRecord* topbutton(const std::string& func) {
    const std::string group = topgroup();
    for (ObjectId id : host_getbutton(func))
        if (ObjectRecord* r = getobject(id); r && r->visible && r->strings[BUTTONID] == group)
            return r;
    return nullptr;
}

// The visible slider bar of the top menu with the function id, or nullptr.
ObjectRecord* topslider(const std::string& func) {
    const std::string group = topgroup();
    Engine& e = engine();
    for (ObjectId id : e.objects.ids(ObjectKind::Special))
        if (ObjectRecord* r = e.objects.get(id); r && r->className == "Editor_slider" &&
                                                 r->visible && r->strings[BUTTONID] == group &&
                                                 r->strings[BUTTONFUNC] == func)
            return r;
    return nullptr;
}

// The knob stands on its bar at the bar's value.
void placeknob(const ObjectRecord& bar) {
    const double width = bar.scaleX * uitile();
    const double span = bar.values[SLIDER_MAX] - bar.values[SLIDER_MIN];
    const double part = span > 0 ? (bar.values[SLIDER_CURR] - bar.values[SLIDER_MIN]) / span : 0;
    Engine& e = engine();
    for (ObjectId id : e.objects.ids(ObjectKind::Special))
        if (ObjectRecord* k = e.objects.get(id);
            k && k->className == "Editor_sliderknob" && k->values[SLIDERKNOB_OWNER] == bar.fixed) {
            k->x = bar.x - width / 2 + std::clamp(part, 0.0, 1.0) * width;
            k->y = bar.y;
        }
}

// The grid cell of a list button in UI tiles (a level's cell of the browser, a sprite's or
// an icon's of the pickers), 0 for the other buttons.
double listcell(const ObjectRecord& r) {
    if (r.className == "Editor_levelbutton") return 4;
    if (r.className == "Editor_spritebutton") return 2;
    return 0;
}

// Extent of a button in pixels, edges included. A list button at scale 1 is as large as its
// grid cell allows, half a tile kept clear of its neighbours.
std::pair<double, double> extent(const ObjectRecord& r) {
    const double tile = uitile();
    if (const double cell = listcell(r); cell > 0)
        return {r.scaleX * (cell - 0.5) * tile, r.scaleY * (cell - 0.5) * tile};
    if (isbody(r)) return {r.scaleX * tile + 8, r.scaleY * tile + 8};
    return {r.scaleX * tile, r.scaleY * tile};
}

// The label drawn on a button: its letters in order (a gap in their indices is a space),
// else its stored text.
std::string labelof(const ObjectRecord& b) {
    std::map<int, std::string> chars;
    Engine& e = engine();
    for (ObjectId id : e.objects.ids(ObjectKind::Special)) {
        const ObjectRecord* r = e.objects.get(id);
        if (r && r->className == "Letter" && r->values[LETTER_OWNER] == b.fixed)
            chars[static_cast<int>(r->values[LETTER_INDEX])] = r->strings[LETTER_CHAR];
    }
    if (chars.empty()) return b.strings[BUTTONTEXT];
    std::string text;
    int next = chars.begin()->first;
    for (const auto& [index, c] : chars) {
        text.append(static_cast<size_t>(std::max(index - next, 0)), ' ');
        text += c;
        next = index + 1;
    }
    return text;
}

bool route(const std::string& func, const std::string& group, ObjectId button) {
    auto& routes = host().routes;
    for (const std::string& key : {group, std::string()}) {
        auto it = routes.find(key);
        if (it == routes.end() || !it->second) continue;
        const ButtonRoute run = it->second; // the route may replace itself
        if (run(func, group, button)) return true;
        break;
    }
    return false;
}

// editor3 PAGE holds the page of the list PAGEMENU names: the page a list reopened on (the
// one holding the level just left) or the page a tutorial opens a list on. The host keeps it
// as that list's page, so the arrows turn from the page shown and the list reopens on it.
void keepshownpage() {
    const ObjectRecord* e3 = g_load.editor3;
    if (e3 && !e3->strings[PAGEMENU].empty())
        host().pages[e3->strings[PAGEMENU]] = std::max(static_cast<int>(e3->values[PAGE]), 0);
}

// The host's own choice of a list's page, noted in editor3 as the page that list shows.
void rememberpage(const std::string& menu, int page) {
    host().pages[menu] = page;
    if (g_load.editor3) {
        g_load.editor3->strings[PAGEMENU] = menu;
        g_load.editor3->values[PAGE] = page;
    }
}

// The page arrows: the host turns the page of the top menu and draws it again. The double
// arrows move five pages, as far as the list goes.
bool turnpage(const std::string& func) {
    int step = 0;
    if (func == "scroll_left") step = -1;
    if (func == "scroll_right") step = 1;
    if (func == "scroll_left2") step = -5;
    if (func == "scroll_right2") step = 5;
    if (step == 0) return false;
    const std::string menu = currentmenu();
    // Every list leaves its last page for the host, the catalogue its number of pages.
    const int bound = g_load.editor3 ? static_cast<int>(g_load.editor3->values[MAXPAGE]) : 0;
    const int last = std::max(menu == "objlist" ? bound - 1 : bound, 0);
    keepshownpage();
    auto& pages = host().pages;
    const int page = std::clamp(pages[menu] + step, 0, last);
    rememberpage(menu, page);
    changemenu(menu, page);
    return true;
}

// A slider takes a value from the player: whole steps within its bounds, the knob moved to
// it, and the press routed so the menu applies it.
bool setslider(ObjectRecord& bar, double value) {
    const double lo = bar.values[SLIDER_MIN], hi = bar.values[SLIDER_MAX];
    bar.values[SLIDER_CURR] = std::clamp(std::round(value), std::min(lo, hi), std::max(lo, hi));
    placeknob(bar);
    route(bar.strings[BUTTONFUNC], bar.strings[BUTTONID], bar.fixed);
    // The tick is heard at the volume a volume slider just set.
    sound_frame();
    sound_play("menu_slider", NORMAL_FREQUENCY);
    return true;
}

} // namespace

bool engine_ismenuclass(const std::string& cls) {
    return startswith(cls, "Editor_") || cls == "ControlIcon" || cls == "customsprite" ||
           cls == "Hud_completionicon";
}

std::vector<ObjectId> host_getbutton(const std::string& func) {
    record("host_getbutton", {func});
    std::vector<ObjectId> out;
    Engine& e = engine();
    for (ObjectId id : e.objects.ids(ObjectKind::Special))
        if (const ObjectRecord* r = e.objects.get(id);
            r && isbody(*r) && r->strings[BUTTONFUNC] == func)
            out.push_back(id);
    return out;
}

std::vector<ObjectId> host_getbuttongroup(const std::string& group) {
    record("host_getbuttongroup", {group});
    std::vector<ObjectId> out;
    for (bool thumbnails : {false, true})
        for (const ObjectRecord* r : groupobjects(group, thumbnails))
            out.push_back(r->fixed);
    std::sort(out.begin(), out.end());
    return out;
}

void host_delete(const std::string& group) {
    record("host_delete", {group});
    for (const ObjectRecord* r : groupobjects(group, false))
        engine().objects.remove(r->fixed);
}

void host_visible(const std::string& group, int visible) {
    record("host_visible", {group, num(visible)});
    for (ObjectRecord* r : groupobjects(group, false))
        r->visible = visible != 0;
}

void host_visible_thumbnail(const std::string& group, int visible) {
    record("host_visible_thumbnail", {group, num(visible)});
    for (ObjectRecord* r : groupobjects(group, true))
        r->visible = visible != 0;
}

void host_clearthumbnails(const std::string& group) {
    record("host_clearthumbnails", {group});
    for (const ObjectRecord* r : groupobjects(group, true))
        engine().objects.remove(r->fixed);
}

void host_thumbnail(const std::string& folder, const std::string& file, int slot, int zero1,
                    int zero2, ObjectId owner, int c1, int c2, double x, double y,
                    const std::string& group, const std::string& cls) {
    record("host_thumbnail",
           {folder, file, num(slot), num(zero1), num(zero2), num(static_cast<double>(owner)),
            num(c1), num(c2), num(x), num(y), group, cls});
    const ObjectRecord* button = getobject(owner);
    const ObjectId id = engine().objects.create(
        "Editor_thumbnail_" + (cls.empty() ? std::string("level") : cls), ObjectKind::Special);
    ObjectRecord* t = getobject(id);
    t->strings[BUTTONID] = group;
    t->strings[BUTTONTEXT] = "Data/" + folder + file + ".png";
    t->strings[UI_CUSTOMCOLOUR] = std::to_string(c1) + "," + std::to_string(c2);
    t->values[ONLINE] = static_cast<double>(owner);
    t->values[HOTBAR_ID] = slot;
    t->x = (button ? button->x : 0) + x;
    t->y = (button ? button->y : 0) + y;
    t->layer = (button ? button->layer : 1) + 1;
    t->visible = !button || button->visible;
}

void host_cursorvisible(int visible) {
    record("host_cursorvisible", {num(visible)});
    host().cursorvisible = visible != 0;
}

int host_setpagemenu(const std::string& menu) {
    record("host_setpagemenu", {menu});
    keepshownpage();
    auto& pages = host().pages;
    auto it = pages.find(menu);
    const int page = it == pages.end() ? 0 : it->second;
    rememberpage(menu, page);
    return page;
}

// uncalled: the tests open a list menu on a page; the game's page buttons turn pages.
void engine_setmenupage(const std::string& menu, int page) {
    rememberpage(menu, std::max(page, 0));
}

void host_buttonicon(ObjectId id, int icon, const std::string& group) {
    record("host_buttonicon", {num(id), num(icon), group});
    if (ObjectRecord* r = getobject(id)) {
        r->direction = icon;
        host().icons[id] = icon;
    }
}

void host_updatebuttonicon(ObjectId id, int icon) {
    record("host_updatebuttonicon", {num(id), num(icon)});
    if (ObjectRecord* r = getobject(id)) {
        r->direction = icon;
        host().icons[id] = icon;
    }
}

void host_clearcontrolicons(int which) {
    record("host_clearcontrolicons", {num(which)});
    Engine& e = engine();
    for (ObjectId o : e.objects.ids(ObjectKind::Special))
        if (const ObjectRecord* r = e.objects.get(o);
            r && r->className == "ControlIcon" && r->strings[BUTTONID] != "InGame")
            e.objects.remove(o);
}

void host_setbuttonroute(const std::string& group, ButtonRoute fn) {
    if (fn)
        host().routes[group] = std::move(fn);
    else
        host().routes.erase(group);
}

// ---- Presses and the cursor ------------------------------------------------------------------

bool engine_pressbutton(ObjectId button) {
    const ObjectRecord* r = getobject(button);
    if (!r || !r->visible || r->values[BUTTON_DISABLED] == 1) return false;
    const std::string func = r->strings[BUTTONFUNC], group = r->strings[BUTTONID];
    // "return" and the button Escape stands for leave the menu, and sound so.
    const bool back =
        func == "return" || (g_load.editor3 && func == g_load.editor3->strings[ESCBUTTON]);
    const bool pressed = route(func, group, button) || turnpage(func);
    if (pressed) sound_play(back ? "menu_back" : "menu_select", NORMAL_FREQUENCY);
    return pressed;
}

bool engine_presscursor() {
    if (tutorial_running()) return tutorialhost_presscursor();
    if (playing() || !g_load.editor2) return false;
    const MenuPosition at =
        menu_position(currentmenu(), static_cast<int>(g_load.editor2->values[MENU_XPOS]),
                      static_cast<int>(g_load.editor2->values[MENU_YPOS]), currentedition());
    if (at.func.empty()) return false;
    const ObjectRecord* b = topbutton(at.func);
    return b && engine_pressbutton(b->fixed);
}

bool engine_pressat(double px, double py) {
    if (playing()) return false;
    const std::string group = topgroup();
    ObjectRecord* hit = nullptr;
    Engine& e = engine();
    for (ObjectId id : e.objects.ids(ObjectKind::Special)) {
        ObjectRecord* r = e.objects.get(id);
        if (!r || !r->visible || r->strings[BUTTONID] != group) continue;
        if (!isbody(*r) && r->className != "Editor_slider") continue;
        const auto [w, h] = extent(*r);
        if (std::abs(px - r->x) <= w / 2 && std::abs(py - r->y) <= h / 2) hit = r; // topmost
    }
    if (!hit) return false;
    // The cursor follows the pointer to what it pressed.
    const std::string func = hit->strings[BUTTONFUNC];
    if (const MenuEntry* entry = menufuncs_find(currentmenu()); entry && entry->structure)
        findmenupos(func);
    if (!isbody(*hit)) {
        const double width = hit->scaleX * uitile();
        const double part = width > 0 ? (px - (hit->x - width / 2)) / width : 0;
        return setslider(*hit, hit->values[SLIDER_MIN] +
                                   part * (hit->values[SLIDER_MAX] - hit->values[SLIDER_MIN]));
    }
    return engine_pressbutton(hit->fixed);
}

bool engine_pressescape() {
    if (playing() || !g_load.editor3) return false;
    const std::string func = g_load.editor3->strings[ESCBUTTON];
    if (func.empty()) return false;
    if (const ObjectRecord* b = topbutton(func)) return engine_pressbutton(b->fixed);
    // Escape presses the function id even where no button shows it.
    const bool pressed = route(func, topgroup(), 0) || turnpage(func);
    if (pressed) sound_play("menu_back", NORMAL_FREQUENCY);
    return pressed;
}

void engine_movemenucursor(int dx, int dy) {
    if (tutorial_running()) return tutorialhost_movecursor(dx, dy);
    ObjectRecord* e2 = g_load.editor2;
    if (playing() || !e2) return;
    const std::string menu = currentmenu(), build = currentedition();
    const CursorGrid* grid = menudata_grid(menu, build);
    if (!grid || grid->empty()) return;
    const int rows = static_cast<int>(grid->size());
    int y = std::clamp(static_cast<int>(e2->values[MENU_YPOS]), 0, rows - 1);
    if (dy != 0) {
        y = ((y + dy) % rows + rows) % rows;
        e2->values[MENU_YPOS] = y;
        e2->values[MENU_XPOS] = menusetx();
    }
    const auto& row = (*grid)[static_cast<size_t>(y)].cells;
    const int cells = static_cast<int>(row.size());
    // Sideways on a slider moves its knob, a twentieth of its range a step.
    if (dx != 0 && dy == 0 && cells > 0) {
        const int x = std::clamp(static_cast<int>(e2->values[MENU_XPOS]), 0, cells - 1);
        if (ObjectRecord* bar = topslider(row[static_cast<size_t>(x)].func)) {
            const double span = std::abs(bar->values[SLIDER_MAX] - bar->values[SLIDER_MIN]);
            setslider(*bar, bar->values[SLIDER_CURR] + dx * std::max(1.0, std::round(span / 20)));
            return;
        }
    }
    if (dx != 0 && cells > 0) {
        const int x = std::clamp(static_cast<int>(e2->values[MENU_XPOS]), 0, cells - 1);
        e2->values[MENU_XPOS] = ((x + dx) % cells + cells) % cells;
    }
    sound_play("menu_move", NORMAL_FREQUENCY);
}

// uncalled: the tests stand knobs on sliders built by hand; the game places each knob with its
// slider.
void engine_placesliderknobs() {
    Engine& e = engine();
    for (ObjectId id : e.objects.ids(ObjectKind::Special))
        if (const ObjectRecord* r = e.objects.get(id); r && r->className == "Editor_slider")
            placeknob(*r);
}

std::optional<MenuView> engine_menuview() {
    if (playing()) return std::nullopt;
    MenuView view;
    view.stack.assign(g_menu.menu.rbegin(), g_menu.menu.rend());
    const std::string group = topgroup();
    Engine& e = engine();
    for (ObjectId id : e.objects.ids(ObjectKind::Special)) {
        const ObjectRecord* r = e.objects.get(id);
        if (!r || !r->visible || r->strings[BUTTONID] != group || group.empty()) continue;
        const bool bar = r->className == "Editor_slider";
        if (!isbody(*r) && !bar) continue;
        MenuButtonView b;
        b.id = id;
        b.cls = r->className;
        b.func = r->strings[BUTTONFUNC];
        b.name = r->strings[BUTTONNAME].empty() ? b.func : r->strings[BUTTONNAME];
        b.group = group;
        b.label = bar ? "" : labelof(*r);
        b.x = r->x;
        b.y = r->y;
        std::tie(b.width, b.height) = extent(*r);
        b.disabled = r->values[BUTTON_DISABLED] == 1;
        b.selected = r->values[BUTTON_SELECTED] == 1;
        if (bar) {
            b.value = r->values[SLIDER_CURR];
            b.minimum = r->values[SLIDER_MIN];
            b.maximum = r->values[SLIDER_MAX];
        }
        if (auto icon = host().icons.find(id); icon != host().icons.end()) b.icon = icon->second;
        view.buttons.push_back(std::move(b));
    }
    const MenuEntry* entry = menufuncs_find(currentmenu());
    const bool tutorial = tutorial_running();
    if (((entry && entry->structure) || tutorial) && g_load.editor2) {
        MenuCursorView c;
        c.x = static_cast<int>(g_load.editor2->values[MENU_XPOS]);
        c.y = static_cast<int>(g_load.editor2->values[MENU_YPOS]);
        MenuPosition at;
        if (tutorial) {
            const TutoPosition t = tutomenu_position(tutorial_current(), tutorial_currentslide(),
                                                     c.x, c.y, currentedition());
            at.func = t.func;
            at.xoffset = t.xoffset;
            at.yoffset = t.yoffset;
        } else {
            at = menu_position(currentmenu(), c.x, c.y, currentedition());
        }
        c.func = at.func;
        c.shape = at.extra;
        const ObjectRecord* under = topbutton(at.func);
        if (!under) under = topslider(at.func);
        if (under && !at.func.empty()) c.at = {under->x + at.xoffset, under->y + at.yoffset};
        c.visible = host().cursorvisible;
        view.cursor = c;
    }
    return view;
}

} // namespace rg
