// The installer's places on disk and the settings it records after a successful installation.
#pragma once

#include "SecureFolder.h"
#include "StackString.h"

#include <string>

using CPathBuffer = CStackString<MAX_PATH>;

// Derives the download folder, the download target and the installation folder from the drive of the
// user's desktop and the folder the user chose, and writes the language INI value and the registry
// value "Path". A path that does not fit its 260-unit buffer is refused, never cut.
class CInstallLocation {
public:
    // The first unit of the desktop folder's path, or 0 when there is none.
    static wchar_t DesktopDriveLetter();

    // <drive>:\quilra ; false without a desktop drive.
    [[nodiscard]] static bool DownloadFolder(CPathBuffer& downloadDir);
    // Makes <drive>:\quilra safe (creating it when missing, that one level) and holds it in downloadDir,
    // then creates a fresh protected folder for this run inside it, held in runDir, so that no two runs
    // share a file; downloadTarget = <run folder>\vexmora_online.exe. False, with the reason in strWhy,
    // without a desktop drive or when a folder cannot be made safe.
    [[nodiscard]] static bool PrepareDownloadFolder(CSecureFolder& downloadDir, CSecureFolder& runDir,
                                                    CPathBuffer& downloadTarget, std::string& strWhy);
    // <drive>:\Program Files (x86)\quilra\Vexmora\ ; false without a desktop drive.
    [[nodiscard]] static bool DefaultInstallDir(CPathBuffer& installDir);
    // The installation folder for the text of the folder box: the text and a separator when it contains
    // "Vexmora" (case-sensitive), otherwise the text followed by \Vexmora\ . False, leaving installDir
    // as it was, when the text is empty or the folder is longer than the setup command line allows.
    [[nodiscard]] static bool InstallDirFromText(LPCWSTR pszText, CPathBuffer& installDir);

    // <drive>:\quilra\Vexmora\Configures.ini ; false without a desktop drive.
    [[nodiscard]] static bool SettingsIniFile(CPathBuffer& iniFile);
    // [Language] LanguageType=1 for Simplified Chinese (2052), 0 for any other language. The file's
    // folder is not created; false when the write fails.
    [[nodiscard]] static bool WriteLanguageSetting(LPCWSTR pszIniFile, LANGID langId);
    // The same into the settings INI file, once <drive>:\quilra and its Vexmora folder are made safe and
    // held and the file, when it exists, is neither a link nor linked elsewhere. Neither folder is created;
    // false, with the reason in strWhy, when one is missing or cannot be made safe.
    [[nodiscard]] static bool WriteSettingsIni(LANGID langId, std::string& strWhy);
    // Sets the REG_SZ value "Path" of Software\quilra\Vexmora below hRoot to the folder, when that key
    // exists (it is never created here); false otherwise, with the registry's error in pnError (when
    // given): ERROR_FILE_NOT_FOUND when the key does not exist.
    [[nodiscard]] static bool WriteInstallPath(LPCWSTR pszInstallDir, HKEY hRoot = HKEY_LOCAL_MACHINE,
                                               LSTATUS* pnError = nullptr);
};
