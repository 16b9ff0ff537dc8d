// Reading one skin resource (document, image, language file) by name from the current resource source.
#pragma once

#include "base/SkinString.h"
#include "base/UIDefines.h"

#include <memory>

namespace SkinUI {

// The whole content of one resource file, read by its short name through the process-wide resource
// settings (CResourceSettings):
// - with no resource ZIP configured, the file at resource folder + name;
// - with a ZIP, the archive entry of that name, backslashes taken as forward slashes and letter case
//   ignored (the resource folder is not put in front of it). A cached archive is the one kept open by
//   the settings; an uncached one is opened from GetArchivePath() for this read only.
// The name is never tried as a path of its own: callers that allow that (images) do it themselves.
class SKINUI_API CResourceFile {
public:
    // Why a read failed; each reader maps these to its own fallback or error text.
    enum class EResult {
        Ok,
        FileNotOpened,      // no such file under the resource folder
        FileEmpty,          // the file or entry has no bytes
        FileTooLarge,       // larger than the limit given to Load
        FileNotRead,        // reading the file failed or memory ran out
        ZipNotOpened,       // the configured archive is not open or cannot be opened
        EntryNotFound,      // the archive has no entry of that name
        EntryNotExtracted,  // the entry is damaged, encrypted with another password or out of memory
    };

    static const DWORD kNoSizeLimit = MAXDWORD;

    CResourceFile() = default;
    CResourceFile(const CResourceFile&) = delete;
    CResourceFile& operator=(const CResourceFile&) = delete;

    // Reads the resource, refusing it when it is larger than dwMaxSize bytes. Drops earlier content.
    EResult Load(LPCTSTR pstrName, DWORD dwMaxSize = kNoSizeLimit);

    // Where the configured resource ZIP file lies: its name when that is an absolute path, else resource
    // folder + name.
    static CSkinString GetArchivePath();

    // The bytes of an executable resource of a module, which stay mapped while the module is loaded;
    // false when it is missing, cannot be loaded or is empty.
    static bool FindModuleResource(HMODULE hModule, LPCTSTR pstrName, LPCTSTR pstrType, const BYTE*& pData,
                                   DWORD& dwSize);

    // Valid until the next Load or the destruction of this object; null when nothing is loaded.
    const BYTE* GetData() const { return m_pData.get(); }
    DWORD GetSize() const { return m_dwSize; }

private:
    EResult LoadFromFolder(LPCTSTR pstrName, DWORD dwMaxSize);
    EResult LoadFromZip(LPCTSTR pstrName, DWORD dwMaxSize);
    // Allocates the buffer for dwSize bytes; false when memory runs out.
    bool Allocate(DWORD dwSize);

    std::unique_ptr<BYTE[]> m_pData;
    DWORD m_dwSize = 0;
};

}  // namespace SkinUI
