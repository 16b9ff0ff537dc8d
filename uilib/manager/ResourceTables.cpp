// The resource tables of one window and the process's shared ones: default colours, fonts, images,
// default attribute lists, styles, parsed image descriptors and window attributes.
#include "manager/ResourceTables.h"

#include "control/ControlUI.h"
#include "manager/PaintManagerUI.h"
#include "render/ColorAdjustment.h"
#include "render/PixelTarget.h"
#include "render/RenderEngine.h"
#include "skin/ResourceFile.h"

#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <vector>

namespace SkinUI {

namespace {

// Custom fonts are keyed by the decimal text of their id, so id 3 is stored under "3".
CSkinString FontKey(int id)
{
    CSkinString sKey;
    sKey.Format(L"%d", id);
    return sKey;
}

// The plain name is used when no size or fill is given. Otherwise the key is the name plus those
// values: "btn.png" at 16x16 with fill 0xFF00FF00 gives "btn.png-16-16-FF00FF00". This caches each
// size of a file separately. GetImageEx and AddImage build the same key.
CSkinString ImageKey(LPCTSTR bitmap, int width, int height, DWORD fillcolor)
{
    if (width == 0 && height == 0 && fillcolor == 0) return CSkinString(bitmap);
    CSkinString sKey;
    sKey.Format(L"%s-%d-%d-%08X", bitmap, width, height, fillcolor);
    return sKey;
}

// The keys of a table, so that entries can be removed while walking them.
std::vector<CSkinString> KeysOf(const CStdStringPtrMap& table)
{
    std::vector<CSkinString> aKeys;
    for (int i = 0; i < table.GetSize(); ++i) {
        aKeys.emplace_back(table.GetAt(i));
    }
    return aKeys;
}

template <class T>
T* EntryAt(const CStdStringPtrMap& table, LPCTSTR key)
{
    return static_cast<T*>(table.Find(key, false));
}

// Stores a copy of the text under the key, freeing the text it replaces.
void SetStringEntry(CStdStringPtrMap& table, LPCTSTR key, LPCTSTR text)
{
    auto* pNew = new CSkinString(text);
    auto* pOld = static_cast<CSkinString*>(table.Set(key, pNew));
    // Whatever Set returns is freed: either the replaced text, or pNew itself when that is what
    // comes back. When the key was new, a null return makes the delete do nothing.
    delete (pOld == pNew ? pNew : pOld);
}

bool RemoveStringEntry(CStdStringPtrMap& table, LPCTSTR key)
{
    auto* pText = static_cast<CSkinString*>(table.Find(key, false));
    if (pText == nullptr) return false;
    // The text is freed before its entry goes. An absent key returns false without touching the
    // table.
    delete pText;
    return table.Remove(key);
}

// Reads the key='value' pairs of an image descriptor that name the image file.
void ParseImageName(LPCTSTR pStrImage, CSkinString& sName, CSkinString& sResType, DWORD& dwMask)
{
    // Accepts pairs such as "file='a.png' mask='#FF00FF'", which set sName to "a.png" and dwMask
    // to 0xFF00FF. Parsing stops at the first token that does not fit, keeping the values already
    // read.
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
        // A token without '=' ends parsing, so a bare file name leaves sName as the caller seeded
        // it.
        if (*p++ != L'=') return;
        while (*p != L'\0' && *p <= L' ')
            ++p;
        if (*p++ != L'\'') return;
        LPCTSTR pValue = p;
        while (*p != L'\0' && *p != L'\'')
            ++p;
        // An unterminated quote ends parsing without taking that value.
        if (*p != L'\'') return;
        const CSkinString sValue(pValue, static_cast<int>(p - pValue));
        ++p;
        // Empty values are skipped, so file='' does not clear a name set earlier.
        if (!sValue.IsEmpty()) {
            if (sKey == L"file" || sKey == L"res") {
                sName = sValue;
            } else if (sKey == L"restype") {
                sResType = sValue;
            } else if (sKey == L"mask") {
                LPCTSTR pHex = sValue.GetData();
                if (*pHex == L'#') ++pHex;
                // Hex digits follow an optional '#'; text with no hex digits gives a mask of 0.
                dwMask = std::wcstoul(pHex, nullptr, 16);
            }
        }
        // After a closing quote only a space may follow. A tab, a comma or the end of the text
        // ends parsing; further spaces are skipped at the top of the loop.
        if (*p++ != L' ') return;
    }
}

// The key of the font entry holding hFont, or null.
LPCTSTR FindFontKey(const CStdStringPtrMap& table, HFONT hFont)
{
    // A linear scan that returns the first entry holding the handle.
    for (int i = 0; i < table.GetSize(); ++i) {
        const LPCTSTR key = table.GetAt(i);
        if (EntryAt<TFontInfo>(table, key)->hFont == hFont) return key;
    }
    return nullptr;
}

// All five attributes must match exactly. iSize holds the unscaled size given to AddFont, so nSize
// is compared before any DPI scaling.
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
                          CRenderHost* pHost, HINSTANCE instance)
{
    if (type == nullptr)
        return CRenderEngine::LoadImageW(bitmap, nullptr, mask, width, height, fillcolor, pHost, instance);
    // wcstoul reads leading digits only: "12" and "12-16-16-00000000" both give id 12, and a name
    // without leading digits gives 0.
    const auto id = static_cast<UINT>(std::wcstoul(bitmap, nullptr, 10));
    return CRenderEngine::LoadImageW(id, type, mask, width, height, fillcolor, pHost, instance);
}

