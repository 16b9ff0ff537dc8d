// The process-wide resource settings: the application module, the module holding executable resources,
// and where skin files are read from (a folder, or a ZIP archive in it or in memory).
#pragma once

#include "base/SkinString.h"
#include "base/UIDefines.h"
#include "skin/ZipArchive.h"

namespace SkinUI {

// One set per process, read by every resource reader (files, documents, language packages, images).
// The paint manager's static names of the same meaning forward here. Set them on the UI thread before
// the first window loads its skin.
class CResourceSettings {
public:
    CResourceSettings() = delete;

    static void SetInstance(HINSTANCE hInst);
    static HINSTANCE GetInstance();
    // Folder of the module file of the instance, with a trailing backslash; empty without an instance.
    static CSkinString GetInstancePath();
    static CSkinString GetCurrentPath();
    static void SetCurrentPath(LPCTSTR pStrPath);
    static void SetResourceDll(HINSTANCE hInst);
    // The module searched for executable resources: the resource DLL, else the instance.
    static HINSTANCE GetResourceDll();
    // Stores the folder, appending a backslash unless it is empty or already ends in a separator.
    static void SetResourcePath(LPCTSTR pStrPath);
    static const CSkinString& GetResourcePath();
    static void SetResourceType(int nType);
    static int GetResourceType();
    // A ZIP archive relative to the resource folder. Nothing happens when name and flag are the current
    // ones; otherwise an open cached archive is closed and, with bCachedResourceZip, the new one is opened
    // now and kept open (the handle stays null when it cannot be). Uncached archives are opened per read.
    static void SetResourceZip(LPCTSTR pstrZip, bool bCachedResourceZip, LPCTSTR password);
    // A ZIP archive held in memory, named "membuffer" and always cached. Only the first one given is kept
    // (until CloseResourceZip); the bytes are not copied and must stay valid while it is set.
    static void SetResourceZip(LPVOID pVoid, unsigned int len, LPCTSTR password);
    static const CSkinString& GetResourceZip();
    static const CSkinString& GetResourceZipPwd();
    // The archive kept open by a cached setting; null when none is open.
    static HZIPARCHIVE GetResourceZipHandle();
    static bool IsCachedResourceZip();
    // Closes a cached archive and forgets the ZIP name, flag and password.
    static void CloseResourceZip();

private:
    static HINSTANCE s_hInstance;
    static HINSTANCE s_hResourceInstance;
    static CSkinString s_sResourcePath;
    static CSkinString s_sResourceZip;
    static CSkinString s_sResourceZipPwd;
    static bool s_bCachedResourceZip;
    static CZipArchiveHandle s_hResourceZip;
    static int s_nResType;
};

}  // namespace SkinUI
