// The settings menu, the controls menu, the two key configuration menus and the waiting
// screens shown while the next key or pad input is read. The menus draw the stored values
// anew at every entry; a press changes the settings store and redraws what it changed.
#pragma once

#include "host/object.hpp"
#include "menus/menudata.hpp"

#include <string>
#include <vector>

namespace rg {

// Adds the six menu entries and the press routes of their button groups; runs at every
// start-up once registered.
void settingsmenus_install(MenuData& data);
void settingsmenus_register();

// What a press of a button of these menus does (the routes call it): toggles flip their
// stored value, the zoom buttons store their choice, the binding buttons show a waiting
// screen, "return" closes the menu. False for a function id it does not know.
bool settingspress(const std::string& func, const std::string& group, ObjectId button);

// A slider of the settings menu moved: the number, kept within the slider's range, is stored
// and shown on its bar.
void setslider(const std::string& func, double value);

// While a waiting screen is shown, the next key (its id) or pad input becomes the binding of
// the action it waits for; the screen closes and the icons are refreshed. False when no
// waiting screen takes it.
bool bindingkey(int keyid);
bool bindingpad(const std::string& input);

// The toggles of the settings menu with the store key each flips ("hand" flips "m_hand").
std::string togglekey(const std::string& func);

} // namespace rg
