[general]
name=Stepping stones
author=rulegrid
subtitle=Water swallows what falls in
music=meadow
