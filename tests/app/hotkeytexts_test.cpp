// The editor's hotkey pages tell the truth: every keyboard line, in English and in German,
// names a key that does in the window what the line says.
#include "app/editview.hpp"
#include "engine/storefile.hpp"
#include "menus/editscreen.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace rg {
namespace {

StoreDocument language(const std::string& file) {
    std::ifstream in(std::string(RULEGRID_DATA_DIR) + "/Languages/" + file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return StoreDocument::parse(text.str());
}

struct Pressed {
    std::string key;
    bool shift = false, ctrl = false;
};

std::vector<std::string> split(const std::string& text, const std::string& by) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (true) {
        const size_t at = text.find(by, pos);
        out.push_back(text.substr(pos, at == std::string::npos ? at : at - pos));
        if (at == std::string::npos) return out;
        pos = at + by.size();
    }
}

// The keys a line names before its colon ("Ctrl+T", "Delete or right click", "R with a
// selection", "Umschalt+Entf"); the mouse's alternatives are left out.
std::vector<Pressed> namedkeys(const std::string& line) {
    static const std::map<std::string, std::string> names{
        {"Delete", "Delete"}, {"Entf", "Delete"},        {"Enter", "Return"},
        {"Space", "Space"},   {"Leertaste", "Space"},    {"arrows", "Right"},
        {"Pfeile", "Right"},  {"Escape", "Escape"},      {"Tab", "Tab"},
        {"F5", "F5"},         {"Backspace", "Backspace"}};
    std::vector<Pressed> out;
    const std::string head = line.substr(0, line.find(':'));
    for (const std::string& alt : split(head, " or "))
        for (std::string part : split(alt, " oder ")) {
            part = part.substr(0, part.find(' ')); // "R with a selection", "Enter mit ..."
            Pressed p;
            for (const std::string& piece : split(part, "+")) {
                if (piece == "Ctrl" || piece == "Strg")
                    p.ctrl = true;
                else if (piece == "Shift" || piece == "Umschalt")
                    p.shift = true;
                else if (auto it = names.find(piece); it != names.end())
                    p.key = it->second;
                else if (piece.size() == 1 && piece[0] >= 'A' && piece[0] <= 'Z')
                    p.key = piece;
            }
            if (!p.key.empty()) out.push_back(p);
        }
    return out;
}

// Each keyboard line and the action its key runs on the editing screen.
const std::map<std::string, EditKeyAction> ACTIONS{
    {"rotate", {"rotate", ""}},
    {"copy", {"copy", ""}},
    {"cut", {"cut", ""}},
    {"swap", {"swap", ""}},
    {"drag", {"drag", ""}},
    {"cleartile", {"erase", ""}},
    {"changetool", {"scrollright_tool", ""}},
    {"changelayer", {"scrollright_layer", ""}},
    {"quickbar_scroll", {"scrollright_hotbar", ""}},
    {"quickbar_lock", {"lock", ""}},
    {"quickbar_reset", {"empty_hotbar", ""}},
    {"pickis", {"pickis", ""}},
    {"pickand", {"pickand", ""}},
    {"picknot", {"picknot", ""}},
    {"pickempty", {"pickempty", ""}},
    {"massdir", {"showdir", ""}},
    {"moveall", {"moveall", "right"}},
    {"rotateselection", {"rotate", ""}},
    {"flipselection", {"flip", "1"}},
    {"altselection", {"stamp", "keep"}},
    {"opencurrobjlist", {"menu", "currobjlist"}},
    {"openeditormenu", {"menu", EDITOR_MENU}},
    {"openeditorsettingsmenu", {"menu", "editorsettingsmenu"}},
    {"testlevel", {"test", ""}},
    {"undo", {"undo", ""}},
    {"save", {"save", ""}},
    {"deleteall", {"deleteall", ""}},
    {"addobject", {"place", ""}},
    {"return", {"quit", ""}},
    {"autopick", {"autopick", ""}},
    {"editlevel", {"place", ""}},
    {"quickaddlevel", {"place", ""}},
};
// Lines of things the editing screen has no key for; they say so. Restarting is a key of test
// play (R), not of the editing screen.
const std::set<std::string> NOKEY{"resetmapicon", "windowsize"};

TEST(HotkeyTexts, EveryKeyboardLineNamesTheKeyThatDoesIt) {
    for (const char* file : {"lang_en.txt", "lang_de.txt"}) {
        const StoreDocument lang = language(file);
        int checked = 0;
        for (const std::string& id : lang.keys("texts")) {
            const std::string prefix = "hotkeys_editor_";
            if (id.rfind(prefix, 0) != 0) continue;
            const std::string line = id.substr(prefix.size());
            if (line.rfind("gpad_", 0) == 0 || line.rfind("category_", 0) == 0 ||
                line == "keyboard" || line == "gamepad" || line == "restart")
                continue;
            const std::string text = lang.get("texts", id);
            if (NOKEY.count(line)) {
                EXPECT_TRUE(namedkeys(text).empty()) << file << " " << id << ": " << text;
                continue;
            }
            auto it = ACTIONS.find(line);
            ASSERT_NE(it, ACTIONS.end()) << file << ": no action known for " << id;
            const std::vector<Pressed> keys = namedkeys(text);
            EXPECT_FALSE(keys.empty()) << file << " " << id << " names no key: " << text;
            for (const Pressed& k : keys) {
                const auto bound = editview_keyaction(k.key, k.shift, k.ctrl);
                ASSERT_TRUE(bound) << file << " " << id << ": " << k.key << " does nothing";
                EXPECT_EQ(*bound, it->second)
                    << file << " " << id << ": " << (k.ctrl ? "Ctrl+" : "")
                    << (k.shift ? "Shift+" : "") << k.key << " runs " << bound->action;
            }
            ++checked;
        }
        EXPECT_GE(checked, 30) << file;
    }
}

// Restarting is test play's own R; the editing screen's R turns the brush.
TEST(HotkeyTexts, RestartNamesTestPlaysKey) {
    for (const char* file : {"lang_en.txt", "lang_de.txt"}) {
        const std::string text = language(file).get("texts", "hotkeys_editor_restart");
        EXPECT_EQ(text.rfind("R ", 0), 0u) << file << ": " << text;
    }
}

// The keys of the lock, of emptying the room and of picking by name.
TEST(HotkeyTexts, TheNewEditorKeys) {
    EXPECT_EQ(editview_keyaction("K", false, false), (EditKeyAction{"lock", ""}));
    EXPECT_EQ(editview_keyaction("Delete", false, true), (EditKeyAction{"deleteall", ""}));
    EXPECT_EQ(editview_keyaction("F", false, true), (EditKeyAction{"autopick", ""}));
    // The keys they share keep their own actions without Ctrl.
    EXPECT_EQ(editview_keyaction("Delete", false, false), (EditKeyAction{"erase", ""}));
    EXPECT_EQ(editview_keyaction("F", false, false), (EditKeyAction{"flip", "1"}));
    EXPECT_EQ(editview_keyaction("S", false, true), (EditKeyAction{"save", ""}));
}

} // namespace
} // namespace rg
