// "tutorial8": the editor's shortcuts: facings, moving everything, quick picks and the
// effect toggles of the level settings.
#include "Editor/Tutorials/tutodata.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"

namespace rg::tuto {

// Runs on one level that slide4 fills with walls and the later slides alter. Slide9 leads by
// button to slide9plus and that one to slide10, so the names in `toslide` must follow any
// renaming. Slide9plus also clears the selection and hides the cursor before it opens the settings
// menu, which slide10 closes before showing the palette.
Tutorial tuto8() {
    // The wall joins the palette before it is placed in slide4. Its facings count 0 to 3 across
    // both rows without restarting: the upper row ends on 2 at (15, 8), so the lower one starts on
    // 3 at (9, 12). `MoveAll{1}` in slide6 uses 1 for up, taking the wall at (10, 8) to (10, 7),
    // the very cell where slide7 puts the cursor before `emptytile`; changing the move means
    // changing that cell. The "multidir" extra set in slide5 is emptied first in slide6, so it
    // lasts for one slide. In slide9plus the buttons are removed only after their menu has opened.
    return {
        "tutorial8",
        commoninit(),
        {
            firstslide("tutorial_8_1a", "tutorial_8_1b"),
            {"slide2",
             {SetString{Rec::General, WORLD, "levels"}, Menu{Move::Change, "level"}, Backdrop{},
              RemoveButtons{{"return"}}},
             {Text{pad("tutorial_8_2a")}},
             {},
             {}},
            textslide("slide3", {Text{pad("tutorial_8_3a")}}),
            {"slide4",
             {FreshLevel{false}, PaletteAdd{"wall"},
              // Two rows of walls whose facings turn right, up, left, down in turn.
              PlaceTurned{"wall",
                          {{9, 8, 0},
                           {10, 8, 1},
                           {11, 8, 2},
                           {12, 8, 3},
                           {13, 8, 0},
                           {14, 8, 1},
                           {15, 8, 2},
                           {9, 12, 3},
                           {10, 12, 0},
                           {11, 12, 1},
                           {12, 12, 2},
                           {13, 12, 3},
                           {14, 12, 0},
                           {15, 12, 1}}}},
             {Text{"tutorial_8_4a"}},
             {},
             {}},
            {"slide5",
             {SetString{Rec::Editor4, TUTORIAL_EXTRA, "multidir"}},
             {Text{pad("tutorial_8_5a")}},
             {},
             {}},
            {"slide6",
             {SetString{Rec::Editor4, TUTORIAL_EXTRA, ""}, MoveAll{1}},
             {Text{pad("tutorial_8_6a")}},
             {},
             {}},
            {"slide7",
             {ShowCursor{true}, MoveCursor{10, 7}, KeepLayer{}, HostStep{"emptytile", 5}},
             {Text{pad("tutorial_8_7a")}},
             {},
             {}},
            textslide("slide8", {Text{pad("tutorial_8_8a")}}),
            {"slide9",
             {AutoPick{"tovi is you"}},
             {Text{pad("tutorial_8_9a")}},
             {},
             {toslide("slide9plus")}},
            {"slide9plus",
             {SelectionValues{-1, -1, 0, 0, 0}, ShowCursor{false},
              Menu{Move::Sub, "editorsettingsmenu"}, Backdrop{},
              RemoveButtons{{"closemenu", "rename", "author", "subtitle", "music", "particles",
                             "palette", "levelsize", "mapsetup"}}},
             {Text{"tutorial_8_9a_extra"}},
             {},
             {toslide("slide10")}},
            {"slide10",
             {Menu{Move::Close, ""}, Menu{Move::Sub, "currobjlist"}, Backdrop{}},
             {Text{"tutorial_8_10a"}},
             {},
             {}},
            textslide("slide11", {Text{pad("tutorial_8_11a")}}),
            textslide("slide12", {Text{pad("tutorial_8_12a")}}),
            endslide("slide13", "tutorial_8_13a"),
        },
    };
}

} // namespace rg::tuto
