[general]
name=Something inside
author=rulegrid
subtitle=What a rock holds is left behind
music=meadow
