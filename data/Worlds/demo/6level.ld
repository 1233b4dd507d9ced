[general]
name=Other feet
author=rulegrid
subtitle=Someone else can do the walking
music=meadow
