#include "engine/boot.hpp"

#include "engine/editorhost.hpp"
#include "engine/engine.hpp"
#include "engine/settings.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/modsupport.hpp"
#include "menus/controls.hpp"
#include "menus/settingsmenus.hpp"
#include "menus/text.hpp"

namespace rg {

BootIds engine_boot() {
    Engine& e = engine();
    ObjectStore& o = e.objects;
    BootIds ids;
    const char* gd[] = {"generaldata", "generaldata2", "generaldata3", "generaldata4",
                        "generaldata5"};
    for (int i = 0; i < 5; ++i)
        ids.generaldata[i] = o.create(gd[i], ObjectKind::Special);
    ids.spritedata = o.create("spritedata", ObjectKind::Special);
    ids.vardata = o.create("vardata", ObjectKind::Special);
    const char* ed[] = {"editor", "editor2", "editor3", "editor4"};
    for (int i = 0; i < 4; ++i)
        ids.editor[i] = o.create(ed[i], ObjectKind::Special);
    ids.selector = o.create("editor_selector", ObjectKind::Special);
    ids.placer = o.create("editor_placer", ObjectKind::Special);

    // The view starts unscaled and unzoomed; cells are tilesize pixels.
    ObjectRecord* sprites = o.get(ids.spritedata);
    sprites->values[SPRITEMULT] = 1;
    sprites->values[TILEMULT] = 1;
    sprites->values[SPRITESIZE] = e.options.tilesize;
    // The interface is laid out in tiles of the level's size; init copies it to f_tilesize.
    sprites->values[FIXEDTILESIZE] = e.options.tilesize;
    o.get(ids.generaldata[1])->values[ZOOM] = 1;

    // The player's settings are checked before anything reads them.
    settings_load();
    settingsmenus_register();
    editorhost_install(); // the editor's menus and the host's editor work behind them
    settextcontrolicons(setupcontrolicon); // "@" codes in texts show the bound input

    const EngineOptions& opt = e.options;
    e.tilemap.resize(opt.room_width, opt.room_height);
    const int screenw = opt.room_width * opt.tilesize;
    const int screenh = opt.room_height * opt.tilesize;
    init(e.tilemap_id, opt.room_width, opt.room_height, opt.tilesize, 0, 0, ids.generaldata[0],
         ids.generaldata[1], ids.generaldata[2], ids.generaldata[3], ids.generaldata[4],
         ids.spritedata, ids.vardata, screenw, screenh);
    setupmenu(ids.editor[0], ids.editor[1], ids.editor[2], ids.editor[3], ids.selector, ids.placer);
    getobject(ids.generaldata[0])->strings[BASEWORLD] = opt.mainpack;
    e.visuals.generaldata = ids.generaldata[0];
    setupmods_global();
    return ids;
}

} // namespace rg
