// A walk of the menus as a curious player makes it: from a starting screen, every enabled
// button of every menu reached is pressed, breadth first, to a bounded depth and count. Every
// press must change something (the menus, the game's state or a file of the player folder),
// every menu reached must lead back where it came from (Escape or a return button), and no
// press may write outside the player folder. A failure names the presses that led there.
#include "app/command.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::size_t>; // player folder file -> hash of its bytes

struct Played {
    bool ok = false;
    nlohmann::json state;
    Files files;
    std::vector<std::string> outside; // files written outside the player folder
    std::string err;
};

std::string joinkeys(const std::vector<std::string>& keys) {
    std::string out;
    for (const std::string& k : keys)
        out += (out.empty() ? "" : ",") + k;
    return out;
}

Files listfiles(const fs::path& root) {
    Files out;
    if (!fs::exists(root)) return out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        out[fs::relative(e.path(), root).string()] = std::hash<std::string>{}(bytes);
    }
    return out;
}

// What a press may change, without what every key changes (the count of keys played) and
// where the cursor stands (a click moves it to the button clicked). A button's "selected" is
// the option chosen, and stays.
nlohmann::json shown(nlohmann::json s) {
    if (!s.is_object()) return s;
    for (const char* volatile_field : {"keys", "frames", "particles"})
        s.erase(volatile_field);
    if (s["menu"].is_object()) {
        s["menu"].erase("cursor");
        s["menu"].erase("cursorfunc");
    }
    return s;
}

std::vector<std::string> stackof(const nlohmann::json& s) {
    if (!s.is_object() || !s["menu"].is_object()) return {};
    return s["menu"]["stack"].get<std::vector<std::string>>();
}

std::string pathtext(const std::vector<std::string>& keys) {
    return keys.empty() ? "(the starting screen)" : joinkeys(keys);
}

// Buttons that lead back by their nature, tried when Escape does not.
const std::set<std::string> RETURNS = {"return", "back", "closemenu", "resume", "no", "cancel"};
// Buttons that rightly change nothing in a new player's game: no gamepad is found in a run
// without one, the controls are the defaults already, and swap wants an object on the brush.
const std::set<std::string> MAYKEEP = {"detect", "default_gamepad", "default_keyboard",
                                       "editor_settings_defaultpad", "swap"};
// Buttons the walk leaves alone: quitting ends the walk's game.
const std::set<std::string> SKIPPED = {"quit"};

