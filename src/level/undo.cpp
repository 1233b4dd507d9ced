#include "level/undo.hpp"

#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/random.hpp"
#include "level/syntax.hpp"
#include "rules/rules.hpp"
#include "turn/vision.hpp"

namespace rg {

UndoState g_undo;

namespace {

struct KindName {
    const char* operator()(const UndoUpdate&) const { return "update"; }
    const char* operator()(const UndoRemove&) const { return "remove"; }
    const char* operator()(const UndoCreate&) const { return "create"; }
    const char* operator()(const UndoConvert&) const { return "convert"; }
    const char* operator()(const UndoBackset&) const { return "backset"; }
    const char* operator()(const UndoDone&) const { return "done"; }
    const char* operator()(const UndoFloat&) const { return "float"; }
    const char* operator()(const UndoLevelUpdate&) const { return "levelupdate"; }
    const char* operator()(const UndoMapRotation&) const { return "maprotation"; }
    const char* operator()(const UndoMapDir&) const { return "mapdir"; }
    const char* operator()(const UndoMapCursor&) const { return "mapcursor"; }
    const char* operator()(const UndoBroken&) const { return "broken"; }
    const char* operator()(const UndoBonus&) const { return "bonus"; }
    const char* operator()(const UndoFollowed&) const { return "followed"; }
    const char* operator()(const UndoHolder&) const { return "holder"; }
    const char* operator()(const UndoStartVision&) const { return "startvision"; }
    const char* operator()(const UndoStopVision&) const { return "stopvision"; }
    const char* operator()(const UndoVisionTarget&) const { return "visiontarget"; }
};

int gameid_of(ObjectId id) {
    ObjectRecord* r = getobject(id);
    return r ? static_cast<int>(r->values[ID]) : 0;
}

} // namespace

const char* undokind(const UndoLine& line) {
    return std::visit(KindName{}, line);
}

void newundo() {
    if (!g_undo.updateundo || !g_undo.doundo) {
        if (!g_undo.undobuffer.empty()) g_undo.undobuffer.pop_front();
    } else if (g_load.generaldata2) {
        g_load.generaldata2->values[UNDOTOOLTIPTIMER] = 0;
    }
    UndoRecord rec;
    rec.key = g_syntax.last_key;
    rec.fixedseed = g_random.Fixedseed;
    for (const WordUnit& w : g_rules.wordunits)
        rec.wordunits.push_back(gameid_of(w.id));
    for (ObjectId id : g_vision.visiontargets)
        rec.visiontargets.push_back(gameid_of(id));
    for (const WordUnit& w : g_rules.wordrelatedunits)
        if (w.id != 2) rec.wordrelatedunits.push_back(gameid_of(w.id));
    g_undo.undobuffer.push_front(std::move(rec));
    g_undo.updateundo = false;
}

void addundo(const UndoLine& line) {
    if (!g_undo.doundo || g_undo.undobuffer.empty()) return;
    auto& lines = g_undo.undobuffer.front().lines;
    lines.insert(lines.begin(), line);
}

} // namespace rg
