// A folder the elevated installer works in, held while it is used; what it writes there is made fresh.
#pragma once

#include "RelativeFile.h"

#include "base/Handles.h"

#include <windows.h>

#include <string>

// A folder held open without write or delete sharing: while held it cannot be renamed, removed or
// turned into a link, and no one can open it for writing. It is opened without following a link (a
// link or junction at its name is refused, never entered), and the path the system gives for the open
// must be the one asked for. Who made an existing folder and what its list says decide nothing: the
// installer adopts no folder, it makes what it writes inside fresh, each with its protected descriptor
// in the same call, relative to the held folder (RelativeFile). A folder the installer makes itself is
// read back as well and refused when others may change it (test builds trust the installer's own user
// there too, see DescriptorRules).
class CSecureFolder {
public:
    CSecureFolder() = default;
    CSecureFolder(CSecureFolder&&) = default;
    CSecureFolder& operator=(CSecureFolder&&) = default;

    // Opens and holds the folder at pszPath (a full path): its parent by name, the folder itself inside
    // the parent, created protected when bCreate and it does not exist. Its volume must keep access lists
    // and be on this machine. False, with the reason in strWhy, when it cannot be held so.
    [[nodiscard]] bool Open(LPCWSTR pszPath, bool bCreate, std::string& strWhy);
    // Creates a new protected subfolder whose random name starts with pszPrefix and did not exist before,
    // and holds it. False, with the reason in strWhy, when none can be made.
    [[nodiscard]] bool CreateFreshSubfolder(LPCWSTR pszPrefix, CSecureFolder& subfolder, std::string& strWhy) const;
    // Creates the protected subfolder pszName, which must not exist yet, and holds it.
    [[nodiscard]] bool CreateSubfolder(LPCWSTR pszName, CSecureFolder& subfolder, std::string& strWhy) const;
    // Holds the existing subfolder pszName; never creates it.
    [[nodiscard]] bool OpenSubfolder(LPCWSTR pszName, CSecureFolder& subfolder, std::string& strWhy) const;
    // Deletes what the folder holds and the folder itself, without following any link inside, and lets
    // it go; false when something could not be deleted (it stays held no longer either way).
    [[nodiscard]] bool Remove();
    // Lets the folder go.
    void Close() { m_hFolder.Reset(); }

    bool IsOpen() const { return m_hFolder.IsValid(); }
    // The held folder, for what is made inside it; not to be closed.
    HANDLE Handle() const { return m_hFolder.Get(); }
    const std::wstring& Path() const { return m_strPath; }
    // For the install log: "made protected" or "held (existing; nothing in it is adopted)".
    const std::string& Describe() const { return m_strState; }

    // The security every folder of the installer gets: owner Administrators; SYSTEM and Administrators
    // full control, Users read and execute, inherited by what is made inside; nothing inherited from above.
    static constexpr wchar_t kProtectedSddl[] = L"O:BAD:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";
    // What a held folder's open may do, and what it lets others do meanwhile.
    static constexpr DWORD kHeldAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | READ_CONTROL | SYNCHRONIZE;
    static constexpr DWORD kHeldSharing = FILE_SHARE_READ;

private:
    // Opens pszName inside this folder as asked and holds it in subfolder.
    bool OpenInside(const std::wstring& strName, TRelativeOpen::EMode mode, CSecureFolder& subfolder,
                    std::string& strWhy) const;
    // Takes hFolder, opened at strPath (bMade when it was just made), as this folder's hold.
    bool Hold(SkinUI::CFileHandle hFolder, const std::wstring& strPath, bool bMade, std::string& strWhy);

    SkinUI::CFileHandle m_hFolder;
    std::wstring m_strPath;
    std::string m_strState;
};