class MenuWalk : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("rulegrid_walk_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // One run from a fresh player folder, with its own home and working folder, so that
    // anything written beside the player folder shows.
    Played play(const std::string& args, const std::vector<std::string>& keys) {
        const fs::path run = dir / std::to_string(++runs);
        fs::create_directories(run / "player");
        fs::create_directories(run / "home");
        fs::create_directories(run / "cwd");
        std::string line = "cd '" + (run / "cwd").string() + "' && HOME='" +
                           (run / "home").string() + "' XDG_DATA_HOME= RULEGRID_HOME='" +
                           (run / "player").string() + "' env -u DISPLAY -u WAYLAND_DISPLAY " +
                           RULEGRID_BINARY + " " + args + " --json";
        if (!keys.empty()) line += " --keys '" + joinkeys(keys) + "'";
        line += " 2>'" + (run / "err").string() + "'";
        const CommandResult r = runcommand(line);
        Played out;
        out.ok = r.status == 0;
        out.state = nlohmann::json::parse(r.out, nullptr, false);
        out.files = listfiles(run / "player");
        for (const char* beside : {"home", "cwd"})
            for (const auto& [f, h] : listfiles(run / beside))
                out.outside.push_back(std::string(beside) + "/" + f);
        std::ifstream in(run / "err");
        out.err.assign(std::istreambuf_iterator<char>(in), {});
        fs::remove_all(run);
        return out;
    }

    struct Node {
        std::vector<std::string> keys;
        Played run;
        std::vector<std::vector<std::string>> path; // the menu stacks the presses went through
    };

    // Whether the screen of `child` can be left by Escape, else by one of its return buttons:
    // a menu opened over the parent's back to the parent's menus, a screen that took the
    // place of the parent's to any other.
    bool leadsback(const std::string& args, const Node& parent, const Node& child, bool over) {
        const auto from = stackof(parent.run.state), here = stackof(child.run.state);
        auto left = [&](const std::vector<std::string>& to) {
            return over ? to == from : to != here;
        };
        auto keys = child.keys;
        keys.push_back("escape");
        if (left(stackof(play(args, keys).state))) return true;
        for (const auto& b : child.run.state["menu"]["buttons"]) {
            if (b["disabled"] == true || !RETURNS.count(b["func"].get<std::string>())) continue;
            auto back = child.keys;
            back.push_back(clickkey(b));
            if (left(stackof(play(args, back).state))) return true;
        }
        return false;
    }

    static std::string clickkey(const nlohmann::json& b) {
        return "click:" + std::to_string(b["x"].get<int>()) + ":" +
               std::to_string(b["y"].get<int>());
    }

    // The walk from `args` and `start` keys: breadth first, menus seen once (by their stack
    // and buttons), at most `depth` presses deep and `limit` presses in all.
    void walk(const std::string& args, const std::vector<std::string>& start, int depth,
              int limit) {
        Node root{start, play(args, start), {}};
        root.path.push_back(stackof(root.run.state));
        ASSERT_TRUE(root.run.ok) << args << " " << pathtext(start) << "\n" << root.run.err;
        ASSERT_TRUE(root.run.state["menu"].is_object())
            << "no menu on the starting screen: " << pathtext(start);
        std::vector<Node> level{root};
        std::set<std::string> seen{menukey(root.run.state)};
        int presses = 0;
        for (int d = 0; d < depth && !level.empty() && presses < limit; ++d) {
            struct Press {
                const Node* parent;
                nlohmann::json button;
            };
            std::vector<Press> todo;
            for (const Node& n : level)
                for (const auto& b : n.run.state["menu"]["buttons"])
                    // The option already chosen is left alone: choosing it again keeps it.
                    if (b["disabled"] != true && b["selected"] != true &&
                        !SKIPPED.count(b["func"].get<std::string>()) &&
                        presses + static_cast<int>(todo.size()) < limit)
                        todo.push_back({&n, b});
            presses += static_cast<int>(todo.size());
            // The presses of one depth run side by side, four at a time.
            std::vector<Node> children(todo.size());
            std::vector<std::string> failures(todo.size());
            std::atomic<size_t> next{0};
            auto worker = [&] {
                for (size_t i; (i = next++) < todo.size();) {
                    const Press& p = todo[i];
                    Node& c = children[i];
                    c.keys = p.parent->keys;
                    c.keys.push_back(clickkey(p.button));
                    c.run = play(args, c.keys);
                    c.path = p.parent->path;
                    c.path.push_back(stackof(c.run.state));
                    failures[i] = check(args, *p.parent, c, p.button);
                }
            };
            std::vector<std::future<void>> workers;
            for (int t = 0; t < 4; ++t)
                workers.push_back(std::async(std::launch::async, worker));
            for (auto& w : workers)
                w.get();
            std::vector<Node> nextlevel;
            for (size_t i = 0; i < todo.size(); ++i) {
                EXPECT_EQ(failures[i], "") << "after " << pathtext(children[i].keys);
                const Node& c = children[i];
                if (!failures[i].empty() || !c.run.state["menu"].is_object()) continue;
                if (seen.insert(menukey(c.run.state)).second) nextlevel.push_back(c);
            }
            level = std::move(nextlevel);
        }
        EXPECT_GT(presses, 0);
        ::testing::Test::RecordProperty("presses", presses);
        ::testing::Test::RecordProperty("menus", static_cast<int>(seen.size()));
    }

    // What is wrong with one press, "" when nothing.
    std::string check(const std::string& args, const Node& parent, const Node& child,
                      const nlohmann::json& button) {
        const std::string what = "the button \"" + button["func"].get<std::string>() + "\" (" +
                                 button["label"].get<std::string>() + ")";
        if (!child.run.ok || !child.run.state.is_object())
            return what + " ends the game with an error: " + child.run.err;
        if (!child.run.outside.empty())
            return what + " writes outside the player folder: " + child.run.outside[0];
        // A slider clicked at its middle may keep its value.
        if (!button.contains("value") && !MAYKEEP.count(button["func"].get<std::string>()) &&
            shown(child.run.state) == shown(parent.run.state) &&
            child.run.files == parent.run.files)
            return what + " changes nothing";
        // A screen that goes deeper (not back to a menu beneath, to one the presses came
        // through, or to the title menu, where the game starts) must lead back.
        const auto from = stackof(parent.run.state), to = stackof(child.run.state);
        const bool back =
            (to.size() < from.size() && std::equal(to.begin(), to.end(), from.begin())) ||
            std::find(parent.path.begin(), parent.path.end(), to) != parent.path.end() ||
            to == std::vector<std::string>{"main"};
        const bool newmenu = child.run.state["menu"].is_object() && to != from && !back;
        const bool over =
            to.size() > from.size() && std::equal(from.begin(), from.end(), to.begin());
        if (newmenu && !leadsback(args, parent, child, over))
            return what + " opens a screen with no way back (Escape or a return button)";
        return "";
    }

    static std::string menukey(const nlohmann::json& s) {
        std::string key = joinkeys(stackof(s));
        for (const auto& b : s["menu"]["buttons"])
            key += "|" + b["func"].get<std::string>();
        // Pages of one menu (the touch tutorial's) differ by their texts.
        for (const auto& t : s["texts"])
            key += "|" + t["text"].get<std::string>();
        return key;
    }

    fs::path dir;
    std::atomic<int> runs{0};
};

TEST_F(MenuWalk, FromTheTitleMenu) {
    walk("run --start", {}, 3, 150);
}

TEST_F(MenuWalk, FromTheTitleMenuOfEditionN) {
    walk("run --start --edition n", {}, 2, 60);
}

TEST_F(MenuWalk, FromTheTitleMenuOfTheTouchEdition) {
    walk("run --start --edition m", {}, 3, 60);
}

TEST_F(MenuWalk, FromThePauseMenuOfALevel) {
    const std::string level = std::string(RULEGRID_DATA_DIR) + "/Worlds/demo/2level.ld";
    walk("run '" + level + "'", {"escape"}, 3, 80);
}

TEST_F(MenuWalk, FromThePauseMenuOfAPacksLevel) {
    walk("run --pack demo", {"escape"}, 3, 80);
}

// The first level won (its solution), the pack's map is on screen.
TEST_F(MenuWalk, FromThePauseMenuOfAMap) {
    walk("run --pack demo", {"right", "right", "right", "right", "right", "right", "escape"}, 3,
         80);
}

TEST_F(MenuWalk, FromTheEditorsMenu) {
    walk("run --edit", {"escape"}, 2, 80);
}

// Escape in test play pauses it; the pause menu leads back to the editor.
TEST_F(MenuWalk, FromThePauseMenuOfTestPlay) {
    walk("run --edit", {"brush:rock", "cell:3:3", "ed:place", "ed:test", "escape"}, 3, 80);
}

} // namespace
