// main() of every GoogleTest executable: sets the environment the tests expect,
// so they also run outside CTest (a debugger, a plain run).
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("BRCT_SOURCE_DIR", BRCT_TEST_SOURCE_DIR, 0);
    setenv("BRCT_BIN_DIR", BRCT_TEST_BIN_DIR, 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
