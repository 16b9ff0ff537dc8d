// The install state of the wizard; each value selects the usage event reported next.
#pragma once

enum EInstallState : int {
    INSTALL_STATE_START = 0,         // the wizard has opened
    INSTALL_STATE_USERABORT = 1,     // the user confirmed closing
    INSTALL_STATE_DOWNLOADFAIL = 2,  // a download has started (and stays so when it fails)
    INSTALL_STATE_DOWNLOADSUC = 3,   // the downloaded file exists (and stays so when the setup run fails)
    INSTALL_STATE_DONE = 4,          // the setup program ran and the settings are written
};

// How an installation run ended; the unattended mode exits with it.
enum EInstallOutcome : int {
    INSTALL_OUTCOME_DONE = 0,
    INSTALL_OUTCOME_DOWNLOAD_FAILED = 1,  // no download folder, or the transfer failed
    INSTALL_OUTCOME_VERIFY_FAILED = 2,    // the file did not match its size and digest, or its publisher is not pinned
    INSTALL_OUTCOME_SETUP_FAILED = 3,     // no usable installation folder, or the setup program failed
};
