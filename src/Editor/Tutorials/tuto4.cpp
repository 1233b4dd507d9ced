// "tutorial4": the level's palette of objects, its two layouts, the catalogue and the
// object editor.
#include "Editor/Tutorials/tutodata.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"

namespace rg::tuto {

// Menus are stacked across slides: `Move::Sub` opens one over the current menu, `Move::Close` goes
// back, and `Move::Change` replaces it. Slide4 opens the palette, slide8 puts the catalogue over
// it and slide10 closes that again; slides 13 and 14 do the same with the object editor. A missing
// close would leave the later pointers aimed at the wrong menu.
Tutorial tuto4() {
    // The wall is taken out of the palette in slide2, and its two grid cells are freed, so that
    // slide10 has something to add. `changedopairs` runs in slide6 and again in slide7, each time
    // followed by reopening `currobjlist` so that the list is built after the change. In slide13
    // the old unit reference is cleared before the editor is entered, and the wall is mapped
    // before the menu that takes its name opens. `RemoveButtons` comes after that menu, since its
    // buttons must exist first.
    return {
        "tutorial4",
        commoninit(),
        {
            firstslide("tutorial_4_1a", "tutorial_4_1b"),
            {"slide2",
             {FreshLevel{}, PaletteRemove{"wall"}, PaletteRemove{"text_wall"},
              FreeGridCells{{{3, 1}, {3, 2}}}},
             {Text{"tutorial_4_2a"}},
             {},
             {}},
            textslide("slide3", {Text{pad("tutorial_4_3a")}}, {onbutton("objects")}),
            {"slide4",
             {Menu{Move::Sub, "currobjlist"}, Backdrop{}, PaletteCursor{"flag"}},
             {Text{pad("tutorial_4_4a")}},
             {at(-8, -3)},
             {}},
            textslide("slide5", {Text{"tutorial_4_5a"}}, {at(10, -7, "dopairs")}),
            {"slide6",
             {HostStep{"changedopairs"}, Menu{Move::Change, "currobjlist"}, Backdrop{}},
             {Text{pad("tutorial_4_6a")}},
             {at(12, -7, "swap")},
             {}},
            {"slide7",
             {HostStep{"changedopairs"}, Menu{Move::Change, "currobjlist"}, Backdrop{}},
             {Text{pad("tutorial_4_7a")}},
             {at(4, -7, "add")},
             {}},
            {"slide8",
             {SetString{Rec::Editor3, PAGEMENU, "objlist"}, SetValue{Rec::Editor3, PAGE, 0},
              Menu{Move::Sub, "objlist", 2}, Backdrop{}},
             {Text{"tutorial_4_8a"}},
             {},
             {}},
            textslide("slide9", {Text{pad("tutorial_4_9a")}}, {at(-1, -6, "search_edit")}),
            {"slide10",
             {PaletteAdd{"wall"}, Menu{Move::Close, ""}, Menu{Move::Change, "currobjlist"},
              Backdrop{}, Fade{200}, PaletteCursor{"wall"}},
             {Text{pad("tutorial_4_10a")}},
             {at(-9, -3)},
             {}},
            {"slide11", {Fade{58}}, {Text{pad("tutorial_4_11a")}}, {at(6, -7, "remove")}, {}},
            textslide("slide12", {Text{pad("tutorial_4_12a")}}, {at(8, -7, "editobject")}),
            {"slide13",
             {ClearUnitReference{}, HostStep{"enter_objectedit"}, MapUnitReference{"wall"},
              Menu{Move::Sub, "objectedit", "wall"}, Backdrop{}, SpecialVisible{"ZLevel", 0},
              RemoveButtons{{"a1", "a2", "a3", "a4", "a5", "a6", "w1", "w2", "w3", "w4", "w5", "w6",
                             "-", "+", "l-", "l+", "reset"}}},
             {Text{"tutorial_4_13a"}},
             {},
             {}},
            {"slide14",
             {Menu{Move::Close, ""}, HostStep{"closeobjectsettings"}},
             {Text{"tutorial_4_14a"}},
             {},
             {}},
            textslide("slide15", {Text{pad("tutorial_4_15a")}}, {at(-9.5, -3)}),
            endslide("slide16", "tutorial_4_16a"),
        },
    };
}

} // namespace rg::tuto
