/*
 * Opens files and addresses without this process's elevation. Open reads the token and either
 * calls ShellExecuteExW directly or, when elevated, enters a COM apartment and walks from the
 * shell's window list to the desktop window, then its top-level browser, its active view, the
 * view's background object and that object's Application. It then calls the shell object's
 * ShellExecute. Each step reports through TResult: the route says who started the program, and the
 * step names the first call that gave no usable answer. Before starting the program, the shell's
 * process is allowed to take the foreground.
 */
#include "UnelevatedShell.h"

#include "base/Handles.h"

#include <exdisp.h>
#include <shellapi.h>
#include <shldisp.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <cwchar>

namespace {

using TResult = CUnelevatedShell::TResult;
using ERoute = CUnelevatedShell::ERoute;

// The service of the shell's top-level browser (SID_STopLevelBrowser). Spelled out, as the window list's
// class comes from its declaration: a reference into MinGW's GUID library would pull in its identifiers
// of the accessibility interfaces, which clash with the accessibility library's own.
constexpr GUID kTopLevelBrowserService = {0x4c96be40, 0x915c, 0x11cf, {0x99, 0xd3, 0x00, 0xaa, 0x00, 0x4a, 0xe8, 0x37}};

using SkinUI::CBstr;
using SkinUI::CComPointer;

// Joins this thread to a single-threaded apartment for its lifetime, unless it is in one already.
class CComApartment {
public:
    // The CoInitializeEx result is kept so the destructor balances only a successful call.
    // S_FALSE, returned when the thread was already in an STA, also counts as successful.
    CComApartment() : m_hr(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
    ~CComApartment()
    {
        if (SUCCEEDED(m_hr)) ::CoUninitialize();
    }
    CComApartment(const CComApartment&) = delete;
    CComApartment& operator=(const CComApartment&) = delete;

    // A thread already in the multithreaded apartment can use COM as well.
    bool Usable() const { return SUCCEEDED(m_hr) || m_hr == RPC_E_CHANGED_MODE; }
    HRESULT Result() const { return m_hr; }

private:
    const HRESULT m_hr;
};

TResult Refusal(const char* pszStep, HRESULT hr)
{
    // A step that ended without a failing code (S_FALSE, or a null object) is still reported as
    // E_FAIL, so a refusal never carries a success code.
    return {ERoute::Refused, FAILED(hr) ? hr : E_FAIL, pszStep};
}

// A text variant that borrows the caller's string.
VARIANT TextVariant(BSTR bstr)
{
    // The variant is never cleared here. The caller's CBstr still owns the string, so the variant
    // must not outlive it or be passed to VariantClear.
    VARIANT value;
    ::VariantInit(&value);
    V_VT(&value) = VT_BSTR;
    V_BSTR(&value) = bstr;
    return value;
}

// The automation object of the shell that shows the desktop, and that shell's process; a refusal
// names the step with no answer.
TResult FindDesktopShell(const CLSID& clsidShellWindows, CComPointer<IShellDispatch2>& pShell, DWORD& dwShellProcess)
{
    CComPointer<IShellWindows> pWindows;
    // CLSCTX_LOCAL_SERVER asks for the window list served out of process, so the objects reached
    // from it are served there, not in this elevated process.
    HRESULT hr = ::CoCreateInstance(clsidShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_PPV_ARGS(pWindows.Put()));
    if (FAILED(hr)) return Refusal("shell windows", hr);

    VARIANT location;
    ::VariantInit(&location);
    V_VT(&location) = VT_I4;
    // CSIDL_DESKTOP selects the desktop window from the list; root stays VT_EMPTY.
    V_I4(&location) = CSIDL_DESKTOP;
    VARIANT root;
    ::VariantInit(&root);
    long lWindow = 0;
    CComPointer<IDispatch> pDesktop;
    // SWFO_NEEDDISPATCH asks for the window's IDispatch as well as its handle, which comes back in
    // lWindow.
    hr = pWindows.Get()->FindWindowSW(&location, &root, SWC_DESKTOP, &lWindow, SWFO_NEEDDISPATCH, pDesktop.Put());
    // S_FALSE: there is no desktop window.
    if (hr != S_OK || !pDesktop) return Refusal("desktop window", hr);

    CComPointer<IServiceProvider> pServices;
    CComPointer<IShellBrowser> pBrowser;
    // The desktop's dispatch object offers the top-level browser as a service; that browser hosts
    // the desktop's view.
    if (FAILED(hr = pDesktop.Get()->QueryInterface(IID_PPV_ARGS(pServices.Put()))) ||
        FAILED(hr = pServices.Get()->QueryService(kTopLevelBrowserService, IID_PPV_ARGS(pBrowser.Put())))) {
        return Refusal("desktop browser", hr);
    }
    CComPointer<IShellView> pView;
    CComPointer<IDispatch> pBackground;
    CComPointer<IShellFolderViewDual> pFolderView;
    // The active view's background item is the folder view's automation object, and its
    // Application is queried for the shell's IShellDispatch2.
    if (FAILED(hr = pBrowser.Get()->QueryActiveShellView(pView.Put())) ||
        FAILED(hr = pView.Get()->GetItemObject(SVGIO_BACKGROUND, IID_PPV_ARGS(pBackground.Put()))) ||
        FAILED(hr = pBackground.Get()->QueryInterface(IID_PPV_ARGS(pFolderView.Put())))) {
        return Refusal("desktop view", hr);
    }
    CComPointer<IDispatch> pApplication;
    if (FAILED(hr = pFolderView.Get()->get_Application(pApplication.Put())) || !pApplication ||
        FAILED(hr = pApplication.Get()->QueryInterface(IID_PPV_ARGS(pShell.Put())))) {
        return Refusal("shell application", hr);
    }
    // This starts at 0, and OpenThroughDesktopShell grants the foreground only for a nonzero
    // process id.
    dwShellProcess = 0;
    ::GetWindowThreadProcessId(static_cast<HWND>(LongToHandle(lWindow)), &dwShellProcess);
    return {ERoute::DesktopShell, S_OK, nullptr};
}

bool IsAddressCharacter(wchar_t ch)
{
    // Accepts printable ASCII from '!' to '~' except the listed characters. For example, a space
    // (0x20) or 'é' fails, while '%' passes, so percent escapes stay allowed.
    return ch > L' ' && ch < 0x7F && std::wcschr(L"\"<>\\^`{|}", ch) == nullptr;
}

}  // namespace

std::string CUnelevatedShell::TResult::Describe() const
{
    // The two started routes have fixed texts; every other route reports its HRESULT and step.
    switch (eRoute) {
        case ERoute::Plain:
            return "opened";
        case ERoute::DesktopShell:
            return "opened by the desktop shell";
        default:
            break;
    }
    char szLine[96] = {};
    // Example: a refusal at "desktop window" with E_FAIL reads "refused (desktop window:
    // 0x80004005)". A longer step name is cut to fit the 96-byte buffer.
    std::snprintf(szLine, sizeof(szLine), "%s (%s: 0x%08lX)", eRoute == ERoute::Refused ? "refused" : "failed",
                  pszStep != nullptr ? pszStep : "?", static_cast<unsigned long>(hr));
    return szLine;
}

CUnelevatedShell::CUnelevatedShell() : m_clsidShellWindows(__uuidof(ShellWindows)) {}

CUnelevatedShell::TResult CUnelevatedShell::Open(LPCWSTR pszFile, LPCWSTR pszParameters, LPCWSTR pszDirectory) const
{
    // An empty or null file name is refused with E_INVALIDARG before either route is tried.
    if (pszFile == nullptr || *pszFile == L'\0') return Refusal("file", E_INVALIDARG);
    // Elevation is read on every call and never cached.
    return IsElevated() ? OpenThroughDesktopShell(pszFile, pszParameters, pszDirectory)
                        : OpenPlainly(pszFile, pszParameters, pszDirectory);
}

CUnelevatedShell::TResult CUnelevatedShell::OpenWebPage(LPCWSTR pszAddress) const
{
    // Only an address that passes the check reaches Open, so a path or another scheme given here
    // is never opened.
    if (!IsWebAddress(pszAddress)) return Refusal("not a whole https address", E_INVALIDARG);
    return Open(pszAddress);
}

bool CUnelevatedShell::IsWebAddress(LPCWSTR pszAddress)
{
    constexpr wchar_t kScheme[] = L"https://";
    constexpr size_t nScheme = ARRAYSIZE(kScheme) - 1;
    if (pszAddress == nullptr || ::_wcsnicmp(pszAddress, kScheme, nScheme) != 0) return false;
    const LPCWSTR pszHost = pszAddress + nScheme;
    if (*pszHost == L'\0' || std::wcschr(L"/?#", *pszHost) != nullptr) return false;
    for (LPCWSTR p = pszHost; *p != L'\0'; ++p) {
        if (!IsAddressCharacter(*p)) return false;
    }
    return true;
}

bool CUnelevatedShell::IsElevated()
{
    SkinUI::CKernelHandle hToken;
    TOKEN_ELEVATION elevation = {};
    DWORD cbElevation = 0;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, hToken.Put()) ||
        !::GetTokenInformation(hToken.Get(), TokenElevation, &elevation, sizeof(elevation), &cbElevation)) {
        // A token that cannot be opened or read sends the call down the desktop-shell route, which
        // never starts anything with this process's token.
        return true;
    }
    return elevation.TokenIsElevated != 0;
}

