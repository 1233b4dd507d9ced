[general]
name=The end
author=rulegrid
subtitle=Every path ends somewhere
music=meadow
