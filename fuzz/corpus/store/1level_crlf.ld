[general]
name=First steps
author=rulegrid
