/*
 * Renders one window description off screen in a fixed order of steps. The constructor makes the
 * popup window and initialises the paint manager on it. OpenSkin sets the process-wide resource
 * source, and SetLanguage optionally switches the language. Build creates the tree through
 * CDialogBuilder with this object as callback, and Render paints and copies the manager's
 * off-screen bitmap. Each step records a reason through Fail and returns false, so the caller
 * chains the steps and stops at the first failure.
 */
#include "SkinPreview.h"

#include "control/ControlUI.h"
#include "skin/LangManagerUI.h"
#include "skin/LangPackageUI.h"

#include <memory>

using namespace SkinUI;

namespace {

constexpr wchar_t kWindowClass[] = L"VexmoraSkinPreview";
// A layered window's first layout asks for one more paint; more than a few means it never settles.
constexpr int kMaxPaints = 8;
// Distance kept between the window and the screens.
constexpr int kOffScreenGap = 64;

// The first call returns the buffer size including the terminator, and the second returns the
// length without it. Only a result shorter than the buffer counts as success; anything else falls
// back to the given path.
std::wstring FullPath(const std::wstring& sPath)
{
    const DWORD nLength = ::GetFullPathNameW(sPath.c_str(), 0, nullptr, nullptr);
    if (nLength == 0) return sPath;
    std::wstring sFull(nLength, L'\0');
    const DWORD nWritten = ::GetFullPathNameW(sPath.c_str(), nLength, &sFull[0], nullptr);
    sFull.resize(nWritten < nLength ? nWritten : 0);
    return sFull.empty() ? sPath : sFull;
}

// "MainFrame.xml" -> "MainFrame.lng", the name the language manager reads for a skin file.
std::wstring LanguageFileName(const std::wstring& sWindow)
{
    // Only the last dot is replaced, so "a.b.xml" becomes "a.b.lng". A name without a dot is
    // returned as it is.
    const size_t iDot = sWindow.rfind(L'.');
    return iDot == std::wstring::npos ? sWindow : sWindow.substr(0, iDot) + L".lng";
}

// "Lang\\English" -> "English".
std::wstring LastComponent(std::wstring sPath)
{
    while (!sPath.empty() && (sPath.back() == L'\\' || sPath.back() == L'/'))
        sPath.pop_back();
    const size_t iSlash = sPath.find_last_of(L"\\/");
    return iSlash == std::wstring::npos ? sPath : sPath.substr(iSlash + 1);
}

// Premultiplied BGRA back to straight RGBA.
void StoreLayeredPixel(DWORD dwPixel, BYTE* pOut)
{
    // Each channel is divided by alpha with rounding. With a = 128 and a stored 64, (64 * 255 +
    // 64) / 128 = 128. A fully transparent pixel becomes black, and results above 255 are clamped.
    const DWORD a = dwPixel >> 24;
    const DWORD rgb[3] = {(dwPixel >> 16) & 0xFF, (dwPixel >> 8) & 0xFF, dwPixel & 0xFF};
    for (int i = 0; i < 3; ++i) {
        const DWORD c = a == 0 ? 0 : (rgb[i] * 255 + a / 2) / a;
        pOut[i] = static_cast<BYTE>(c > 255 ? 255 : c);
    }
    pOut[3] = static_cast<BYTE>(a);
}

void StoreOpaquePixel(DWORD dwPixel, BYTE* pOut)
{
    // The pixel reads as 0xAARRGGBB, so shifts by 16, 8 and 0 give red, green and blue. Alpha is
    // forced to 255 whatever the surface holds.
    pOut[0] = static_cast<BYTE>(dwPixel >> 16);
    pOut[1] = static_cast<BYTE>(dwPixel >> 8);
    pOut[2] = static_cast<BYTE>(dwPixel);
    pOut[3] = 0xFF;
}

}  // namespace

