// Unit colours and per-level colour overrides.
#pragma once

#include "host/object.hpp"

#include <map>
#include <optional>
#include <string>

namespace rg {

struct ColourOverride {
    std::optional<PaletteColour> colour;
    std::optional<PaletteColour> active;
};

struct ColoursState {
    std::map<std::string, ColourOverride> objectcolours; // object class -> override
};
extern ColoursState g_colours;

} // namespace rg