void MeasureOn(HDC hDC, TFontInfo* pFontInfo)
{
    // The font stays selected into the DC only while the metrics are read.
    const CSelectObject select(hDC, pFontInfo->hFont);
    ::GetTextMetricsW(hDC, &pFontInfo->tm);
}

}  // namespace

// Tables shared by every window's CResourceTables; they are filled with defaults when the first
// instance is built.
TResInfo CResourceTables::s_SharedResInfo;

CResourceTables::CResourceTables(CPaintManagerUI& window) : m_window(window)
{
    // An empty default font name marks the shared defaults as unset. Each window starts with
    // copies of the five shared colours and an empty default font, so it falls back to the shared
    // font in GetDefaultFontInfo.
    if (s_SharedResInfo.m_DefaultFontInfo.sFontName.IsEmpty()) InitSharedDefaults();
    m_ResInfo.m_dwDefaultDisabledColor = s_SharedResInfo.m_dwDefaultDisabledColor;
    m_ResInfo.m_dwDefaultFontColor = s_SharedResInfo.m_dwDefaultFontColor;
    m_ResInfo.m_dwDefaultLinkFontColor = s_SharedResInfo.m_dwDefaultLinkFontColor;
    m_ResInfo.m_dwDefaultLinkHoverFontColor = s_SharedResInfo.m_dwDefaultLinkHoverFontColor;
    m_ResInfo.m_dwDefaultSelectedBkColor = s_SharedResInfo.m_dwDefaultSelectedBkColor;
}

// Only the window's own tables are freed here; the shared ones last until ReleaseSharedResources.
CResourceTables::~CResourceTables()
{
    ReleaseFont(m_ResInfo.m_DefaultFontInfo);
    RemoveWindowTables();
    RemoveAllDrawInfos();
}

void CResourceTables::InitSharedDefaults()
{
    // Colours are reset from a default-constructed TResInfo.
    const TResInfo defaults;
    s_SharedResInfo.m_dwDefaultDisabledColor = defaults.m_dwDefaultDisabledColor;
    s_SharedResInfo.m_dwDefaultFontColor = defaults.m_dwDefaultFontColor;
    s_SharedResInfo.m_dwDefaultLinkFontColor = defaults.m_dwDefaultLinkFontColor;
    s_SharedResInfo.m_dwDefaultLinkHoverFontColor = defaults.m_dwDefaultLinkHoverFontColor;
    s_SharedResInfo.m_dwDefaultSelectedBkColor = defaults.m_dwDefaultSelectedBkColor;

    TFontInfo& info = s_SharedResInfo.m_DefaultFontInfo;
    LOGFONTW lf = {};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    lf.lfCharSet = DEFAULT_CHARSET;
    // Releasing first lets a repeated call, made from GetDefaultFontInfo after a release, replace
    // the old handle.
    ReleaseFont(info);
    info.hFont = ::CreateFontIndirectW(&lf);
    info.sFontName = lf.lfFaceName;
    // iSize takes the stock font's pixel height unchanged, so lfHeight -12 gives 12.
    info.iSize = -lf.lfHeight;
    info.bBold = lf.lfWeight >= FW_BOLD;
    info.bUnderline = lf.lfUnderline != FALSE;
    info.bItalic = lf.lfItalic != FALSE;
}

void CResourceTables::RemoveWindowTables()
{
    // Frees everything the window owns except its draw infos and its default font, which the
    // destructor handles separately.
    RemoveAllFonts(false);
    RemoveAllImages(false);
    RemoveAllStyle(false);
    RemoveAllDefaultAttributeList(false);
    RemoveAllWindowCustomAttribute();
}

void CResourceTables::ResetDPIAssets()
{
    // Draw infos and window images are dropped so they load again at the new scale. Fonts are
    // rebuilt in place, so TFontInfo pointers held elsewhere stay valid. Shared images are left
    // alone.
    RemoveAllDrawInfos();
    RemoveAllImages(false);
    for (const bool bShared : {false, true}) {
        for (int i = 0; i < GetCustomFontCount(bShared); ++i)
            RebuildFont(GetFontInfo(i, bShared));
        // A default record that was never set keeps falling back to the process's.
        TFontInfo& defaultFont = Table(bShared).m_DefaultFontInfo;
        if (defaultFont.hFont != nullptr) RebuildFont(&defaultFont);
    }
}

TResInfo& CResourceTables::AddTable(bool bShared)
{
    // Only additions are redirected to the shared tables by the force flag; lookups and removals
    // through Table still honour bShared.
    return bShared || m_bForceUseSharedRes ? s_SharedResInfo : m_ResInfo;
}

