[general]
name=Open house, again
author=Player Two
subtitle=Walls by rule
