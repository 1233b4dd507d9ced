// Slot numbers of the editor records (editor, editor2, editor3, editor4) and of the menus'
// and editor's UI parts. The menus keep their state here too, so these exist before any
// editor screen does. Names shared with units (LAYER, NAME, MODE, INEDITOR, COUNTER_VALUE)
// are the same slots and come from constants.hpp.
#pragma once

#include "level/constants.hpp"

namespace rg {

// ---- editor: value slots (LAYER 9 and INEDITOR 15 are in constants.hpp) ------------------
inline constexpr int STATE = 2;            // state of the current editor screen
inline constexpr int NAMEGIVING = 3;       // host
inline constexpr int NAMETARGET = 4;       // what the name-entry dialog names
inline constexpr int EDITORDELAY = 8;      // input delay in frames
inline constexpr int EDITORDIR = 10;       // brush facing
inline constexpr int SCROLLAREA = 11;      // scrollable height of the current menu
inline constexpr int SCROLLAMOUNT = 12;    // scroll offset
inline constexpr int EDITTARGET = 13;      // unit being set up
inline constexpr int E_INEDITOR = 15;      // the same slot as INEDITOR; unused
inline constexpr int NAMEFLAG = 16;        // show the level name under the map cursor
inline constexpr int PATHSTYLE = 17;       // style given to a new path record
inline constexpr int LEVELTYPE = 18;       // 0 level, 1 map
inline constexpr int UNLOCKCOUNT = 19;     // map clear-limit counter
inline constexpr int TARGETSPRITE = 20;    // host
inline constexpr int COLOURSETUPTYPE = 21; // host
inline constexpr int OBJECTSETUPTYPE = 22; // host
inline constexpr int PATHGATE = 23;        // gate kind given to a new path record
inline constexpr int PATHREQUIREMENT = 24; // requirement given to a new path record
inline constexpr int EDITORGRIDTYPE = 25;  // host
inline constexpr int EDITORGRIDDELAY = 26; // host

// ---- editor: string slots ------------------------------------------------------------------
inline constexpr int NAMETOGIVE = 1;     // text offered in the name-entry dialog
inline constexpr int E_WORLD = 2;        // host
inline constexpr int MENU = 3;           // name of the top menu
inline constexpr int LEVELFILE = 4;      // level file the editor works on
inline constexpr int THEME = 5;          // host
inline constexpr int PATHOBJECT = 6;     // object class used for paths in this level
inline constexpr int CHANGEDOBJECTS = 7; // suffixes of the classes with change records

// ---- editor2: value slots ------------------------------------------------------------------
inline constexpr int MENU_XPOS = 2; // menu cursor column and row
inline constexpr int MENU_YPOS = 3;
inline constexpr int MENU_XDIM = 4; // menu cursor grid size
inline constexpr int MENU_YDIM = 5;
inline constexpr int CURSORSEXIST = 10;   // a map cursor exists
inline constexpr int OBJECTWORDSWAP = 11; // the brush shows the object or its word
inline constexpr int OBJLISTTYPE = 12;    // 1 the level's palette, else the catalog
inline constexpr int DOPAIRS = 13;        // the palette pairs objects with their words
inline constexpr int EDITORTOOL = 14;     // drawing tool 0..6
inline constexpr int TOOLUSED = 15;       // host
inline constexpr int TOOL_X = 16;         // host
inline constexpr int TOOL_Y = 17;         // host
inline constexpr int ADVANCEDWORDS = 18;  // the catalog shows advanced words
inline constexpr int EXTENDEDMODE = 19;   // the catalog shows special entries
inline constexpr int ALLOWSCROLL = 20;    // the current menu scrolls
inline constexpr int SORTING = 21;        // level list by name 1 or by id 0
inline constexpr int SORTING_TYPES = 22;  // maps first 1
inline constexpr int MENU_XOFFSET = 25;   // slide-in offsets of the menu
inline constexpr int MENU_YOFFSET = 26;

// ---- editor2: string slots -----------------------------------------------------------------
inline constexpr int CUSTOMPARENT = 1;     // custom return target: "", "<win>" or a file
inline constexpr int CUSTOMPARENTNAME = 2; // its display name
inline constexpr int MENUOPTION = 3;       // host
inline constexpr int SEARCHSTRING = 4;     // search text of the lists
inline constexpr int AUTHOR = 5;           // the level's author, subtitle, music, particles
inline constexpr int SUBTITLE = 6;
inline constexpr int LEVELMUSIC = 7;
inline constexpr int LEVELPARTICLES = 8;
inline constexpr int WORLDAUTHOR = 9; // pack author
inline constexpr int ERRORCODE = 10;  // error code of a failed online request

// ---- editor3: value slots ------------------------------------------------------------------
inline constexpr int OBJECTDRAGGED = 1;   // host
inline constexpr int RELOCATEDOBJECT = 2; // host
inline constexpr int DELETING = 3;        // host
inline constexpr int PAGE = 4;            // current list page
inline constexpr int LEVEL_OR_WORLD = 5;  // host
inline constexpr int TOOLTIPTARGET = 6;   // host
inline constexpr int TOOLTIPCHECK = 7;    // host
inline constexpr int SHOWTOOLTIP = 8;     // host
inline constexpr int DIFFICULTYNUM = 9;   // difficulty 0..10
inline constexpr int PREVLAYER = 10;      // layer before the last layer switch
inline constexpr int UPLOADDONE = 11;     // host
inline constexpr int UPLOADSUCCESS = 12;  // host
inline constexpr int NOTHEMECONFIRM = 13; // loading a theme needs no confirmation
inline constexpr int OBJCOLOURSWAP = 14;  // host
inline constexpr int TEMP = 15;           // host
inline constexpr int UNSAVED = 16;        // 1 after an edit since the last save
inline constexpr int FULLSPRITELIST = 17; // host
inline constexpr int MAXPAGE = 18;        // last page of the current list
inline constexpr int EDITORDRAWING = 19;  // host
inline constexpr int SUPEROLDLEVEL = 20;  // host
inline constexpr int CURROBJX = 21;       // palette cursor cell
inline constexpr int CURROBJY = 22;
inline constexpr int CURROBJTARGET = 23;   // host
inline constexpr int CURROBJMENUTYPE = 24; // host
inline constexpr int DELAYEDSAVE = 25;     // host

// ---- editor3: string slots -----------------------------------------------------------------
inline constexpr int THEMENAME = 1;     // host
inline constexpr int UPLOADLEVELID = 2; // host
inline constexpr int WORLDTOERASE = 3;  // host
inline constexpr int PAGEMENU = 4;      // list whose page is kept
inline constexpr int ESCBUTTON = 5;     // button function fired by Escape
inline constexpr int MENUEXTRA = 6;     // host
inline constexpr int CURROBJNAME = 7;   // host
inline constexpr int TEXTFILTERS = 8;   // host
inline constexpr int PREVLEVELFILE = 9; // level file whose list page to reopen
inline constexpr int GETMENUTYPE = 10;  // host

// ---- editor4 -------------------------------------------------------------------------------
inline constexpr int QUICKBAR_ID = 1;              // hotbar page
inline constexpr int EDITOR_DISABLETIPS = 11;      // editor setting: no tips
inline constexpr int EDITOR_DISABLESLIDE = 17;     // editor setting: no menu slide
inline constexpr int SELECTIONX = 18;              // selection rectangle
inline constexpr int SELECTIONY = 19;              //
inline constexpr int SELECTIONWIDTH = 20;          //
inline constexpr int SELECTIONHEIGHT = 21;         //
inline constexpr int SELECTION_ON = 22;            // 1 while a selection exists
inline constexpr int EDITOR_TUTORIAL = 23;         // 1 while an editor tutorial runs
inline constexpr int EDITOR_CURROBJTARGET = 3;     // string: palette entry to jump to
inline constexpr int TUTORIAL = 4;                 // string: id of the running tutorial
inline constexpr int TUTORIALSLIDE = 5;            // string: its current slide
inline constexpr int SEARCHSTRING_CURROBJLIST = 6; // string: search text of the palette
inline constexpr int TUTORIAL_EXTRA = 7;           // string: "multidir" or ""
inline constexpr int CURRENTTAGS = 8;              // string: tag filter text
inline constexpr int CURRMENUITEM = 9;             // string: item that takes the focus

// ---- Buttons -------------------------------------------------------------------------------
inline constexpr int BUTTON_DISABLED = 13; // value
inline constexpr int BUTTON_TIMER = 14;    // value, host
inline constexpr int BUTTON_PRESSED = 15;  // value, host
inline constexpr int BUTTON_SELECTED = 17; // value
inline constexpr int BUTTON_STOREDX = 18;  // value: resting position of a sliding button
inline constexpr int BUTTON_STOREDY = 19;
inline constexpr int BUTTONFUNC = 1;                // string: function id the host acts on
inline constexpr int BUTTONID = 2;                  // string: button group
inline constexpr int BUTTONNAME = 3;                // string
inline constexpr int BUTTONTEXT = 5;                // string: label
inline constexpr int BUTTONTOOLTIP = 6;             // string
inline constexpr int BUTTON_M_HOVERCLICK = 7;       // flag, host
inline constexpr int BUTTON_M_HOVERCLICK_CHECK = 8; // flag, host
inline constexpr int BUTTON_SIDEBAR = 10;           // flag, host
inline constexpr int BUTTON_NOCHECKMARK = 18;       // flag
inline constexpr int BUTTON_USECUSTOMFONT = 19;     // flag: label in the custom font
inline constexpr int BUTTON_SLIDING = 20;           // flag: the button slides in

// ---- UI elements ---------------------------------------------------------------------------
inline constexpr int OWNER = 1;           // value: owning object
inline constexpr int YORIGIN = 16;        // value: y origin for scrolling
inline constexpr int OWNERMENU = 1;       // string: owning menu
inline constexpr int GROUP = 2;           // string: element group
inline constexpr int UI_CUSTOMCOLOUR = 4; // string: palette colour text
inline constexpr int NOSCROLL = 9;        // flag

// ---- Catalog grid units (hidden copies made when the tile set loads) -------------------------
inline constexpr int GRID_X = 19;    // value: tile-sheet position of the class
inline constexpr int GRID_Y = 20;    //
inline constexpr int GRID_TILE = 10; // string: the same position as "x,y"

// ---- Level-number symbols ("Editor_levelnum") ------------------------------------------------
inline constexpr int SPECIAL = 1;     // flag
inline constexpr int LEVELNUMBER = 2; // value: icon index
inline constexpr int LEVELSTYLE = 3;  // value: -1

// ---- Sliders ("Editor_slider") and knobs ("Editor_sliderknob") --------------------------------
inline constexpr int SLIDER_CURR = 6;
inline constexpr int SLIDER_MIN = 7;
inline constexpr int SLIDER_MAX = 8;
inline constexpr int SLIDERKNOB_OWNER = 2; // object id of the knob's slider

// ---- Level placer --------------------------------------------------------------------------
inline constexpr int ACTUALX = 6; // tile-sheet position of the copied class
inline constexpr int ACTUALY = 7;
inline constexpr int OBJECTID = 2; // string slot 2 of undo tooltips

// ---- Tile placer (editor_placer) -----------------------------------------------------------
inline constexpr int SELECTION_XOFFSET = 18;
inline constexpr int SELECTION_YOFFSET = 19;

// ---- Preview icon (the sprite name goes into NAME) -------------------------------------------
inline constexpr int ICONDIR = 6;  // frame: 8 x brush facing for tiling 0, 2, 3, else 0
inline constexpr int ICONROOT = 8; // the sprite lies in the game's own sprite folder

// ---- Colour picker -------------------------------------------------------------------------
inline constexpr int PALETTE_WIDTH = 1;  // 7
inline constexpr int PALETTE_HEIGHT = 2; // 5

// ---- Hotbar buttons ------------------------------------------------------------------------
inline constexpr int HOTBAR_ID = 2; // hotbar slot, 9 minus the button's position

// ---- Control icons -------------------------------------------------------------------------
inline constexpr int ICON_INLEVEL = 7; // 0 for an icon set into a line of text

// ---- Pack completion icons ("Hud_completionicon"; slot 1 is also written as COUNTER_VALUE) -----
inline constexpr int ICON_DIRECTION = 1; // image index
inline constexpr int ICON_FRAME = 2;

// Sprite buttons ("Editor_spritebutton") keep in value slot MODE (3) whether the sprite lies
// in the game's own folder (1) or the pack's (0).

} // namespace rg
