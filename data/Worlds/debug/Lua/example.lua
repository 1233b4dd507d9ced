-- Example mod of the debug pack: a new object and its text in the editor's catalogue, a sound
-- of the pack's own, and a message whenever a level starts.

table.insert(editor_objlist_order, "tuto")
table.insert(editor_objlist_order, "text_tuto")

editor_objlist["tuto"] = {
    name = "tuto",
    sprite_in_root = false, -- the sprite is the pack's, not the game's
    unittype = "object",
    tags = {"abstract"},
    tiling = -1,
    type = 0,
    layer = 20,
    colour = {0, 3},
}

editor_objlist["text_tuto"] = {
    name = "text_tuto",
    sprite_in_root = false,
    unittype = "text",
    tags = {"text", "abstract"},
    tiling = -1,
    type = 0,
    layer = 20,
    colour = {0, 2},
    colour_active = {0, 3},
}

-- The catalogue index finds the new entries only once it is rebuilt.
formatobjlist()

host_loadsound("example")

table.insert(mod_hook_functions["level_start"], function(extra)
    timedmessage("Starting a new level!")
    host_playsound("example")
end)
