// The install state of the wizard; each value selects the usage event reported next.
#pragma once

enum EInstallState : int {
    INSTALL_STATE_START = 0,         // the wizard has opened
    INSTALL_STATE_USERABORT = 1,     // the user confirmed closing
    INSTALL_STATE_DOWNLOADFAIL = 2,  // a download has started (and stays so when it fails)
    INSTALL_STATE_DOWNLOADSUC = 3,   // the downloaded file exists (and stays so when the setup run fails)
    INSTALL_STATE_DONE = 4,          // the setup program ran and the settings are written
};
