// A small settings store for applications: an INI file, or a key under HKEY_CURRENT_USER\software.
#pragma once

#include "base/Handles.h"
#include "base/SkinString.h"
#include "base/UIDefines.h"

#include <optional>
#include <string>

namespace SkinUI {

// Reads and writes named values grouped in sections.
//
// Registry mode (a company is set): values live in
//   HKEY_CURRENT_USER\software\<company>\<application>\<section>
// as REG_DWORD (integers), REG_SZ (texts) and REG_BINARY (bytes).
// INI mode (no company): values live in the INI file whose full path was given; integers are written as
// decimal text and bytes as text, two letters per byte ('A' + low nibble, then 'A' + high nibble), so
// 0x00 0x1F 0xA5 becomes "AAPBFK". Without a file every operation reports failure.
class SKINUI_API CUIAppRegistryKey {
public:
    CUIAppRegistryKey() = default;
    virtual ~CUIAppRegistryKey() = default;
    CUIAppRegistryKey(const CUIAppRegistryKey&) = delete;
    CUIAppRegistryKey& operator=(const CUIAppRegistryKey&) = delete;

    // A non-null company selects registry mode with pszAppOrFile as the application key; a null company
    // selects INI mode with pszAppOrFile as the file's full path.
    void SetRegistryKey(LPCTSTR pszCompany, LPCTSTR pszAppOrFile);

    virtual UINT ReadInt(LPCTSTR pszSection, LPCTSTR pszKey, int nDefault);
    // Returns non-zero on success.
    virtual int WriteInt(LPCTSTR pszSection, LPCTSTR pszKey, int nValue);
    virtual CSkinString ReadString(LPCTSTR pszSection, LPCTSTR pszKey, LPCTSTR pszDefault);
    // Registry mode: a null key deletes the whole section, a null text deletes the value.
    virtual int WriteString(LPCTSTR pszSection, LPCTSTR pszKey, LPCTSTR pszValue);
    // On success returns 1 and a buffer the caller frees with delete[]; otherwise 0 and a null pointer.
    virtual int ReadBinary(LPCTSTR pszSection, LPCTSTR pszKey, BYTE** ppData, UINT* pBytes);
    virtual int WriteBinary(LPCTSTR pszSection, LPCTSTR pszKey, const BYTE* pData, UINT nBytes);
    // Stores the value (or the default) and returns 1 when the value was read, 0 when the default was used
    // (INI mode cannot tell the two apart and always returns 1).
    virtual int GetValue(LPCTSTR pszSection, LPCTSTR pszKey, CSkinString& strValue, LPCTSTR pszDefault);
    virtual int GetValue(LPCTSTR pszSection, LPCTSTR pszKey, int& nValue, int nDefault);
    virtual int SetValue(LPCTSTR pszSection, LPCTSTR pszKey, LPCTSTR pszValue);
    virtual int SetValue(LPCTSTR pszSection, LPCTSTR pszKey, int nValue);

protected:
    // HKCU\software\<company>\<application>, created when missing; invalid on failure.
    CRegKeyHandle GetAppRegistryKey() const;
    // The section's key below the application key, created when missing; invalid on failure.
    CRegKeyHandle GetSectionKey(LPCTSTR pszSection) const;

private:
    bool IsRegistryMode() const { return m_strCompany.has_value(); }
    LPCTSTR IniFile() const { return m_strAppOrFile ? m_strAppOrFile->c_str() : nullptr; }
    // Reads a text value; false when it is absent or unreadable.
    bool QueryString(LPCTSTR pszSection, LPCTSTR pszKey, CSkinString& strValue) const;
    bool QueryInt(LPCTSTR pszSection, LPCTSTR pszKey, int& nValue) const;

    std::optional<std::wstring> m_strCompany;
    std::optional<std::wstring> m_strAppOrFile;
};

}  // namespace SkinUI
