[general]
name=Make it the goal
author=rulegrid
