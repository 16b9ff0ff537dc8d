#include "MainFrame.h"

#include "InstallWorker.h"
#include "MsgWnd.h"
#include "SetupRunner.h"
#include "StartupProbe.h"
#include "TextConvert.h"
#include "UnelevatedShell.h"
#include "UsageReport.h"
#include "control/OptionUI.h"
#include "control/ProgressUI.h"
#include "resource.h"
#include "skin/LangManagerUI.h"

#include <curl/curl.h>
#include <shlobj.h>

using namespace SkinUI;

namespace {

constexpr wchar_t kLicencePath[] = L"/cn/license-agreement.html";
// How long the closing wizard waits for a run it ended, so that the run removes its folder.
constexpr DWORD kRunEndWaitMs = 10000;
constexpr wchar_t kFolderDialogTitle[] = L"从下面选文件夹目录:";

constexpr wchar_t kProductFile[] = L"Tarnwick.exe";

// Writes to the install log what was opened for the user and how; a hostile address's control
// characters become "?", so it cannot forge lines.
void LogLaunch(CInstallSession& session, const char* pszWhat, LPCWSTR pszTarget,
               const CUnelevatedShell::TResult& result)
{
    std::string strTarget = WideToUtf8(pszTarget);
    for (char& ch : strTarget) {
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) ch = '?';
    }
    // A launch happens whether or not a log can be written.
    static_cast<void>(session.OpenLog());
    session.Log().Write("launch: %s \"%s\": %s", pszWhat, strTarget.c_str(), result.Describe().c_str());
}

// True when the product folder of the folder text may be installed into; otherwise says why in a
// message box over hWnd and gives false.
bool AcceptsProductFolder(HWND hWnd, LPCWSTR pszFolderText)
{
    CPathBuffer installDir;
    std::string strWhy;
    if (!CInstallLocation::InstallDirFromText(pszFolderText, installDir) ||
        CInstallLocation::CheckProductFolder(installDir.Get(), strWhy))
        return true;
    const bool bChinese = CLangManagerUI::GetLangName() == L"chs";
    const std::wstring strText =
        std::wstring(bChinese ? L"无法安装到此文件夹：管理员以外的用户也能修改它，安装在其中的程序可能被替换。"
                                L"请选择其他文件夹。\n\n"
                              : L"Vexmora cannot be installed into this folder: users other than administrators "
                                L"can change it, so the programs installed there could be replaced. Please choose "
                                L"another folder.\n\n") +
        Utf8ToWide(strWhy.c_str());
    ::MessageBoxW(hWnd, strText.c_str(), L"Vexmora", MB_ICONWARNING);
    return false;
}

}  // namespace

CMainFrame::CMainFrame() : m_pSession(std::make_shared<CInstallSession>(BuiltInServiceConfig())) {}

CMainFrame::~CMainFrame()
{
    m_pSession->DetachWindow();
    if (!m_pSession->WaitForRuns(kRunEndWaitMs))
        m_pSession->Log().Write("close: a run was still going %lu ms after the wizard closed", kRunEndWaitMs);
    // A worker still running keeps using libcurl; the process ends soon anyway.
    if (m_bNetworkReady && m_pSession.use_count() == 1) curl_global_cleanup();
}

void CMainFrame::OnSkinBuildFailed()
{
    ::MessageBoxW(nullptr, L"加载资源文件失败", L"SkinUI", MB_ICONERROR);
    ::ExitProcess(1);
}

LRESULT CMainFrame::OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
{
    StartupProbe::Mark("native-window");
    return CInstallerWindow::OnCreate(uMsg, wParam, lParam, bHandled);
}

void CMainFrame::InitWindow()
{
    StartupProbe::Mark("skin");
    m_pSession->AttachWindow(m_hWnd);
    // The folder box shows where the installation goes by default: the system's folder for 32-bit programs.
    CPathBuffer installDir;
    CControlUI* pEdit = m_pm.FindControl(L"edit_Installdir");
    if (pEdit != nullptr && CInstallLocation::DefaultInstallDir(installDir)) {
        std::wstring strFolder = installDir.Get();
        strFolder.pop_back();
        pEdit->SetText(strFolder.c_str());
    }
    SetProgress(0);
    SetInstallState(INSTALL_STATE_START);
}

LRESULT CMainFrame::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_START_BACKGROUND) {
        // The taskbar's icon, like the network, waits for the first picture.
        SetIcon(IDI_APP);
        StartBackgroundWork();
        return 0;
    }
    const LRESULT lRes = CInstallerWindow::HandleMessage(uMsg, wParam, lParam);
    if (uMsg == WM_PAINT && !m_bFirstPaintDone) {
        m_bFirstPaintDone = true;
        StartupProbe::Mark("first-paint");
        // Posted, so it runs once this paint is on the screen.
        PostMessageW(WM_START_BACKGROUND);
    }
    return lRes;
}

