// The host's side of the level sharing screens: what a press of their buttons does, and how
// a finished request to the level server leads from a wait screen to the next one. Presses
// start requests (engine/sharing.hpp) and open the wait screens; the results, taken up by
// the frame driver, open the found, saved, failure and result screens in turn.
#pragma once

#include <string>

namespace rg {

// Has the sharing and upload screens and their presses installed now and after every
// start-up, and the results of requests answered by the screens from now on.
void sharingscreens_register();

// The pause menu's "report": asks before the current online level is reported. False when
// the confirmation is not there.
bool sharing_reportpress();

// The upload's wait screen takes no Escape: the server may have stored the level already,
// and the code it gives must reach the level file. The other wait screens are left with
// Escape at any time, their request dropped with whatever it brings.
bool sharing_holdsescape(const std::string& menu);
// Whether a headless run waits for the running requests before its next key: not when that
// key is Escape on a wait screen that Escape leaves, so that a run can leave it while the
// request runs.
bool sharing_waitsbefore(const std::string& nextkey);

// The code entry that "playlevels_get_code" opens: the typed text, cleaned as a code entry
// cleans it, is fetched (the fetch refuses a code of the wrong form).
inline constexpr const char* CODE_ENTRY_MENU = "playlevels_get_codeentry";

} // namespace rg
