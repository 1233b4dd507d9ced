// Editor-side state made at start-up: the object catalogue index, the selection rectangle and
// the catalogue layout.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace rg {

struct SelectionRect {
    int x = 0, y = 0, w = 0, h = 0;
};

struct ObjListData {
    std::vector<std::string> alltags;
    std::vector<std::string> tags;
    std::map<std::string, std::string> objectreference;
    std::map<std::string, std::string> tilereference;
    std::map<int, std::map<int, std::string>> gridreference_overlap;
    std::map<int, std::map<int, std::string>> gridreference_full;
    std::string search;
};

// A catalogue entry: one object kind as the editor offers it.
struct CatalogueEntry {
    std::string name;
    std::vector<std::string> tags;
};

// An entry of the level's palette: the object class and the catalogue key of its entry.
struct PaletteEntry {
    std::string object;
    std::string id;
    std::string name;
};

struct EditorState {
    std::map<std::string, CatalogueEntry> editor_objlist; // catalogue key -> entry
    std::vector<PaletteEntry> editor_currobjlist;         // the level's palette, in order
    std::vector<std::string> editor_objlist_order;
    std::map<std::string, std::string> editor_objlist_reference; // name -> catalogue key
    SelectionRect selectionrect;
    ObjListData objlistdata;
};
extern EditorState g_editor;

// Rebuilds editor_objlist_reference from editor_objlist.
void formatobjlist();
// Fills the catalogue from the object definitions: one entry per named class, keyed 1, 2, ...
void loadeditorcatalogue();

} // namespace rg
