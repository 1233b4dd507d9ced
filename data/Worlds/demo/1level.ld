[general]
name=First steps
author=rulegrid
subtitle=Walk to the flag
music=meadow
