[general]
name=Both at once
author=rulegrid
subtitle=One sentence can say two things
music=meadow
