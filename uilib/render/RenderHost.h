// What drawing needs from the window it draws for: its fonts, images, scale and text settings.
#pragma once

#include "base/DPI.h"
#include "base/UIDefines.h"
#include "render/DrawInfo.h"
#include "render/FontImageInfo.h"

namespace SkinUI {

class CPaintManagerUI;

// The window a drawing call draws for, as the render layer sees it. The paint manager is the one
// implementation; the drawing functions take a pointer to this where they accept a window, and a
// CPaintManagerUI* converts to it. A null host means no window: system fonts and default colours.
class CRenderHost {
public:
    CRenderHost() = default;
    CRenderHost(const CRenderHost&) = delete;
    CRenderHost& operator=(const CRenderHost&) = delete;

    // The paint manager behind this host.
    virtual CPaintManagerUI* AsPaintManager() = 0;

    // Fonts by id, with their records, and fonts made on the fly for markup text.
    virtual HFONT GetFont(int id) = 0;
    virtual HFONT GetFont(LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic) = 0;
    virtual HFONT AddFont(int id, LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic,
                          bool bShared = false) = 0;
    virtual TFontInfo* GetFontInfo(int id) = 0;
    virtual TFontInfo* GetFontInfo(HFONT hFont) = 0;
    virtual TFontInfo* GetDefaultFontInfo() = 0;

    // Images by name, loaded on a miss, and parsed image descriptors.
    virtual const TImageInfo* GetImageEx(LPCTSTR bitmap, LPCTSTR type = nullptr, DWORD mask = 0, int width = 0,
                                         int height = 0, DWORD fillcolor = 0, bool bUseHSL = false,
                                         HINSTANCE instance = nullptr) = 0;
    virtual TDrawInfo* GetDrawInfo(LPCTSTR pStrImage, LPCTSTR pStrModify) = 0;

    // The window's scale and look.
    virtual CDPI* GetDPIObj() = 0;
    virtual bool IsLayered() const = 0;
    virtual bool IsUseGdiplusText() const = 0;
    virtual int GetGdiplusTextRenderingHint() const = 0;
    virtual DWORD GetDefaultDisabledColor() const = 0;
    virtual DWORD GetDefaultFontColor() const = 0;
    virtual DWORD GetDefaultLinkFontColor() const = 0;
    virtual DWORD GetDefaultLinkHoverFontColor() const = 0;
    virtual DWORD GetDefaultSelectedBkColor() const = 0;
    // The last mouse position, client coordinates (hovered links of markup text).
    virtual POINT GetMousePos() const = 0;

protected:
    ~CRenderHost() = default;
};

}  // namespace SkinUI
