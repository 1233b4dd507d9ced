// The host's side of controls: key and gamepad input names and the binding store the key
// configuration menus write through (finding and clearing control icons is the button
// host's, host/buttons.hpp).
//
// Raw gamepad inputs have one number each: buttons "b0".."b24" are 0..24, axis directions
// "aN+" and "aN-" are 100 + 2N and 101 + 2N, hat directions "h0.V" are 200 + V, and "b-1"
// (no input) is -1.
#pragma once

#include "host/object.hpp"

#include <string>
#include <vector>

namespace rg {

// The key's name as in the keyboard list of the input pictures (8 "Backspace", -1 "Esc"),
// "" for a key id the host does not know.
std::string host_keyid(int keyid);

// The connected gamepad's name, "" when none is in use.
std::string host_gamepadname();
// The profile name ("a", "leftx", "dpup", ...) of a raw input number, "" when the profile
// has none.
std::string host_gamepadprofilename(int raw);
// The profile name of a stored binding text (a raw input name or a raw number).
std::string host_gamepadprofilename_string(const std::string& binding);
// The raw number of an axis direction such as "a0+", -1 when it is not one.
int host_gamepadbuttonid(const std::string& axis);
// The profile name of an axis direction such as "a0+".
std::string host_getprofileID(const std::string& axis);
// Raw input name to its number (-1 when it is not one) and back ("" for an unknown number).
int host_gpad_string_to_raw(const std::string& name);
std::string host_gpad_raw_to_string(int raw);
// The profile name of a raw input number.
std::string host_gpad_profile_raw_to_string(int raw);

// Stores a new binding of an action, as the host does once its waiting screen has read a
// key (the key id as decimal text) or a pad input. In "keyboard" the key is taken from any
// other action that had it, so a key plays one action. Refused (false, nothing stored, one
// alert) for a value the section cannot hold, an action of no list, and a key binding after
// which the menus could no longer be left: some key must still pause (leaves a menu), confirm
// and move up and down.
bool host_setbinding(const std::string& section, const std::string& action,
                     const std::string& value);
// Restores the default bindings of a section ("keyboard", "gamepad", ...).
void host_defaultbindings(const std::string& section);

} // namespace rg
