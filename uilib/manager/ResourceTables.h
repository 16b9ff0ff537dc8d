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
// attributes) for the whole process. Lookups try the window's table first. The paint manager forwards
// its resource names here; the window supplies the scale, the paint DC and the tree to repaint.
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

    // Colours. The setters change the window's value or, with bShared, the process's value and also the
    // window's when the window still had the old process value.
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
    // Everything the window adds from now on goes to the process's tables.
    bool IsForceUseSharedRes() const;
    void SetForceUseSharedRes(bool bForce);

    // Fonts. Sizes are pixels at 100 % and are scaled by the window's DPI object.
    // Replaces the window's (or the process's) default font; nothing changes when it cannot be made.
    void SetDefaultFont(LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic, bool bShared);
    // Creates font id (an empty name keeps the system face); a font of that id is deleted first. Null
    // when the font cannot be made, which leaves the old one.
    HFONT AddFont(int id, LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic, bool bShared);
    // Makes the fonts of a font file from the resource source (or a plain path) available to the process.
    void AddFontArray(LPCTSTR pstrPath);
    // Font id from the window's table, else the process's; the default font when absent or negative.
    HFONT GetFont(int id);
    // The first font of that exact face, size and style (window's table first); null when none.
    HFONT GetFont(LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic);
    // The id of a font of the chosen table, or -1.
    int GetFontIndex(HFONT hFont, bool bShared);
    int GetFontIndex(LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic, bool bShared);
    void RemoveFont(HFONT hFont, bool bShared);
    void RemoveFont(int id, bool bShared);
    void RemoveAllFonts(bool bShared);
    // The record of font id (window, then process), else of the default font; metrics measured.
    TFontInfo* GetFontInfo(int id);
    // The iIndex-th record of the chosen table in its iteration order, or null.
    TFontInfo* GetFontInfo(int iIndex, bool bShared);
    // The record of that font handle, else of the default font; metrics measured.
    TFontInfo* GetFontInfo(HFONT hFont);
    // The window's default font, else the process's; metrics measured.
    TFontInfo* GetDefaultFontInfo();
    int GetCustomFontCount(bool bShared) const;
    // Recreates the record's font at the window's current scale.
    void RebuildFont(TFontInfo* pFontInfo);

    // Images. The key of an image is its name, or "name-width-height-FILLCOLOR" when a size or fill
    // colour is asked for. CRenderEngine loads them.
    // The window's image, else the process's; null when absent.
    const TImageInfo* GetImage(LPCTSTR bitmap);
    // GetImage, loading the image into the window's table on a miss.
    const TImageInfo* GetImageEx(LPCTSTR bitmap, LPCTSTR type, DWORD mask, int width, int height, DWORD fillcolor,
                                 bool bUseHSL, HINSTANCE instance);
    // Loads a file (no type) or the resource whose decimal id is the name (with a type) and files it
    // under its key, replacing an earlier entry; null when it cannot be loaded, which leaves the old one.
    const TImageInfo* AddImage(LPCTSTR bitmap, LPCTSTR type, DWORD mask, int width, int height, DWORD fillcolor,
                               bool bUseHSL, bool bShared, HINSTANCE instance);
    const TImageInfo* AddImage(LPCTSTR bitmap, HBITMAP hBitmap, int iWidth, int iHeight, bool bAlpha, bool bShared);
    // The image a descriptor names ("file"/"res", "restype" and "mask" of descriptor, then modifier).
    const TImageInfo* GetImageString(LPCTSTR pStrImage, LPCTSTR pStrModify);
    void RemoveImage(LPCTSTR bitmap, bool bShared);
    void RemoveAllImages(bool bShared);
    // Reads the window's images again; those that fail are dropped.
    void ReloadImages();
    // Reads the process's images again; those that fail keep their old bitmap.
    static void ReloadSharedImages();
    void AdjustImagesHSL();
    static void AdjustSharedImagesHSL();

    // Attribute lists applied to every new control of a class; a later list replaces an earlier one.
    void AddDefaultAttributeList(LPCTSTR pStrControlName, LPCTSTR pStrControlAttrList, bool bShared);
    // The window's list, else the process's; null when absent.
    LPCTSTR GetDefaultAttributeList(LPCTSTR pStrControlName) const;
    bool RemoveDefaultAttributeList(LPCTSTR pStrControlName, bool bShared);
    void RemoveAllDefaultAttributeList(bool bShared);
    // Named attribute lists; an attribute whose value is a style name applies the style.
    void AddStyle(LPCTSTR pName, LPCTSTR pStyle, bool bShared);
    // The window's style, else the process's; null when absent.
    LPCTSTR GetStyle(LPCTSTR pName) const;
    // Name -> CSkinString attribute list.
    const CStdStringPtrMap& GetStyles(bool bShared) const;
    bool RemoveStyle(LPCTSTR pName, bool bShared);
    void RemoveAllStyle(bool bShared);
    // Parsed image descriptors, cached under descriptor + modifier; null for an empty key.
    TDrawInfo* GetDrawInfo(LPCTSTR pStrImage, LPCTSTR pStrModify);
    void RemoveDrawInfo(LPCTSTR pStrImage, LPCTSTR pStrModify);
    void RemoveAllDrawInfos();
    // Free-form window attributes; the first value stored under a name stays.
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