CSkinPreview::CSkinPreview()
{
    const HINSTANCE hInstance = ::GetModuleHandleW(nullptr);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = WndProc;
    wc.hInstance = hInstance;
    wc.lpszClassName = kWindowClass;
    ::RegisterClassW(&wc);
    m_hWnd.Reset(::CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kWindowClass, L"", WS_POPUP, 0, 0, 1, 1,
                                   nullptr, nullptr, hInstance, nullptr));
    if (!m_hWnd) return;
    ::SetWindowLongPtrW(m_hWnd.Get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_pm.Init(m_hWnd.Get());
}

bool CSkinPreview::OpenSkin(const std::wstring& sSkin)
{
    const std::wstring sPath = FullPath(sSkin);
    const DWORD dwAttributes = ::GetFileAttributesW(sPath.c_str());
    if (dwAttributes == INVALID_FILE_ATTRIBUTES) return Fail(L"skin '" + sSkin + L"' does not exist");
    if ((dwAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        CPaintManagerUI::SetResourcePath(sPath.c_str());
        return true;
    }
    CPaintManagerUI::SetResourcePath(L"");
    CPaintManagerUI::SetResourceZip(sPath.c_str(), true);
    if (CPaintManagerUI::GetResourceZipHandle() == nullptr) {
        return Fail(L"skin '" + sSkin + L"' is neither a folder nor a readable ZIP archive");
    }
    return true;
}

bool CSkinPreview::SetLanguage(const std::wstring& sLangFolder, const std::wstring& sWindow)
{
    std::wstring sFolder = sLangFolder;
    while (!sFolder.empty() && (sFolder.back() == L'\\' || sFolder.back() == L'/'))
        sFolder.pop_back();
    const std::wstring sFile = sFolder + L"\\" + LanguageFileName(sWindow);
    CXmlDocumentUI doc;
    // The file is loaded here only as a check. A missing or unparsable file fails with the
    // loader's message before the language is switched.
    if (!LoadLanguageDocument(doc, STRINGorID(sFile.c_str()), nullptr)) {
        return Fail(L"language file '" + sFile + L"' cannot be loaded: " + doc.GetError());
    }
    // The language name is the folder's last component: "Lang\\English\\" becomes "English".
    CLangManagerUI::SetLanguage(sFolder.c_str(), LastComponent(sFolder).c_str());
    return true;
}

bool CSkinPreview::Build(const std::wstring& sWindow, int iDPI)
{
    if (!m_hWnd) return Fail(L"cannot create the off-screen window");
    // Fonts and the window size are scaled as they are made, so the scale comes first.
    m_pm.SetDPI(iDPI);
    CDialogBuilder builder;
    std::unique_ptr<CControlUI> pRoot(builder.Create(STRINGorID(sWindow.c_str()), nullptr, this, &m_pm));
    // Unknown elements are checked before the root is, because the builder still returns a tree
    // containing the CControlUI placeholders from CreateControl. Only the first unknown name is
    // reported.
    if (!m_aUnknownElements.empty()) {
        return Fail(L"window '" + sWindow + L"' uses the unknown element '" + m_aUnknownElements.front() + L"'");
    }
    if (pRoot == nullptr) {
        const std::wstring sReason = builder.GetError();
        return Fail(L"window '" + sWindow + L"' cannot be built: " +
                    (sReason.empty() ? std::wstring(L"it holds no control") : sReason));
    }
    const SIZE szInit = m_pm.GetInitSize();
    if (szInit.cx <= 0 || szInit.cy <= 0) return Fail(L"window '" + sWindow + L"' has no \"size\"");
    m_pm.GetShadow()->ShowShadow(false);
    // release() hands the tree to the manager. Until this point, the unique_ptr frees it on every
    // failing return.
    m_pm.AttachDialog(pRoot.release());
    return true;
}

bool CSkinPreview::SetVisibility(const std::vector<std::pair<std::wstring, bool>>& aVisibility)
{
    for (const auto& item : aVisibility) {
        CControlUI* const pControl = m_pm.FindControl(item.first.c_str());
        if (pControl == nullptr) return Fail(L"the window has no control named '" + item.first + L"'");
        pControl->SetVisible(item.second);
    }
    return true;
}

bool CSkinPreview::Render(TRgbaImage& image)
{
    if (!PaintUntilSettled()) return Fail(L"the window does not finish painting");
    // Fail runs only when the copy returns false, and Fail itself returns false, so the result
    // equals the copy's.
    return CopyOffscreen(image) || Fail(L"the window painted nothing");
}

CControlUI* CSkinPreview::CreateControl(LPCTSTR pstrClass)
{
    // A placeholder is returned instead of null, and the name is kept for Build to check.
    m_aUnknownElements.emplace_back(pstrClass);
    return new CControlUI;
}

LRESULT CALLBACK CSkinPreview::WndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    auto* const pThis = reinterpret_cast<CSkinPreview*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    LRESULT lRes = 0;
    if (pThis != nullptr && pThis->m_pm.MessageHandler(uMsg, wParam, lParam, lRes)) return lRes;
    return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

bool CSkinPreview::Fail(std::wstring sError)
{
    m_sError = std::move(sError);
    return false;
}

bool CSkinPreview::PaintUntilSettled()
{
    // A hidden window keeps no update region, so the manager would paint nothing: the window is shown,
    // without activation, beyond the top-left corner of every monitor.
    RECT rcWnd = {};
    ::GetWindowRect(m_hWnd.Get(), &rcWnd);
    // The window is moved left of and above the virtual screen's origin by its own size plus
    // kOffScreenGap. For example, a 300-pixel-wide window with a virtual left of 0 goes to x =
    // -364.
    const int x = ::GetSystemMetrics(SM_XVIRTUALSCREEN) - (rcWnd.right - rcWnd.left) - kOffScreenGap;
    const int y = ::GetSystemMetrics(SM_YVIRTUALSCREEN) - (rcWnd.bottom - rcWnd.top) - kOffScreenGap;
    ::SetWindowPos(m_hWnd.Get(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::ShowWindow(m_hWnd.Get(), SW_SHOWNOACTIVATE);
    ::InvalidateRect(m_hWnd.Get(), nullptr, FALSE);
    // Each round dispatches queued messages and returns as soon as no update region remains;
    // otherwise UpdateWindow sends WM_PAINT directly. kMaxPaints rounds without settling count as
    // failure.
    for (int i = 0; i < kMaxPaints; ++i) {
        DrainMessages();
        if (!::GetUpdateRect(m_hWnd.Get(), nullptr, FALSE)) return true;
        ::UpdateWindow(m_hWnd.Get());
    }
    return false;
}

void CSkinPreview::DrainMessages()
{
    MSG msg = {};
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

bool CSkinPreview::CopyOffscreen(TRgbaImage& image) const
{
    const HBITMAP hBitmap = m_pm.GetOffscreenBitmap();
    DIBSECTION dib = {};
    // GetObjectW fills a whole DIBSECTION only for a DIB section, which is the only kind of bitmap
    // with a bmBits pointer, so any other bitmap is rejected.
    if (hBitmap == nullptr || ::GetObjectW(hBitmap, sizeof(dib), &dib) != sizeof(dib) || dib.dsBm.bmBits == nullptr) {
        return false;
    }
    ::GdiFlush();
    const int cx = dib.dsBm.bmWidth;
    const int cy = dib.dsBm.bmHeight;
    const bool bLayered = m_pm.IsLayered();
    const auto* pBits = static_cast<const DWORD*>(dib.dsBm.bmBits);
    image.cx = cx;
    image.cy = cy;
    image.aPixels.assign(static_cast<size_t>(cx) * static_cast<size_t>(cy) * 4, 0);
    for (int y = 0; y < cy; ++y) {
        // The surface is bottom-up.
        const DWORD* pRow = pBits + static_cast<size_t>(cy - 1 - y) * static_cast<size_t>(cx);
        BYTE* pOut = &image.aPixels[static_cast<size_t>(y) * static_cast<size_t>(cx) * 4];
        for (int x = 0; x < cx; ++x, pOut += 4) {
            if (bLayered) {
                StoreLayeredPixel(pRow[x], pOut);
            } else {
                StoreOpaquePixel(pRow[x], pOut);
            }
        }
    }
    return true;
}
