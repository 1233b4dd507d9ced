[general]
name=Rewrite
author=rulegrid
subtitle=Rules are only words
music=meadow
