// Test entry for the installer's process-level tests: the first argument is the installer's path.
#include "InstallerProcess.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (argc < 2) {
        fprintf(stderr, "usage: %s <path of VexmoraSetup.exe>\n", argv[0]);
        return 2;
    }
    SetInstallerPath(argv[1]);
    return RUN_ALL_TESTS();
}
