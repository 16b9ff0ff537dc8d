// The paint manager's resource names: the window's and the process's tables are CResourceTables, the
// process-wide resource settings CResourceSettings; the manager forwards to them.
#include "manager/PaintManagerUI.h"

#include "control/ControlFactory.h"
#include "control/ControlUI.h"
#include "control/RichEditUI.h"
#include "render/ColorAdjustment.h"
#include "skin/LangManagerUI.h"
#include "skin/ResourceManager.h"
#include "skin/ResourceSettings.h"

namespace SkinUI {

DWORD CPaintManagerUI::GetDefaultDisabledColor() const
{
    return m_resources.GetDefaultDisabledColor();
}

void CPaintManagerUI::SetDefaultDisabledColor(DWORD dwColor, bool bShared)
{
    m_resources.SetDefaultDisabledColor(dwColor, bShared);
}

DWORD CPaintManagerUI::GetDefaultFontColor() const
{
    return m_resources.GetDefaultFontColor();
}

void CPaintManagerUI::SetDefaultFontColor(DWORD dwColor, bool bShared)
{
    m_resources.SetDefaultFontColor(dwColor, bShared);
}

DWORD CPaintManagerUI::GetDefaultLinkFontColor() const
{
    return m_resources.GetDefaultLinkFontColor();
}

void CPaintManagerUI::SetDefaultLinkFontColor(DWORD dwColor, bool bShared)
{
    m_resources.SetDefaultLinkFontColor(dwColor, bShared);
}

DWORD CPaintManagerUI::GetDefaultLinkHoverFontColor() const
{
    return m_resources.GetDefaultLinkHoverFontColor();
}

void CPaintManagerUI::SetDefaultLinkHoverFontColor(DWORD dwColor, bool bShared)
{
    m_resources.SetDefaultLinkHoverFontColor(dwColor, bShared);
}

DWORD CPaintManagerUI::GetDefaultSelectedBkColor() const
{
    return m_resources.GetDefaultSelectedBkColor();
}

void CPaintManagerUI::SetDefaultSelectedBkColor(DWORD dwColor, bool bShared)
{
    m_resources.SetDefaultSelectedBkColor(dwColor, bShared);
}

bool CPaintManagerUI::IsForceUseSharedRes() const
{
    return m_resources.IsForceUseSharedRes();
}

void CPaintManagerUI::SetForceUseSharedRes(bool bForce)
{
    m_resources.SetForceUseSharedRes(bForce);
}

void CPaintManagerUI::SetDefaultFont(LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic,
                                     bool bShared)
{
    m_resources.SetDefaultFont(pStrFontName, nSize, bBold, bUnderline, bItalic, bShared);
}

HFONT CPaintManagerUI::AddFont(int id, LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic,
                               bool bShared)
{
    return m_resources.AddFont(id, pStrFontName, nSize, bBold, bUnderline, bItalic, bShared);
}

void CPaintManagerUI::AddFontArray(LPCTSTR pstrPath)
{
    m_resources.AddFontArray(pstrPath);
}

HFONT CPaintManagerUI::GetFont(int id)
{
    return m_resources.GetFont(id);
}

HFONT CPaintManagerUI::GetFont(LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic)
{
    return m_resources.GetFont(pStrFontName, nSize, bBold, bUnderline, bItalic);
}

int CPaintManagerUI::GetFontIndex(HFONT hFont, bool bShared)
{
    return m_resources.GetFontIndex(hFont, bShared);
}

int CPaintManagerUI::GetFontIndex(LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic,
                                  bool bShared)
{
    return m_resources.GetFontIndex(pStrFontName, nSize, bBold, bUnderline, bItalic, bShared);
}

// A literal 0 as the first argument picks the id overload below, as an exact int match; nullptr
// picks this handle overload.
void CPaintManagerUI::RemoveFont(HFONT hFont, bool bShared)
{
    m_resources.RemoveFont(hFont, bShared);
}

void CPaintManagerUI::RemoveFont(int id, bool bShared)
{
    m_resources.RemoveFont(id, bShared);
}

void CPaintManagerUI::RemoveAllFonts(bool bShared)
{
    m_resources.RemoveAllFonts(bShared);
}

// GetFontInfo(int) takes an id and GetFontInfo(int, bool) takes an index, so GetFontInfo(3) and
// GetFontInfo(3, false) can name different fonts.
TFontInfo* CPaintManagerUI::GetFontInfo(int id)
{
    return m_resources.GetFontInfo(id);
}

TFontInfo* CPaintManagerUI::GetFontInfo(int iIndex, bool bShared)
{
    return m_resources.GetFontInfo(iIndex, bShared);
}

TFontInfo* CPaintManagerUI::GetFontInfo(HFONT hFont)
{
    return m_resources.GetFontInfo(hFont);
}

TFontInfo* CPaintManagerUI::GetDefaultFontInfo()
{
    return m_resources.GetDefaultFontInfo();
}

int CPaintManagerUI::GetCustomFontCount(bool bShared) const
{
    return m_resources.GetCustomFontCount(bShared);
}

void CPaintManagerUI::RebuildFont(TFontInfo* pFontInfo)
{
    m_resources.RebuildFont(pFontInfo);
}

const TImageInfo* CPaintManagerUI::GetImage(LPCTSTR bitmap)
{
    return m_resources.GetImage(bitmap);
}

const TImageInfo* CPaintManagerUI::GetImageEx(LPCTSTR bitmap, LPCTSTR type, DWORD mask, int width, int height,
                                              DWORD fillcolor, bool bUseHSL, HINSTANCE instance)
{
    return m_resources.GetImageEx(bitmap, type, mask, width, height, fillcolor, bUseHSL, instance);
}

const TImageInfo* CPaintManagerUI::AddImage(LPCTSTR bitmap, LPCTSTR type, DWORD mask, int width, int height,
                                            DWORD fillcolor, bool bUseHSL, bool bShared, HINSTANCE instance)
{
    return m_resources.AddImage(bitmap, type, mask, width, height, fillcolor, bUseHSL, bShared, instance);
}

// Enters a bitmap that already exists under the name, instead of loading one by name and type.
const TImageInfo* CPaintManagerUI::AddImage(LPCTSTR bitmap, HBITMAP hBitmap, int iWidth, int iHeight, bool bAlpha,
                                            bool bShared)
{
    return m_resources.AddImage(bitmap, hBitmap, iWidth, iHeight, bAlpha, bShared);
}

const TImageInfo* CPaintManagerUI::GetImageString(LPCTSTR pStrImage, LPCTSTR pStrModify)
{
    return m_resources.GetImageString(pStrImage, pStrModify);
}

void CPaintManagerUI::RemoveImage(LPCTSTR bitmap, bool bShared)
{
    m_resources.RemoveImage(bitmap, bShared);
}

void CPaintManagerUI::RemoveAllImages(bool bShared)
{
    m_resources.RemoveAllImages(bShared);
}

// Only this manager's images; ReloadSkin below does the process's and every window's.
void CPaintManagerUI::ReloadImages()
{
    m_resources.ReloadImages();
}

// A static call on CResourceTables, so the process's images reload whichever manager asks.
void CPaintManagerUI::ReloadSharedImages()
{
    CResourceTables::ReloadSharedImages();
}

// SetHSL calls this on every manager that has a window, after the process's images.
void CPaintManagerUI::AdjustImagesHSL()
{
    m_resources.AdjustImagesHSL();
}

// Static as well: it acts on the process's tables, whatever this manager holds.
void CPaintManagerUI::AdjustSharedImagesHSL()
{
    CResourceTables::AdjustSharedImagesHSL();
}

void CPaintManagerUI::AddDefaultAttributeList(LPCTSTR pStrControlName, LPCTSTR pStrControlAttrList, bool bShared)
{
    m_resources.AddDefaultAttributeList(pStrControlName, pStrControlAttrList, bShared);
}

LPCTSTR CPaintManagerUI::GetDefaultAttributeList(LPCTSTR pStrControlName) const
{
    return m_resources.GetDefaultAttributeList(pStrControlName);
}

bool CPaintManagerUI::RemoveDefaultAttributeList(LPCTSTR pStrControlName, bool bShared)
{
    return m_resources.RemoveDefaultAttributeList(pStrControlName, bShared);
}

void CPaintManagerUI::RemoveAllDefaultAttributeList(bool bShared)
{
    m_resources.RemoveAllDefaultAttributeList(bShared);
}

void CPaintManagerUI::AddStyle(LPCTSTR pName, LPCTSTR pStyle, bool bShared)
{
    m_resources.AddStyle(pName, pStyle, bShared);
}

LPCTSTR CPaintManagerUI::GetStyle(LPCTSTR pName) const
{
    return m_resources.GetStyle(pName);
}

const CStdStringPtrMap& CPaintManagerUI::GetStyles(bool bShared) const
{
    return m_resources.GetStyles(bShared);
}

bool CPaintManagerUI::RemoveStyle(LPCTSTR pName, bool bShared)
{
    return m_resources.RemoveStyle(pName, bShared);
}

void CPaintManagerUI::RemoveAllStyle(bool bShared)
{
    m_resources.RemoveAllStyle(bShared);
}

TDrawInfo* CPaintManagerUI::GetDrawInfo(LPCTSTR pStrImage, LPCTSTR pStrModify)
{
    return m_resources.GetDrawInfo(pStrImage, pStrModify);
}

void CPaintManagerUI::RemoveDrawInfo(LPCTSTR pStrImage, LPCTSTR pStrModify)
{
    m_resources.RemoveDrawInfo(pStrImage, pStrModify);
}

void CPaintManagerUI::RemoveAllDrawInfos()
{
    m_resources.RemoveAllDrawInfos();
}

void CPaintManagerUI::AddWindowCustomAttribute(LPCTSTR pstrName, LPCTSTR pstrAttr)
{
    m_resources.AddWindowCustomAttribute(pstrName, pstrAttr);
}

LPCTSTR CPaintManagerUI::GetWindowCustomAttribute(LPCTSTR pstrName) const
{
    return m_resources.GetWindowCustomAttribute(pstrName);
}

bool CPaintManagerUI::RemoveWindowCustomAttribute(LPCTSTR pstrName)
{
    return m_resources.RemoveWindowCustomAttribute(pstrName);
}

void CPaintManagerUI::RemoveAllWindowCustomAttribute()
{
    m_resources.RemoveAllWindowCustomAttribute();
}

// Drops the cached draw infos and window images (reloaded at the new scale on demand) and rebuilds
// every window and process font at the current scale.
void CPaintManagerUI::ResetDPIAssets()
{
    m_resources.ResetDPIAssets();
    // Rich edits hand their font to the text services, which keep the old handle until told again.
    if (m_pRoot == nullptr) return;
    // FindSubControlsByClass returns the manager's single reusable found list, which each search
    // empties. The class name is compared exactly, so only controls whose GetClass is exactly
    // RichEditUI are met.
    CStdPtrArray* pEdits = FindSubControlsByClass(m_pRoot, L"RichEditUI");
    for (int i = 0; pEdits != nullptr && i < pEdits->GetSize(); ++i) {
        auto* pEdit = static_cast<CRichEditUI*>(pEdits->GetAt(i));
        // The font value itself is unchanged; only setting it again matters.
        pEdit->SetFont(pEdit->GetFont());
    }
}

// The process's images, then every window's.
void CPaintManagerUI::ReloadSkin()
{
    // m_aPreMessages holds each manager that Init bound to a window, so managers without a window
    // are skipped.
    ReloadSharedImages();
    for (int i = 0; i < m_aPreMessages.GetSize(); ++i) {
        static_cast<CPaintManagerUI*>(m_aPreMessages.GetAt(i))->ReloadImages();
    }
}

// The global colour adjustment: hue 0..360, saturation and lightness 0..200 (clamped); (180, 100,
// 100) is neutral. Applies to the process's images and to window images that follow it.
void CPaintManagerUI::SetHSL(bool bUseHSL, short H, short S, short L)
{
    // When CColorAdjustment::Set reports false, no image is adjusted at all.
    if (!CColorAdjustment::Set(bUseHSL, H, S, L)) return;
    AdjustSharedImagesHSL();
    for (int i = 0; i < m_aPreMessages.GetSize(); ++i) {
        static_cast<CPaintManagerUI*>(m_aPreMessages.GetAt(i))->AdjustImagesHSL();
    }
}

// Returns whether the adjustment is on.
bool CPaintManagerUI::GetHSL(short* H, short* S, short* L)
{
    return CColorAdjustment::Get(H, S, L);
}

// Releases the process-wide tables at library shutdown.
void CPaintManagerUI::Term()
{
    // The engine is deleted only when a delete function was registered. The pointer is cleared
    // either way, so a later GetScriptEngine(true) creates a new engine.
    if (m_pSharedScriptEngine != nullptr && m_funDeleteScriptEngine != nullptr) {
        m_funDeleteScriptEngine(m_pSharedScriptEngine);
    }
    m_pSharedScriptEngine = nullptr;
    CResourceManager::GetInstance()->Release();
    CControlFactory::GetInstance()->Release();
    CLangManagerUI::ReleaseStringTable();
    CResourceTables::ReleaseSharedResources();
    // The resource zip is closed after the shared tables are released.
    CResourceSettings::CloseResourceZip();
}

// The process-wide resource settings live in the skin layer, where the readers take them from.
void CPaintManagerUI::SetInstance(HINSTANCE hInst)
{
    // These settings are static and shared by every manager, so a change made through one window
    // applies to all of them.
    CResourceSettings::SetInstance(hInst);
}

HINSTANCE CPaintManagerUI::GetInstance()
{
    return CResourceSettings::GetInstance();
}

CSkinString CPaintManagerUI::GetInstancePath()
{
    return CResourceSettings::GetInstancePath();
}

CSkinString CPaintManagerUI::GetCurrentPath()
{
    return CResourceSettings::GetCurrentPath();
}

void CPaintManagerUI::SetCurrentPath(LPCTSTR pStrPath)
{
    CResourceSettings::SetCurrentPath(pStrPath);
}

void CPaintManagerUI::SetResourceDll(HINSTANCE hInst)
{
    CResourceSettings::SetResourceDll(hInst);
}

HINSTANCE CPaintManagerUI::GetResourceDll()
{
    return CResourceSettings::GetResourceDll();
}

void CPaintManagerUI::SetResourcePath(LPCTSTR pStrPath)
{
    CResourceSettings::SetResourcePath(pStrPath);
}

const CSkinString& CPaintManagerUI::GetResourcePath()
{
    return CResourceSettings::GetResourcePath();
}

void CPaintManagerUI::SetResourceType(int nType)
{
    CResourceSettings::SetResourceType(nType);
}

int CPaintManagerUI::GetResourceType()
{
    return CResourceSettings::GetResourceType();
}

// The zip comes either from a file, with bCachedResourceZip passed on, or from a memory block of
// len bytes; both take the password.
void CPaintManagerUI::SetResourceZip(LPCTSTR pstrZip, bool bCachedResourceZip, LPCTSTR password)
{
    CResourceSettings::SetResourceZip(pstrZip, bCachedResourceZip, password);
}

void CPaintManagerUI::SetResourceZip(LPVOID pVoid, unsigned int len, LPCTSTR password)
{
    CResourceSettings::SetResourceZip(pVoid, len, password);
}

const CSkinString& CPaintManagerUI::GetResourceZip()
{
    return CResourceSettings::GetResourceZip();
}

const CSkinString& CPaintManagerUI::GetResourceZipPwd()
{
    return CResourceSettings::GetResourceZipPwd();
}

HZIPARCHIVE CPaintManagerUI::GetResourceZipHandle()
{
    return CResourceSettings::GetResourceZipHandle();
}

bool CPaintManagerUI::IsCachedResourceZip()
{
    return CResourceSettings::IsCachedResourceZip();
}

}  // namespace SkinUI
