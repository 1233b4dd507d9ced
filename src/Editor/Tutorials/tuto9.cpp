// "tutorial9": advice on designing levels, in text alone.
#include "Editor/Tutorials/tutodata.hpp"

namespace rg::tuto {

// Returns the tutorial as plain data, so nothing runs until its record is built and initialised.
// Every slide but the last lists no buttons and so falls back to the default one, which leads to
// the following slide; slide11 clears the level and offers the end button.
Tutorial tuto9() {
    return {
        "tutorial9",
        commoninit(),
        {
            firstslide("tutorial_9_1a", "tutorial_9_1b"),
            textslide("slide2", {Text{"tutorial_9_2a"}}),
            textslide("slide3", {Text{"tutorial_9_3a"}}),
            textslide("slide4", {Text{"tutorial_9_4a"}}),
            textslide("slide5", {Text{"tutorial_9_5a"}}),
            textslide("slide6", {Text{"tutorial_9_6a"}, Text{"tutorial_9_6b"}}),
            textslide("slide7", {Text{"tutorial_9_7a"}, Text{"tutorial_9_7b"}}),
            textslide("slide8", {Text{"tutorial_9_8a"}, Text{"tutorial_9_8b"}}),
            textslide("slide9", {Text{"tutorial_9_9a"}}),
            textslide("slide10", {Text{"tutorial_9_10a"}, Text{"tutorial_9_10b"}}),
            endslide("slide11", "tutorial_9_11a"),
        },
    };
}

} // namespace rg::tuto
