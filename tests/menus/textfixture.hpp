// A started game whose drawn letters and text objects tests read back.
#pragma once

#include "engine/letters.hpp"
#include "fixture.hpp"
#include "host/letters.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "menus/text.hpp"

namespace rg {

// Reads back what a running game has drawn: it starts the game through GameTest with the language
// set to "en", then looks at the engine's Special objects and recorded host calls rather than at a
// picture. The letter helpers build on one another: records are filtered by class, copied into
// plain values and joined into a string. Alerts are counted from a stored mark.
struct DrawnLetter {
    std::string ch;
    double x, y;
    int layer;
    std::optional<PaletteColour> colour;
    std::string group;
    ObjectId owner;
};

class TextTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        g_load.generaldata->strings[LANG] = "en";
        // Taken last, so that alerts raised while the game starts are not counted.
        mark = engine().calls.mark();
    }
    static std::vector<ObjectRecord*> objects(const std::string& cls) {
        std::vector<ObjectRecord*> out;
        for (ObjectId id : engine().objects.ids(ObjectKind::Special))
            if (ObjectRecord* r = getobject(id); r && r->className == cls) out.push_back(r);
        return out;
    }
    static std::vector<DrawnLetter> letters() {
        std::vector<DrawnLetter> out;
        for (ObjectRecord* r : objects("Letter"))
            out.push_back({r->strings[LETTER_CHAR], r->x, r->y, r->layer, r->display.colour,
                           r->strings[LETTER_GROUP],
                           static_cast<ObjectId>(r->values[LETTER_OWNER])});
        return out;
    }
    static std::string lettertext() {
        std::string s;
        // Letters are joined in the order of the object ids, not by their place on screen.
        for (const DrawnLetter& l : letters())
            s += l.ch;
        return s;
    }
    std::vector<std::string> alerts() const {
        std::vector<std::string> out;
        for (const HostCall& c : engine().calls.since(mark))
            if (c.fn == "host_alert") out.push_back(c.text(0));
        return out;
    }
    // A language file in the player's folder, over the shipped one.
    void language(const std::string& code, const std::string& texts,
                  const std::string& general = "") {
        // Both arguments must end their lines with a newline; otherwise "[texts]" would be glued
        // to the last general line.
        writeuserfile("Languages/lang_" + code + ".txt",
                      "[general]\n" + general + "[texts]\n" + texts);
    }
    size_t mark = 0;
};

} // namespace rg
