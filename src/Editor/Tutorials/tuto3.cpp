// "tutorial3": the drawing tools one by one, then the selection: cut, paste and mirror.
#include "Editor/Tutorials/tutodata.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"

namespace rg::tuto {

namespace {

// The border and the inside of the square (8, 8) to (12, 12), row by row from the top.
std::vector<std::pair<int, int>> squareborder() {
    // The corners belong to the two full rows, so the sides list only y 9 to 11. That gives 5 + 6
    // + 5 = 16 cells with none repeated.
    return cells(
        {row(8, 12, 8), {{8, 9}, {12, 9}, {8, 10}, {12, 10}, {8, 11}, {12, 11}}, row(8, 12, 12)});
}
std::vector<std::pair<int, int>> squareinside() {
    // Three rows of three cells: with the 16 of the border they make up the 25 cells of the
    // square, without overlap.
    return cells({row(9, 11, 9), row(9, 11, 10), row(9, 11, 11)});
}

} // namespace

// Each drawing tool is shown by selecting it, pointing at its button and placing the cells it
// would have drawn. The buttons of tools 1 to 6 stand 1.5 apart, at y = -3 + 1.5 * (n - 1): tool
// 4, the selection, is at 1.5 and tool 6, the eraser, at 4.5.
Tutorial tuto3() {
    // What one slide draws, a later one clears. The three tovi of slide3 go one at a time in
    // slides 4 to 6, and slide7 empties the same six cells that slide6 filled with flags. Slide11
    // thins the square down to (8, 9), (12, 9), (8, 10) and (12, 10), all inside the 6 by 4 area
    // cut from (8, 8) in slide12. The cursor then stands at (14, 12), which is (8 + 6, 8 + 4).
    // Slide13 pastes at the cursor's new cell, so its two positions must agree. Slide15 resets the
    // selection and returns to tool 0.
    return {
        "tutorial3",
        commoninit(),
        {
            firstslide("tutorial_3_1a", "tutorial_3_1b"),
            {"slide2", {FreshLevel{}}, {Text{"tutorial_3_2a"}}, {at(16, -1, "tool_normal")}, {}},
            {"slide3",
             {ShowCursor{true}, MoveCursor{10, 10}, Place{"tovi", row(10, 12, 10)}},
             {Text{pad("tutorial_3_3a")}},
             {},
             {}},
            {"slide4",
             {MoveCursor{11, 10}, KeepLayer{}, HostStep{"emptytile", 5}, SelectTool{6}},
             {Text{"tutorial_3_4a"}},
             {at(16, 4.5, "tool_erase")},
             {}},
            {"slide5",
             {Empty{{{10, 10}}}, MoveCursor{12, 10}, SelectTool{1}},
             {Text{"tutorial_3_5a"}},
             {at(16, -3, "tool_line")},
             {}},
            {"slide6",
             {KeepLayer{}, HostStep{"emptytile", 5}, MoveCursor{7, 12},
              Place{"flag", {{12, 10}, {11, 10}, {10, 11}, {9, 11}, {8, 12}, {7, 12}}}},
             {Text{"tutorial_3_6a"}},
             {},
             {}},
            {"slide7",
             {Empty{{{7, 12}, {8, 12}, {9, 11}, {10, 11}, {11, 10}, {12, 10}}}, SelectTool{2}},
             {Text{"tutorial_3_7a"}},
             {at(16, -1.5, "tool_rectangle")},
             {}},
            {"slide8",
             {Place{"text_tovi", squareborder()}, MoveCursor{12, 12}},
             {Text{"tutorial_3_8a"}},
             {},
             {}},
            {"slide9",
             {Place{"text_tovi", squareinside()}, SelectTool{3}},
             {Text{"tutorial_3_9a"}},
             {at(16, 0, "tool_fillrectangle")},
             {}},
            {"slide10",
             {Empty{squareinside()}, MoveCursor{10, 10}, SelectTool{5}},
             {Text{"tutorial_3_10a"}},
             {at(16, 3, "tool_fill")},
             {}},
            {"slide11",
             {Empty{cells({row(8, 12, 8), {{8, 11}, {12, 11}}, row(8, 12, 12)})}, MoveCursor{8, 8},
              SelectTool{4}},
             {Text{"tutorial_3_11a"}},
             {at(16, 1.5, "tool_select")},
             {}},
            {"slide12",
             {SelectionValues{14, 12, 6, 4, 1}, CutSelection{8, 8, 6, 4},
              HostStep{"createselectionrect_x", 6}, MoveCursor{14, 12}},
             {Text{"tutorial_3_12a"}},
             {},
             {}},
            {"slide13",
             {MoveCursor{19, 12}, PlaceSelection{19, 12}},
             {Text{pad("tutorial_3_13a")}},
             {},
             {}},
            {"slide14",
             {MoveCursor{21, 10}, FlipSelection{1}},
             {Text{pad("tutorial_3_14a")}},
             {},
             {}},
            {"slide15",
             {SelectionValues{-1, -1, 0, 0, 0}, SelectTool{0}},
             {Text{pad("tutorial_3_15a")}},
             {},
             {}},
            endslide("slide16", "tutorial_3_16a"),
        },
    };
}

} // namespace rg::tuto
