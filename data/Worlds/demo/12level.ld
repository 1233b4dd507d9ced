[general]
name=Shiny detour
author=rulegrid
subtitle=Pick up the gem on your way
music=grotto
