[general]
name=Rock and wall
author=rulegrid
subtitle=Some things can be pushed, some cannot
music=meadow
