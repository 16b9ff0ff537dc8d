// Every way the installer ends: how an installation run ended, and the exit code of an unattended run
// (the README's table lists the same values; tests and scripts rely on them).
#pragma once

enum EInstallOutcome : int {
    INSTALL_OUTCOME_DONE = 0,
    INSTALL_OUTCOME_DOWNLOAD_FAILED = 1,  // no download folder, or the transfer failed
    INSTALL_OUTCOME_VERIFY_FAILED = 2,    // the file did not match its size and digest, or its publisher is not pinned
    INSTALL_OUTCOME_SETUP_FAILED = 3,     // no usable installation folder, or the setup program failed
    INSTALL_OUTCOME_BAD_SWITCHES = 87,    // the command line was refused (ERROR_INVALID_PARAMETER); nothing ran
};
