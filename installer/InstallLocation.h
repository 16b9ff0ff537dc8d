// The installer's places on disk and the settings it records after a successful installation.
#pragma once

#include "SecureFolder.h"
#include "StackString.h"

#include <string>
#include <vector>

using CPathBuffer = CStackString<MAX_PATH>;

// Derives the download folder and the download target from the drive of the user's desktop, the
// installation folder from the system's folder for 32-bit programs and the folder the user chose, and
// writes the language INI value and the registry value "Path". A path that does not fit its 260-unit
// buffer is refused, never cut.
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
    // The system's folder for 32-bit programs (FOLDERID_ProgramFilesX86: Program Files (x86), or Program
    // Files on 32-bit Windows) followed by \quilra\Vexmora\ ; never a folder on the desktop's drive, which
    // is a per-user choice. False when the system names no such folder.
    [[nodiscard]] static bool DefaultInstallDir(CPathBuffer& installDir);
    // The installation folder for the text of the folder box: the text and a separator when it contains
    // "Vexmora" (case-sensitive), otherwise the text followed by \Vexmora\ . False, leaving installDir
    // as it was, when the text is empty or the folder is longer than the setup command line allows.
    [[nodiscard]] static bool InstallDirFromText(LPCWSTR pszText, CPathBuffer& installDir);

    // The product folder (the installation folder without its final separator) when it may be installed
    // into: it does not exist yet, or it is a plain folder (no link or junction) whose owner and list let
    // no one but SYSTEM, Administrators and TrustedInstaller change it. False, with the reason in strWhy,
    // otherwise; nothing is created.
    [[nodiscard]] static bool CheckProductFolder(LPCWSTR pszInstallDir, std::string& strWhy);
    // Makes the product folder ready for the setup program and holds it: every folder on its path is
    // opened without following a link and held so that none can be renamed while the setup program runs;
    // the ones missing are created with the protected descriptor (SYSTEM and Administrators full control,
    // Users read and execute, inherited by what the setup program puts inside); an existing product
    // folder that others may change is refused. aHeld gets the folders, the product folder last. False,
    // with the reason in strWhy, when it cannot be made ready; its volume must keep access lists and be on
    // this machine.
    [[nodiscard]] static bool PrepareProductFolder(LPCWSTR pszInstallDir, std::vector<CSecureFolder>& aHeld,
                                                   std::string& strWhy);

    // <drive>:\quilra\Vexmora\Configures.ini ; false without a desktop drive.
    [[nodiscard]] static bool SettingsIniFile(CPathBuffer& iniFile);
    // [Language] LanguageType=1 for Simplified Chinese (2052), 0 for any other language, in the INI file
    // pszIniFile, written the way the system's profile functions write it (the rest of the file kept, a
    // new file in the ANSI code page) but through a handle opened inside its held folder: a link, a
    // folder or a file with a second name at that name is refused. The file's folder is not created;
    // false when the write fails.
    [[nodiscard]] static bool WriteLanguageSetting(LPCWSTR pszIniFile, LANGID langId);
    // The same into the settings INI file, through <drive>:\quilra and its Vexmora folder, each opened
    // inside the one before without following a link and held until the file is written. Neither folder
    // is created; false, with the reason in strWhy, when one is missing or refused.
    [[nodiscard]] static bool WriteSettingsIni(LANGID langId, std::string& strWhy);
    // Sets the REG_SZ value "Path" of Software\quilra\Vexmora below hRoot to the folder, when that key
    // exists (it is never created here); false otherwise, with the registry's error in pnError (when
    // given): ERROR_FILE_NOT_FOUND when the key does not exist.
    // strText with the value of pszKey in pszSection set to pszValue as the profile functions set it:
    // names compared without letter case, a missing key added at the end of its section, a missing
    // section added at the end of the text.
    static std::wstring SetIniValue(const std::wstring& strText, LPCWSTR pszSection, LPCWSTR pszKey, LPCWSTR pszValue);

    [[nodiscard]] static bool WriteInstallPath(LPCWSTR pszInstallDir, HKEY hRoot = HKEY_LOCAL_MACHINE,
                                               LSTATUS* pnError = nullptr);
};
