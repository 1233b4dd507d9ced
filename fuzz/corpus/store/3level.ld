[general]
name=Rewrite
author=rulegrid
