[general]
name=The last word of a rather long sentence
author=
subtitle=