TResInfo& CResourceTables::Table(bool bShared)
{
    return bShared ? s_SharedResInfo : m_ResInfo;
}

const TResInfo& CResourceTables::Table(bool bShared) const
{
    return bShared ? s_SharedResInfo : m_ResInfo;
}

void CResourceTables::SetColor(DWORD TResInfo::*pColor, DWORD dwColor, bool bShared)
{
    if (bShared) {
        // A window copy that still equals the old shared value follows the change; one set
        // separately keeps its own. With both at 0xFF000000, setting shared to 0xFF333333 changes
        // both, but a window at 0xFFFF0000 keeps it.
        if (m_ResInfo.*pColor == s_SharedResInfo.*pColor) m_ResInfo.*pColor = dwColor;
        s_SharedResInfo.*pColor = dwColor;
    } else {
        m_ResInfo.*pColor = dwColor;
    }
}

// Getters read the window's copy, which SetColor keeps in step with the shared value unless the
// window overrode it.
DWORD CResourceTables::GetDefaultDisabledColor() const
{
    return m_ResInfo.m_dwDefaultDisabledColor;
}

void CResourceTables::SetDefaultDisabledColor(DWORD dwColor, bool bShared)
{
    SetColor(&TResInfo::m_dwDefaultDisabledColor, dwColor, bShared);
}

DWORD CResourceTables::GetDefaultFontColor() const
{
    return m_ResInfo.m_dwDefaultFontColor;
}

void CResourceTables::SetDefaultFontColor(DWORD dwColor, bool bShared)
{
    SetColor(&TResInfo::m_dwDefaultFontColor, dwColor, bShared);
}

DWORD CResourceTables::GetDefaultLinkFontColor() const
{
    return m_ResInfo.m_dwDefaultLinkFontColor;
}

void CResourceTables::SetDefaultLinkFontColor(DWORD dwColor, bool bShared)
{
    SetColor(&TResInfo::m_dwDefaultLinkFontColor, dwColor, bShared);
}

DWORD CResourceTables::GetDefaultLinkHoverFontColor() const
{
    return m_ResInfo.m_dwDefaultLinkHoverFontColor;
}

void CResourceTables::SetDefaultLinkHoverFontColor(DWORD dwColor, bool bShared)
{
    SetColor(&TResInfo::m_dwDefaultLinkHoverFontColor, dwColor, bShared);
}

DWORD CResourceTables::GetDefaultSelectedBkColor() const
{
    return m_ResInfo.m_dwDefaultSelectedBkColor;
}

void CResourceTables::SetDefaultSelectedBkColor(DWORD dwColor, bool bShared)
{
    SetColor(&TResInfo::m_dwDefaultSelectedBkColor, dwColor, bShared);
}

bool CResourceTables::IsForceUseSharedRes() const
{
    return m_bForceUseSharedRes;
}

void CResourceTables::SetForceUseSharedRes(bool bForce)
{
    m_bForceUseSharedRes = bForce;
}

LOGFONTW CResourceTables::MakeLogFont(LPCTSTR pStrFontName, int nSize, bool bUnderline, bool bItalic)
{
    // Fields not set below are taken from the stock GUI font. The face name is replaced only when
    // a non-empty one is given, truncated to LF_FACESIZE including the terminator. The negative
    // height asks for a character height of nSize passed through the window's DPI object.
    LOGFONTW lf = {};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    if (pStrFontName != nullptr && *pStrFontName != L'\0') ::lstrcpynW(lf.lfFaceName, pStrFontName, LF_FACESIZE);
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfHeight = -m_window.GetDPIObj()->Scale(nSize);
    if (bUnderline) lf.lfUnderline = TRUE;
    if (bItalic) lf.lfItalic = TRUE;
    return lf;
}

void CResourceTables::MeasureFont(TFontInfo* pFontInfo) const
{
    // Metrics are measured lazily; a tmHeight of 0 marks them unmeasured, and RebuildFont clears
    // tm to force a new measurement. The window's paint DC is used when it has one, otherwise a
    // screen DC.
    if (pFontInfo->tm.tmHeight != 0 || pFontInfo->hFont == nullptr) return;
    if (m_window.GetPaintDC() != nullptr) {
        MeasureOn(m_window.GetPaintDC(), pFontInfo);
    } else {
        const CWindowDC screen(nullptr);
        MeasureOn(screen.Get(), pFontInfo);
    }
}

void CResourceTables::ReleaseFont(TFontInfo& info)
{
    // hFont is handed to a CFontHandle before the record is reset to an empty TFontInfo, so the
    // record no longer refers to it.
    const CFontHandle hFont(info.hFont);
    info = TFontInfo{};
}

