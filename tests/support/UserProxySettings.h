// The current user's Internet proxy settings, set for a test and put back afterwards.
#pragma once

#include "base/Handles.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace TestSupport {

constexpr wchar_t kSettingsKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
constexpr wchar_t kConnectionsKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections";

// One registry value of the current user, as found, written back (or deleted) on destruction.
class CSavedValue {
public:
    CSavedValue(LPCWSTR pszKey, LPCWSTR pszName) : m_pszKey(pszKey), m_pszName(pszName)
    {
        DWORD dwType = 0;
        DWORD cbData = 0;
        if (::RegGetValueW(HKEY_CURRENT_USER, pszKey, pszName, RRF_RT_ANY, &dwType, nullptr, &cbData) != ERROR_SUCCESS)
            return;
        std::vector<BYTE> aData(cbData);
        if (::RegGetValueW(HKEY_CURRENT_USER, pszKey, pszName, RRF_RT_ANY | RRF_NOEXPAND, &dwType, aData.data(),
                           &cbData) == ERROR_SUCCESS)
            m_saved = TValue{dwType, std::vector<BYTE>(aData.begin(), aData.begin() + cbData)};
    }
    ~CSavedValue()
    {
        if (m_saved)
            Write(m_saved->dwType, m_saved->aData.data(), static_cast<DWORD>(m_saved->aData.size()));
        else
            ::RegDeleteKeyValueW(HKEY_CURRENT_USER, m_pszKey, m_pszName);
    }
    CSavedValue(const CSavedValue&) = delete;
    CSavedValue& operator=(const CSavedValue&) = delete;

    bool Write(DWORD dwType, const void* pData, DWORD cbData) const
    {
        SkinUI::CRegKeyHandle hKey;
        return ::RegCreateKeyExW(HKEY_CURRENT_USER, m_pszKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, hKey.Put(),
                                 nullptr) == ERROR_SUCCESS &&
               ::RegSetValueExW(hKey.Get(), m_pszName, 0, dwType, static_cast<const BYTE*>(pData), cbData) ==
                   ERROR_SUCCESS;
    }

private:
    struct TValue {
        DWORD dwType;
        std::vector<BYTE> aData;
    };

    LPCWSTR m_pszKey;
    LPCWSTR m_pszName;
    std::optional<TValue> m_saved;
};

// The user's proxy settings for the lifetime of the object: the values the Internet options show
// (ProxyEnable, ProxyServer, ProxyOverride) and the binary record WinHTTP reads them from
// (DefaultConnectionSettings), which Wine's WinHTTP reads alone.
class CUserProxySettings {
public:
    CUserProxySettings(bool bEnable, const std::wstring& strServer, const std::wstring& strOverride)
    {
        const DWORD dwEnable = bEnable ? 1 : 0;
        m_bWritten = m_enable.Write(REG_DWORD, &dwEnable, sizeof(dwEnable)) && WriteText(m_server, strServer) &&
                     WriteText(m_override, strOverride) && WriteConnectionRecord(bEnable, strServer, strOverride);
    }

    bool IsWritten() const { return m_bWritten; }

private:
    static bool WriteText(const CSavedValue& value, const std::wstring& strText)
    {
        return value.Write(REG_SZ, strText.c_str(), static_cast<DWORD>((strText.size() + 1) * sizeof(wchar_t)));
    }

    static void AppendDword(std::vector<BYTE>& aRecord, DWORD dwValue)
    {
        const BYTE* const p = reinterpret_cast<const BYTE*>(&dwValue);
        aRecord.insert(aRecord.end(), p, p + sizeof(dwValue));
    }

    static void AppendText(std::vector<BYTE>& aRecord, const std::wstring& strText)
    {
        AppendDword(aRecord, static_cast<DWORD>(strText.size()));
        for (const wchar_t ch : strText)
            aRecord.push_back(static_cast<BYTE>(ch));
    }

    // Version 0x46, a change counter, the flags (1 direct, 2 named proxy), then the proxy, the bypass
    // list and the auto-config address, each as a length and single-byte text, and room for more.
    bool WriteConnectionRecord(bool bEnable, const std::wstring& strServer, const std::wstring& strOverride) const
    {
        std::vector<BYTE> aRecord;
        AppendDword(aRecord, 0x46);
        AppendDword(aRecord, 1);
        AppendDword(aRecord, bEnable ? 3 : 1);
        AppendText(aRecord, strServer);
        AppendText(aRecord, strOverride);
        AppendText(aRecord, L"");
        aRecord.resize(aRecord.size() + 32, 0);
        return m_connection.Write(REG_BINARY, aRecord.data(), static_cast<DWORD>(aRecord.size()));
    }

    const CSavedValue m_enable{kSettingsKey, L"ProxyEnable"};
    const CSavedValue m_server{kSettingsKey, L"ProxyServer"};
    const CSavedValue m_override{kSettingsKey, L"ProxyOverride"};
    const CSavedValue m_connection{kConnectionsKey, L"DefaultConnectionSettings"};
    bool m_bWritten = false;
};

}  // namespace TestSupport
