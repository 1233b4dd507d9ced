[general]
name=Mind the skulls
author=rulegrid
subtitle=Touching what is DEFEAT ends you
music=grotto
