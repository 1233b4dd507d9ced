// The list menus keep their page: a player who turned a list's page, opened an entry and came
// back, or left the list and opened it again, finds the page they left it on; a tutorial
// opens a list on the page its slide names; the arrows turn one page or five, within the list.
#include "journeys/journey.hpp"

namespace {

namespace fs = std::filesystem;

// One step of a journey: a press and the page the list shows after it ("" when not looked
// at). A press is a button's function; "level" presses the first level button on screen,
// "key:K" plays the key K, "slide:NAME" presses select until the tutorial shows that slide.
struct Step {
    std::string press, page;
};

struct PageCase {
    const char* what;
    const char* args;
    int levels; // single levels in the player folder
    std::vector<Step> steps;
};

class ListPages : public Journey {
  protected:
    // A player folder holding `count` single levels, "Room 01" to "Room NN".
    void seed(int count) {
        freshhome();
        const fs::path levels = dir / "home" / "Worlds" / "levels";
        fs::create_directories(levels);
        const std::string demo = std::string(RULEGRID_DATA_DIR) + "/Worlds/demo/";
        for (int i = 1; i <= count; ++i) {
            const std::string file = std::to_string(i) + "level";
            fs::copy_file(demo + std::to_string((i - 1) % 14 + 1) + "level.l",
                          levels / (file + ".l"));
            std::ofstream ld(levels / (file + ".ld"));
            ld << "[general]\nname=Room " << (i < 10 ? "0" : "") << i
               << "\nauthor=rulegrid\nlevelid=" << i << "\n";
        }
    }
    // The page line of the list on screen ("Page 2/6"), "" when none.
    static std::string pageline(const nlohmann::json& s) {
        if (s.is_object())
            for (const auto& t : s["texts"])
                if (t["text"].get<std::string>().rfind("Page ", 0) == 0) return t["text"];
        return "";
    }
    // The click on a level button of the list on screen, "" when it shows none.
    static std::string levelclick(const nlohmann::json& s) {
        if (s.is_object() && s["menu"].is_object())
            for (const auto& b : s["menu"]["buttons"]) {
                const std::string func = b["func"];
                const size_t digits = func.find_first_not_of("0123456789");
                // "7level", or "7level,Room 07" in the single levels list
                if (digits > 0 && digits != std::string::npos &&
                    func.compare(digits, 5, "level") == 0 &&
                    (func.size() == digits + 5 || func[digits + 5] == ','))
                    return click(b);
            }
        return "";
    }
};

TEST_F(ListPages, AListReopensOnThePageItWasLeftOn) {
    const PageCase cases[] = {
        {"the editor's level list, left and opened again",
         "run --start",
         26,
         {{"editor", ""},
          {"editor_start_level", "Page 1/2"},
          {"scroll_right", "Page 2/2"},
          {"return", ""},
          {"editor_start_level", "Page 2/2"}}},
        {"the editor's level list, after a level of its second page was edited",
         "run --start",
         26,
         {{"editor", ""},
          {"editor_start_level", "Page 1/2"},
          {"scroll_right", "Page 2/2"},
          {"level", ""},
          {"key:escape", ""},
          {"return", "Page 2/2"},
          {"scroll_left", "Page 1/2"}}},
        {"the single levels list, after a level of its second page was played",
         "run --start",
         12,
         {{"custom", ""},
          {"customlevels_play_single", "Page 1/2"},
          {"scroll_right", "Page 2/2"},
          {"level", ""},
          {"key:escape", ""},
          {"return", "Page 2/2"},
          {"return", ""},
          {"customlevels_play_single", "Page 2/2"},
          {"scroll_left", "Page 1/2"}}},
        {"the catalogue, after an object of its second page joined the palette",
         "run --edit",
         0,
         {{"objects", ""},
          {"add", "Page 1/6"},
          {"scroll_right", "Page 2/6"},
          {"70", ""},
          {"add", "Page 2/6"},
          {"scroll_left", "Page 1/6"}}},
        // The double arrows move five pages, and stop at the list's ends.
        {"the single levels list's double arrows",
         "run --start",
         60,
         {{"custom", ""},
          {"customlevels_play_single", "Page 1/8"},
          {"scroll_right2", "Page 6/8"},
          {"scroll_right2", "Page 8/8"},
          {"scroll_left2", "Page 3/8"},
          {"scroll_left2", "Page 1/8"}}},
        {"the catalogue's double arrows",
         "run --edit",
         0,
         {{"objects", ""},
          {"add", "Page 1/6"},
          {"scroll_right2", "Page 6/6"},
          {"scroll_left2", "Page 1/6"}}},
        // The first tutorial opens the catalogue on its third page, where the wall is.
        {"the catalogue the first tutorial opens",
         "run --start",
         0,
         {{"editor", ""},
          {"editor_start_settings", ""},
          {"editor_settings_help", ""},
          {"editor_tutorial1", ""},
          {"slide:slide10", "Page 3/6"}}},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto run = [&](const std::string& keys) {
            seed(c.levels);
            return state(c.args, keys);
        };
        std::string keys;
        nlohmann::json s = run(keys);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.press);
            std::string press;
            if (step.press == "level") {
                press = levelclick(s);
            } else if (step.press.rfind("key:", 0) == 0) {
                press = step.press.substr(4);
            } else if (step.press.rfind("slide:", 0) == 0) {
                // Select until the slide shows, as far as the JSON says the tutorial goes.
                for (int guard = 0; guard < 40 && s["tutorial"].is_object() &&
                                    s["tutorial"]["slide"] != step.press.substr(6) &&
                                    s["tutorial"]["last"] != true;
                     ++guard) {
                    keys += ",select";
                    s = run(keys);
                }
                ASSERT_EQ(s["tutorial"]["slide"], step.press.substr(6)) << s["tutorial"].dump();
            } else if (const nlohmann::json* b = button(s, step.press)) {
                press = click(*b);
            }
            if (step.press.rfind("slide:", 0) != 0) {
                ASSERT_FALSE(press.empty()) << "nothing to press after " << keys << "\n"
                                            << s["menu"].dump();
                keys += (keys.empty() ? "" : ",") + press;
                s = run(keys);
            }
            ASSERT_TRUE(s.is_object()) << keys;
            if (!step.page.empty()) {
                EXPECT_EQ(pageline(s), step.page) << keys;
            }
        }
    }
}

} // namespace
