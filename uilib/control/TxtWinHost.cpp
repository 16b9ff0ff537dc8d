/*
 * Implements the host side of the windowless rich text services for one CRichEditUI. It loads the
 * services library and creates an ITextServices instance that calls back through this object's
 * ITextHost methods. It answers those calls from its own state: character and paragraph formats,
 * client rectangle, extent, style bits and host flags. The control pushes changes in through
 * setters that store the value and, where needed, signal OnTxPropertyBitsChange. Painting, caret,
 * timer, capture, focus and scroll-bar callbacks are forwarded to the control's CControlHost and
 * scroll bars; those that reach the control check m_re first, because Detach clears it. Init must
 * run before any other call.
 */
#include "control/TxtWinHost.h"

#include "base/SystemVersion.h"
#include "control/ControlHost.h"
#include "control/RichEditUI.h"
#include "control/ScrollBarUI.h"
#include "render/RenderEngine.h"

#include <cwchar>
#include <utility>

namespace SkinUI {

namespace {

// MinGW declares these interface ids without defining them.
const IID kIidTextServices = {0x8d33f740, 0xcf58, 0x11ce, {0xa8, 0x9d, 0x00, 0xaa, 0x00, 0x6c, 0xad, 0xc5}};
const IID kIidTextHost = {0x13e670f4, 0x1a5a, 0x11cf, {0xab, 0xeb, 0x00, 0xaa, 0x00, 0xb6, 0x5e, 0xa1}};

// Character limit used when the control sets none, or a value of zero or less, both in Init and in
// LimitText.
constexpr LONG kDefaultMaxLength = 32767;
// HIMETRIC units (0.01 mm) per inch convert pixel extents, and twips per inch convert font
// heights.
constexpr LONG kHimetricPerInch = 2540;
constexpr LONG kTwipsPerInch = 1440;
// One default tab stop, half an inch.
constexpr LONG kDefaultTabStop = 720;  // twips

// The text services source chosen with SetTextServicesSource; empty means the system default.
WCHAR g_szLibrary[MAX_PATH] = {};
// Entry point name, at most 63 characters plus the terminator; empty means CreateTextServices.
char g_szEntryPoint[64] = {};

// Riched20 carries the text services from Windows 7 on; older systems have them in Msftedit.
LPCWSTR DefaultLibrary()
{
    return IsSystemVersionAtLeast(6, 1) ? L"Riched20.dll" : L"Msftedit.dll";
}

COLORREF ToColorRef(DWORD dwColor)
{
    // Swaps the lowest and third bytes and drops the top byte: 0xFF102030 becomes the COLORREF
    // 0x00302010.
    return RGB(GetBValue(dwColor), GetGValue(dwColor), GetRValue(dwColor));
}

// LOGPIXELSY (or X) of the DC; 96 without one.
int LogPixels(HDC hDC, int nIndex)
{
    // A null DC or a failed query falls back to 96, so the unit conversions never divide by zero.
    const int nPixels = hDC != nullptr ? ::GetDeviceCaps(hDC, nIndex) : 0;
    return nPixels > 0 ? nPixels : 96;
}

}  // namespace

CTxtWinHost::CTxtWinHost() = default;

CTxtWinHost::~CTxtWinHost()
{
    // Deactivates and releases the services before the host goes away.
    Detach();
}

void CTxtWinHost::SetTextServicesSource(LPCWSTR pstrLibrary, LPCSTR pstrEntryPoint)
{
    // Both buffers are cleared first, so a null argument restores the default for that part.
    // Longer names are truncated to fit. Only hosts created afterwards read the new values.
    g_szLibrary[0] = L'\0';
    g_szEntryPoint[0] = '\0';
    if (pstrLibrary != nullptr) ::lstrcpynW(g_szLibrary, pstrLibrary, MAX_PATH);
    if (pstrEntryPoint != nullptr) ::lstrcpynA(g_szEntryPoint, pstrEntryPoint, sizeof(g_szEntryPoint));
}

bool CTxtWinHost::Init(CRichEditUI* pRE, DWORD dwStyle, LPCTSTR pstrText)
{
    // The host begins with one reference, and Release deletes it when the count falls to zero.
    m_re = pRE;
    m_cRefs = 1;
    CControlHost* pManager = m_re->GetHost();

    m_cf.cbSize = sizeof(m_cf);
    // The mask tells the services which fields of m_cf carry values.
    m_cf.dwMask = CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_OFFSET | CFM_CHARSET | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE;
    LOGFONTW lf = {};
    // Without a host the LOGFONT stays zeroed, so the height comes out 0 and no effects are set.
    if (pManager != nullptr) ::GetObjectW(pManager->GetFont(m_re->GetFont()), sizeof(lf), &lf);
    ApplyLogFont(lf);
    m_cf.yOffset = 0;
    DWORD dwColor = m_re->GetTextColor();
    if (pManager != nullptr && pManager->IsLayered()) CRenderEngine::CheckAlphaColor(dwColor);
    m_cf.crTextColor = ToColorRef(dwColor);
    // Clearing CFE_AUTOCOLOR makes the services use crTextColor instead of the system text colour.
    m_cf.dwEffects &= ~CFE_AUTOCOLOR;

    m_pf.cbSize = sizeof(m_pf);
    m_pf.dwMask = PFM_ALL;
    m_pf.wAlignment = PFA_LEFT;
    // A single tab stop at the default distance.
    m_pf.cTabCount = 1;
    m_pf.rgxTabs[0] = kDefaultTabStop;

    m_dwStyle = dwStyle;
    SetFlag(HOST_RICHTEXT, m_re->IsRich());
    m_lMaxLength = m_re->GetLimitText() > 0 ? m_re->GetLimitText() : kDefaultMaxLength;
    // Wrapping is on unless the style asks for either kind of horizontal scrolling.
    SetFlag(HOST_WORDWRAP, (dwStyle & (WS_HSCROLL | ES_AUTOHSCROLL)) == 0);
    // ES_CENTER is tested first, so a style with both the centre and right bits centres the text.
    if ((dwStyle & ES_CENTER) != 0) {
        m_pf.wAlignment = PFA_CENTER;
    } else if ((dwStyle & ES_RIGHT) != 0) {
        m_pf.wAlignment = PFA_RIGHT;
    }
    SetFlag(HOST_INPLACEACTIVE, true);

    // The text is set only once the services exist, and a null text becomes empty. Failure at
    // either step returns false.
    if (!CreateServices()) return false;
    return SUCCEEDED(m_pServ->TxSetText(pstrText != nullptr ? pstrText : L""));
}

bool CTxtWinHost::CreateServices()
{
    const LPCWSTR pstrLibrary = g_szLibrary[0] != L'\0' ? g_szLibrary : DefaultLibrary();
    const LPCSTR pstrEntryPoint = g_szEntryPoint[0] != '\0' ? g_szEntryPoint : "CreateTextServices";
    // Only the system folder is searched: a library of that name next to the program is never loaded.
    m_hLibrary.Reset(::LoadLibraryExW(pstrLibrary, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
    if (!m_hLibrary) return false;
    // FARPROC goes through void* to reach the creation function's type.
    const auto pfnCreate = reinterpret_cast<PCreateTextServices>(
        reinterpret_cast<void*>(::GetProcAddress(m_hLibrary.Get(), pstrEntryPoint)));
    if (pfnCreate == nullptr) return false;
    CComPointer<IUnknown> pUnknown;
    // This host is passed as the ITextHost the services call back. The outer unknown is null, so
    // nothing is aggregated.
    if (FAILED(pfnCreate(nullptr, this, pUnknown.Put())) || !pUnknown) return false;
    // On failure m_pServ is reset, so IsValid reports false and every later call that checks
    // m_pServ does nothing.
    if (FAILED(pUnknown->QueryInterface(kIidTextServices, reinterpret_cast<void**>(m_pServ.Put())))) m_pServ.Reset();
    return m_pServ.IsValid();
}

void CTxtWinHost::Detach()
{
    if (m_pServ) {
        m_pServ->OnTxInPlaceDeactivate();
        // Taken out first: the text services may call back into the host while they are released.
        const CComPointer<ITextServices> pServ(std::move(m_pServ));
    }
    // m_re is cleared only after the release, so callbacks made during it still find the control.
    // After this, callbacks that need the control do nothing.
    m_re = nullptr;
}

ITextServices* CTxtWinHost::GetTextServices() const
{
    return m_pServ.Get();
}

HWND CTxtWinHost::GetPaintWindow() const
{
    if (m_re == nullptr || m_re->GetHost() == nullptr) return nullptr;
    return m_re->GetHost()->GetPaintWindow();
}

void CTxtWinHost::ApplyLogFont(const LOGFONTW& lf)
{
    const HDC hDC = TxGetDC();
    // Pixels to twips, with a negative lfHeight giving a positive size: -16 at 96 DPI gives 16 *
    // 1440 / 96 = 240 twips.
    m_cf.yHeight = lf.lfHeight * -kTwipsPerInch / LogPixels(hDC, LOGPIXELSY);
    // Weights from FW_BOLD up count as bold. Each effect is set or cleared, so applying a new font
    // replaces the previous effects.
    if (lf.lfWeight >= FW_BOLD) {
        m_cf.dwEffects |= CFE_BOLD;
    } else {
        m_cf.dwEffects &= ~CFE_BOLD;
    }
    if (lf.lfItalic != 0) {
        m_cf.dwEffects |= CFE_ITALIC;
    } else {
        m_cf.dwEffects &= ~CFE_ITALIC;
    }
    if (lf.lfUnderline != 0) {
        m_cf.dwEffects |= CFE_UNDERLINE;
    } else {
        m_cf.dwEffects &= ~CFE_UNDERLINE;
    }
    m_cf.bCharSet = lf.lfCharSet;
    m_cf.bPitchAndFamily = lf.lfPitchAndFamily;
    ::lstrcpynW(m_cf.szFaceName, lf.lfFaceName, LF_FACESIZE);
}

void CTxtWinHost::SignalPropertyChange(DWORD dwMask, DWORD dwBits)
{
    // Before CreateServices succeeds nothing is signalled; the stored value is read later when the
    // services query the host.
    if (m_pServ) m_pServ->OnTxPropertyBitsChange(dwMask, dwBits);
}

void CTxtWinHost::SetFlag(DWORD dwFlag, bool bSet)
{
    m_dwFlags = bSet ? (m_dwFlags | dwFlag) : (m_dwFlags & ~dwFlag);
}

bool CTxtWinHost::HasFlag(DWORD dwFlag) const
{
    return (m_dwFlags & dwFlag) != 0;
}

void CTxtWinHost::SetClientRect(const RECT& rc)
{
    m_rcClient = rc;
    const HDC hDC = TxGetDC();
    // Pixels to HIMETRIC with rounding: 200 px at 96 DPI gives MulDiv(200, 2540, 96) = 5292.
    m_sizelExtent.cx = ::MulDiv(rc.right - rc.left, kHimetricPerInch, LogPixels(hDC, LOGPIXELSX));
    m_sizelExtent.cy = ::MulDiv(rc.bottom - rc.top, kHimetricPerInch, LogPixels(hDC, LOGPIXELSY));
    // Asks the services to read the view geometry again, including the rectangle and extent just
    // stored.
    SignalPropertyChange(TXTBIT_VIEWINSETCHANGE, TXTBIT_VIEWINSETCHANGE);
}

const RECT& CTxtWinHost::GetClientRect() const
{
    return m_rcClient;
}

void CTxtWinHost::SetColor(DWORD dwColor)
{
    m_cf.crTextColor = ToColorRef(dwColor);
    SignalPropertyChange(TXTBIT_CHARFORMATCHANGE, TXTBIT_CHARFORMATCHANGE);
}

void CTxtWinHost::SetFont(HFONT hFont)
{
    // A null font changes nothing and signals nothing.
    if (hFont == nullptr) return;
    LOGFONTW lf = {};
    ::GetObjectW(hFont, sizeof(lf), &lf);
    ApplyLogFont(lf);
    SignalPropertyChange(TXTBIT_CHARFORMATCHANGE, TXTBIT_CHARFORMATCHANGE);
}

void CTxtWinHost::SetTransparent(bool bTransparent)
{
    SetFlag(HOST_TRANSPARENT, bTransparent);
    // Only the change is signalled; the services read the new style through TxGetBackStyle.
    SignalPropertyChange(TXTBIT_BACKSTYLECHANGE, 0);
}

void CTxtWinHost::SetReadOnly(bool bReadOnly)
{
    // Kept in m_dwStyle, so TxGetPropertyBits reports TXTBIT_READONLY from then on.
    m_dwStyle = bReadOnly ? (m_dwStyle | ES_READONLY) : (m_dwStyle & ~static_cast<DWORD>(ES_READONLY));
    SignalPropertyChange(TXTBIT_READONLY, bReadOnly ? TXTBIT_READONLY : 0);
}

void CTxtWinHost::SetRichTextFlag(bool bRich)
{
    SetFlag(HOST_RICHTEXT, bRich);
    SignalPropertyChange(TXTBIT_RICHTEXT, bRich ? TXTBIT_RICHTEXT : 0);
}

void CTxtWinHost::SetWordWrap(bool bWordWrap)
{
    SignalPropertyChange(TXTBIT_WORDWRAP, bWordWrap ? TXTBIT_WORDWRAP : 0);
}

void CTxtWinHost::LimitText(LONG nChars)
{
    // A limit of zero or less falls back to the default.
    m_lMaxLength = nChars > 0 ? nChars : kDefaultMaxLength;
    SignalPropertyChange(TXTBIT_MAXLENGTHCHANGE, TXTBIT_MAXLENGTHCHANGE);
}

LONG CTxtWinHost::GetMaxLength() const
{
    return m_lMaxLength;
}

void CTxtWinHost::SetParaFormatOffset(LONG lOffset)
{
    // The first line starts at lOffset, and the following lines, offset by -lOffset from it, start
    // at 0. No change is signalled.
    m_pf.dxStartIndent = lOffset;
    m_pf.dxOffset = -lOffset;
}

void CTxtWinHost::SetCharFormat(const CHARFORMAT2W& cf)
{
    m_cf = cf;
}

const CHARFORMAT2W& CTxtWinHost::GetCharFormat() const
{
    return m_cf;
}

bool CTxtWinHost::DoSetActive()
{
    // The flag is set first and withdrawn if the services are missing or refuse, so it matches the
    // outcome.
    SetFlag(HOST_INPLACEACTIVE, true);
    if (!m_pServ || FAILED(m_pServ->OnTxInPlaceActivate(nullptr))) {
        SetFlag(HOST_INPLACEACTIVE, false);
        return false;
    }
    return true;
}

bool CTxtWinHost::DoSetCursor(POINT pt)
{
    if (!m_pServ || !::PtInRect(&m_rcClient, pt)) return false;
    // While in place active the services use their own client rectangle, so none is passed.
    const RECT* pRect = HasFlag(HOST_INPLACEACTIVE) ? nullptr : &m_rcClient;
    m_pServ->OnTxSetCursor(DVASPECT_CONTENT, -1, nullptr, nullptr, TxGetDC(), nullptr, pRect, pt.x, pt.y);
    return true;
}

void CTxtWinHost::NeedFreshCaret()
{
    // Read by TxSetCaretPos, which then invalidates the old caret spot once.
    SetFlag(HOST_NEEDFRESHCARET, true);
}

bool CTxtWinHost::IsCaptured() const
{
    return HasFlag(HOST_CAPTURED);
}

bool CTxtWinHost::IsShowCaret() const
{
    return HasFlag(HOST_SHOWCARET);
}

INT CTxtWinHost::GetCaretWidth() const
{
    return m_iCaretWidth;
}

INT CTxtWinHost::GetCaretHeight() const
{
    return m_iCaretHeight;
}

// Only IUnknown and ITextHost are answered, both with the ITextHost base. On refusal the out
// pointer is cleared.
HRESULT CTxtWinHost::QueryInterface(REFIID riid, void** ppvObject) noexcept
{
    if (ppvObject == nullptr) return E_POINTER;
    if (::IsEqualIID(riid, IID_IUnknown) || ::IsEqualIID(riid, kIidTextHost)) {
        AddRef();
        *ppvObject = static_cast<ITextHost*>(this);
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

ULONG CTxtWinHost::AddRef() noexcept
{
    return ++m_cRefs;
}

ULONG CTxtWinHost::Release() noexcept
{
    const ULONG cRefs = --m_cRefs;
    // Nothing may touch members after this, since the object may be gone.
    if (cRefs == 0) delete this;
    return cRefs;
}

HDC CTxtWinHost::TxGetDC() noexcept
{
    if (m_re == nullptr || m_re->GetHost() == nullptr) return nullptr;
    return m_re->GetHost()->GetPaintDC();
}

INT CTxtWinHost::TxReleaseDC(HDC /*hdc*/) noexcept
{
    // The DC from TxGetDC belongs to the control host, so nothing is released here.
    return 1;
}

void CTxtWinHost::ShowBar(bool bVertical, bool bShow)
{
    if (m_re == nullptr) return;
    CScrollBarUI* pBar = bVertical ? m_re->GetVerticalScrollBar() : m_re->GetHorizontalScrollBar();
    if (pBar != nullptr) pBar->SetVisible(bShow);
}

BOOL CTxtWinHost::TxShowScrollBar(INT fnBar, BOOL fShow) noexcept
{
    const bool bShow = fShow == 1;
    // SB_BOTH passes both tests and updates both bars.
    if (fnBar == SB_VERT || fnBar == SB_BOTH) ShowBar(true, bShow);
    if (fnBar == SB_HORZ || fnBar == SB_BOTH) ShowBar(false, bShow);
    return TRUE;
}

BOOL CTxtWinHost::TxEnableScrollBar(INT fuSBFlags, INT fuArrowflags) noexcept
{
    if (m_re == nullptr) return TRUE;
    // A bar stays visible unless both of its arrows are disabled.
    const bool bShow = fuArrowflags != ESB_DISABLE_BOTH;
    if (fuSBFlags == SB_VERT) {
        // Both axes are passed on each call, so the other axis stays enabled only where the
        // control already has a bar.
        m_re->EnableScrollBar(true, m_re->GetHorizontalScrollBar() != nullptr);
        ShowBar(true, bShow);
    } else if (fuSBFlags == SB_HORZ) {
        m_re->EnableScrollBar(m_re->GetVerticalScrollBar() != nullptr, true);
        ShowBar(false, bShow);
    } else if (fuSBFlags == SB_BOTH) {
        m_re->EnableScrollBar(true, true);
        ShowBar(true, bShow);
        ShowBar(false, bShow);
    }
    return TRUE;
}

BOOL CTxtWinHost::TxSetScrollRange(INT fnBar, LONG nMinPos, INT nMaxPos, BOOL /*fRedraw*/) noexcept
{
    if (m_re == nullptr) return TRUE;
    const bool bVertical = fnBar == SB_VERT;
    if (!bVertical && fnBar != SB_HORZ) return TRUE;
    CScrollBarUI* pBar = bVertical ? m_re->GetVerticalScrollBar() : m_re->GetHorizontalScrollBar();
    if (pBar == nullptr) return TRUE;
    // The services report the full content range. The bar gets only the part beyond the client
    // size: content 0..500 in a 200-pixel-high client gives 300. Zero or less hides the bar.
    const LONG lClient = bVertical ? m_rcClient.bottom - m_rcClient.top : m_rcClient.right - m_rcClient.left;
    const LONG lSpan = (nMaxPos - nMinPos) - lClient;
    if (lSpan <= 0) {
        pBar->SetVisible(false);
    } else {
        pBar->SetVisible(true);
        pBar->SetScrollRange(lSpan);
    }
    return TRUE;
}

BOOL CTxtWinHost::TxSetScrollPos(INT fnBar, INT nPos, BOOL /*fRedraw*/) noexcept
{
    if (m_re == nullptr) return TRUE;
    CScrollBarUI* pBar = nullptr;
    if (fnBar == SB_VERT) pBar = m_re->GetVerticalScrollBar();
    if (fnBar == SB_HORZ) pBar = m_re->GetHorizontalScrollBar();
    if (pBar != nullptr) pBar->SetScrollPos(nPos);
    return TRUE;
}

void CTxtWinHost::TxInvalidateRect(LPCRECT prc, BOOL /*fMode*/) noexcept
{
    if (m_re == nullptr || m_re->GetHost() == nullptr) return;
    // A null rectangle repaints the whole client rectangle.
    RECT rc = prc != nullptr ? *prc : m_rcClient;
    m_re->GetHost()->Invalidate(rc);
}

// The try block keeps exceptions from the control's handler from leaving a noexcept COM callback.
void CTxtWinHost::TxViewChange(BOOL /*fUpdate*/) noexcept
try {
    if (m_re != nullptr && m_re->OnTxViewChanged()) m_re->Invalidate();
} catch (...) {
    // The control repaints with its next change.
}

BOOL CTxtWinHost::TxCreateCaret(HBITMAP hbmp, INT xWidth, INT yHeight) noexcept
{
    // The size is stored so TxSetCaretPos can work out the caret's rectangle.
    m_iCaretWidth = xWidth;
    m_iCaretHeight = yHeight;
    return ::CreateCaret(GetPaintWindow(), hbmp, xWidth, yHeight);
}

BOOL CTxtWinHost::TxShowCaret(BOOL fShow) noexcept
{
    SetFlag(HOST_SHOWCARET, fShow != FALSE);
    // A read-only control never shows the caret, while HOST_SHOWCARET still records the request.
    const bool bHide = fShow == FALSE || (m_re != nullptr && m_re->IsReadOnly());
    return bHide ? ::HideCaret(GetPaintWindow()) : ::ShowCaret(GetPaintWindow());
}

BOOL CTxtWinHost::TxSetCaretPos(INT x, INT y) noexcept
{
    CControlHost* pManager = m_re != nullptr ? m_re->GetHost() : nullptr;
    if (pManager != nullptr) {
        POINT ptOld = {};
        ::GetCaretPos(&ptOld);
        // The old caret spot uses the size recorded at the previous move, since the caret may have
        // been recreated with another size since then.
        RECT rcOld = {ptOld.x, ptOld.y, ptOld.x + m_iCaretLastWidth, ptOld.y + m_iCaretLastHeight};
        // On a layered window both the old and the new caret spots are repainted on every move.
        // Otherwise only the old spot is, and only after NeedFreshCaret asked for it.
        if (pManager->IsLayered()) {
            pManager->Invalidate(rcOld);
            RECT rcNew = {x, y, x + m_iCaretWidth, y + m_iCaretHeight};
            pManager->Invalidate(rcNew);
        } else if (HasFlag(HOST_NEEDFRESHCARET)) {
            pManager->Invalidate(rcOld);
            SetFlag(HOST_NEEDFRESHCARET, false);
        }
    }
    // The current size is remembered for the next move's old rectangle.
    m_iCaretLastWidth = m_iCaretWidth;
    m_iCaretLastHeight = m_iCaretHeight;
    return ::SetCaretPos(x, y);
}

BOOL CTxtWinHost::TxSetTimer(UINT idTimer, UINT uTimeout) noexcept
{
    SetFlag(HOST_TIMER, true);
    if (m_re == nullptr || m_re->GetHost() == nullptr) return FALSE;
    return m_re->GetHost()->SetTimer(m_re, idTimer, uTimeout) ? TRUE : FALSE;
}

void CTxtWinHost::TxKillTimer(UINT idTimer) noexcept
{
    if (m_re != nullptr && m_re->GetHost() != nullptr) m_re->GetHost()->KillTimer(m_re, idTimer);
    SetFlag(HOST_TIMER, false);
}

void CTxtWinHost::TxScrollWindowEx(INT /*dx*/, INT /*dy*/, LPCRECT /*lprcScroll*/, LPCRECT /*lprcClip*/,
                                   HRGN /*hrgnUpdate*/, LPRECT /*lprcUpdate*/, UINT /*fuScroll*/) noexcept
{
}

void CTxtWinHost::TxSetCapture(BOOL fCapture) noexcept
{
    CControlHost* pManager = m_re != nullptr ? m_re->GetHost() : nullptr;
    if (pManager != nullptr) {
        if (fCapture != FALSE) {
            pManager->SetCapture();
        } else {
            pManager->ReleaseCapture();
        }
    }
    // The flag is recorded even without a host, and IsCaptured reads it.
    SetFlag(HOST_CAPTURED, fCapture != FALSE);
}

void CTxtWinHost::TxSetFocus() noexcept
try {
    if (m_re != nullptr) m_re->SetFocus();
} catch (...) {
    // Focus notifications reach the application's handlers; a failure there leaves the focus as it was.
}

void CTxtWinHost::TxSetCursor(HCURSOR hcur, BOOL /*fText*/) noexcept
{
    ::SetCursor(hcur);
}

BOOL CTxtWinHost::TxScreenToClient(LPPOINT lppt) noexcept
{
    return ::ScreenToClient(GetPaintWindow(), lppt);
}

BOOL CTxtWinHost::TxClientToScreen(LPPOINT lppt) noexcept
{
    return ::ClientToScreen(GetPaintWindow(), lppt);
}

HRESULT CTxtWinHost::TxActivate(LONG* /*plOldState*/) noexcept
{
    return S_OK;
}

HRESULT CTxtWinHost::TxDeactivate(LONG /*lNewState*/) noexcept
{
    return S_OK;
}

HRESULT CTxtWinHost::TxGetClientRect(LPRECT prc) noexcept
{
    *prc = m_rcClient;
    return S_OK;
}

// There is no inset, so the text uses the whole client rectangle.
HRESULT CTxtWinHost::TxGetViewInset(LPRECT prc) noexcept
{
    *prc = RECT{};
    return S_OK;
}

// CHARFORMAT2W begins with the CHARFORMATW fields, and its cbSize tells the services which size
// they received.
HRESULT CTxtWinHost::TxGetCharFormat(const CHARFORMATW** ppCF) noexcept
{
    *ppCF = reinterpret_cast<const CHARFORMATW*>(&m_cf);
    return S_OK;
}

HRESULT CTxtWinHost::TxGetParaFormat(const PARAFORMAT** ppPF) noexcept
{
    *ppPF = reinterpret_cast<const PARAFORMAT*>(&m_pf);
    return S_OK;
}

COLORREF CTxtWinHost::TxGetSysColor(int nIndex) noexcept
{
    return ::GetSysColor(nIndex);
}

HRESULT CTxtWinHost::TxGetBackStyle(TXTBACKSTYLE* pstyle) noexcept
{
    *pstyle = HasFlag(HOST_TRANSPARENT) ? TXTBACK_TRANSPARENT : TXTBACK_OPAQUE;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetMaxLength(DWORD* plength) noexcept
{
    *plength = static_cast<DWORD>(m_lMaxLength);
    return S_OK;
}

HRESULT CTxtWinHost::TxGetScrollBars(DWORD* pdwScrollBar) noexcept
{
    *pdwScrollBar = m_dwStyle & (WS_VSCROLL | WS_HSCROLL | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_DISABLENOSCROLL);
    return S_OK;
}

HRESULT CTxtWinHost::TxGetPasswordChar(TCHAR* pch) noexcept
{
    *pch = m_chPasswordChar;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetAcceleratorPos(LONG* pcp) noexcept
{
    *pcp = m_laccelpos;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetExtent(LPSIZEL lpExtent) noexcept
{
    *lpExtent = m_sizelExtent;
    return S_OK;
}

HRESULT CTxtWinHost::OnTxCharFormatChange(const CHARFORMATW* /*pcf*/) noexcept
{
    return S_OK;
}

HRESULT CTxtWinHost::OnTxParaFormatChange(const PARAFORMAT* /*ppf*/) noexcept
{
    return S_OK;
}

HRESULT CTxtWinHost::TxGetPropertyBits(DWORD dwMask, DWORD* pdwBits) noexcept
{
    DWORD dwProperties = 0;
    if (HasFlag(HOST_RICHTEXT)) dwProperties |= TXTBIT_RICHTEXT;
    if ((m_dwStyle & ES_MULTILINE) != 0) dwProperties |= TXTBIT_MULTILINE;
    if ((m_dwStyle & ES_READONLY) != 0) dwProperties |= TXTBIT_READONLY;
    if ((m_dwStyle & ES_PASSWORD) != 0) dwProperties |= TXTBIT_USEPASSWORD;
    // The selection hides when focus is lost unless the style has ES_NOHIDESEL.
    if ((m_dwStyle & ES_NOHIDESEL) == 0) dwProperties |= TXTBIT_HIDESELECTION;
    if (HasFlag(HOST_AUTOWORDSEL)) dwProperties |= TXTBIT_AUTOWORDSEL;
    if (HasFlag(HOST_WORDWRAP)) dwProperties |= TXTBIT_WORDWRAP;
    if (HasFlag(HOST_ALLOWBEEP)) dwProperties |= TXTBIT_ALLOWBEEP;
    if (HasFlag(HOST_SAVESEL)) dwProperties |= TXTBIT_SAVESELECTION;
    *pdwBits = dwProperties & dwMask;
    return S_OK;
}

HRESULT CTxtWinHost::TxNotify(DWORD iNotify, void* pv) noexcept
try {
    // A resize request keeps the client's top-left corner and takes the requested size: 0,0,300,40
    // on a client at 10,10 gives 10,10,310,50. The control never sees this notification.
    if (iNotify == EN_REQUESTRESIZE) {
        const REQRESIZE* pResize = static_cast<const REQRESIZE*>(pv);
        if (pResize != nullptr) {
            RECT rc = m_rcClient;
            rc.right = rc.left + (pResize->rc.right - pResize->rc.left);
            rc.bottom = rc.top + (pResize->rc.bottom - pResize->rc.top);
            SetClientRect(rc);
        }
        return S_OK;
    }
    // Every other notification goes to the control.
    if (m_re != nullptr) m_re->OnTxNotify(iNotify, pv);
    return S_OK;
} catch (...) {
    return E_FAIL;
}

HIMC CTxtWinHost::TxImmGetContext() noexcept
{
    // No input method context is provided.
    return nullptr;
}

void CTxtWinHost::TxImmReleaseContext(HIMC /*himc*/) noexcept {}

HRESULT CTxtWinHost::TxGetSelectionBarWidth(LONG* lSelBarWidth) noexcept
{
    *lSelBarWidth = m_lSelBarWidth;
    return S_OK;
}

}  // namespace SkinUI
