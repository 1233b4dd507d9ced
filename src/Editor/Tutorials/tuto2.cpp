// "tutorial2": the basics of editing on the grid: placing, picking, swapping, moving and
// turning objects, the empty brush, layers and the hotbar.
#include "Editor/Tutorials/tutodata.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"

namespace rg::tuto {

// Plays out an editing session on a fresh level, where the cursor, the brush and the placed
// objects carry over from slide to slide. Slides 4 to 6 are chained by `toslide` buttons through
// slide4b and slide5b, so renaming one of these slides means changing the button that names it
// too.
Tutorial tuto2() {
    // Slide3 lays tovi, flag and text_tovi at x 10, 11 and 12 of row 10, so the copy from (11, 10)
    // in slide4 picks up the flag, which slide4b exchanges for text_flag. `emptytile` is given no
    // position, so slide5 first returns the cursor to tovi at (10, 10) and only then goes on to
    // (7, 9). Slide5b turns the object and the editor's direction to 2 together, keeping them in
    // step. No slide places anything on (8, 9), so slide6 copies an empty cell there.
    return {
        "tutorial2",
        commoninit(),
        {
            firstslide("tutorial_2_1a", "tutorial_2_1b"),
            {"slide2", {FreshLevel{}}, {Text{"tutorial_2_2a"}}, {}, {}},
            {"slide3",
             {ShowCursor{true}, MoveCursor{10, 10}, Place{"tovi", {{10, 10}}},
              Place{"flag", {{11, 10}}}, Place{"text_tovi", {{12, 10}}}},
             {Text{pad("tutorial_2_3a")}},
             {},
             {}},
            {"slide4",
             {CopyTile{11, 10, 0}, MoveCursor{10, 11}, HostStep{"updatecursor"}},
             {Text{pad("tutorial_2_4a")}},
             {},
             {toslide("slide4b")}},
            {"slide4b",
             {BrushTo{"text_flag"}, HostStep{"updatecursor"}},
             {Text{pad("tutorial_2_4b")}},
             {},
             {toslide("slide5")}},
            {"slide5",
             {MoveCursor{10, 10}, KeepLayer{}, HostStep{"emptytile", 5}, MoveCursor{7, 9},
              Place{"tovi", {{7, 9}}}, SetValue{Rec::Editor, EDITORDIR, 0}},
             {Text{pad("tutorial_2_5a")}},
             {},
             {toslide("slide5b")}},
            {"slide5b",
             {UpdateDir{7, 9, 2}, SetValue{Rec::Editor, EDITORDIR, 2}},
             {Text{pad("tutorial_2_5b")}},
             {},
             {toslide("slide6")}},
            {"slide6",
             {CopyTile{8, 9, 0}, MoveCursor{8, 9}, HostStep{"updatecursor"}},
             {Text{pad("tutorial_2_6a")}},
             {},
             {}},
            textslide("slide7", {Text{"tutorial_2_7a"}}, {at(16, -1, "tool_normal")}),
            {"slide8",
             {SelectLayer{1}},
             {Text{pad("tutorial_2_8a")}},
             {Pointer{"layer1", std::pair{16.0, -6.5}, true}},
             {}},
            textslide("slide9", {Text{"tutorial_2_9a"}}, {at(9, -8)}),
            {"slide10",
             {AddValue{Rec::Editor4, QUICKBAR_ID, 1}, HostStep{"hotbar_updatetile"}},
             {Text{pad("tutorial_2_10a")}},
             {at(9, -8)},
             {}},
            {"slide11",
             {HotbarLock{1, 1}, ShowCursor{false}},
             {Text{pad("tutorial_2_11a")}},
             {at(6, -8)},
             {}},
            {"slide12",
             {HotbarEmpty{1}, HostStep{"updatecursor"}, ShowCursor{true}},
             {Text{pad("tutorial_2_12a")}},
             {},
             {}},
            textslide("slide13", {Text{pad("tutorial_2_13a")}}),
            endslide("slide14", "tutorial_2_14a"),
        },
    };
}

} // namespace rg::tuto