void CMainFrame::InitNetwork()
{
    if (m_bNetworkReady) return;
    m_bNetworkReady = true;
    curl_global_init(CURL_GLOBAL_ALL);
}

void CMainFrame::StartBackgroundWork()
{
    if (m_bBackgroundStarted) return;
    m_bBackgroundStarted = true;
    InitNetwork();
    CInstallSession::StartAddressQuery(m_pSession);
    StartReportThread();
}

void CMainFrame::Notify(TNotifyUI& msg)
{
    CUIFrameWnd::Notify(msg);
}

void CMainFrame::OnNotifyClick(TNotifyUI& msg)
{
    if (msg.pSource == nullptr) return;
    const CSkinString sName = msg.pSource->GetName();
    if (sName == L"btn_Close") {
        if (CMsgWnd::ShowConfirmWindow(m_hWnd, L"", L"") != 1) return;
        ReportAbort();
        // Destroyed once this notification is over: destroying now would free the button that is
        // still reporting its click.
        PostMessageW(WM_CLOSE);
    } else if (sName == L"btn_Install") {
        const CControlUI* pEdit = m_pm.FindControl(L"edit_Installdir");
        if (pEdit != nullptr && !AcceptsProductFolder(m_hWnd, pEdit->GetText().GetData())) return;
        StartInstallFrom(L"page_home");
    } else if (sName == L"opt_User") {
        OnConsentChanged();
    } else if (sName == L"btn_User") {
        OpenLicence();
    } else if (sName == L"btn_Alter") {
        ChooseInstallFolder();
    } else if (sName == L"btn_Reinstall") {
        StartInstallFrom(L"page_fail");
    } else if (sName == L"btn_OfflinePatch" || sName == L"btn_Offline") {
        OpenOfflinePackage();
    } else if (sName == L"btn_Run") {
        RunProduct();
    }
}

void CMainFrame::StartInstallFrom(LPCTSTR pstrPage)
{
    StartBackgroundWork();
    if (CControlUI* pHide = m_pm.FindControl(pstrPage)) pHide->SetVisible(false);
    CControlUI* pShow = m_pm.FindControl(L"page_install");
    if (pShow == nullptr) return;
    pShow->SetVisible(true);
    SetProgress(0);
    // The run goes on without a log; the worker notes the failure once more where it can.
    static_cast<void>(m_pSession->OpenLog());
    LogPageShown(L"page_install");
    StartInstallThread();
}

LRESULT CMainFrame::OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
{
    if (GET_SC_WPARAM(wParam) != SC_CLOSE) return CUIFrameWnd::OnSysCommand(uMsg, wParam, lParam, bHandled);
    if (GetInstallState() != INSTALL_STATE_DONE) {
        // The installation may complete while the question is open; then the window stays.
        if (CMsgWnd::ShowConfirmWindow(m_hWnd, L"", L"") != 1 || GetInstallState() == INSTALL_STATE_DONE) return 0;
        ReportAbort();
    }
    ::PostQuitMessage(0);
    return 0;
}

LRESULT CMainFrame::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
{
    switch (uMsg) {
        case CInstallSession::WM_INSTALL_PROGRESS:
            SetProgress(m_pSession->TakeProgress());
            return 0;
        case CInstallSession::WM_INSTALL_FINISHED:
            OnInstallFinished(wParam != 0);
            return 0;
        default:
            return CUIFrameWnd::HandleCustomMessage(uMsg, wParam, lParam, bHandled);
    }
}

void CMainFrame::OnFinalMessage(HWND hWnd)
{
    m_pSession->DetachWindow();
    CUIFrameWnd::OnFinalMessage(hWnd);
    ::PostQuitMessage(0);
}

void CMainFrame::SetProgress(int nPercent)
{
    if (auto* pProgress = dynamic_cast<CProgressUI*>(m_pm.FindControl(L"pro_Percent"))) {
        pProgress->SetStretchForeImage(false);
        pProgress->SetValue(nPercent);
    }
    if (CControlUI* pLabel = m_pm.FindControl(L"lb_Percent")) {
        CSkinString sText;
        sText.Format(L"%d%%", nPercent);
        pLabel->SetText(sText.GetData());
    }
}

void CMainFrame::StartInstallThread()
{
    CPathBuffer folderText;
    if (CControlUI* pEdit = m_pm.FindControl(L"edit_Installdir")) {
        if (!folderText.Assign(pEdit->GetText().GetData())) folderText.Clear();
    }
    CInstallWorker::Start(m_pSession, folderText);
}

