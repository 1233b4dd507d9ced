[general]
name=Turn to stone
author=rulegrid
subtitle=The level is a thing like any other
music=meadow
