[general]
name=Stepping
author=Player One
subtitle=A first try
levelcode=ABCD-EFGH
