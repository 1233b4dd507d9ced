[general]
name=Open house
author=rulegrid
subtitle=Walls are only walls by rule
