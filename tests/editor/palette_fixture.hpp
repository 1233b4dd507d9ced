// An editor over a new room with an empty palette, and helpers for the palette's tables.
#pragma once

#include "editor_fixture.hpp"

#include "Editor/editor_objectlist.hpp"
#include "Editor/editor_objectlist_func.hpp"
#include "level/changes.hpp"
#include "level/load.hpp"

#include <string>
#include <vector>

namespace rg {

class PaletteTest : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        clearcurrobjlist();
        g_load.editor2->values[OBJLISTTYPE] = 1;
    }
    // The alerts written by one call.
    template <typename F> static std::vector<std::string> alertsof(F&& f) {
        return linesof(std::forward<F>(f), false);
    }
    // The developer lines written by one call: the alerts and, with `notices`, the notices,
    // which reach standard error only when debugging.
    template <typename F> static std::vector<std::string> linesof(F&& f, bool notices = true) {
        const size_t mark = engine().calls.mark();
        f();
        std::vector<std::string> out;
        for (const HostCall& c : engine().calls.since(mark))
            if (c.fn == "host_alert" || (notices && c.fn == "host_print")) out.push_back(c.text(0));
        return out;
    }
    static bool contains(const std::vector<std::string>& lines, const std::string& part) {
        for (const std::string& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    static const std::vector<PaletteEntry>& pal() { return g_editor.editor_currobjlist; }
    static std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const PaletteEntry& p : pal())
            out.push_back(p.name);
        return out;
    }
    static std::string key(const std::string& name) { return catalogue_keyof(name); }
    // Names of the list view's entries, in order.
    static std::vector<std::string> viewnames() {
        std::vector<std::string> out;
        for (const ObjListViewEntry& v : g_editor.editor_objects)
            out.push_back(catalogue_entry(v.objlistid)->name);
        return out;
    }
    // The catalogue keys on a grid cell.
    static std::vector<std::string> cell(const ObjGrid& g, int x, int y) {
        auto c = g.find(x);
        if (c == g.end()) return {};
        auto r = c->second.find(y);
        return r == c->second.end() ? std::vector<std::string>{} : r->second;
    }
    static void setpack(const std::string& pack) { g_load.generaldata->strings[WORLD] = pack; }
    // A new run: the engine starts afresh and opens a saved level file in the editor.
    static void reopen(const std::string& saved) {
        engine_reset(engine().options);
        engine_boot();
        engine_installlevelsteps();
        std::string error;
        auto level = readlevel(saved, error);
        ASSERT_TRUE(level) << error;
        editor_open(&*level);
    }
    static bool basepack_is(const std::string& pack) {
        return g_load.generaldata->strings[BASEWORLD] == pack;
    }
    // Fills the palette up to n entries with objects that come without partners.
    static void fillto(size_t n) {
        for (const auto& [k, e] : g_editor.editor_objlist) {
            if (pal().size() >= n) return;
            if (e.unittype.value_or("object") != "text" || e.type.value_or(0) == 0) continue;
            if (e.redacted || e.pairedwith || objectinpalette(e.name)) continue;
            editor_currobjlist_add(k, {.rebuild = false});
        }
    }
};

} // namespace rg
