// The resource tables of one window and the process's shared ones, behind the paint manager's front.
#pragma once

#include "base/Handles.h"
#include "base/SkinString.h"
#include "base/StdStringPtrMap.h"
#include "base/UIDefines.h"
#include "render/DrawInfo.h"
#include "render/FontImageInfo.h"

#include <vector>

namespace SkinUI {

class CPaintManagerUI;
class CRenderHost;

// The resources of one window, or of the whole process. Every table owns its values.
struct SKINUI_API TResInfo {
    DWORD m_dwDefaultDisabledColor = 0xFFA7A6AA;
    DWORD m_dwDefaultFontColor = 0xFF000000;
    DWORD m_dwDefaultLinkFontColor = 0xFF0000FF;
    DWORD m_dwDefaultLinkHoverFontColor = 0xFFD3215F;
    DWORD m_dwDefaultSelectedBkColor = 0xFFBAE4FF;
    TFontInfo m_DefaultFontInfo;
    CStdStringPtrMap m_CustomFonts;   // font id as decimal text -> TFontInfo
    CStdStringPtrMap m_ImageHash;     // image key -> TImageInfo
    CStdStringPtrMap m_AttrHash;      // control class name -> CSkinString attribute list
    CStdStringPtrMap m_StyleHash;     // style name -> CSkinString attribute list
    CStdStringPtrMap m_DrawInfoHash;  // descriptor + modifier -> TDrawInfo (windows only)
};

// Default colours, fonts, images, default attribute lists, styles, parsed image descriptors and
// free-form window attributes of one window, and the same tables (but descriptors and window
// attributes) for the whole process. Lookups try the window's table first. The meaning of each call is
// documented on the paint manager, which forwards to it; the window supplies the scale, the paint DC
// and the tree to repaint.
class CResourceTables {
public:
    explicit CResourceTables(CPaintManagerUI& window);
    ~CResourceTables();
    CResourceTables(const CResourceTables&) = delete;
    CResourceTables& operator=(const CResourceTables&) = delete;

    // Removes the window's fonts, images, styles, attribute lists and window attributes.
    void RemoveWindowTables();
    // Drops the descriptors and window images and rebuilds every font at the window's current scale.
    void ResetDPIAssets();

    DWORD GetDefaultDisabledColor() const;
    void SetDefaultDisabledColor(DWORD dwColor, bool bShared);
    DWORD GetDefaultFontColor() const;
    void SetDefaultFontColor(DWORD dwColor, bool bShared);
    DWORD GetDefaultLinkFontColor() const;
    void SetDefaultLinkFontColor(DWORD dwColor, bool bShared);
    DWORD GetDefaultLinkHoverFontColor() const;
    void SetDefaultLinkHoverFontColor(DWORD dwColor, bool bShared);
    DWORD GetDefaultSelectedBkColor() const;
    void SetDefaultSelectedBkColor(DWORD dwColor, bool bShared);
    bool IsForceUseSharedRes() const;
    void SetForceUseSharedRes(bool bForce);

    void SetDefaultFont(LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic, bool bShared);
    HFONT AddFont(int id, LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic, bool bShared);
    void AddFontArray(LPCTSTR pstrPath);
    HFONT GetFont(int id);
    HFONT GetFont(LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic);
    int GetFontIndex(HFONT hFont, bool bShared);
    int GetFontIndex(LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic, bool bShared);
    void RemoveFont(HFONT hFont, bool bShared);
    void RemoveFont(int id, bool bShared);
    void RemoveAllFonts(bool bShared);
    TFontInfo* GetFontInfo(int id);
    TFontInfo* GetFontInfo(int iIndex, bool bShared);
    TFontInfo* GetFontInfo(HFONT hFont);
    TFontInfo* GetDefaultFontInfo();
    int GetCustomFontCount(bool bShared) const;
    void RebuildFont(TFontInfo* pFontInfo);

