// "tutorial6": uploading a level. The result screen shows a sample code that is never
// stored with the level.
#include "Editor/Tutorials/tutodata.hpp"
#include "level/constants.hpp"

namespace rg::tuto {

Tutorial tuto6() {
    // The code shown, the upload reported as done, and the flag that keeps it from being
    // stored with the level.
    const std::vector<std::string> sample{"XXXX-YYYY", "1", "1"};
    return {
        "tutorial6",
        commoninit(),
        {
            firstslide("tutorial_6_1a", "tutorial_6_1b"),
            {"slide2", {FreshLevel{}}, {Text{"tutorial_6_2a"}}, {onbutton("menu")}, {}},
            {"slide3",
             {Menu{Move::Sub, "editormenu"}, Backdrop{}},
             {Text{"tutorial_6_3a"}},
             {at(2, -2, "upload")},
             {}},
            {"slide4",
             {Menu{Move::Sub, "uploadlevel"}, Backdrop{}, Fade{200},
              SetValue{Rec::General5, TUTORIAL_SHOWTEXT, 1}},
             {Text{"tutorial_6_4a"}},
             {},
             {}},
            textslide("slide5", {Text{"tutorial_6_5a"}}),
            {"slide6",
             {Menu{Move::Close, ""}, Menu{Move::Change, "upload_done", sample}, Backdrop{},
              Fade{200}, SetValue{Rec::General5, TUTORIAL_SHOWTEXT, 1}},
             {Text{"tutorial_6_6a"}},
             {},
             {}},
            {"slide7",
             {Menu{Move::Close, ""}, ClearLevel{true, "editor_start"}, Backdrop{},
              SetValue{Rec::General5, TUTORIAL_SHOWTEXT, 0}},
             {Text{"tutorial_6_7a"}},
             {at(2, 1.5, "editor_start_getlist")},
             {}},
            {"slide8",
             {Menu{Move::Change, "tutorial_intro"}},
             {Text{"tutorial_6_8a"}},
             {},
             {endbutton()}},
        },
    };
}

} // namespace rg::tuto
