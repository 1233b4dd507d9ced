// The editor's short questions: delete this level, leave it with unsaved changes (two ways of
// leaving), copy it, empty its room, delete a pack, and the note that a copy was made. Each
// question starts with the cursor on "no", and Escape answers "no". What the answers do is the
// host's: it hands each question its handlers through confirmations_sethandlers.
#pragma once

#include "menus/menudata.hpp"

#include <functional>
#include <string>

namespace rg {

inline constexpr const char* DELETE_CONFIRM = "deleteconfirm";
inline constexpr const char* UNSAVED_CONFIRM = "unsaved_confirm";
inline constexpr const char* UNSAVED_CONFIRMFULL = "unsaved_confirmfull";
inline constexpr const char* COPY_CONFIRM = "copyconfirm";
inline constexpr const char* COPY_DONE = "copydone";
// Emptying the whole room of the level being edited.
inline constexpr const char* DELETEALL_CONFIRM = "deleteallconfirm";
// Deleting a pack of the player's folder; the extra is {folder, display name}, the name shown
// with the question.
inline constexpr const char* DELETEWORLD_CONFIRM = "deleteworldconfirm";
// Removing a palette object takes its placed units with it: asked first.
inline constexpr const char* REMOVEOBJECT_CONFIRM = "removeobjectconfirm";
// Quitting the game from a menu, and from the editor with changes not saved.
inline constexpr const char* QUIT_CONFIRM = "quitconfirm";
inline constexpr const char* QUIT_CONFIRM_UNSAVED = "quitconfirm_unsaved";

// The host's side of a question: `asked` runs when the question is shown, `yes` and `no`
// when it is answered (Escape answers "no"); each gets the extra the question was entered
// with (the copy's name for "copyconfirm"). Without a `yes` the answer only closes the
// question, so nothing is deleted, left or copied that the host did not ask for.
using ConfirmStep = std::function<void(const MenuExtra& extra)>;
struct ConfirmHandlers {
    ConfirmStep asked, yes, no;
};
void confirmations_sethandlers(const std::string& menu, ConfirmHandlers handlers);
// Forgets every handler.
void confirmations_clearhandlers();

// Adds the five entries and the routes of their button groups; runs at every start-up once
// registered.
void confirmations_install(MenuData& data);
void confirmations_register();

} // namespace rg
