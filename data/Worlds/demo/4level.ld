[general]
name=Make it the goal
author=rulegrid
subtitle=Any thing can be the goal
music=meadow
