#include "engine/storefile.hpp"

#include <gtest/gtest.h>

TEST(StoreFile, Placeholder) { EXPECT_EQ(rg::StoreDocument::parse("[a]\nb=c\n").get("a", "b"), "c"); }
