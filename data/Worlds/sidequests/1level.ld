[general]
name=Missing word
author=rulegrid
subtitle=A rule needs its last word
