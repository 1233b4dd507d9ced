// "tutorial10": pages of text alone, on level packs and their maps.
#include "Editor/Tutorials/tutodata.hpp"

namespace rg::tuto {

Tutorial tuto10() {
    Tutorial t{"tutorial10", commoninit(), {firstslide("tutorial_10_1a", "tutorial_10_1b")}};
    for (int n = 2; n <= 8; ++n) {
        const std::string number = std::to_string(n);
        t.slides.push_back(textslide("slide" + number, {Text{"tutorial_10_" + number + "a"}}));
    }
    t.slides.push_back(endslide("slide9", "tutorial_10_9a"));
    return t;
}

} // namespace rg::tuto
