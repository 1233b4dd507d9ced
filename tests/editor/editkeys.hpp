// Plays a run's editor keys ("cell:3:4,brush:rock,ed:place,escape") on the editor, as
// `rulegrid run --edit --keys` does; a key of no known form fails the test.
#pragma once

#include "engine/run_editor.hpp"

#include <gtest/gtest.h>

#include <string>

namespace rg {

inline void playeditkeys(const std::string& text) {
    std::string error;
    auto k = parseeditkeys(text, error);
    ASSERT_TRUE(k) << error;
    for (const EditKey& key : *k)
        playeditkey(key);
}

} // namespace rg
