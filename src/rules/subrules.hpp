// Rule expansion after the sentences are read: ALL spread over the nouns of the level, and
// MIMIC copies of one object's rules for another.
#pragma once

namespace rg {

// Adds, through addoption, one rule per noun for ALL rules (restricted by NOT ALL) and the
// MIMIC copies (restricted by MIMIC NOT). More than 250 copies in one run alert, request the
// "toocomplex" wipe and end the pass; the copies made so far stay.
void subrules();

} // namespace rg
