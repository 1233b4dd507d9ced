// Slot numbers of the host's object records, shared with the host. Slots count from 1; one
// number means different things on different kinds of record, so each constant belongs to the
// kinds named in its group. Constants marked "host" are the host's alone: the game logic
// neither reads nor writes them, they exist because the host uses the same names.
#pragma once

namespace rg {

// ---- Units: value slots ------------------------------------------------------------------
inline constexpr int ONLINE = 1;       // 1 live, 2 hidden copy, 3 editor-placed, 4 3D wall copy
inline constexpr int TYPE = 2;         // word type (0 for every non-text object)
inline constexpr int TILING = 3;       // tiling style -1..4
inline constexpr int XPOS = 4;         // tile x (pixel x on UI icons and ambient particles)
inline constexpr int YPOS = 5;         // tile y (pixel y on UI icons and ambient particles)
inline constexpr int DIR = 6;          // facing 0 right, 1 up, 2 left, 3 down, 4 none
inline constexpr int EFFECT = 7;       // made by conversion; read by the host
inline constexpr int EFFECTCOUNT = 8;  // drift of a DONE unit's fly-away
inline constexpr int A = 9;            // index 1..15 of the colour property colouring the unit
inline constexpr int LAYER = 9;        // the same slot on editor-placed units: tile-map layer 0..2
inline constexpr int VISUALDIR = 10;   // animation step, -1 asleep; neighbour mask for tiling 1
inline constexpr int FLOAT = 11;       // float layer: 0 ground, 1 floating, 2 DONE
inline constexpr int COMPLETED = 12;   // map state of level entrances, paths and gates
inline constexpr int VISUALLEVEL = 13; // number or letter index shown on a level entrance
inline constexpr int VISUALSTYLE = 14; // symbol style of a level entrance
inline constexpr int ZLAYER = 15;      // draw layer, from the definition's layer
inline constexpr int CURSOR_ONLEVEL = 16; // map cursors: level entrance under the cursor
inline constexpr int PUSHED = 19;         // host
inline constexpr int MOVED = 20;          // 1 once the unit moved this turn
inline constexpr int ID = 21;             // game id; -1 until registration gives one
inline constexpr int POSITIONING = 22;    // how the host animates the drawn position
inline constexpr int MISC_A = 23;         // spare; tile x of an in-level control icon
inline constexpr int MISC_B = 24;         // spare; tile y of an in-level control icon
inline constexpr int ZPOS = 25;           // depth in the 3D view

// ---- Units: string slots -----------------------------------------------------------------
inline constexpr int NAME = 1;          // object name without one leading "text_"
inline constexpr int UNITTYPE = 2;      // "object" or "text"
inline constexpr int UNITNAME = 3;      // full object name
inline constexpr int U_LEVELFILE = 4;   // level file a level entrance leads to
inline constexpr int U_LEVELNAME = 5;   // display name of that level
inline constexpr int SHADEREFFECTS = 6; // 3D-view shader parameters
inline constexpr int UNITSIGNTEXT = 7;  // text a sign object shows
inline constexpr int DECOR = 8;         // attached decoration, "" none
inline constexpr int CLEARCOLOUR = 9;   // cleared colour of a level entrance, "col,row"
inline constexpr int COLOUR = 10;       // colour of a level entrance or particle, "col,row"

// ---- Units: flag slots -------------------------------------------------------------------
inline constexpr int CURSOR_LIMITER = 6; // map cursors: a level was found during this move
// Flag slot 9 has no name of its own: set on every unit made during play, read by the host.
inline constexpr int UNIT_MADE_IN_PLAY = 9;
inline constexpr int WOBBLE = 12;              // host
inline constexpr int OUTLINE = 13;             // host
inline constexpr int MAPLEVEL = 14;            // this level entrance leads to a map
inline constexpr int DEAD = 15;                // removed or DONE; searches skip it
inline constexpr int INFRONT = 16;             // drawn in front
inline constexpr int CONVERTED = 17;           // made or converted this turn
inline constexpr int PHANTOM = 18;             // PHANTOM this turn
inline constexpr int LEVEL_JUSTCONVERTED = 19; // level entrance made by conversion this turn
inline constexpr int VISIONEFFECT = 20;        // host
inline constexpr int VISION_OPTIMIZE = 21;     // drawn by the 3D renderer this frame
inline constexpr int VISION_CENTERED = 22;     // straight ahead of the 3D camera and wall-like
inline constexpr int SPECIALTILING = 23;       // frame from the special (diagonal) frame set
inline constexpr int META = 24;                // a text whose word begins with "text_"

// ---- Path and special records (also XPOS, YPOS, DIR, COMPLETED) ----------------------------
inline constexpr int PATH_STYLE = 13;       // value: 0 hidden, 1 visible
inline constexpr int PATH_GATE = 14;        // value: gate kind 0..4
inline constexpr int PATH_REQUIREMENT = 16; // value: count the gate needs
inline constexpr int PATH_TARGET = 17;      // value: object made on the path, 0 none yet
inline constexpr int PATH_OBJECT = 6;       // string: object made on the path; special's data
inline constexpr int PATH_GATEOBJECT = 7;   // string: object that replaces an opened gate

// ---- generaldata: value slots ------------------------------------------------------------
inline constexpr int UPDATE = 1;            // the host's update phase
inline constexpr int MODE = 3;              // 0 playing, 5 editor, 2 and 3 ending credits
inline constexpr int SHAKE = 6;             // screen shake requested this turn
inline constexpr int CURRID = 9;            // next game id
inline constexpr int TILESIZE = 10;         // host
inline constexpr int ROOMSIZEX = 11;        // room width for the next level
inline constexpr int LEVELSTART = 12;       // host
inline constexpr int ROOMSIZEY = 13;        // room height for the next level
inline constexpr int INEDITOR = 15;         // declared here, but indexes the editor record
inline constexpr int TRANSITIONED = 18;     // 1 once the screen wipe covers the screen
inline constexpr int IGNORE = 19;           // 1: player input ignored
inline constexpr int TRANSITIONREASON = 20; // 10 map-clear visit, 0 none
inline constexpr int WINTIMER = 21;         // above 0 while the win sequence runs
inline constexpr int DISABLEPARTICLES = 23; // user setting
inline constexpr int FASTTRANSITION = 24;   // user setting
inline constexpr int ONLYARROWS = 25;       // END ending accepts only movement keys

// ---- generaldata: string and flag slots ----------------------------------------------------
inline constexpr int WORLD = 2;            // string: folder of the current level pack
inline constexpr int CURRLEVEL = 3;        // string: file of the current level
inline constexpr int LEVELNAME = 4;        // string: display name of the current level
inline constexpr int PARENT = 5;           // string: map the current level returns to
inline constexpr int BUILD = 6;            // string: edition code
inline constexpr int LEVELNUMBER_NAME = 7; // string: display id of the current level
inline constexpr int LANG = 8;             // string: language code
inline constexpr int BASEWORLD = 9;        // string: folder of the main pack
inline constexpr int LOGGING = 5;          // flag: play-event logging on
inline constexpr int RESTARTED = 6;        // flag: the level was restarted

// ---- generaldata2 --------------------------------------------------------------------------
inline constexpr int PARTICLEMULT = 1;      // host
inline constexpr int UNDOTOOLTIPTIMER = 2;  // set 0 when a turn is kept
inline constexpr int NOPLAYER = 3;          // 1 when no YOU unit exists
inline constexpr int ROOMROTATION = 4;      // view rotation in degrees
inline constexpr int UNDOTOOLTIP = 5;       // host
inline constexpr int INMENU = 6;            // 1: menu cursor navigation on
inline constexpr int INPAUSEMENU = 7;       // host
inline constexpr int LEVELWOBBLE = 8;       // host
inline constexpr int ZOOM = 13;             // room zoom factor
inline constexpr int UNLOCK = 18;           // map animation state
inline constexpr int UNLOCKTIMER = 19;      // frame counter of that animation
inline constexpr int MAPCLEAR = 20;         // map-clear animation flag
inline constexpr int ICONCOUNT = 21;        // custom level-number icons
inline constexpr int SAVESLOT = 23;         // save slot 0..2
inline constexpr int ENDINGGOING = 24;      // 1 while an ending runs
inline constexpr int BUTTONPROMPTTYPE = 25; // 0 keyboard prompts, else gamepad
inline constexpr int PAGECOUNT = 26;        // pages of the online level list
inline constexpr int PREVIOUSLEVEL = 1;     // string: level left last
inline constexpr int TURNSOUND = 2;         // string: sound at the end of the turn
inline constexpr int REMOVALSOUND = 3;      // string: sound of this turn's removals
inline constexpr int LEVELSURROUNDS = 4;    // string: level surroundings text
inline constexpr int MUSIC = 6;             // string, host
inline constexpr int OLDMUSIC = 7;          // string, host

// ---- generaldata3 (only LEVELCOUNT is the game's; the rest are the host's) -----------------
inline constexpr int PATHUNLOCKNEEDED = 1;
inline constexpr int XSHAKE = 2;
inline constexpr int YSHAKE = 3;
inline constexpr int INGAMETIME = 4;
inline constexpr int MUSICVOLUME = 5;
inline constexpr int SOUNDVOLUME = 6;
inline constexpr int INPUTDELAY = 7;
inline constexpr int IDLETIME = 9;
inline constexpr int XINPUTDELAY = 10;
inline constexpr int YINPUTDELAY = 11;
inline constexpr int XINPUTDELAY2 = 12;
inline constexpr int YINPUTDELAY2 = 13;
inline constexpr int SKIPCREDITS = 14;
inline constexpr int CREDITSLINE = 15;
inline constexpr int TRANSITIONGOING = 19;
inline constexpr int MUSICTRANSITION = 20;
inline constexpr int RESTARTGOING = 22;
inline constexpr int STOPTRANSITION = 25;
inline constexpr int LEVELCOUNT = 26; // levels in the online level list

// ---- generaldata4 --------------------------------------------------------------------------
inline constexpr int DISPLAYLEVEL = 19;    // map cursor whose level name is shown
inline constexpr int MAINCURSOR = 22;      // object id of the main map cursor
inline constexpr int CUSTOMFONT = 23;      // texts in the custom font
inline constexpr int DISABLEGAMEPAD = 24;  // user setting
inline constexpr int LEVEL_DATABASEID = 3; // string: online code of the current level

// ---- generaldata5 --------------------------------------------------------------------------
inline constexpr int LEVEL_DISABLEPARTICLES = 6;  // level setting: no ambient particles
inline constexpr int LEVEL_DISABLERULEEFFECT = 7; // level setting: no rule sparkle and sound
inline constexpr int LEVEL_DISABLESHAKE = 8;      // level setting: no screen shake
inline constexpr int LETTERMULTIPLIER = 10;       // custom-font size step
inline constexpr int DISABLESTICK = 11;           // user setting
inline constexpr int EDITOR_MUSICTYPE = 13;       // editor setting 0 or 1
inline constexpr int TUTORIAL_SHOWTEXT = 15;      // tutorials show their result screens
inline constexpr int AUTO_ON = 16;                // holding LEVEL IS AUTO rules, 0 off
inline constexpr int AUTO_TIMER = 17;             // host
inline constexpr int AUTO_DELAY = 18;             // automatic-turn delay setting
inline constexpr int DISABLEBLINKING = 25;        // user setting: no colour cycling

// ---- spritedata ----------------------------------------------------------------------------
inline constexpr int SPRITESIZE = 1;    // sprite size in pixels
inline constexpr int SPRITEMULT = 2;    // sprite scale factor
inline constexpr int TILEMULT = 3;      // tile scale factor
inline constexpr int XMIDTILE = 7;      // centre tile of the room
inline constexpr int YMIDTILE = 8;      //
inline constexpr int FIXEDTILESIZE = 9; // UI layout unit in pixels
inline constexpr int BACK_R = 10;       // host
inline constexpr int BACK_G = 11;       // host
inline constexpr int BACK_B = 12;       // host
inline constexpr int BACK_CR = 13;      // host
inline constexpr int BACK_CG = 14;      // host
inline constexpr int BACK_CB = 15;      // host
inline constexpr int VISION = 17;       // 3D view 0 off, 1 on
inline constexpr int CAMTARGET = 18;    // game id of the 3D camera unit
inline constexpr int XCAMERA = 19;      // camera tile
inline constexpr int YCAMERA = 20;      //
inline constexpr int CAMDIR = 21;       // camera facing, fractional while turning
inline constexpr int DOPOSCORRECT = 22; // screen-position correction of high layers

// ---- Ending and intro data records -----------------------------------------------------------
inline constexpr int ENDPHASE = 1;       // phase of the END cutscene
inline constexpr int ENDTIMER = 2;       // frame counter
inline constexpr int ENDCREDITS = 7;     // 1 once the credits have started
inline constexpr int ALLISDONE = 8;      // phase of the all-done cutscene
inline constexpr int INTROTIMER = 2;     // frame counter of the intro
inline constexpr int INTROPHASE = 5;     // phase of the intro
inline constexpr int VERYFIRSTTIME = 10; // 0 once the first intro was stored as played
inline constexpr int ENDPLAYER = 3;      // object id of the player unit that reached END
inline constexpr int ENDUNIT = 4;        // object id of that END unit

// ---- Cutscene props: flowers, credits tiles and the closing title ---------------------------
inline constexpr int SPECIAL_COLOUR = 1; // string: a flower's colour, "col,row"
inline constexpr int SPECIAL_TAG = 2;    // string: the tag the host finds a special by
inline constexpr int FLOWER_BLOOM = 6;   // value: bloom state the host shows (1 open, 2, 3)
inline constexpr int FLOWER_SIZE = 8;    // value: read by the host's flower
inline constexpr int FLOWER_STYLE = 10;  // value: read by the host's flower
inline constexpr int THEEND_STYLE = 15;  // value: -1 on the second "Ending_theend" effect

// ---- Particles (ambient ones also use NAME and COLOUR) -------------------------------------
inline constexpr int XVEL = 2;
inline constexpr int YVEL = 3;
inline constexpr int XBASE = 24; // anchor of effect particles
inline constexpr int YBASE = 25;
inline constexpr int NOTABSOLUTE = 26; // position relative to the view

// ---- Decorations ("Level_decor") -----------------------------------------------------------
inline constexpr int DECOR_OWNER = 1; // object id of the decorated unit
inline constexpr int DECOR_SET = 2;   // 1 once set up
inline constexpr int DECOR_OXR = 4;   // offsets for each facing of the owner
inline constexpr int DECOR_OYR = 5;
inline constexpr int DECOR_DIR = 6; // the owner's facing
inline constexpr int DECOR_OXU = 7;
inline constexpr int DECOR_OYU = 8;
inline constexpr int DECOR_OXL = 9;
inline constexpr int DECOR_OYL = 10;
inline constexpr int DECOR_OXD = 11;
inline constexpr int DECOR_OYD = 12;

// ---- Counters ("Editor_counter"; pack completion icons also write COUNTER_VALUE) -------------
inline constexpr int COUNTER_VALUE = 1;   // value: number shown
inline constexpr int COUNTER_VISIBLE = 5; // value, host
inline constexpr int COUNTER_ID = 1;      // string: "levelw" or "levelh"

} // namespace rg
