// The host's controls: key names, a gamepad profile with fixed names (the front ends read no
// gamepad yet, so every answer comes from the tables below), the control icons on screen and
// the binding store.
#include "host/controls.hpp"

#include "engine/engine.hpp"
#include "engine/settings.hpp"
#include "level/editor_constants.hpp"
#include "level/values.hpp"

#include <algorithm>
#include <charconv>

namespace rg {

namespace {

// Logs nothing unless record_calls is set. Each argument must convert to one HostArg alternative;
// a bare int does not, so callers wrap it in num() first. A host function that calls another
// leaves an entry for both, the outer one first.
template <typename... A> void record(const char* fn, const A&... a) {
    Engine& e = engine();
    if (e.options.record_calls) e.calls.add(HostCall{fn, {HostArg(a)...}});
}

HostArg num(int v) {
    return static_cast<double>(v);
}

// The profile of the pad the host knows: raw buttons and axes by their profile names.
const char* const BUTTON_NAMES[] = {"a",
                                    "b",
                                    "x",
                                    "y",
                                    "back",
                                    "guide",
                                    "start",
                                    "leftstick",
                                    "rightstick",
                                    "leftshoulder",
                                    "rightshoulder",
                                    "dpup",
                                    "dpdown",
                                    "dpleft",
                                    "dpright"};
// Indexed by (raw - 100) / 2, so the order here is part of the raw numbering.
const char* const AXIS_NAMES[] = {"leftx",  "lefty",       "rightx",
                                  "righty", "lefttrigger", "righttrigger"};

// Accepts only text that is a whole int: "12" gives 12 and "-5" gives -5, while "", "+5", "12x"
// and numbers too large for an int give nothing. Callers check the range themselves.
std::optional<int> digits(const std::string& text) {
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return v;
}

// The actions of a bindings section; none for a section that holds no bindings.
const std::vector<std::string>* sectionactions(const std::string& section) {
    // The index into controlnames is fixed per section, so reordering those lists would pair
    // sections with the wrong actions.
    if (section == "keyboard") return &controlnames[0];
    if (section == "gamepad") return &controlnames[1];
    if (section == "gamepad_editor") return &controlnames[2];
    if (section == "gamepad_currobjlist") return &controlnames[3];
    return nullptr;
}

} // namespace

std::string host_keyid(int keyid) {
    record("host_keyid", num(keyid));
    return keynameof(keyid);
}

std::string host_gamepadname() {
    record("host_gamepadname");
    const EngineOptions& o = engine().options;
    return o.gamepad ? o.gamepad_name : "";
}

// Packs three kinds of input into one int: buttons 0 to 24, axis directions 100 to 117, hat values
// 200 to 209. Anything else gives -1, which "b-1" also stands for.
int host_gpad_string_to_raw(const std::string& name) {
    record("host_gpad_string_to_raw", name);
    if (name == "b-1") return -1;
    if (name.size() >= 2 && name[0] == 'b') {
        const auto n = digits(name.substr(1));
        if (n && *n >= 0 && *n <= 24) return *n;
    }
    // Each axis takes two numbers, plus on the even one and minus on the odd: "a1-" gives 100 + 2
    // * 1 + 1 = 103.
    if (name.size() == 3 && name[0] == 'a' && name[1] >= '0' && name[1] <= '8' &&
        (name[2] == '+' || name[2] == '-'))
        return 100 + 2 * (name[1] - '0') + (name[2] == '-' ? 1 : 0);
    if (name.size() == 4 && name.compare(0, 3, "h0.") == 0 && name[3] >= '0' && name[3] <= '9')
        return 200 + (name[3] - '0');
    return -1;
}

std::string host_gpad_raw_to_string(int raw) {
    record("host_gpad_raw_to_string", num(raw));
    if (raw >= 0 && raw <= 24) return "b" + std::to_string(raw);
    // Undoes the axis packing: 103 gives axis 3 / 2 = 1 and an odd remainder, hence "a1-".
    if (raw >= 100 && raw < 118)
        return "a" + std::to_string((raw - 100) / 2) + ((raw - 100) % 2 ? "-" : "+");
    if (raw >= 200 && raw <= 209) return "h0." + std::to_string(raw - 200);
    // Only -1 has a text of its own here; other numbers outside the three ranges give empty text.
    return raw == -1 ? "b-1" : "";
}

std::string host_gpad_profile_raw_to_string(int raw) {
    record("host_gpad_profile_raw_to_string", num(raw));
    // Buttons 15 to 24 are valid raw numbers without a profile name, so they fall through to the
    // empty result.
    if (raw >= 0 && raw < static_cast<int>(std::size(BUTTON_NAMES))) return BUTTON_NAMES[raw];
    const int axis = (raw - 100) / 2;
    // Both directions of an axis share one name: 104 and 105 give "rightx". The lower bound is
    // needed because 99 would also divide to axis 0.
    if (raw >= 100 && axis < static_cast<int>(std::size(AXIS_NAMES))) return AXIS_NAMES[axis];
    switch (raw) {
    // Only these four hat values have a name; others, such as 203, give empty text.
    case 201:
        return "dpup";
    case 202:
        return "dpright";
    case 204:
        return "dpdown";
    case 208:
        return "dpleft";
    default:
        return "";
    }
}

std::string host_gamepadprofilename(int raw) {
    record("host_gamepadprofilename", num(raw));
    return host_gpad_profile_raw_to_string(raw);
}

std::string host_gamepadprofilename_string(const std::string& binding) {
    record("host_gamepadprofilename_string", binding);
    // A plain number is taken as a raw id already, so "103" gives "lefty" without going through
    // the text form.
    if (const auto n = digits(binding)) return host_gpad_profile_raw_to_string(*n);
    // A stick's axis without a direction names the axis.
    const std::string name = binding.size() == 2 && binding[0] == 'a' ? binding + "+" : binding;
    // The added plus matters, since the parser wants three characters for an axis: "a1" becomes
    // "a1+", then 102, then "lefty".
    return host_gpad_profile_raw_to_string(host_gpad_string_to_raw(name));
}

int host_gamepadbuttonid(const std::string& axis) {
    record("host_gamepadbuttonid", axis);
    const int raw = host_gpad_string_to_raw(axis);
    // Lets only axis directions through; buttons and hats become -1, which host_getprofileID then
    // turns into empty text.
    return raw >= 100 && raw < 200 ? raw : -1;
}

std::string host_getprofileID(const std::string& axis) {
    record("host_getprofileID", axis);
    return host_gpad_profile_raw_to_string(host_gamepadbuttonid(axis));
}

bool host_setbinding(const std::string& section, const std::string& action,
                     const std::string& value) {
    record("host_setbinding", section, action, value);
    std::string why;
    bool ok = false;
    const std::vector<std::string>* actions = sectionactions(section);
    // The null test must come first, as an unknown section has no list to search.
    if (!actions || std::find(actions->begin(), actions->end(), action) == actions->end()) {
        why = "\"" + action + "\" has no binding in " + section;
    } else if (section == "keyboard") {
        const auto id = digits(value);
        if (!id) why = "\"" + value + "\" is no key id";
        // A failed parse skips setkeybinding and keeps the reason set above; otherwise
        // setkeybinding receives why along with the id.
        ok = id && setkeybinding(action, *id, why);
    } else if (value.empty() || !settings_valid(section, action, value)) {
        why = "\"" + value + "\" cannot stand in " + section;
    } else {
        // Gamepad values change a settings document that is then written, so success here means
        // that the write succeeded.
        StoreDocument doc = settings_document();
        doc.set(section, action, value);
        ok = settings_write(doc);
        if (!ok) why = "the settings file could not be written";
    }
    if (!ok) host_alert("Binding refused: " + why);
    return ok;
}

void host_defaultbindings(const std::string& section) {
    record("host_defaultbindings", section);
    const std::vector<std::string>* actions = sectionactions(section);
    if (!actions) return;
    StoreDocument doc = settings_document();
    // All defaults are gathered in one document first, so the section is written once rather than
    // once per action.
    for (const std::string& action : *actions)
        doc.set(section, action, settings_default(section, action));
    settings_write(doc);
}

} // namespace rg
