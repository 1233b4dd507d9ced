// The three screens of an upload from the editor menu: the confirmation with the level's
// name, author and subtitle ("uploadlevel"), the wait while the host uploads ("upload_do")
// and the result with the level's code ("upload_done"). On success the result screen
// stores the code in the level's file.
#pragma once

#include "menus/menudata.hpp"

#include <string>

namespace rg {

inline constexpr const char* UPLOADLEVEL_GROUP = "UploadLevel";
inline constexpr const char* UPLOADDO_GROUP = "UploadDo";
inline constexpr const char* UPLOADDONE_GROUP = "UploadDone";

// The result record the host opens "upload_done" with: the code (on failure the text to
// show), success, whether to keep the code out of the level file, and whether the code has
// been copied for the player. A missing or empty record reads as code "", failure; a field
// reads as true when it is "1" or "true".
struct UploadResult {
    std::string code;
    bool success = false;
    bool skipstore = false;
    bool copied = false;
};
UploadResult readuploadresult(const MenuExtra& extra);
MenuExtra uploadresultextra(const UploadResult& result);

void uploadmenus_install(MenuData& data);
void uploadmenus_register();

} // namespace rg
