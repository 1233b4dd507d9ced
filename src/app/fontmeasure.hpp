// The window's font measures the host-font texts, in place of the engine's fixed metric.
#pragma once

#include <string>

namespace rg {

// Installs a measure backed by the TrueType font at fontpath (the window's font when empty);
// false, with the fixed metric kept, when the font cannot be read.
bool install_fontmeasure(const std::string& fontpath = "");

} // namespace rg
