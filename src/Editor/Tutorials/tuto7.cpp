// "tutorial7": getting other players' levels by code, shown with a sample level.
#include "Editor/Tutorials/tutodata.hpp"
#include "level/constants.hpp"

namespace rg::tuto {

// Walks through the menus for getting a level by code without a real request: the two result
// screens are opened directly.
Tutorial tuto7() {
    // `samplelevel` is set after construction, so these two menu steps are named here and copied
    // into slides 6 and 8.
    Menu success{Move::Change, "playlevels_get_success"};
    success.samplelevel = true;
    Menu play{Move::Change, "playlevels_get_play"};
    play.samplelevel = true;
    // Slides 5 and 7 open no menu and rely on the one before them. `TUTORIAL_SHOWTEXT` is set
    // after the menu and backdrop in slides 6 and 8. The last slide is written out with
    // `endbutton` instead of using `endslide`.
    return {
        "tutorial7",
        commoninit(),
        {
            firstslide("tutorial_7_1a", "tutorial_7_1b"),
            textslide("slide2", {Text{"tutorial_7_2a"}}),
            {"slide3",
             {Menu{Move::Change, "editor_start"}, Backdrop{}},
             {Text{"tutorial_7_3a"}},
             {},
             {}},
            {"slide4",
             {Menu{Move::Change, "playlevels_getmenu"}, Backdrop{}},
             {Text{"tutorial_7_4a"}},
             {},
             {}},
            {"slide5", {Backdrop{}}, {Text{"tutorial_7_5a"}}, {}, {}},
            {"slide6",
             {success, Backdrop{}, SetValue{Rec::General5, TUTORIAL_SHOWTEXT, 1}},
             {Text{"tutorial_7_6a"}},
             {},
             {}},
            textslide("slide7", {Text{"tutorial_7_7a"}}),
            {"slide8",
             {play, Backdrop{}, SetValue{Rec::General5, TUTORIAL_SHOWTEXT, 1}},
             {Text{"tutorial_7_8a"}},
             {},
             {}},
            {"slide9", {Menu{Move::Change, "tutorial_intro"}}, {Text{"tutorial_7_9a"}}, {}, {}},
            {"slide10",
             {Menu{Move::Change, "tutorial_intro"}},
             {Text{TutoText("tutorial_7_10a", "", "tutorial_7_10a")}},
             {},
             {endbutton()}},
        },
    };
}

} // namespace rg::tuto
