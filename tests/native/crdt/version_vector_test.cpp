#include "crdt/version_vector.hpp"

#include <gtest/gtest.h>

TEST(VersionVector, placeholder) { EXPECT_TRUE(crdt::VersionVector().empty()); }
