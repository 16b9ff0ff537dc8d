// A program with one case that passes and one that skips with a reason, whose results the skip
// summary must report: the skipped case with its reason and place, and nothing of the passing one.
#include <gtest/gtest.h>

TEST(SkipProbe, Passes)
{
    EXPECT_EQ(1 + 1, 2);
}

TEST(SkipProbe, SkipsWithAReason)
{
    GTEST_SKIP() << "the probe's own reason";
}
