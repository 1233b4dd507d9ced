[general]
name=Rock and wall
author=rulegrid
