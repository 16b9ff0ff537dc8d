// The unattended mode: the installation steps without any window, ending with an exit code.
#pragma once

#include "ExitCode.h"

#include <windows.h>

#include <string>

// Switches of an unattended run: /quiet, optionally /DIR="<folder>" and /LOG="<file>" (names in any
// case). Without any argument the wizard starts instead; any other argument is refused with a message
// (on the standard error when there is one, in a message box otherwise) and INSTALL_OUTCOME_BAD_SWITCHES.
struct TQuietOptions {
    std::wstring strDir;  // the installation folder's text: an absolute path, normalised; empty: the default
    std::wstring strLog;  // the install log's full path; empty for the default in the temporary folder
};

class CQuietInstall {
public:
    // For the command line of this process: false when it has no arguments (start the wizard);
    // otherwise runs unattended, or refuses bad switches, and gives the exit code (EInstallOutcome) in
    // nExitCode.
    [[nodiscard]] static bool RunFromCommandLine(LPCWSTR pszCommandLine, int& nExitCode);

    // The command line after the program name; false with the reason in strError when it is not valid.
    // Arguments are split at spaces and tabs outside double quotes; quotes only group, and a backslash
    // is an ordinary character, so /DIR="D:\Apps\" names the folder D:\Apps\ . A value may be enclosed
    // in one pair of quotes and holds no other quote, no control character and none of < > | * ? ; the
    // folder must be absolute (D:\... or \\server\share\...). Both paths come back normalised.
    [[nodiscard]] static bool ParseSwitches(LPCWSTR pszArguments, TQuietOptions& options, std::wstring& strError);

    // The address query, the same reports as the wizard sends and one installation run; the outcome
    // (EInstallOutcome).
    [[nodiscard]] static int Run(const TQuietOptions& options);

private:
    static void ShowError(const std::wstring& strMessage);
};
