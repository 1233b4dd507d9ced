#include "Editor/editor.hpp"

#include "level/metadata.hpp"

namespace rg {

EditorState g_editor;

void formatobjlist() {
    g_editor.editor_objlist_reference.clear();
    for (const auto& [key, entry] : g_editor.editor_objlist)
        g_editor.editor_objlist_reference[entry.name] = key;
}

void loadeditorcatalogue() {
    g_editor.editor_objlist.clear();
    g_editor.editor_objlist_order.clear();
    int key = 1;
    for (const auto& [cls, def] : g_metadata.tileslist) {
        if (!def.name || def.does_not_exist) continue;
        g_editor.editor_objlist[std::to_string(key++)] = CatalogueEntry{*def.name, def.tags};
        g_editor.editor_objlist_order.push_back(*def.name);
    }
}

} // namespace rg
