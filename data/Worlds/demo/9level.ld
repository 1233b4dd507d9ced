[general]
name=Not quite
author=rulegrid
subtitle=A single word turns a rule around
music=meadow
