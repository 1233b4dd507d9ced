// "tutorial5": the level settings row by row, then the editor menu and its themes.
#include "Editor/Tutorials/tutodata.hpp"

namespace rg::tuto {

namespace {

// A slide over the menu already open: the backdrop again, a text and a pointer.
Slide over(const std::string& name, const std::string& text, Pointer p) {
    // No `Menu` step is given, so an earlier slide must have left open the menu that the pointer
    // aims at.
    return Slide{name, {Backdrop{}}, {Text{text}}, {std::move(p)}, {}};
}

} // namespace

// The slides made by `over` depend on their place in the list. Slide3 opens the settings menu for
// slides 4 to 11, and slide12 closes it; slide13 opens the editor menu for the rest.
Tutorial tuto5() {
    // Slides 4 to 10 go down the settings one row at a time, from `rename` at y -5 to `levelsize`
    // at y 1. Slide16 lays the themes over the editor menu, so the single close in slide17
    // uncovers that menu again for the `delete` and `copy` pointers.
    return {
        "tutorial5",
        commoninit(),
        {
            firstslide("tutorial_5_1a", "tutorial_5_1b"),
            {"slide2", {FreshLevel{}}, {Text{pad("tutorial_5_2a")}}, {}, {}},
            {"slide3",
             {Menu{Move::Sub, "editorsettingsmenu"}, Backdrop{}},
             {Text{"tutorial_5_3a"}},
             {},
             {}},
            over("slide4", "tutorial_5_4a", at(6, -5, "rename")),
            over("slide5", "tutorial_5_5a", at(6, -4, "author")),
            over("slide6", "tutorial_5_6a", at(6, -3, "subtitle")),
            over("slide7", "tutorial_5_7a", at(6, -2, "music")),
            over("slide8", "tutorial_5_8a", at(6, -1, "particles")),
            over("slide9", "tutorial_5_9a", at(6, 0, "palette")),
            over("slide10", "tutorial_5_10a", at(6, 1, "levelsize")),
            over("slide11", "tutorial_5_11a", at(0, 3, "disableparticles")),
            {"slide12", {Menu{Move::Close, ""}, Backdrop{}}, {Text{"tutorial_5_12a"}}, {}, {}},
            {"slide13",
             {Menu{Move::Sub, "editormenu"}, Backdrop{}},
             {Text{"tutorial_5_13a"}},
             {},
             {}},
            over("slide14", "tutorial_5_14a", at(2, -2, "upload")),
            over("slide15", "tutorial_5_15a", at(2, -1, "theme")),
            {"slide16", {Menu{Move::Sub, "themes"}, Backdrop{}}, {Text{"tutorial_5_16a"}}, {}, {}},
            {"slide17",
             {Menu{Move::Close, ""}, Backdrop{}},
             {Text{"tutorial_5_17a"}},
             {at(2, 2.5, "delete")},
             {}},
            over("slide18", "tutorial_5_18a", at(2, 3.5, "copy")),
            endslide("slide19", "tutorial_5_19a"),
        },
    };
}

} // namespace rg::tuto
