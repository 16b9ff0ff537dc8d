// The paint manager's resource tables: colours, fonts, images, default attribute lists, styles and
// window attributes, per window and for the whole process, and the process shutdown.
#include "core/PaintManagerUI.h"

#include "control/RichEditUI.h"

#include "control/ControlUI.h"
#include "render/DrawInfo.h"
#include "render/RenderEngine.h"
#include "skin/ControlFactory.h"
#include "skin/LangManagerUI.h"
#include "skin/ResourceFile.h"
#include "skin/ResourceManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <vector>

namespace SkinUI {

namespace {

// Font tables are keyed by the decimal id, so id 12 is stored under "12".
CSkinString FontKey(int id)
{
    CSkinString sKey;
    sKey.Format(L"%d", id);
    return sKey;
}

CSkinString ImageKey(LPCTSTR bitmap, int width, int height, DWORD fillcolor)
{
    // An image with no size and no fill colour is keyed by its plain name. Otherwise the size and
    // an 8-digit hex fill are appended: ("a.png", 16, 16, 0) becomes "a.png-16-16-00000000". The
    // same file can therefore be cached once per size.
    if (width == 0 && height == 0 && fillcolor == 0) return CSkinString(bitmap);
    CSkinString sKey;
    sKey.Format(L"%s-%d-%d-%08X", bitmap, width, height, fillcolor);
    return sKey;
}

// The keys of a table, so that entries can be removed while walking them.
std::vector<CSkinString> KeysOf(const CStdStringPtrMap& table)
{
    // The keys are copied, so removing entries during the walk does not shift what is left to
    // visit.
    std::vector<CSkinString> aKeys;
    for (int i = 0; i < table.GetSize(); ++i) {
        aKeys.emplace_back(table.GetAt(i));
    }
    return aKeys;
}

template <class T>
T* EntryAt(const CStdStringPtrMap& table, LPCTSTR key)
{
    // The entry is cast without a check, so the table must hold only T records.
    return static_cast<T*>(table.Find(key, false));
}

// Stores a copy of the text under the key, freeing the text it replaces.
void SetStringEntry(CStdStringPtrMap& table, LPCTSTR key, LPCTSTR text)
{
    auto* pNew = new CSkinString(text);
    // The pointer Set hands back is freed: it is null for a new key and the replaced text
    // otherwise. When Set hands back the new text itself, that text is freed.
    auto* pOld = static_cast<CSkinString*>(table.Set(key, pNew));
    delete (pOld == pNew ? pNew : pOld);
}

bool RemoveStringEntry(CStdStringPtrMap& table, LPCTSTR key)
{
    // Returns false for an absent key. The text is freed before its entry leaves the table.
    auto* pText = static_cast<CSkinString*>(table.Find(key, false));
    if (pText == nullptr) return false;
    delete pText;
    return table.Remove(key);
}

// Reads the key='value' pairs of an image descriptor that name the image file.
void ParseImageName(LPCTSTR pStrImage, CSkinString& sName, CSkinString& sResType, DWORD& dwMask)
{
    // Accepts pairs such as "file='a.png' mask='#FF00FF'", separated by exactly one space. Parsing
    // stops at the first malformed pair and keeps what earlier pairs set. Empty values change
    // nothing.
    if (pStrImage == nullptr) return;
    LPCTSTR p = pStrImage;
    while (*p != L'\0') {
        while (*p != L'\0' && *p <= L' ')
            ++p;
        LPCTSTR pKey = p;
        while (*p != L'\0' && *p != L'=' && *p > L' ')
            ++p;
        const CSkinString sKey(pKey, static_cast<int>(p - pKey));
        while (*p != L'\0' && *p <= L' ')
            ++p;
        // A descriptor with no '=' (a bare file name such as "a.png") returns here and leaves
        // every output untouched.
        if (*p++ != L'=') return;
        while (*p != L'\0' && *p <= L' ')
            ++p;
        if (*p++ != L'\'') return;
        LPCTSTR pValue = p;
        while (*p != L'\0' && *p != L'\'')
            ++p;
        if (*p != L'\'') return;
        const CSkinString sValue(pValue, static_cast<int>(p - pValue));
        ++p;
        if (!sValue.IsEmpty()) {
            if (sKey == L"file" || sKey == L"res") {
                sName = sValue;
            } else if (sKey == L"restype") {
                sResType = sValue;
            } else if (sKey == L"mask") {
                LPCTSTR pHex = sValue.GetData();
                if (*pHex == L'#') ++pHex;
                // The '#' is optional; text that is not hex yields 0 from wcstoul.
                dwMask = std::wcstoul(pHex, nullptr, 16);
            }
        }
        // The end of the string also returns here, so the last pair always ends the parse.
        if (*p++ != L' ') return;
    }
}

// The key of the font entry holding hFont, or null.
LPCTSTR FindFontKey(const CStdStringPtrMap& table, HFONT hFont)
{
    for (int i = 0; i < table.GetSize(); ++i) {
        const LPCTSTR key = table.GetAt(i);
        // Linear scan that returns the first entry holding the handle.
        if (EntryAt<TFontInfo>(table, key)->hFont == hFont) return key;
    }
    return nullptr;
}

// Every field must match exactly, including the unscaled size as it was stored; the first match in
// table order wins and a null name finds nothing.
TFontInfo* FindFont(const CStdStringPtrMap& table, LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline,
                    bool bItalic)
{
    if (pStrFontName == nullptr) return nullptr;
    for (int i = 0; i < table.GetSize(); ++i) {
        auto* pFontInfo = EntryAt<TFontInfo>(table, table.GetAt(i));
        if (pFontInfo->sFontName == pStrFontName && pFontInfo->iSize == nSize && pFontInfo->bBold == bBold &&
            pFontInfo->bUnderline == bUnderline && pFontInfo->bItalic == bItalic) {
            return pFontInfo;
        }
    }
    return nullptr;
}

// A file image by name, or (with a type) the resource whose decimal id the name is.
TImageInfo* LoadImageInfo(LPCTSTR bitmap, LPCTSTR type, DWORD mask, int width, int height, DWORD fillcolor,
                          CPaintManagerUI* pManager, HINSTANCE instance)
{
    if (type == nullptr)
        return CRenderEngine::LoadImageW(bitmap, nullptr, mask, width, height, fillcolor, pManager, instance);
    // The decimal prefix is the id: "101" gives 101, and "12abc" gives 12.
    const auto id = static_cast<UINT>(std::wcstoul(bitmap, nullptr, 10));
    return CRenderEngine::LoadImageW(id, type, mask, width, height, fillcolor, pManager, instance);
}

void MeasureOn(HDC hDC, TFontInfo* pFontInfo)
{
    // The font is selected only for the GetTextMetricsW call; the previous object returns when
    // select goes out of scope.
    const CSelectObject select(hDC, pFontInfo->hFont);
    ::GetTextMetricsW(hDC, &pFontInfo->tm);
}

}  // namespace

// Process-wide tables that every manager falls back to after its own.
TResInfo CPaintManagerUI::m_SharedResInfo;
// Process-wide HSL settings; SetHSL clamps H to 0-360 and S and L to 0-200, and the adjustment
// stays off until SetHSL turns it on.
short CPaintManagerUI::m_H = 180;
short CPaintManagerUI::m_S = 100;
short CPaintManagerUI::m_L = 100;
bool CPaintManagerUI::m_bUseHSL = false;

TResInfo& CPaintManagerUI::AddTable(bool bShared)
{
    // Forcing shared resources redirects only additions. Table below ignores the force, so a
    // lookup or removal with bShared false still uses the window's own table.
    return bShared || m_bForceUseSharedRes ? m_SharedResInfo : m_ResInfo;
}

TResInfo& CPaintManagerUI::Table(bool bShared)
{
    return bShared ? m_SharedResInfo : m_ResInfo;
}

const TResInfo& CPaintManagerUI::Table(bool bShared) const
{
    return bShared ? m_SharedResInfo : m_ResInfo;
}

void CPaintManagerUI::SetColor(DWORD TResInfo::*pColor, DWORD dwColor, bool bShared)
{
    // A shared change also reaches the window's value while that value still equals the old shared
    // one, meaning the window has not overridden it. If both are black and the shared value
    // becomes white, both turn white; a window value of red stays red.
    if (bShared) {
        if (m_ResInfo.*pColor == m_SharedResInfo.*pColor) m_ResInfo.*pColor = dwColor;
        m_SharedResInfo.*pColor = dwColor;
    } else {
        m_ResInfo.*pColor = dwColor;
    }
}

DWORD CPaintManagerUI::GetDefaultDisabledColor() const
{
    // Reads only the window's value; shared setters keep it in step as SetColor describes.
    return m_ResInfo.m_dwDefaultDisabledColor;
}

void CPaintManagerUI::SetDefaultDisabledColor(DWORD dwColor, bool bShared)
{
    SetColor(&TResInfo::m_dwDefaultDisabledColor, dwColor, bShared);
}

DWORD CPaintManagerUI::GetDefaultFontColor() const
{
    return m_ResInfo.m_dwDefaultFontColor;
}

void CPaintManagerUI::SetDefaultFontColor(DWORD dwColor, bool bShared)
{
    SetColor(&TResInfo::m_dwDefaultFontColor, dwColor, bShared);
}

DWORD CPaintManagerUI::GetDefaultLinkFontColor() const
{
    return m_ResInfo.m_dwDefaultLinkFontColor;
}

void CPaintManagerUI::SetDefaultLinkFontColor(DWORD dwColor, bool bShared)
{
    SetColor(&TResInfo::m_dwDefaultLinkFontColor, dwColor, bShared);
}

DWORD CPaintManagerUI::GetDefaultLinkHoverFontColor() const
{
    return m_ResInfo.m_dwDefaultLinkHoverFontColor;
}

void CPaintManagerUI::SetDefaultLinkHoverFontColor(DWORD dwColor, bool bShared)
{
    SetColor(&TResInfo::m_dwDefaultLinkHoverFontColor, dwColor, bShared);
}

DWORD CPaintManagerUI::GetDefaultSelectedBkColor() const
{
    return m_ResInfo.m_dwDefaultSelectedBkColor;
}

void CPaintManagerUI::SetDefaultSelectedBkColor(DWORD dwColor, bool bShared)
{
    SetColor(&TResInfo::m_dwDefaultSelectedBkColor, dwColor, bShared);
}

bool CPaintManagerUI::IsForceUseSharedRes() const
{
    return m_bForceUseSharedRes;
}

void CPaintManagerUI::SetForceUseSharedRes(bool bForce)
{
    m_bForceUseSharedRes = bForce;
}

LOGFONTW CPaintManagerUI::MakeLogFont(LPCTSTR pStrFontName, int nSize, bool bUnderline, bool bItalic)
{
    // Fields left unset, such as weight and quality, come from the stock GUI font, and an empty
    // name keeps its face. The height is negative and scaled: size 12 at 150 % gives -18.
    LOGFONTW lf = {};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    if (pStrFontName != nullptr && *pStrFontName != L'\0') ::lstrcpynW(lf.lfFaceName, pStrFontName, LF_FACESIZE);
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfHeight = -GetDPIObj()->Scale(nSize);
    if (bUnderline) lf.lfUnderline = TRUE;
    if (bItalic) lf.lfItalic = TRUE;
    return lf;
}

void CPaintManagerUI::MeasureFont(TFontInfo* pFontInfo) const
{
    // A nonzero tmHeight marks a measured record, so each font is measured once. Without a paint
    // DC the screen's DC is used.
    if (pFontInfo->tm.tmHeight != 0 || pFontInfo->hFont == nullptr) return;
    if (m_dcPaint.Get() != nullptr) {
        MeasureOn(m_dcPaint.Get(), pFontInfo);
    } else {
        const CWindowDC screen(nullptr);
        MeasureOn(screen.Get(), pFontInfo);
    }
}

void CPaintManagerUI::ReleaseFont(TFontInfo& info)
{
    if (info.hFont != nullptr) ::DeleteObject(info.hFont);
    // Clearing the whole record also empties the face name, which is what GetDefaultFontInfo
    // treats as an unset default.
    info = TFontInfo{};
}

void CPaintManagerUI::SetDefaultFont(LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic,
                                     bool bShared)
{
    LOGFONTW lf = MakeLogFont(pStrFontName, nSize, bUnderline, bItalic);
    // Bold adds FW_BOLD to the stock font's weight.
    if (bBold) lf.lfWeight += FW_BOLD;
    const HFONT hFont = ::CreateFontIndirectW(&lf);
    // If creation fails, the previous default stays in place.
    if (hFont == nullptr) return;
    TFontInfo& info = Table(bShared).m_DefaultFontInfo;
    ReleaseFont(info);
    // id -1 marks the default record.
    info.id = -1;
    info.hFont = hFont;
    // The face comes from lf, so an empty request still stores the stock face name and the record
    // reads as set.
    info.sFontName = lf.lfFaceName;
    info.iSize = nSize;
    info.bBold = bBold;
    info.bUnderline = bUnderline;
    info.bItalic = bItalic;
    info.bDefault = true;
    // Without a paint DC, measuring waits for the first GetFontInfo.
    if (m_dcPaint.Get() != nullptr) MeasureFont(&info);
}

HFONT CPaintManagerUI::AddFont(int id, LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic,
                               bool bShared)
{
    LOGFONTW lf = MakeLogFont(pStrFontName, nSize, bUnderline, bItalic);
    if (bBold) lf.lfWeight = FW_BOLD;
    const HFONT hFont = ::CreateFontIndirectW(&lf);
    if (hFont == nullptr) return nullptr;
    auto* pFontInfo = new TFontInfo;
    pFontInfo->id = id;
    pFontInfo->hFont = hFont;
    pFontInfo->sFontName = lf.lfFaceName;
    pFontInfo->iSize = nSize;
    pFontInfo->bBold = bBold;
    pFontInfo->bUnderline = bUnderline;
    pFontInfo->bItalic = bItalic;
    if (m_dcPaint.Get() != nullptr) MeasureFont(pFontInfo);

    CStdStringPtrMap& table = AddTable(bShared).m_CustomFonts;
    const CSkinString sKey = FontKey(id);
    // A font already stored under this id is released first, so any handle to it obtained earlier
    // is deleted.
    RemoveFontEntry(table, sKey);
    // If the table refuses the entry, the new font is released and null is returned.
    if (!table.Insert(sKey, pFontInfo)) {
        ReleaseFont(*pFontInfo);
        delete pFontInfo;
        return nullptr;
    }
    return hFont;
}

void CPaintManagerUI::AddFontArray(LPCTSTR pstrPath)
{
    // The path is tried in the skin's resources first and then on disk. The size must fit a DWORD
    // because AddFontMemResourceEx takes one.
    if (pstrPath == nullptr || *pstrPath == L'\0') return;
    std::vector<BYTE> aData;
    CResourceFile file;
    if (file.Load(pstrPath) == CResourceFile::EResult::Ok) {
        aData.assign(file.GetData(), file.GetData() + file.GetSize());
    } else {
        const CFileHandle hFile(::CreateFileW(pstrPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                              FILE_ATTRIBUTE_NORMAL, nullptr));
        LARGE_INTEGER size = {};
        if (!hFile || !::GetFileSizeEx(hFile.Get(), &size) || size.QuadPart <= 0 || size.QuadPart > MAXDWORD) return;
        aData.resize(static_cast<size_t>(size.QuadPart));
        DWORD dwRead = 0;
        if (!::ReadFile(hFile.Get(), aData.data(), static_cast<DWORD>(aData.size()), &dwRead, nullptr) ||
            dwRead != aData.size()) {
            return;
        }
    }
    if (aData.empty()) return;
    DWORD nFonts = 0;
    const HANDLE hFontMem = ::AddFontMemResourceEx(aData.data(), static_cast<DWORD>(aData.size()), nullptr, &nFonts);
    // The handle AddFontMemResourceEx returns is kept in m_aFonts.
    if (hFontMem != nullptr) m_aFonts.emplace_back(hFontMem);
}

HFONT CPaintManagerUI::GetFont(int id)
{
    // GetFontInfo falls back to the default record, so the pointer used here is never null.
    return GetFontInfo(id)->hFont;
}

HFONT CPaintManagerUI::GetFont(LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic)
{
    // The window's table is searched before the shared one.
    for (const bool bShared : {false, true}) {
        const TFontInfo* pFontInfo =
            FindFont(Table(bShared).m_CustomFonts, pStrFontName, nSize, bBold, bUnderline, bItalic);
        if (pFontInfo != nullptr) return pFontInfo->hFont;
    }
    return nullptr;
}

int CPaintManagerUI::GetFontIndex(HFONT hFont, bool bShared)
{
    const CStdStringPtrMap& table = Table(bShared).m_CustomFonts;
    const LPCTSTR key = FindFontKey(table, hFont);
    // Gives the stored id, not the position; -1 when the handle is not in that table.
    return key != nullptr ? EntryAt<TFontInfo>(table, key)->id : -1;
}

int CPaintManagerUI::GetFontIndex(LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic,
                                  bool bShared)
{
    const TFontInfo* pFontInfo =
        FindFont(Table(bShared).m_CustomFonts, pStrFontName, nSize, bBold, bUnderline, bItalic);
    return pFontInfo != nullptr ? pFontInfo->id : -1;
}

void CPaintManagerUI::RemoveFont(HFONT hFont, bool bShared)
{
    const LPCTSTR key = FindFontKey(Table(bShared).m_CustomFonts, hFont);
    if (key != nullptr) RemoveFontEntry(Table(bShared).m_CustomFonts, CSkinString(key));
}

void CPaintManagerUI::RemoveFont(int id, bool bShared)
{
    RemoveFontEntry(Table(bShared).m_CustomFonts, FontKey(id));
}

// Deletes the handle, the record and then the key; an absent key does nothing.
void CPaintManagerUI::RemoveFontEntry(CStdStringPtrMap& table, const CSkinString& sKey)
{
    auto* pFontInfo = EntryAt<TFontInfo>(table, sKey);
    if (pFontInfo == nullptr) return;
    ReleaseFont(*pFontInfo);
    delete pFontInfo;
    table.Remove(sKey);
}

void CPaintManagerUI::RemoveAllFonts(bool bShared)
{
    FreeFontTable(Table(bShared).m_CustomFonts);
}

void CPaintManagerUI::FreeFontTable(CStdStringPtrMap& table)
{
    for (int i = 0; i < table.GetSize(); ++i) {
        auto* pFontInfo = EntryAt<TFontInfo>(table, table.GetAt(i));
        ReleaseFont(*pFontInfo);
        delete pFontInfo;
    }
    table.RemoveAll();
}

TFontInfo* CPaintManagerUI::GetFontInfo(int id)
{
    // A negative id goes straight to the default font. Otherwise the window table is tried before
    // the shared one, and the match is measured on first use.
    if (id >= 0) {
        const CSkinString sKey = FontKey(id);
        for (const bool bShared : {false, true}) {
            auto* pFontInfo = EntryAt<TFontInfo>(Table(bShared).m_CustomFonts, sKey);
            if (pFontInfo != nullptr) {
                MeasureFont(pFontInfo);
                return pFontInfo;
            }
        }
    }
    return GetDefaultFontInfo();
}

// Indexes by position rather than id and does not measure. Gives null when the table has no key at
// that position.
TFontInfo* CPaintManagerUI::GetFontInfo(int iIndex, bool bShared)
{
    const CStdStringPtrMap& table = Table(bShared).m_CustomFonts;
    const LPCTSTR key = table.GetAt(iIndex);
    return key != nullptr ? EntryAt<TFontInfo>(table, key) : nullptr;
}

TFontInfo* CPaintManagerUI::GetFontInfo(HFONT hFont)
{
    for (const bool bShared : {false, true}) {
        const CStdStringPtrMap& table = Table(bShared).m_CustomFonts;
        const LPCTSTR key = FindFontKey(table, hFont);
        if (key == nullptr) continue;
        auto* pFontInfo = EntryAt<TFontInfo>(table, key);
        MeasureFont(pFontInfo);
        return pFontInfo;
    }
    // An unknown handle yields the default font's record.
    return GetDefaultFontInfo();
}

TFontInfo* CPaintManagerUI::GetDefaultFontInfo()
{
    // The window's default wins when its face name is set, and the shared default is used
    // otherwise.
    TFontInfo* pFontInfo = &m_ResInfo.m_DefaultFontInfo;
    if (pFontInfo->sFontName.IsEmpty()) pFontInfo = &m_SharedResInfo.m_DefaultFontInfo;
    // After Term the process's default font is made again on first use.
    if (pFontInfo->sFontName.IsEmpty()) InitSharedDefaults();
    MeasureFont(pFontInfo);
    return pFontInfo;
}

int CPaintManagerUI::GetCustomFontCount(bool bShared) const
{
    return Table(bShared).m_CustomFonts.GetSize();
}

void CPaintManagerUI::ResetDPIAssets()
{
    // Draw infos and the window's images are dropped so they are rebuilt at the new scale; shared
    // images are kept.
    RemoveAllDrawInfos();
    RemoveAllImages(false);
    for (const bool bShared : {false, true}) {
        // Records are rebuilt in place, so ids and record pointers stay valid while their HFONTs
        // change. Because iSize is stored unscaled, MakeLogFont applies the new scale.
        for (int i = 0; i < GetCustomFontCount(bShared); ++i)
            RebuildFont(GetFontInfo(i, bShared));
        // A default record that was never set keeps falling back to the process's.
        TFontInfo& defaultFont = Table(bShared).m_DefaultFontInfo;
        if (defaultFont.hFont != nullptr) RebuildFont(&defaultFont);
    }
    // Rich edits hand their font to the text services, which keep the old handle until told again.
    if (m_pRoot == nullptr) return;
    CStdPtrArray* pEdits = FindSubControlsByClass(m_pRoot, L"RichEditUI");
    for (int i = 0; pEdits != nullptr && i < pEdits->GetSize(); ++i) {
        auto* pEdit = static_cast<CRichEditUI*>(pEdits->GetAt(i));
        // Reassigning the control's own font setting pushes the rebuilt handle to its text
        // services.
        pEdit->SetFont(pEdit->GetFont());
    }
}

void CPaintManagerUI::RebuildFont(TFontInfo* pFontInfo)
{
    if (pFontInfo == nullptr) return;
    // The old handle is deleted first, so any copy of it held elsewhere stops being valid.
    if (pFontInfo->hFont != nullptr) ::DeleteObject(pFontInfo->hFont);
    LOGFONTW lf = MakeLogFont(pFontInfo->sFontName, pFontInfo->iSize, pFontInfo->bUnderline, pFontInfo->bItalic);
    lf.lfQuality = CLEARTYPE_QUALITY;
    if (pFontInfo->bBold) lf.lfWeight += FW_BOLD;
    pFontInfo->hFont = ::CreateFontIndirectW(&lf);
    // Clearing the metrics forces MeasureFont to measure again. Without a paint DC this happens on
    // the next GetFontInfo.
    pFontInfo->tm = TEXTMETRICW{};
    if (m_dcPaint.Get() != nullptr) MeasureFont(pFontInfo);
}

void CPaintManagerUI::KeepSourcePixels(TImageInfo* pInfo)
{
    delete[] pInfo->pSrcBits;
    pInfo->pSrcBits = nullptr;
    if (pInfo->pBits == nullptr || pInfo->nX <= 0 || pInfo->nY <= 0) return;
    // The pixels are 4 bytes each, so a 16 x 16 image copies 1024 bytes. An image without pixel
    // data keeps no copy.
    const size_t nBytes = static_cast<size_t>(pInfo->nX) * static_cast<size_t>(pInfo->nY) * 4;
    pInfo->pSrcBits = new BYTE[nBytes];
    std::memcpy(pInfo->pSrcBits, pInfo->pBits, nBytes);
}

void CPaintManagerUI::AdjustImage(TImageInfo* pInfo)
{
    // Every image is adjusted with the process-wide HSL values.
    CRenderEngine::AdjustImage(m_bUseHSL, pInfo, m_H, m_S, m_L);
}

const TImageInfo* CPaintManagerUI::GetImage(LPCTSTR bitmap)
{
    // The window's table is searched before the shared one. A sized image must be looked up by its
    // composite key.
    auto* pInfo = static_cast<TImageInfo*>(m_ResInfo.m_ImageHash.Find(bitmap));
    if (pInfo == nullptr) pInfo = static_cast<TImageInfo*>(m_SharedResInfo.m_ImageHash.Find(bitmap));
    return pInfo;
}

const TImageInfo* CPaintManagerUI::GetImageEx(LPCTSTR bitmap, LPCTSTR type, DWORD mask, int width, int height,
                                              DWORD fillcolor, bool bUseHSL, HINSTANCE instance)
{
    // On a miss the image is added with bShared false, and the second lookup finds it in whichever
    // table AddTable chose.
    if (bitmap == nullptr || *bitmap == L'\0') return nullptr;
    const CSkinString sKey = ImageKey(bitmap, width, height, fillcolor);
    const TImageInfo* pInfo = GetImage(sKey);
    if (pInfo != nullptr) return pInfo;
    if (AddImage(bitmap, type, mask, width, height, fillcolor, bUseHSL, false, instance) == nullptr) return nullptr;
    return GetImage(sKey);
}

const TImageInfo* CPaintManagerUI::AddImage(LPCTSTR bitmap, LPCTSTR type, DWORD mask, int width, int height,
                                            DWORD fillcolor, bool bUseHSL, bool bShared, HINSTANCE instance)
{
    if (bitmap == nullptr || *bitmap == L'\0') return nullptr;
    const CSkinString sKey = ImageKey(bitmap, width, height, fillcolor);
    // An empty type string means a file.
    const bool bResource = type != nullptr && *type != L'\0';
    // A resource is named by its decimal id.
    if (bResource && !std::iswdigit(static_cast<wint_t>(bitmap[0]))) return nullptr;
    TImageInfo* pInfo =
        LoadImageInfo(bitmap, bResource ? type : nullptr, mask, width, height, fillcolor, this, instance);
    if (pInfo == nullptr) return nullptr;
    pInfo->bUseHSL = bUseHSL;
    // The resource type and mask are kept so that ReloadImageInfo can load the image again the
    // same way.
    pInfo->sResType = bResource ? type : L"";
    pInfo->dwMask = mask;
    // The copy is taken before AdjustImage runs, so it holds the pixels as loaded.
    if (bUseHSL) KeepSourcePixels(pInfo);
    if (m_bUseHSL) AdjustImage(pInfo);

    CStdStringPtrMap& table = AddTable(bShared).m_ImageHash;
    // Any image already under the key is freed, so pointers returned for it earlier no longer
    // point at a live record.
    CRenderEngine::FreeImage(EntryAt<TImageInfo>(table, sKey));
    table.Remove(sKey);
    if (!table.Insert(sKey, pInfo)) {
        CRenderEngine::FreeImage(pInfo);
        return nullptr;
    }
    return pInfo;
}

const TImageInfo* CPaintManagerUI::AddImage(LPCTSTR bitmap, HBITMAP hBitmap, int iWidth, int iHeight, bool bAlpha,
                                            bool bShared)
{
    // Wraps a bitmap the caller already made. A name, a bitmap and a positive size are required.
    if (bitmap == nullptr || *bitmap == L'\0' || hBitmap == nullptr || iWidth <= 0 || iHeight <= 0) return nullptr;
    auto* pInfo = new TImageInfo;
    pInfo->hBitmap = hBitmap;
    pInfo->nX = iWidth;
    pInfo->nY = iHeight;
    pInfo->bAlpha = bAlpha;
    if (!AddTable(bShared).m_ImageHash.Insert(bitmap, pInfo)) {
        CRenderEngine::FreeImage(pInfo);
        return nullptr;
    }
    return pInfo;
}

const TImageInfo* CPaintManagerUI::GetImageString(LPCTSTR pStrImage, LPCTSTR pStrModify)
{
    // sName starts as the whole descriptor so that a bare file name is used unchanged. pairs in
    // pStrModify then override those in pStrImage.
    CSkinString sName(pStrImage);
    CSkinString sResType;
    DWORD dwMask = 0;
    ParseImageName(pStrImage, sName, sResType, dwMask);
    ParseImageName(pStrModify, sName, sResType, dwMask);
    // Size and fill are 0, so the cache key is the plain name.
    return GetImageEx(sName, sResType, dwMask, 0, 0, 0, false, nullptr);
}

void CPaintManagerUI::RemoveImage(LPCTSTR bitmap, bool bShared)
{
    // The key is the table key, which for a sized image includes its size and fill.
    CStdStringPtrMap& table = Table(bShared).m_ImageHash;
    auto* pInfo = EntryAt<TImageInfo>(table, bitmap);
    if (pInfo == nullptr) return;
    CRenderEngine::FreeImage(pInfo);
    table.Remove(bitmap);
}

void CPaintManagerUI::RemoveAllImages(bool bShared)
{
    FreeImageTable(Table(bShared).m_ImageHash);
}

void CPaintManagerUI::FreeImageTable(CStdStringPtrMap& table)
{
    for (int i = 0; i < table.GetSize(); ++i) {
        CRenderEngine::FreeImage(EntryAt<TImageInfo>(table, table.GetAt(i)));
    }
    table.RemoveAll();
}

TImageInfo* CPaintManagerUI::ReloadImageInfo(LPCTSTR key, const TImageInfo& info, CPaintManagerUI* pManager)
{
    // An image reloads as a resource only when a type was stored and the key starts with a digit.
    // It is loaded with no size or fill.
    const bool bResource = !info.sResType.IsEmpty() && std::iswdigit(static_cast<wint_t>(key[0]));
    return LoadImageInfo(key, bResource ? info.sResType.GetData() : nullptr, info.dwMask, 0, 0, 0, pManager, nullptr);
}

void CPaintManagerUI::TakeOverImage(TImageInfo* pInfo, TImageInfo* pNew)
{
    // The record stays at the same address, so pointers others hold remain valid. Only the bitmap,
    // pixels, size and alpha move over from the new load.
    if (pInfo->hBitmap != nullptr) ::DeleteObject(pInfo->hBitmap);
    delete[] pInfo->pBits;
    pInfo->hBitmap = pNew->hBitmap;
    pInfo->pBits = pNew->pBits;
    pInfo->nX = pNew->nX;
    pInfo->nY = pNew->nY;
    pInfo->bAlpha = pNew->bAlpha;
    pNew->hBitmap = nullptr;
    pNew->pBits = nullptr;
    // The emptied new record is freed without touching the handles it gave away.
    CRenderEngine::FreeImage(pNew);
    // Source pixels are captured again and the HSL adjustment is redone on the new pixels.
    if (pInfo->bUseHSL) KeepSourcePixels(pInfo);
    if (m_bUseHSL) AdjustImage(pInfo);
}

void CPaintManagerUI::ReloadImages()
{
    // Draw infos are dropped and are parsed again on their next use. Window images that fail to
    // reload are freed and removed.
    RemoveAllDrawInfos();
    CStdStringPtrMap& table = m_ResInfo.m_ImageHash;
    for (const CSkinString& sKey : KeysOf(table)) {
        auto* pInfo = EntryAt<TImageInfo>(table, sKey);
        TImageInfo* pNew = ReloadImageInfo(sKey, *pInfo, this);
        if (pNew == nullptr) {
            CRenderEngine::FreeImage(pInfo);
            table.Remove(sKey);
        } else {
            TakeOverImage(pInfo, pNew);
        }
    }
    if (m_pRoot != nullptr) m_pRoot->Invalidate();
}

void CPaintManagerUI::ReloadSharedImages()
{
    // A shared image that fails to reload keeps its old pixels. No manager is passed to the
    // loader.
    const CStdStringPtrMap& table = m_SharedResInfo.m_ImageHash;
    for (const CSkinString& sKey : KeysOf(table)) {
        auto* pInfo = EntryAt<TImageInfo>(table, sKey);
        TImageInfo* pNew = ReloadImageInfo(sKey, *pInfo, nullptr);
        if (pNew != nullptr) TakeOverImage(pInfo, pNew);
    }
}

void CPaintManagerUI::ReloadSkin()
{
    // The shared images are reloaded first, then each manager listed in m_aPreMessages reloads its
    // own.
    ReloadSharedImages();
    for (int i = 0; i < m_aPreMessages.GetSize(); ++i) {
        static_cast<CPaintManagerUI*>(m_aPreMessages.GetAt(i))->ReloadImages();
    }
}

void CPaintManagerUI::SetHSL(bool bUseHSL, short H, short S, short L)
{
    // Nothing happens while the adjustment is off and stays off. Turning it off with unchanged
    // values only clears the flag.
    if (!m_bUseHSL && !bUseHSL) return;
    m_bUseHSL = bUseHSL;
    // Unchanged values skip the readjustment even when the flag has just changed.
    if (H == m_H && S == m_S && L == m_L) return;
    // For example, H 400 is stored as 360 and S -5 as 0.
    m_H = std::clamp<short>(H, 0, 360);
    m_S = std::clamp<short>(S, 0, 200);
    m_L = std::clamp<short>(L, 0, 200);
    AdjustSharedImagesHSL();
    for (int i = 0; i < m_aPreMessages.GetSize(); ++i) {
        static_cast<CPaintManagerUI*>(m_aPreMessages.GetAt(i))->AdjustImagesHSL();
    }
}

// All three pointers must be valid; the result says whether the adjustment is on.
bool CPaintManagerUI::GetHSL(short* H, short* S, short* L)
{
    *H = m_H;
    *S = m_S;
    *L = m_L;
    return m_bUseHSL;
}

void CPaintManagerUI::AdjustImagesHSL()
{
    const CStdStringPtrMap& table = m_ResInfo.m_ImageHash;
    for (int i = 0; i < table.GetSize(); ++i) {
        AdjustImage(EntryAt<TImageInfo>(table, table.GetAt(i)));
    }
    // Only window images are adjusted here, and the window is repainted. The shared pass below
    // leaves repainting to each window's own pass.
    Invalidate();
}

void CPaintManagerUI::AdjustSharedImagesHSL()
{
    const CStdStringPtrMap& table = m_SharedResInfo.m_ImageHash;
    for (int i = 0; i < table.GetSize(); ++i) {
        AdjustImage(EntryAt<TImageInfo>(table, table.GetAt(i)));
    }
}

void CPaintManagerUI::AddDefaultAttributeList(LPCTSTR pStrControlName, LPCTSTR pStrControlAttrList, bool bShared)
{
    // A list already stored for the control name is replaced and freed.
    SetStringEntry(AddTable(bShared).m_AttrHash, pStrControlName, pStrControlAttrList);
}

LPCTSTR CPaintManagerUI::GetDefaultAttributeList(LPCTSTR pStrControlName) const
{
    // The window's list wins over the shared one; null when neither has the name.
    const auto* pList = static_cast<const CSkinString*>(m_ResInfo.m_AttrHash.Find(pStrControlName));
    if (pList == nullptr) pList = static_cast<const CSkinString*>(m_SharedResInfo.m_AttrHash.Find(pStrControlName));
    return pList != nullptr ? pList->GetData() : nullptr;
}

bool CPaintManagerUI::RemoveDefaultAttributeList(LPCTSTR pStrControlName, bool bShared)
{
    return RemoveStringEntry(Table(bShared).m_AttrHash, pStrControlName);
}

void CPaintManagerUI::RemoveAllDefaultAttributeList(bool bShared)
{
    FreeStringTable(Table(bShared).m_AttrHash);
}

void CPaintManagerUI::AddStyle(LPCTSTR pName, LPCTSTR pStyle, bool bShared)
{
    // A style already stored under the name is replaced and freed.
    SetStringEntry(AddTable(bShared).m_StyleHash, pName, pStyle);
}

LPCTSTR CPaintManagerUI::GetStyle(LPCTSTR pName) const
{
    // The window's style wins over the shared one.
    const auto* pStyle = static_cast<const CSkinString*>(m_ResInfo.m_StyleHash.Find(pName));
    if (pStyle == nullptr) pStyle = static_cast<const CSkinString*>(m_SharedResInfo.m_StyleHash.Find(pName));
    return pStyle != nullptr ? pStyle->GetData() : nullptr;
}

const CStdStringPtrMap& CPaintManagerUI::GetStyles(bool bShared) const
{
    return Table(bShared).m_StyleHash;
}

bool CPaintManagerUI::RemoveStyle(LPCTSTR pName, bool bShared)
{
    RemoveStringEntry(Table(bShared).m_StyleHash, pName);
    return true;
}

void CPaintManagerUI::RemoveAllStyle(bool bShared)
{
    FreeStringTable(Table(bShared).m_StyleHash);
}

void CPaintManagerUI::FreeStringTable(CStdStringPtrMap& table)
{
    for (int i = 0; i < table.GetSize(); ++i) {
        delete EntryAt<CSkinString>(table, table.GetAt(i));
    }
    table.RemoveAll();
}

TDrawInfo* CPaintManagerUI::GetDrawInfo(LPCTSTR pStrImage, LPCTSTR pStrModify)
{
    // The key is the image and the modify strings joined together. Parsed infos are cached in the
    // window's table only.
    CSkinString sKey(pStrImage);
    sKey += pStrModify;
    if (sKey.IsEmpty()) return nullptr;
    auto* pDrawInfo = static_cast<TDrawInfo*>(m_ResInfo.m_DrawInfoHash.Find(sKey));
    if (pDrawInfo != nullptr) return pDrawInfo;
    pDrawInfo = new TDrawInfo;
    pDrawInfo->Parse(pStrImage, pStrModify, this);
    // If the table refuses the new info, it is freed and null is returned.
    if (m_ResInfo.m_DrawInfoHash.Insert(sKey, pDrawInfo)) return pDrawInfo;
    delete pDrawInfo;
    return nullptr;
}

void CPaintManagerUI::RemoveDrawInfo(LPCTSTR pStrImage, LPCTSTR pStrModify)
{
    CSkinString sKey(pStrImage);
    sKey += pStrModify;
    // Uses the same joined key as GetDrawInfo; an absent key does nothing.
    auto* pDrawInfo = EntryAt<TDrawInfo>(m_ResInfo.m_DrawInfoHash, sKey);
    if (pDrawInfo == nullptr) return;
    delete pDrawInfo;
    m_ResInfo.m_DrawInfoHash.Remove(sKey);
}

void CPaintManagerUI::RemoveAllDrawInfos()
{
    CStdStringPtrMap& table = m_ResInfo.m_DrawInfoHash;
    for (int i = 0; i < table.GetSize(); ++i) {
        delete EntryAt<TDrawInfo>(table, table.GetAt(i));
    }
    table.RemoveAll();
}

void CPaintManagerUI::AddWindowCustomAttribute(LPCTSTR pstrName, LPCTSTR pstrAttr)
{
    // An empty or null name or value is ignored. When Insert refuses the pair, the copy is freed.
    if (pstrName == nullptr || *pstrName == L'\0' || pstrAttr == nullptr || *pstrAttr == L'\0') return;
    auto* pValue = new CSkinString(pstrAttr);
    if (!m_mWindowCustomAttrHash.Insert(pstrName, pValue)) delete pValue;
}

LPCTSTR CPaintManagerUI::GetWindowCustomAttribute(LPCTSTR pstrName) const
{
    if (pstrName == nullptr || *pstrName == L'\0') return nullptr;
    const auto* pValue = static_cast<const CSkinString*>(m_mWindowCustomAttrHash.Find(pstrName));
    return pValue != nullptr ? pValue->GetData() : nullptr;
}

bool CPaintManagerUI::RemoveWindowCustomAttribute(LPCTSTR pstrName)
{
    return RemoveStringEntry(m_mWindowCustomAttrHash, pstrName);
}

void CPaintManagerUI::RemoveAllWindowCustomAttribute()
{
    FreeStringTable(m_mWindowCustomAttrHash);
    m_mWindowCustomAttrHash.Resize(83);
}

void CPaintManagerUI::ReleaseSharedResources()
{
    // Only the process-wide tables are emptied; each window's own tables are left as they are.
    FreeImageTable(m_SharedResInfo.m_ImageHash);
    FreeFontTable(m_SharedResInfo.m_CustomFonts);
    ReleaseFont(m_SharedResInfo.m_DefaultFontInfo);
    FreeStringTable(m_SharedResInfo.m_AttrHash);
    FreeStringTable(m_SharedResInfo.m_StyleHash);
}

void CPaintManagerUI::Term()
{
    // The shared script engine is deleted through the registered callback only when both are set.
    if (m_pSharedScriptEngine != nullptr && m_funDeleteScriptEngine != nullptr) {
        m_funDeleteScriptEngine(m_pSharedScriptEngine);
    }
    m_pSharedScriptEngine = nullptr;
    CResourceManager::GetInstance()->Release();
    CControlFactory::GetInstance()->Release();
    CLangManagerUI::ReleaseStringTable();
    // Once the shared resources are released, the next GetDefaultFontInfo rebuilds the process's
    // default font.
    ReleaseSharedResources();
    CloseResourceZip();
}

}  // namespace SkinUI
