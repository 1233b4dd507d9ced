[general]
name=Stand on stone
author=rulegrid
subtitle=Any thing can be the goal
