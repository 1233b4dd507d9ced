// "intro": a first level built from nothing, from the editor's start menu to three rules.
#include "Editor/Tutorials/tutodata.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"

namespace rg::tuto {

// The tutorial is returned as plain data. Each slide lists, in order, its name, the steps that set
// the scene, the texts, the pointers and the buttons. Steps build on what earlier slides left in
// the level and the menus, so moving or dropping a slide changes what the later ones start from.
Tutorial tuto1() {
    // Buttons that need more than the usual settings are built here first and then copied into
    // slide1. This one keeps the default `func`, `text` and `next`.
    Button cont;
    cont.x = -5;
    cont.y = 5;
    cont.h = 4;
    cont.dwmin = 8;
    cont.dwmax = 10;
    cont.vi_dy = 1;
    // Copied only once the shared size and offset are set, so both buttons match. A change to
    // `cont` below this line would not reach `skip`. The x of 5 mirrors the -5 of `cont`, and
    // `Next::End` needs no slide name.
    Button skip = cont;
    skip.func = "skip";
    skip.text = "tutorial_skip";
    skip.x = 5;
    skip.next = {Next::End, ""};

    // These four texts are named because their `vi_dy` is set after construction; the others are
    // written directly in the slides.
    Text title{"tutorial_intro_1a", true};
    title.vi_dy = -1;
    Text welcome{"tutorial_intro_1b"};
    welcome.vi_dy = -1;
    Text menus{"tutorial_intro_2a"};
    menus.vi_dy = -0.5;
    Text rules{"tutorial_intro_13a"};
    rules.vi_dy = -1;

    // Values are set before the step that follows from them: the name target and name before
    // `name2` in slide4, the page before `objlist` opens in slide10. The wall leaves the palette
    // in slide5 so that slide11 can add it back, ahead of its placing in slide12. The two wall
    // rows span x 9 to 15 at y 8 and 12, with tovi at (10, 10) and the flag at (14, 10) between
    // them. In slide13 two rules share row 7, at x 9 to 11 and 13 to 15; the empty cell at x 12
    // keeps them from joining into one sentence.
    return {
        "intro",
        commoninit({StoreSetting{"editor", "firsttime", "1"}}),
        {
            {"slide1", {}, {title, welcome, Text{"tutorial_intro_1c"}}, {}, {cont, skip}},
            {"slide2", {Menu{Move::Change, "editor_start"}, Backdrop{}}, {menus}, {}, {}},
            {"slide3",
             {SetString{Rec::General, WORLD, "levels"}, Menu{Move::Change, "level"}, Backdrop{},
              RemoveButtons{{"return"}}},
             {Text{TutoText("tutorial_intro_3a", "", "tutorial_intro_3a_n")}},
             {},
             {}},
            {"slide4",
             {SetValue{Rec::Editor, NAMETARGET, 3}, SetString{Rec::Editor, NAMETOGIVE, "Tutorial"},
              HostStep{"name2"}, Backdrop{1}},
             {Text{"tutorial_intro_4a"}},
             {},
             {}},
            {"slide5",
             {HostStep{"newlevel_init"}, SetValue{Rec::Editor2, DOPAIRS, 0}, Backdrop{}, Fade{200},
              PaletteRemove{"wall"}, PaletteRemove{"text_wall"}, FreeGridCells{{{3, 1}, {3, 2}}}},
             {Text{"tutorial_intro_5a"}},
             {},
             {}},
            textslide("slide6", {Text{pad("tutorial_intro_6a")}}, {onbutton("objects", true)}),
            {"slide7",
             {Menu{Move::Sub, "currobjlist"}, Backdrop{}, PaletteCursor{"tovi"}},
             {Text{"tutorial_intro_7a"}},
             {at(-8, -3)},
             {}},
            {"slide8",
             {Menu{Move::Close, ""}, Fade{200}, Place{"tovi", {{10, 10}}}},
             {Text{pad("tutorial_intro_8a")}},
             {},
             {}},
            {"slide9",
             {Menu{Move::Sub, "currobjlist"}, Backdrop{}},
             {Text{"tutorial_intro_9a"}},
             {onbutton("add")},
             {}},
            {"slide10",
             {SetString{Rec::Editor3, PAGEMENU, "objlist"}, SetValue{Rec::Editor3, PAGE, 2},
              Menu{Move::Sub, "objlist", 2}, Backdrop{}},
             {Text{"tutorial_intro_10a"}},
             {},
             {}},
            {"slide11",
             {PaletteAdd{"wall"}, Menu{Move::Close, ""}, Menu{Move::Change, "currobjlist"},
              Backdrop{}, PaletteCursor{"wall"}},
             {Text{"tutorial_intro_11a"}},
             {at(-8, -2)},
             {}},
            {"slide12",
             {Menu{Move::Close, ""}, Fade{200},
              Place{"wall", cells({row(9, 15, 8), row(9, 15, 12)})}},
             {Text{pad("tutorial_intro_12a")}},
             {},
             {}},
            {"slide13",
             {Place{"flag", {{14, 10}}}, Place{"text_tovi", {{9, 7}}}, Place{"text_is", {{10, 7}}},
              Place{"text_you", {{11, 7}}}, Place{"text_flag", {{13, 7}}},
              Place{"text_is", {{14, 7}}}, Place{"text_win", {{15, 7}}},
              Place{"text_wall", {{11, 13}}}, Place{"text_is", {{12, 13}}},
              Place{"text_stop", {{13, 13}}}},
             {rules},
             {},
             {}},
            textslide("slide14", {Text{pad("tutorial_intro_14a")}}),
            textslide("slide15", {Text{pad("tutorial_intro_15a")}}),
            // The intro never shows the tile cursor, so it has none to hide.
            endslide("slide16", "tutorial_intro_16a", false),
        },
    };
}

} // namespace rg::tuto
