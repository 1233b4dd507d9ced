#include "level/metadata.hpp"

#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/jsonread.hpp"
#include "rules/features.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <string_view>

namespace rg {

MetadataState g_metadata;

namespace {

using nlohmann::json;

// The highest tile-sheet coordinate: the tile map keeps 255 for "no tile".
constexpr int MAX_SHEET_POS = 254;

class EntryReader {
  public:
    EntryReader(const std::string& cls, const json& entry) : cls_(cls), entry_(entry) {}

    // Each reader leaves `out` alone when the field is absent or malformed; a malformed
    // field is reported.
    void text(const char* key, std::optional<std::string>& out) const {
        const json* v = field(key);
        if (!v) return;
        if (v->is_string())
            out = v->get<std::string>();
        else
            bad(key, "is not a text");
    }

    void text(const char* key, std::string& out) const {
        std::optional<std::string> v;
        text(key, v);
        if (v) out = *v;
    }

    void boolean(const char* key, bool& out) const {
        const json* v = field(key);
        if (!v) return;
        if (v->is_boolean())
            out = v->get<bool>();
        else
            bad(key, "is not true or false");
    }

    void number(const char* key, int& out, int low = std::numeric_limits<int>::min(),
                int high = std::numeric_limits<int>::max()) const {
        const json* v = field(key);
        if (!v) return;
        std::optional<int> n = whole(*v);
        if (!n || *n < low || *n > high)
            bad(key, "is not a whole number in range");
        else
            out = *n;
    }

    void colour(const char* key, std::optional<PaletteColour>& out) const {
        const json* v = field(key);
        if (!v) return;
        std::optional<Vec2> p = pair(*v, 6, 4);
        if (p)
            out = PaletteColour{p->x, p->y};
        else
            bad(key, "is not a palette colour [col 0..6, row 0..4]");
    }

    // False when the field is absent or malformed.
    bool position(const char* key, std::optional<Vec2>& out) const {
        const json* v = field(key);
        if (!v) return false;
        out = pair(*v, MAX_SHEET_POS, MAX_SHEET_POS);
        if (!out) bad(key, "is not a sheet position [x, y]");
        return out.has_value();
    }

    void numbers(const char* key, std::optional<std::vector<int>>& out) const {
        const json* v = field(key);
        if (!v) return;
        std::vector<int> list;
        bool ok = v->is_array();
        for (size_t i = 0; ok && i < v->size(); ++i) {
            std::optional<int> n = whole((*v)[i]);
            ok = n.has_value();
            if (ok) list.push_back(*n);
        }
        if (ok)
            out = std::move(list);
        else
            bad(key, "is not a list of whole numbers");
    }

    void texts(const char* key, std::optional<std::vector<std::string>>& out) const {
        const json* v = field(key);
        if (!v) return;
        std::vector<std::string> list;
        bool ok = v->is_array();
        for (size_t i = 0; ok && i < v->size(); ++i) {
            ok = (*v)[i].is_string();
            if (ok) list.push_back((*v)[i].get<std::string>());
        }
        if (ok)
            out = std::move(list);
        else
            bad(key, "is not a list of texts");
    }

    void bad(const char* key, const std::string& problem) const {
        host_alert("Object catalogue: " + cls_ + ": field \"" + key + "\" " + problem +
                   "; left out");
    }

  private:
    const json* field(const char* key) const {
        auto it = entry_.find(key);
        return it == entry_.end() ? nullptr : &*it;
    }

    static std::optional<int> whole(const json& v) {
        if (!v.is_number()) return std::nullopt;
        double d = v.get<double>();
        if (d != std::floor(d) || d < std::numeric_limits<int>::min() ||
            d > std::numeric_limits<int>::max())
            return std::nullopt;
        return static_cast<int>(d);
    }

    static std::optional<Vec2> pair(const json& v, int max_x, int max_y) {
        if (!v.is_array() || v.size() != 2) return std::nullopt;
        std::optional<int> x = whole(v[0]);
        std::optional<int> y = whole(v[1]);
        if (!x || !y || *x < 0 || *y < 0 || *x > max_x || *y > max_y) return std::nullopt;
        return Vec2{*x, *y};
    }