void CResourceTables::SetDefaultFont(LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic,
                                     bool bShared)
{
    LOGFONTW lf = MakeLogFont(pStrFontName, nSize, bUnderline, bItalic);
    // Adds FW_BOLD to the weight taken from the stock font, unlike AddFont, which sets the weight
    // to FW_BOLD.
    if (bBold) lf.lfWeight += FW_BOLD;
    const HFONT hFont = ::CreateFontIndirectW(&lf);
    // If creation fails, the previous default font stays in place.
    if (hFont == nullptr) return;
    TFontInfo& info = Table(bShared).m_DefaultFontInfo;
    ReleaseFont(info);
    info.id = -1;
    info.hFont = hFont;
    info.sFontName = lf.lfFaceName;
    // The unscaled size is kept so RebuildFont can scale it again after a DPI change.
    info.iSize = nSize;
    info.bBold = bBold;
    info.bUnderline = bUnderline;
    info.bItalic = bItalic;
    info.bDefault = true;
    // Without a paint DC the metrics are measured on first use through GetFontInfo or
    // GetDefaultFontInfo.
    if (m_window.GetPaintDC() != nullptr) MeasureFont(&info);
}

HFONT CResourceTables::AddFont(int id, LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic,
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
    if (m_window.GetPaintDC() != nullptr) MeasureFont(pFontInfo);

    // The entry goes to the table AddTable chooses. That table owns the record and the returned
    // HFONT.
    CStdStringPtrMap& table = AddTable(bShared).m_CustomFonts;
    const CSkinString sKey = FontKey(id);
    // Any entry with the same id is released first, so Insert can reuse the key and the old handle
    // is deleted.
    RemoveFontEntry(table, sKey);
    if (!table.Insert(sKey, pFontInfo)) {
        // On a failed insert the new font is deleted along with its record, and null is returned.
        ReleaseFont(*pFontInfo);
        delete pFontInfo;
        return nullptr;
    }
    return hFont;
}

void CResourceTables::AddFontArray(LPCTSTR pstrPath)
{
    if (pstrPath == nullptr || *pstrPath == L'\0') return;
    std::vector<BYTE> aData;
    CResourceFile file;
    // The resource loader is tried first and the file system second. Empty files, files above
    // MAXDWORD bytes and short reads are ignored.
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
    // The data is registered as a private font for this process. AddFontMemResourceEx keeps its
    // own copy, so aData can go out of scope. The handle is kept in m_aFonts.
    const HANDLE hFontMem = ::AddFontMemResourceEx(aData.data(), static_cast<DWORD>(aData.size()), nullptr, &nFonts);
    if (hFontMem != nullptr) m_aFonts.emplace_back(hFontMem);
}

HFONT CResourceTables::GetFont(int id)
{
    // An unknown id yields the default font's handle, because GetFontInfo falls back to it.
    return GetFontInfo(id)->hFont;
}

HFONT CResourceTables::GetFont(LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic)
{
    // The window table is searched before the shared one; there is no default fallback, so no
    // match gives null.
    for (const bool bShared : {false, true}) {
        const TFontInfo* pFontInfo =
            FindFont(Table(bShared).m_CustomFonts, pStrFontName, nSize, bBold, bUnderline, bItalic);
        if (pFontInfo != nullptr) return pFontInfo->hFont;
    }
    return nullptr;
}

// Only the one table bShared selects is searched; -1 means the handle is not there.
int CResourceTables::GetFontIndex(HFONT hFont, bool bShared)
{
    const CStdStringPtrMap& table = Table(bShared).m_CustomFonts;
    const LPCTSTR key = FindFontKey(table, hFont);
    return key != nullptr ? EntryAt<TFontInfo>(table, key)->id : -1;
}

int CResourceTables::GetFontIndex(LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic,
                                  bool bShared)
{
    const TFontInfo* pFontInfo =
        FindFont(Table(bShared).m_CustomFonts, pStrFontName, nSize, bBold, bUnderline, bItalic);
    return pFontInfo != nullptr ? pFontInfo->id : -1;
}

void CResourceTables::RemoveFont(HFONT hFont, bool bShared)
{
    const LPCTSTR key = FindFontKey(Table(bShared).m_CustomFonts, hFont);
    // The key points into the table's storage, so it is copied before RemoveFontEntry removes that
    // entry.
    if (key != nullptr) RemoveFontEntry(Table(bShared).m_CustomFonts, CSkinString(key));
}

void CResourceTables::RemoveFont(int id, bool bShared)
{
    RemoveFontEntry(Table(bShared).m_CustomFonts, FontKey(id));
}

void CResourceTables::RemoveFontEntry(CStdStringPtrMap& table, const CSkinString& sKey)
{
    // Deletes the handle and the record before removing the key; a missing key does nothing.
    auto* pFontInfo = EntryAt<TFontInfo>(table, sKey);
    if (pFontInfo == nullptr) return;
    ReleaseFont(*pFontInfo);
    delete pFontInfo;
    table.Remove(sKey);
}

void CResourceTables::RemoveAllFonts(bool bShared)
{
    FreeFontTable(Table(bShared).m_CustomFonts);
}

