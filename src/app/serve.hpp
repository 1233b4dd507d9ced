// `rulegrid serve`: the level server a group of players runs. It keeps shared levels,
// thumbnails, featured pages, wins and reports in SQLite and speaks the JSON protocol of
// docs/sharing.md.
#pragma once

#include <string>
#include <vector>

namespace rg {

// The arguments after "serve"; the process's exit status.
int serve(const std::vector<std::string>& args);

} // namespace rg
