// The editor's own undo.
#pragma once

#include <string>
#include <vector>

namespace rg {

struct EditorUndoEntry {
    std::string kind;
};
using EditorUndoGroup = std::vector<EditorUndoEntry>;

struct EditorUndoState {
    std::vector<EditorUndoGroup> undobuffer_editor;
};
extern EditorUndoState g_editorundo;

} // namespace rg