CUnelevatedShell::TResult CUnelevatedShell::OpenPlainly(LPCWSTR pszFile, LPCWSTR pszParameters,
                                                        LPCWSTR pszDirectory) const
{
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    // The wizard may end right after this call: the shell finishes before returning.
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = pszFile;
    info.lpParameters = pszParameters;
    info.lpDirectory = pszDirectory;
    info.nShow = SW_SHOWNORMAL;
    // The Win32 error becomes an HRESULT, e.g. ERROR_FILE_NOT_FOUND (2) becomes 0x80070002. This
    // is the only place that gives the Failed route.
    if (!::ShellExecuteExW(&info)) return {ERoute::Failed, HRESULT_FROM_WIN32(::GetLastError()), "shell execute"};
    return {ERoute::Plain, S_OK, nullptr};
}

CUnelevatedShell::TResult CUnelevatedShell::OpenThroughDesktopShell(LPCWSTR pszFile, LPCWSTR pszParameters,
                                                                    LPCWSTR pszDirectory) const
{
    // The COM objects below are declared after the apartment, so they are destroyed before it
    // leaves.
    const CComApartment apartment;
    // A thread that can join no apartment stops here, and the COM error becomes the refusal.
    if (!apartment.Usable()) return Refusal("COM", apartment.Result());
    CComPointer<IShellDispatch2> pShell;
    DWORD dwShellProcess = 0;
    const TResult found = FindDesktopShell(m_clsidShellWindows, pShell, dwShellProcess);
    // A refusal from the search is passed on unchanged, with the step that refused.
    if (!found.Started()) return found;

    const CBstr file(::SysAllocString(pszFile));
    // Null parameters and a null directory become empty strings, because the shell's ShellExecute
    // takes them as text variants.
    const CBstr parameters(::SysAllocString(pszParameters != nullptr ? pszParameters : L""));
    const CBstr directory(::SysAllocString(pszDirectory != nullptr ? pszDirectory : L""));
    const CBstr verb(::SysAllocString(L"open"));
    // Any failed allocation refuses with E_OUTOFMEMORY before anything starts.
    if (!file || !parameters || !directory || !verb) return Refusal("shell execute", E_OUTOFMEMORY);
    VARIANT show;
    ::VariantInit(&show);
    V_VT(&show) = VT_I4;
    V_I4(&show) = SW_SHOWNORMAL;
    // The shell starts the program; let it come to the front over this window.
    if (dwShellProcess != 0) ::AllowSetForegroundWindow(dwShellProcess);
    const HRESULT hr = pShell.Get()->ShellExecute(file.Get(), TextVariant(parameters.Get()),
                                                  TextVariant(directory.Get()), TextVariant(verb.Get()), show);
    // A failure here is Refused, not Failed: this process is elevated, and nothing was started.
    if (FAILED(hr)) return Refusal("shell execute", hr);
    return {ERoute::DesktopShell, S_OK, nullptr};
}