void CMainFrame::StartReportThread()
{
    CInstallWorker::StartReport(m_pSession);
}

void CMainFrame::ReportAbort()
{
    SetInstallState(INSTALL_STATE_USERABORT);
    InitNetwork();
    CStepError error;
    const bool bSent = CUsageReport(m_pSession->GetConfig()).ReportUsage([this] { return GetInstallState(); }, &error);
    // The wizard is closing: the log, when a run opened one, is all that can tell of a lost report.
    if (!bSent) m_pSession->Log().Write("report: the abort was not sent: %s", error.Describe().c_str());
}

void CMainFrame::OnInstallFinished(bool bDone)
{
    if (CControlUI* pInstall = m_pm.FindControl(L"page_install")) pInstall->SetVisible(false);
    const LPCTSTR pstrPage = bDone ? L"page_finished" : L"page_fail";
    if (CControlUI* pPage = m_pm.FindControl(pstrPage)) pPage->SetVisible(true);
    LogPageShown(pstrPage);
}

void CMainFrame::LogPageShown(LPCTSTR pstrPage)
{
    m_pSession->Log().Write("page: %s shown", WideToUtf8(pstrPage).c_str());
}

void CMainFrame::OnConsentChanged()
{
    auto* pOption = dynamic_cast<COptionUI*>(m_pm.FindControl(L"opt_User"));
    const bool bAgreed = pOption == nullptr || pOption->IsSelected();
    if (CControlUI* pInstall = m_pm.FindControl(L"btn_Install")) pInstall->SetEnabled(bAgreed);
    if (CControlUI* pAlter = m_pm.FindControl(L"btn_Alter")) pAlter->SetEnabled(bAgreed);
}

void CMainFrame::OpenLicence()
{
    CSkinString sAddress = m_pSession->GetConfig().pszWebOrigin;
    sAddress += kLicencePath;
    LogLaunch(*m_pSession, "licence page", sAddress.GetData(), CUnelevatedShell().OpenWebPage(sAddress.GetData()));
}

void CMainFrame::ChooseInstallFolder()
{
    wchar_t szFolder[MAX_PATH] = {};
    const CSkinString sTitle = CLangManagerUI::GetString(1, kFolderDialogTitle);
    BROWSEINFOW info = {};
    info.pszDisplayName = szFolder;
    info.lpszTitle = sTitle.GetData();
    info.ulFlags = BIF_RETURNFSANCESTORS;
    const CCoTaskMemory<PIDLIST_ABSOLUTE> pItem(::SHBrowseForFolderW(&info));
    if (!pItem || !::SHGetPathFromIDListW(pItem.Get(), szFolder)) return;
    CControlUI* pEdit = m_pm.FindControl(L"edit_Installdir");
    if (pEdit == nullptr) return;
    CPathBuffer installDir;
    if (!CInstallLocation::InstallDirFromText(szFolder, installDir)) {
        const bool bChinese = CLangManagerUI::GetLangName() == L"chs";
        ::MessageBoxW(m_hWnd,
                      bChinese ? L"所选文件夹的路径太长，请选择一个较短的路径。"
                               : L"The path of the chosen folder is too long. Please choose a shorter one.",
                      L"Vexmora", MB_ICONWARNING);
        return;
    }
    if (!AcceptsProductFolder(m_hWnd, szFolder)) return;
    pEdit->SetText(szFolder);
}

void CMainFrame::RunProduct()
{
    // The product runs with the desktop user's rights, never with the installer's.
    const CPathBuffer installDir = m_pSession->GetInstallDir();
    const size_t nLength = installDir.Length();
    CPathBuffer product;
    const bool bNamed = nLength > 0 && product.Assign(installDir.Get()) &&
                        (installDir.Get()[nLength - 1] == L'\\' || product.Append(L"\\")) &&
                        product.Append(kProductFile);
    if (bNamed) {
        LogLaunch(*m_pSession, "product", product.Get(),
                  CUnelevatedShell().Open(product.Get(), nullptr, installDir.Get()));
    } else {
        const CUnelevatedShell::TResult noPath{CUnelevatedShell::ERoute::Refused, E_INVALIDARG, "product path"};
        LogLaunch(*m_pSession, "product", installDir.Get(), noPath);
    }
    Close(1);
}

void CMainFrame::OpenOfflinePackage()
{
    // The address came from the web service's reply.
    const CUrlBuffer& address = m_pSession->OfflineUrl();
    LogLaunch(*m_pSession, "offline package", address.Get(), CUnelevatedShell().OpenWebPage(address.Get()));
}
