// The screens of the level sharing: the get-levels menu, the featured list (one downloaded
// page at a time) with its wait and failure screens, the screens around fetching a level by
// its code, the history of codes fetched and uploaded, the report confirmation and result,
// and the second question before an upload. They only draw; every press is the host's, and
// the host enters each screen at its point of the flow.
#pragma once

#include "menus/menudata.hpp"

#include <string>
#include <vector>

namespace rg {

// Button groups of the screens.
inline constexpr const char* GETMENU_GROUP = "PlayLevelsGetMenu";
inline constexpr const char* FEATURED_GROUP = "PlayLevels_featured";
inline constexpr const char* FEATUREDWAIT_GROUP = "FeaturedWait";
inline constexpr const char* FEATUREDFAIL_GROUP = "FeaturedError";
inline constexpr const char* GETLIST_GROUP = "PlayLevels_getlist";
inline constexpr const char* GETWAIT_GROUP = "PlayLevelsGetWait";
inline constexpr const char* GETSUCCESS_GROUP = "PlayLevelsGetSuccess";
inline constexpr const char* GETPLAY_GROUP = "PlayLevelsGetPlay";
inline constexpr const char* GETFAIL_GROUP = "PlayLevelsGetFail";
inline constexpr const char* REPORTCONFIRM_GROUP = "ReportLevelConfirm";
inline constexpr const char* REPORTRESULT_GROUP = "ReportLevel";
inline constexpr const char* UPLOADASK_GROUP = "UploadConfirm2";

// The most entries of each code history the history screen lists.
inline constexpr int HISTORY_SHOWN = 15;
// The single custom levels edition "n" keeps at most.
inline constexpr int SINGLE_LEVEL_LIMIT = 120;

// The layout of the sharing and upload screens: the UI tile and the screen's centre, pixels.
double sharescreen_tile();
double sharescreen_centrex();
double sharescreen_centrey();

// A featured level's name as listed: over 24 bytes it is cut to 21 and "...".
std::string featuredname(const std::string& name);
// Its author: "noauthor" when empty, cut as the name.
std::string featuredauthor(const std::string& author);
// Its tagline: from 73 bytes on it is cut to 69 and "...".
std::string featuredtagline(const std::string& tagline);

// The marks of a level code from the save store's section "levels_won"; the completion icon
// kinds they show, in the order won, bonus, converted, END, ALL IS DONE.
std::vector<int> onlinemarkkinds(const std::string& code);

// Adds the screens' entries and list builders; runs at every start-up once registered.
void sharingmenus_install(MenuData& data);
void sharingmenus_register();

} // namespace rg