    const TImageInfo* GetImage(LPCTSTR bitmap);
    const TImageInfo* GetImageEx(LPCTSTR bitmap, LPCTSTR type, DWORD mask, int width, int height, DWORD fillcolor,
                                 bool bUseHSL, HINSTANCE instance);
    const TImageInfo* AddImage(LPCTSTR bitmap, LPCTSTR type, DWORD mask, int width, int height, DWORD fillcolor,
                               bool bUseHSL, bool bShared, HINSTANCE instance);
    const TImageInfo* AddImage(LPCTSTR bitmap, HBITMAP hBitmap, int iWidth, int iHeight, bool bAlpha, bool bShared);
    const TImageInfo* GetImageString(LPCTSTR pStrImage, LPCTSTR pStrModify);
    void RemoveImage(LPCTSTR bitmap, bool bShared);
    void RemoveAllImages(bool bShared);
    void ReloadImages();
    static void ReloadSharedImages();
    void AdjustImagesHSL();
    static void AdjustSharedImagesHSL();

    void AddDefaultAttributeList(LPCTSTR pStrControlName, LPCTSTR pStrControlAttrList, bool bShared);
    LPCTSTR GetDefaultAttributeList(LPCTSTR pStrControlName) const;
    bool RemoveDefaultAttributeList(LPCTSTR pStrControlName, bool bShared);
    void RemoveAllDefaultAttributeList(bool bShared);
    void AddStyle(LPCTSTR pName, LPCTSTR pStyle, bool bShared);
    LPCTSTR GetStyle(LPCTSTR pName) const;
    const CStdStringPtrMap& GetStyles(bool bShared) const;
    bool RemoveStyle(LPCTSTR pName, bool bShared);
    void RemoveAllStyle(bool bShared);
    TDrawInfo* GetDrawInfo(LPCTSTR pStrImage, LPCTSTR pStrModify);
    void RemoveDrawInfo(LPCTSTR pStrImage, LPCTSTR pStrModify);
    void RemoveAllDrawInfos();
    void AddWindowCustomAttribute(LPCTSTR pstrName, LPCTSTR pstrAttr);
    LPCTSTR GetWindowCustomAttribute(LPCTSTR pstrName) const;
    bool RemoveWindowCustomAttribute(LPCTSTR pstrName);
    void RemoveAllWindowCustomAttribute();

    // Releases the process's fonts, images, attribute lists and styles.
    static void ReleaseSharedResources();

private:
    // Sets the process's default colours and font (once, and again after ReleaseSharedResources).
    static void InitSharedDefaults();
    // The table the add operations use.
    TResInfo& AddTable(bool bShared);
    TResInfo& Table(bool bShared);
    const TResInfo& Table(bool bShared) const;
    void SetColor(DWORD TResInfo::*pColor, DWORD dwColor, bool bShared);
    // Text metrics on the paint DC (the screen without one), unless measured already.
    void MeasureFont(TFontInfo* pFontInfo) const;
    // The logical font of a skin font at the window's scale.
    LOGFONTW MakeLogFont(LPCTSTR pStrFontName, int nSize, bool bUnderline, bool bItalic);
    // Reads the image again from its key; null when that fails.
    static TImageInfo* ReloadImageInfo(LPCTSTR key, const TImageInfo& info, CRenderHost* pHost);
    // Moves a reloaded image into the existing record.
    static void TakeOverImage(TImageInfo* pInfo, TImageInfo* pNew);
    static void AdjustImage(TImageInfo* pInfo);
    static void KeepSourcePixels(TImageInfo* pInfo);
    static void FreeFontTable(CStdStringPtrMap& table);
    static void RemoveFontEntry(CStdStringPtrMap& table, const CSkinString& sKey);
    static void FreeImageTable(CStdStringPtrMap& table);
    static void FreeStringTable(CStdStringPtrMap& table);
    // Deletes the font and clears the record.
    static void ReleaseFont(TFontInfo& info);

    CPaintManagerUI& m_window;
    TResInfo m_ResInfo;
    bool m_bForceUseSharedRes = false;
    std::vector<CFontMemResourceHandle> m_aFonts;  // font files loaded with AddFontArray
    CStdStringPtrMap m_mWindowCustomAttrHash;      // name -> owned CSkinString
    static TResInfo s_SharedResInfo;
};

}  // namespace SkinUI
