// A folder the elevated installer writes into, made safe first and held while it is used.
#pragma once

#include "base/Handles.h"

#include <windows.h>

#include <string>

// A folder that only administrators can change while the installer uses it:
// - opened without following a link or junction (a reparse point there is refused, never entered);
// - owned by Administrators or SYSTEM, with a protected access list (SYSTEM and Administrators full
//   control, Users read and execute, nothing inherited); a folder that is not is taken over, ownership
//   first, with the rights an administrator holds;
// - held open without delete sharing, so that it cannot be renamed, removed or replaced by a junction
//   until Close.
// Some file systems accept a new owner and access list but read back their own (Wine keeps only the
// permission bits); the folder is then taken when the read-back still gives no one but SYSTEM,
// Administrators and the installer's own user any right to change it.
class CSecureFolder {
public:
    CSecureFolder() = default;
    CSecureFolder(CSecureFolder&&) = default;
    CSecureFolder& operator=(CSecureFolder&&) = default;

    // Opens the folder at pszPath, creating it protected when bCreate and it does not exist, and makes it
    // safe. False, with the reason in strWhy, when it cannot be made safe.
    [[nodiscard]] bool Open(LPCWSTR pszPath, bool bCreate, std::string& strWhy);
    // Creates a new protected subfolder whose random name starts with pszPrefix and did not exist before,
    // and opens it held. False, with the reason in strWhy, when none can be made.
    [[nodiscard]] bool CreateFreshSubfolder(LPCWSTR pszPrefix, CSecureFolder& subfolder, std::string& strWhy) const;
    // Deletes what the folder holds and the folder itself, without following any link inside, and lets
    // it go; false when something could not be deleted (it stays held no longer either way).
    [[nodiscard]] bool Remove();
    // Lets the folder go.
    void Close() { m_hFolder.Reset(); }

    bool IsOpen() const { return m_hFolder.IsValid(); }
    const std::wstring& Path() const { return m_strPath; }
    // How the folder's security read back, for the install log: "protected", "taken over" or "taken over;
    // the file system keeps only part of it (<descriptor>)".
    const std::string& Describe() const { return m_strState; }

    // The security every folder of the installer gets: owner Administrators; SYSTEM and Administrators
    // full control, Users read and execute; protected from inheritance.
    static constexpr wchar_t kProtectedSddl[] = L"O:BAD:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";

private:
    bool OpenExisting(LPCWSTR pszPath, std::string& strWhy);
    bool MakeSafe(std::string& strWhy);
    bool TakeOver(std::string& strWhy);

    SkinUI::CFileHandle m_hFolder;
    std::wstring m_strPath;
    std::string m_strState;
};
