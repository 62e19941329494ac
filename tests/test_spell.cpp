#include <gtest/gtest.h>
TEST(Spell, Placeholder) {}
