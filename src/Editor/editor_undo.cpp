#include "Editor/editor_undo.hpp"

namespace rg {

EditorUndoState g_editorundo;

} // namespace rg
