// A small level for the END ending's tests.
#pragma once

namespace rg {

// The player walks onto the flag, which is END; three rules give six words.
inline const char* const END_LEVEL = R"(sketch
[legend]
V = vazu
F = flag
v = text_vazu
i = text_is
y = text_you
f = text_flag
e = text_end
[grid]
viy....
fie....
.......
.VF....
)";

} // namespace rg
