[general]
name=All done
author=rulegrid
subtitle=Nothing is left to do
music=meadow