    const std::string& cls_;
    const json& entry_;
};

// The definition of one catalogue entry, or nothing when the entry cannot be used.
std::optional<ObjectDefinition> read_definition(const std::string& cls, const json& entry) {
    if (!entry.is_object()) {
        host_alert("Object catalogue: " + cls + " is not an object; left out");
        return std::nullopt;
    }
    EntryReader r(cls, entry);
    ObjectDefinition def;
    // Tile-map cells and level files name a class by its tile, so a class without one
    // cannot be placed anywhere.
    std::optional<Vec2> tile;
    if (!r.position("tile", tile)) {
        host_alert("Object catalogue: " + cls + " has no usable \"tile\"; left out");
        return std::nullopt;
    }
    def.tile = *tile;
    r.text("name", def.name);
    r.text("sprite", def.sprite);
    r.boolean("sprite_in_root", def.sprite_in_root);
    r.text("unittype", def.unittype);
    if (def.unittype != "object" && def.unittype != "text") {
        r.bad("unittype", "is neither \"object\" nor \"text\"");
        def.unittype = "object";
    }
    r.number("tiling", def.tiling, -1, 4);
    r.number("type", def.type, 0, 8);
    r.number("layer", def.layer);
    r.colour("colour", def.colour);
    r.colour("active", def.active);
    r.position("grid", def.grid);
    r.numbers("argtype", def.argtype);
    r.texts("argextra", def.argextra);
    r.texts("customobjects", def.customobjects);
    r.boolean("does_not_exist", def.does_not_exist);
    std::optional<std::vector<std::string>> tags;
    r.texts("tags", tags);
    if (tags) def.tags = std::move(*tags);
    return def;
}

// Two classes on one tile make the tile lookups ambiguous; the catalogue should not have any.
void check_tiles(const std::map<std::string, ObjectDefinition>& list) {
    std::map<Vec2, std::string> seen;
    for (const auto& [cls, def] : list) {
        if (def.tile == Vec2{0, 0})
            host_alert("Object catalogue: " + cls + " uses tile (0,0), which no class should");
        auto [it, fresh] = seen.emplace(def.tile, cls);
        if (!fresh) host_alert("Object catalogue: " + cls + " shares its tile with " + it->second);
    }
}

// The classes that have no definition to copy, and the name of a definition without one;
// compared length first, and most classes differ from all three in length alone.
const std::string LEVELCLASS = "level", PATHCLASS = "path", SPECIALCLASS = "specialobject";
const std::string NONAME = "error";

// The memo's entry of a class, moved to the front; nullptr when it holds none.
ObjectDefinition* remembered(const std::string& cls) {
    auto& found = g_metadata.found;
    for (size_t i = 0; i < found.size() && found[i].cls; ++i)
        if (*found[i].cls == cls) {
            std::rotate(found.begin(), found.begin() + static_cast<long>(i),
                        found.begin() + static_cast<long>(i) + 1);
            return found[0].def;
        }
    return nullptr;
}

// The oldest entry goes.
void remember(const std::string& cls, ObjectDefinition& def) {
    auto& found = g_metadata.found;
    std::rotate(found.begin(), found.end() - 1, found.end());
    found[0] = {&cls, &def};
}

} // namespace

MetadataMemo::MetadataMemo() {
    if (g_metadata.memo) return;
    g_metadata.memo = true;
    owner_ = true;
}

MetadataMemo::~MetadataMemo() {
    if (!owner_) return;
    g_metadata.memo = false;
    g_metadata.found = {};
    g_metadata.nlisted = 0;
}

bool loadtileslist(const std::string& json_text) {
    std::string why = "not a JSON object";
    json doc = parsejson(json_text, nullptr, &why);
    if (doc.is_discarded() || !doc.is_object()) {
        host_alert("Object catalogue: " + why + "; nothing loaded");
        return false;
    }
    std::map<std::string, ObjectDefinition> list;
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (auto def = read_definition(it.key(), it.value())) list.emplace(it.key(), *def);
    check_tiles(list);
    g_metadata.found = {}; // its entries go with the old table
    g_metadata.tileslist = std::move(list);
    return true;
}

bool loadtileslist_file() {
    std::string text = host_loadtext(OBJECT_CATALOGUE_PATH);
    if (text.empty()) {
        host_alert(std::string("Object catalogue: ") + OBJECT_CATALOGUE_PATH +
                   " is missing or empty");
        return false;
    }
    return loadtileslist(text);
}

const ObjectDefinition* getmetadata(ObjectRecord& unit) {
    const std::string& cls = unit.className;
    // A remembered class is none of the three without a definition: they are never remembered.
    ObjectDefinition* found = g_metadata.memo ? remembered(cls) : nullptr;
    // A remembered definition's name id was checked when it was found: nothing writes a
    // definition while a memo lives.
    const bool idchecked = found != nullptr;
    if (!found) {
        if (cls == LEVELCLASS || cls == PATHCLASS || cls == SPECIALCLASS) return nullptr;
        auto it = g_metadata.tileslist.find(cls);
        if (it == g_metadata.tileslist.end()) {
            host_print("No metadata found for " + cls + "!");
            return nullptr;
        }
        found = &it->second;
        if (g_metadata.memo) remember(it->first, *found);
    }
    ObjectDefinition& def = *found;
    const std::string& name = def.name ? *def.name : NONAME;
    if (!idchecked && wordtext(def.nameid) != name) def.nameid = wordid(name);
    unit.setname(name, def.nameid);
    // Only the first "text_" goes: the word of "text_text_rock" is "text_rock".
    constexpr std::string_view prefix = "text_";
    if (std::string_view(name).starts_with(prefix))
        unit.strings[NAME].assign(name, prefix.size());
    else
        unit.strings[NAME] = name;
    unit.strings[UNITTYPE] = def.unittype;
    unit.values[TILING] = def.tiling;
    unit.values[TYPE] = def.type;
    unit.values[ZLAYER] = def.layer;
    return &def;
}

} // namespace rg
