#include "engine/boot.hpp"

#include "engine/browserhost.hpp"
#include "engine/editorhost.hpp"
#include "engine/engine.hpp"
#include "engine/settings.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/modsupport.hpp"
#include "level/unitmap.hpp"
#include "menus/confirmations.hpp"
#include "menus/controls.hpp"
#include "menus/maplevelmenus.hpp"
#include "menus/objectmenus.hpp"
#include "menus/settingsmenus.hpp"
#include "menus/text.hpp"

#include <algorithm>
#include <cmath>

namespace rg {

std::pair<int, int> engine_screensize(int roomw, int roomh, int tilesize) {
    return {std::max(SCREEN_W, roomw * tilesize), std::max(SCREEN_H, roomh * tilesize)};
}

void engine_centreroom() {
    const double zoom = g_load.spritedata ? g_load.spritedata->values[TILEMULT] : 1;
    const double cell = g_load.tilesize * (zoom > 0 ? zoom : 1);
    updatescreen(std::floor((g_load.screenw - g_load.roomsizex * cell) / 2),
                 std::floor((g_load.screenh - g_load.roomsizey * cell) / 2));
}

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
    objectmenus_register();
    editorhost_install();   // the editor's menus and the host's editor work behind them
    browserhost_register(); // the editor's level lists, resource lists and theme menus
    confirmations_register();
    maplevelmenus_register();
    settextcontrolicons(setupcontrolicon); // "@" codes in texts show the bound input

    const EngineOptions& opt = e.options;
    e.tilemap.resize(opt.room_width, opt.room_height);
    // The menus get a screen of their own size; the room starts in its middle.
    const auto [screenw, screenh] =
        engine_screensize(opt.room_width, opt.room_height, opt.tilesize);
    const int left = (screenw - opt.room_width * opt.tilesize) / 2;
    const int top = (screenh - opt.room_height * opt.tilesize) / 2;
    init(e.tilemap_id, opt.room_width, opt.room_height, opt.tilesize, left, top, ids.generaldata[0],
         ids.generaldata[1], ids.generaldata[2], ids.generaldata[3], ids.generaldata[4],
         ids.spritedata, ids.vardata, screenw, screenh);
    setupmenu(ids.editor[0], ids.editor[1], ids.editor[2], ids.editor[3], ids.selector, ids.placer);
    getobject(ids.generaldata[0])->strings[BASEWORLD] = opt.mainpack;
    e.visuals.generaldata = ids.generaldata[0];
    setupmods_global();
    return ids;
}

} // namespace rg