void CResourceTables::FreeFontTable(CStdStringPtrMap& table)
{
    for (int i = 0; i < table.GetSize(); ++i) {
        auto* pFontInfo = EntryAt<TFontInfo>(table, table.GetAt(i));
        ReleaseFont(*pFontInfo);
        delete pFontInfo;
    }
    table.RemoveAll();
}

TFontInfo* CResourceTables::GetFontInfo(int id)
{
    // Negative ids go straight to the default font. Otherwise the window table is searched first,
    // and the match is measured before it is returned.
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

TFontInfo* CResourceTables::GetFontInfo(int iIndex, bool bShared)
{
    const CStdStringPtrMap& table = Table(bShared).m_CustomFonts;
    // Indexes by position for walks such as ResetDPIAssets; out-of-range positions give null, and
    // the record is not measured.
    const LPCTSTR key = table.GetAt(iIndex);
    return key != nullptr ? EntryAt<TFontInfo>(table, key) : nullptr;
}

TFontInfo* CResourceTables::GetFontInfo(HFONT hFont)
{
    // A handle found in neither table yields the default font rather than null.
    for (const bool bShared : {false, true}) {
        const CStdStringPtrMap& table = Table(bShared).m_CustomFonts;
        const LPCTSTR key = FindFontKey(table, hFont);
        if (key == nullptr) continue;
        auto* pFontInfo = EntryAt<TFontInfo>(table, key);
        MeasureFont(pFontInfo);
        return pFontInfo;
    }
    return GetDefaultFontInfo();
}

TFontInfo* CResourceTables::GetDefaultFontInfo()
{
    TFontInfo* pFontInfo = &m_ResInfo.m_DefaultFontInfo;
    // The window's default font counts only once SetDefaultFont has given it a name; otherwise the
    // shared record is used.
    if (pFontInfo->sFontName.IsEmpty()) pFontInfo = &s_SharedResInfo.m_DefaultFontInfo;
    // After Term the process's default font is made again on first use.
    if (pFontInfo->sFontName.IsEmpty()) InitSharedDefaults();
    MeasureFont(pFontInfo);
    return pFontInfo;
}

int CResourceTables::GetCustomFontCount(bool bShared) const
{
    return Table(bShared).m_CustomFonts.GetSize();
}

void CResourceTables::RebuildFont(TFontInfo* pFontInfo)
{
    if (pFontInfo == nullptr) return;
    // The old handle is passed to a CFontHandle while a replacement is made from the stored
    // unscaled size at the current DPI, with ClearType quality. Bold adds FW_BOLD to the stock
    // weight, as in SetDefaultFont.
    const CFontHandle hOldFont(pFontInfo->hFont);
    LOGFONTW lf = MakeLogFont(pFontInfo->sFontName, pFontInfo->iSize, pFontInfo->bUnderline, pFontInfo->bItalic);
    lf.lfQuality = CLEARTYPE_QUALITY;
    if (pFontInfo->bBold) lf.lfWeight += FW_BOLD;
    pFontInfo->hFont = ::CreateFontIndirectW(&lf);
    pFontInfo->tm = TEXTMETRICW{};
    if (m_window.GetPaintDC() != nullptr) MeasureFont(pFontInfo);
}

void CResourceTables::KeepSourcePixels(TImageInfo* pInfo)
{
    delete[] pInfo->pSrcBits;
    pInfo->pSrcBits = nullptr;
    if (pInfo->pBits == nullptr || pInfo->nX <= 0 || pInfo->nY <= 0) return;
    // Four bytes per pixel, so a 16x16 image keeps a 1024-byte copy. Any earlier copy is freed
    // first, and an image without pixels keeps none.
    const size_t nBytes = static_cast<size_t>(pInfo->nX) * static_cast<size_t>(pInfo->nY) * 4;
    pInfo->pSrcBits = new BYTE[nBytes];
    std::memcpy(pInfo->pSrcBits, pInfo->pBits, nBytes);
}

void CResourceTables::AdjustImage(TImageInfo* pInfo)
{
    short H = 0;
    short S = 0;
    short L = 0;
    // When no adjustment is active, CRenderEngine::AdjustImage copies the kept source back,
    // restoring the original pixels. Images with no kept source are not changed.
    const bool bUseHSL = CColorAdjustment::Get(&H, &S, &L);
    CRenderEngine::AdjustImage(bUseHSL, pInfo, H, S, L);
}

const TImageInfo* CResourceTables::GetImage(LPCTSTR bitmap)
{
    // The argument is a composed ImageKey; the window table is searched before the shared one.
    auto* pInfo = static_cast<TImageInfo*>(m_ResInfo.m_ImageHash.Find(bitmap));
    if (pInfo == nullptr) pInfo = static_cast<TImageInfo*>(s_SharedResInfo.m_ImageHash.Find(bitmap));
    return pInfo;
}

const TImageInfo* CResourceTables::GetImageEx(LPCTSTR bitmap, LPCTSTR type, DWORD mask, int width, int height,
                                              DWORD fillcolor, bool bUseHSL, HINSTANCE instance)
{
    if (bitmap == nullptr || *bitmap == L'\0') return nullptr;
    const CSkinString sKey = ImageKey(bitmap, width, height, fillcolor);
    const TImageInfo* pInfo = GetImage(sKey);
    if (pInfo != nullptr) return pInfo;
    // On a miss the image is loaded through AddImage, and the second lookup finds it in whichever
    // table AddTable chose, including the shared one when the force flag is set.
    if (AddImage(bitmap, type, mask, width, height, fillcolor, bUseHSL, false, instance) == nullptr) return nullptr;
    return GetImage(sKey);
}

const TImageInfo* CResourceTables::AddImage(LPCTSTR bitmap, LPCTSTR type, DWORD mask, int width, int height,
                                            DWORD fillcolor, bool bUseHSL, bool bShared, HINSTANCE instance)
{
    if (bitmap == nullptr || *bitmap == L'\0') return nullptr;
    const CSkinString sKey = ImageKey(bitmap, width, height, fillcolor);
    const bool bResource = type != nullptr && *type != L'\0';
    // A resource is named by its decimal id.
    if (bResource && !std::iswdigit(static_cast<wint_t>(bitmap[0]))) return nullptr;
    TImageInfo* pInfo =
        LoadImageInfo(bitmap, bResource ? type : nullptr, mask, width, height, fillcolor, &m_window, instance);
    if (pInfo == nullptr) return nullptr;
    pInfo->bUseHSL = bUseHSL;
    // The resource type and mask are stored so ReloadImageInfo can load the image again the same
    // way.
    pInfo->sResType = bResource ? type : L"";
    pInfo->dwMask = mask;
    // The source copy is taken before any colour adjustment, so each later adjustment starts from
    // the unadjusted pixels.
    if (bUseHSL) KeepSourcePixels(pInfo);
    if (CColorAdjustment::IsOn()) AdjustImage(pInfo);

    CStdStringPtrMap& table = AddTable(bShared).m_ImageHash;
    // An image already under the key is freed and removed before insertion, so adding the same key
    // replaces the old image.
    CRenderEngine::FreeImage(EntryAt<TImageInfo>(table, sKey));
    table.Remove(sKey);
    if (!table.Insert(sKey, pInfo)) {
        CRenderEngine::FreeImage(pInfo);
        return nullptr;
    }
    return pInfo;
}

const TImageInfo* CResourceTables::AddImage(LPCTSTR bitmap, HBITMAP hBitmap, int iWidth, int iHeight, bool bAlpha,
                                            bool bShared)
{
    // The key here is the name as given rather than an ImageKey; that equals the key GetImageEx
    // builds when no size or fill is given. No source pixels, resource type or colour adjustment
    // are recorded.
    if (bitmap == nullptr || *bitmap == L'\0' || hBitmap == nullptr || iWidth <= 0 || iHeight <= 0) return nullptr;
    auto* pInfo = new TImageInfo;
    pInfo->hBitmap = hBitmap;
    pInfo->nX = iWidth;
    pInfo->nY = iHeight;
    pInfo->bAlpha = bAlpha;
    // No existing entry is removed first. When Insert fails, the new record, which holds hBitmap,
    // goes to FreeImage.
    if (!AddTable(bShared).m_ImageHash.Insert(bitmap, pInfo)) {
        CRenderEngine::FreeImage(pInfo);
        return nullptr;
    }
    return pInfo;
}

const TImageInfo* CResourceTables::GetImageString(LPCTSTR pStrImage, LPCTSTR pStrModify)
{
    // sName starts as the whole text so a bare file name works. The modifiers are parsed second,
    // so their file, restype or mask override the first text's. Without size or fill the key is
    // the bare name.
    CSkinString sName(pStrImage);
    CSkinString sResType;
    DWORD dwMask = 0;
    ParseImageName(pStrImage, sName, sResType, dwMask);
    ParseImageName(pStrModify, sName, sResType, dwMask);
    return GetImageEx(sName, sResType, dwMask, 0, 0, 0, false, nullptr);
}

void CResourceTables::RemoveImage(LPCTSTR bitmap, bool bShared)
{
    // bitmap must be the full table key, including the size suffix ImageKey adds for sized images.
    CStdStringPtrMap& table = Table(bShared).m_ImageHash;
    auto* pInfo = EntryAt<TImageInfo>(table, bitmap);
    if (pInfo == nullptr) return;
    CRenderEngine::FreeImage(pInfo);
    table.Remove(bitmap);
}

void CResourceTables::RemoveAllImages(bool bShared)
{
    FreeImageTable(Table(bShared).m_ImageHash);
}

void CResourceTables::FreeImageTable(CStdStringPtrMap& table)
{
    for (int i = 0; i < table.GetSize(); ++i) {
        CRenderEngine::FreeImage(EntryAt<TImageInfo>(table, table.GetAt(i)));
    }
    table.RemoveAll();
}

TImageInfo* CResourceTables::ReloadImageInfo(LPCTSTR key, const TImageInfo& info, CRenderHost* pHost)
{
    // The image is reloaded as a resource only when a type was stored and the key starts with a
    // digit. It loads at its natural size with no fill colour and the default instance.
    const bool bResource = !info.sResType.IsEmpty() && std::iswdigit(static_cast<wint_t>(key[0]));
    return LoadImageInfo(key, bResource ? info.sResType.GetData() : nullptr, info.dwMask, 0, 0, 0, pHost, nullptr);
}

void CResourceTables::TakeOverImage(TImageInfo* pInfo, TImageInfo* pNew)
{
    // The existing record is kept, so pointers to it stay valid. Its old bitmap is unregistered
    // from CPixelTarget and given to a CBitmapHandle, and its pixels are freed before the new ones
    // are moved in.
    const CBitmapHandle hOldBitmap(pInfo->hBitmap);
    CPixelTarget::Unregister(hOldBitmap.Get());
    delete[] pInfo->pBits;
    pInfo->hBitmap = pNew->hBitmap;
    pInfo->pBits = pNew->pBits;
    pInfo->nX = pNew->nX;
    pInfo->nY = pNew->nY;
    pInfo->bAlpha = pNew->bAlpha;
    // Nulling these stops FreeImage from freeing the bitmap and pixels that now belong to pInfo.
    pNew->hBitmap = nullptr;
    pNew->pBits = nullptr;
    CRenderEngine::FreeImage(pNew);
    if (pInfo->bUseHSL) KeepSourcePixels(pInfo);
    if (CColorAdjustment::IsOn()) AdjustImage(pInfo);
}

void CResourceTables::ReloadImages()
{
    // Cached draw infos are dropped before the images are reloaded. The keys are taken beforehand
    // because failed reloads remove entries during the walk, and the root is then invalidated to
    // repaint.
    RemoveAllDrawInfos();
    CStdStringPtrMap& table = m_ResInfo.m_ImageHash;
    for (const CSkinString& sKey : KeysOf(table)) {
        auto* pInfo = EntryAt<TImageInfo>(table, sKey);
        TImageInfo* pNew = ReloadImageInfo(sKey, *pInfo, &m_window);
        if (pNew == nullptr) {
            CRenderEngine::FreeImage(pInfo);
            table.Remove(sKey);
        } else {
            TakeOverImage(pInfo, pNew);
        }
    }
    if (m_window.GetRoot() != nullptr) m_window.GetRoot()->Invalidate();
}

void CResourceTables::ReloadSharedImages()
{
    const CStdStringPtrMap& table = s_SharedResInfo.m_ImageHash;
    for (const CSkinString& sKey : KeysOf(table)) {
        auto* pInfo = EntryAt<TImageInfo>(table, sKey);
        TImageInfo* pNew = ReloadImageInfo(sKey, *pInfo, nullptr);
        // Shared images that fail to reload keep their old pixels, and no window is invalidated.
        if (pNew != nullptr) TakeOverImage(pInfo, pNew);
    }
}

void CResourceTables::AdjustImagesHSL()
{
    const CStdStringPtrMap& table = m_ResInfo.m_ImageHash;
    for (int i = 0; i < table.GetSize(); ++i) {
        // Each window image is adjusted again from its kept source, then the whole window is
        // repainted; the shared variant below does not invalidate.
        AdjustImage(EntryAt<TImageInfo>(table, table.GetAt(i)));
    }
    m_window.Invalidate();
}

void CResourceTables::AdjustSharedImagesHSL()
{
    const CStdStringPtrMap& table = s_SharedResInfo.m_ImageHash;
    for (int i = 0; i < table.GetSize(); ++i) {
        AdjustImage(EntryAt<TImageInfo>(table, table.GetAt(i)));
    }
}

void CResourceTables::AddDefaultAttributeList(LPCTSTR pStrControlName, LPCTSTR pStrControlAttrList, bool bShared)
{
    // Replaces, and frees, any list already stored for the control name.
    SetStringEntry(AddTable(bShared).m_AttrHash, pStrControlName, pStrControlAttrList);
}

LPCTSTR CResourceTables::GetDefaultAttributeList(LPCTSTR pStrControlName) const
{
    const auto* pList = static_cast<const CSkinString*>(m_ResInfo.m_AttrHash.Find(pStrControlName));
    if (pList == nullptr) pList = static_cast<const CSkinString*>(s_SharedResInfo.m_AttrHash.Find(pStrControlName));
    // The window table is checked before the shared one. The pointer stays valid only until that
    // entry is replaced or removed.
    return pList != nullptr ? pList->GetData() : nullptr;
}

bool CResourceTables::RemoveDefaultAttributeList(LPCTSTR pStrControlName, bool bShared)
{
    return RemoveStringEntry(Table(bShared).m_AttrHash, pStrControlName);
}

void CResourceTables::RemoveAllDefaultAttributeList(bool bShared)
{
    FreeStringTable(Table(bShared).m_AttrHash);
}

void CResourceTables::AddStyle(LPCTSTR pName, LPCTSTR pStyle, bool bShared)
{
    SetStringEntry(AddTable(bShared).m_StyleHash, pName, pStyle);
}

LPCTSTR CResourceTables::GetStyle(LPCTSTR pName) const
{
    const auto* pStyle = static_cast<const CSkinString*>(m_ResInfo.m_StyleHash.Find(pName));
    if (pStyle == nullptr) pStyle = static_cast<const CSkinString*>(s_SharedResInfo.m_StyleHash.Find(pName));
    return pStyle != nullptr ? pStyle->GetData() : nullptr;
}

const CStdStringPtrMap& CResourceTables::GetStyles(bool bShared) const
{
    return Table(bShared).m_StyleHash;
}

bool CResourceTables::RemoveStyle(LPCTSTR pName, bool bShared)
{
    // Returns true whether or not a style was removed.
    RemoveStringEntry(Table(bShared).m_StyleHash, pName);
    return true;
}

void CResourceTables::RemoveAllStyle(bool bShared)
{
    FreeStringTable(Table(bShared).m_StyleHash);
}

void CResourceTables::FreeStringTable(CStdStringPtrMap& table)
{
    for (int i = 0; i < table.GetSize(); ++i) {
        delete EntryAt<CSkinString>(table, table.GetAt(i));
    }
    table.RemoveAll();
}

TDrawInfo* CResourceTables::GetDrawInfo(LPCTSTR pStrImage, LPCTSTR pStrModify)
{
    CSkinString sKey(pStrImage);
    sKey += pStrModify;
    // The key joins both texts, so "a.png" with "dest='0,0,16,16'" is cached under their
    // concatenation. Each key is parsed once per window, and both texts empty give null. The
    // records are deleted by RemoveAllDrawInfos, so callers must not keep them across
    // ReloadImages, ResetDPIAssets or destruction.
    if (sKey.IsEmpty()) return nullptr;
    auto* pDrawInfo = static_cast<TDrawInfo*>(m_ResInfo.m_DrawInfoHash.Find(sKey));
    if (pDrawInfo != nullptr) return pDrawInfo;
    pDrawInfo = new TDrawInfo;
    pDrawInfo->Parse(pStrImage, pStrModify, &m_window);
    if (m_ResInfo.m_DrawInfoHash.Insert(sKey, pDrawInfo)) return pDrawInfo;
    delete pDrawInfo;
    return nullptr;
}

void CResourceTables::RemoveDrawInfo(LPCTSTR pStrImage, LPCTSTR pStrModify)
{
    CSkinString sKey(pStrImage);
    // Uses the same concatenated key as GetDrawInfo.
    sKey += pStrModify;
    auto* pDrawInfo = EntryAt<TDrawInfo>(m_ResInfo.m_DrawInfoHash, sKey);
    if (pDrawInfo == nullptr) return;
    delete pDrawInfo;
    m_ResInfo.m_DrawInfoHash.Remove(sKey);
}

void CResourceTables::RemoveAllDrawInfos()
{
    CStdStringPtrMap& table = m_ResInfo.m_DrawInfoHash;
    for (int i = 0; i < table.GetSize(); ++i) {
        delete EntryAt<TDrawInfo>(table, table.GetAt(i));
    }
    table.RemoveAll();
}

void CResourceTables::AddWindowCustomAttribute(LPCTSTR pstrName, LPCTSTR pstrAttr)
{
    if (pstrName == nullptr || *pstrName == L'\0' || pstrAttr == nullptr || *pstrAttr == L'\0') return;
    auto* pValue = new CSkinString(pstrAttr);
    // When Insert refuses the name, the new copy is freed and any value already stored stays.
    if (!m_mWindowCustomAttrHash.Insert(pstrName, pValue)) delete pValue;
}

LPCTSTR CResourceTables::GetWindowCustomAttribute(LPCTSTR pstrName) const
{
    if (pstrName == nullptr || *pstrName == L'\0') return nullptr;
    const auto* pValue = static_cast<const CSkinString*>(m_mWindowCustomAttrHash.Find(pstrName));
    return pValue != nullptr ? pValue->GetData() : nullptr;
}

bool CResourceTables::RemoveWindowCustomAttribute(LPCTSTR pstrName)
{
    return RemoveStringEntry(m_mWindowCustomAttrHash, pstrName);
}

void CResourceTables::RemoveAllWindowCustomAttribute()
{
    FreeStringTable(m_mWindowCustomAttrHash);
    m_mWindowCustomAttrHash.Resize(83);
}

void CResourceTables::ReleaseSharedResources()
{
    // Frees every shared table and the shared default font. The shared colours are kept, and
    // GetDefaultFontInfo rebuilds the default font on its next call.
    FreeImageTable(s_SharedResInfo.m_ImageHash);
    FreeFontTable(s_SharedResInfo.m_CustomFonts);
    ReleaseFont(s_SharedResInfo.m_DefaultFontInfo);
    FreeStringTable(s_SharedResInfo.m_AttrHash);
    FreeStringTable(s_SharedResInfo.m_StyleHash);
}

}  // namespace SkinUI
