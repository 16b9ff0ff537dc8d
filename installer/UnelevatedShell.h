// Opening web pages and programs for the user from a process that may run as administrator.
#pragma once

#include <windows.h>

#include <string>

// Opens files and addresses with the desktop user's ordinary rights, never with this process's
// administrator token. A process that is not elevated opens them itself (ShellExecuteExW, verb "open").
// An elevated one asks the desktop's shell to open them through the shell's own automation objects
// (its window list, the desktop's view, the shell application's ShellExecute), so the program starts
// as a child of the shell, with the shell's token. When no desktop shell answers, nothing is opened at
// all: an elevated process has no other way to drop its rights that keeps the user's own profile.
class CUnelevatedShell {
public:
    // How an Open went.
    enum class ERoute {
        Plain,         // this process opened it, not being elevated
        DesktopShell,  // the desktop's shell opened it for this elevated process
        Refused,       // nothing was started: no unelevated way, or an address that is not a web page's
        Failed,        // this process is not elevated, and the shell could not open it
    };

    struct TResult {
        ERoute eRoute = ERoute::Refused;
        HRESULT hr = S_OK;              // why it was refused or failed
        const char* pszStep = nullptr;  // the step that refused or failed; null when it was opened

        bool Started() const { return eRoute == ERoute::Plain || eRoute == ERoute::DesktopShell; }
        // One line for the install log: "opened", "opened by the desktop shell", "refused (step: 0x...)".
        std::string Describe() const;
    };

    // Asks the desktop's window list (CLSID_ShellWindows) for the desktop.
    CUnelevatedShell();
    // Asks the window list of another class: one nobody serves stands for a desktop without a shell.
    explicit CUnelevatedShell(const CLSID& clsidShellWindows) : m_clsidShellWindows(clsidShellWindows) {}

    // Opens pszFile with verb "open", shown normally; pszParameters and pszDirectory may be null.
    TResult Open(LPCWSTR pszFile, LPCWSTR pszParameters = nullptr, LPCWSTR pszDirectory = nullptr) const;
    // Opens a web page in the user's browser; an address IsWebAddress refuses is not opened.
    TResult OpenWebPage(LPCWSTR pszAddress) const;

    // Whether pszAddress is an https address with a host that a browser receives as one whole argument:
    // only printable ASCII that an address may carry unescaped (no space, quote, backslash, angle
    // bracket, brace, bar, caret or back quote).
    static bool IsWebAddress(LPCWSTR pszAddress);
    // Whether this process runs elevated; a token that cannot be read counts as elevated.
    static bool IsElevated();

private:
    TResult OpenPlainly(LPCWSTR pszFile, LPCWSTR pszParameters, LPCWSTR pszDirectory) const;
    TResult OpenThroughDesktopShell(LPCWSTR pszFile, LPCWSTR pszParameters, LPCWSTR pszDirectory) const;

    const CLSID m_clsidShellWindows;
};
