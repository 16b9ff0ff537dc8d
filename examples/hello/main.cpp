// Hello: the smallest complete SkinUI program, written to be read from top to bottom.
//
// It shows a skinned window with a caption bar, a prompt, a name field, an option and two buttons.
// "Greet" writes a greeting below the buttons; "About" opens a second skinned window as a modal dialog.
// Nothing about the look is in this file: the skin folder (skin/) holds the two window descriptions and
// one folder of texts per language, and the build packs it into a ZIP archive inside the executable.
#include "control/ControlUI.h"
#include "control/OptionUI.h"
#include "manager/PaintManagerUI.h"
#include "skin/LangManagerUI.h"
#include "window/UIApplication.h"
#include "window/UIFrameWnd.h"

#include <cwchar>
#include <memory>

using namespace SkinUI;

namespace {

// Step 1: where the skin lives. hello.rc stores the packed skin folder as resource 100 of type
// "ZIPRES"; the application object reads every window description and text from there.
constexpr UINT kSkinResourceId = 100;
constexpr wchar_t kSkinResourceType[] = L"ZIPRES";

// Texts that are not on any control live in the language folder's StringTable.lng.
constexpr int kGreetingId = 1;  // "Hello, {name}!"
constexpr int kNobodyId = 2;    // used when the field is empty

// Step 2: a dialog. Every skinned window derives from CUIFrameWnd and names two things: the window
// class it registers and the skin file its controls are built from. "About.xml" has a button named
// "windowclosebtn", which CUIFrameWnd already knows: clicking it closes the window. The only button
// this class handles itself is "btn_Ok".
class CAboutWnd : public CUIFrameWnd {
public:
    // Shows the dialog over its owner, which stays disabled until the dialog is closed, and returns
    // the code the dialog was closed with.
    static UINT Show(HWND hOwner)
    {
        CAboutWnd dialog;
        if (dialog.Create(hOwner, L"About", WS_POPUP, WS_EX_TOOLWINDOW) == nullptr) return 0;
        dialog.CenterWindow();
        return dialog.ShowModal();
    }

protected:
    LPCTSTR GetWindowClassName() const override { return L"HelloAbout"; }
    CSkinString GetSkinFile() override { return L"About.xml"; }

    // Controls report user actions as notifications; "click" ones arrive here.
    void OnNotifyClick(TNotifyUI& msg) override
    {
        if (msg.pSource != nullptr && msg.pSource->GetName() == L"btn_Ok") Close(IDOK);
    }
};

// Step 3: the main window, built from "Hello.xml".
class CHelloWnd : public CUIFrameWnd {
protected:
    LPCTSTR GetWindowClassName() const override { return L"HelloWindow"; }
    CSkinString GetSkinFile() override { return L"Hello.xml"; }

    // Runs once the control tree is built: the place to look controls up by the names the skin gives
    // them. The pointers stay valid for the window's life; the paint manager (m_pm) owns the controls.
    void InitWindow() override
    {
        // A name the skin does not have gives null, so a changed skin cannot crash the program.
        m_pName = m_pm.FindControl(L"edit_Name");
        m_pAnswer = m_pm.FindControl(L"txt_Answer");
        if (CControlUI* pShout = m_pm.FindControl(L"opt_Shout")) {
            m_pShout = static_cast<COptionUI*>(pShout->GetInterface(L"Option"));
        }
    }

    void OnNotifyClick(TNotifyUI& msg) override
    {
        if (msg.pSource == nullptr) return;  // a sender already deleted
        const CSkinString sName = msg.pSource->GetName();
        if (sName == L"btn_Greet") Greet();
        if (sName == L"btn_About") CAboutWnd::Show(m_hWnd);
    }

    // The main window ends the program: closing it ends the message loop that CUIApplication::Run runs.
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled) override
    {
        ::PostQuitMessage(0);
        return NotHandled(bHandled);
    }

private:
    // Step 4: changing what controls show. SetText repaints the control by itself.
    void Greet()
    {
        if (m_pName == nullptr || m_pAnswer == nullptr) return;
        CSkinString sName = m_pName->GetText();
        if (sName.IsEmpty()) sName = CLangManagerUI::GetString(kNobodyId);
        CSkinString sGreeting = CLangManagerUI::GetString(kGreetingId);
        sGreeting.Replace(L"{name}", sName);
        if (m_pShout != nullptr && m_pShout->IsSelected()) sGreeting.MakeUpper();
        m_pAnswer->SetText(sGreeting);
    }

    CControlUI* m_pName = nullptr;
    CControlUI* m_pAnswer = nullptr;
    COptionUI* m_pShout = nullptr;
};

// Step 5: the language. Controls with a "resourceid" take their text from "<folder>\<skin file>.lng",
// so switching the folder switches every window. "/lang=zh" or "/lang=en" on the command line wins;
// otherwise the user's language decides.
void SelectLanguage(LPCWSTR pszCommandLine)
{
    bool bChinese = PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_CHINESE;
    if (std::wcsstr(pszCommandLine, L"/lang=zh") != nullptr) bChinese = true;
    if (std::wcsstr(pszCommandLine, L"/lang=en") != nullptr) bChinese = false;
    if (bChinese) {
        CLangManagerUI::SetLanguage(L"Lang\\ChineseSimplified", L"chs");
    } else {
        CLangManagerUI::SetLanguage(L"Lang\\English", L"en");
    }
}

// Step 6: the application object starts COM and OLE, opens the skin archive and runs the message loop.
// Deriving from it is where the main window is made.
class CHelloApp : public CUIApplication {
public:
    bool InitInstance(HINSTANCE hInstance) override
    {
        if (!CUIApplication::InitInstance(hInstance)) return false;
        // The language folder is read from the skin archive, so it is chosen once the archive is open.
        SelectLanguage(::GetCommandLineW());
        auto pWnd = std::make_unique<CHelloWnd>();
        // The skin draws the whole window; its caption area drags it.
        if (pWnd->Create(nullptr, L"Hello", WS_POPUP | WS_VISIBLE | WS_MINIMIZEBOX, 0) == nullptr) return false;
        pWnd->CenterWindow();
        m_pMainWnd = pWnd.release();  // ExitInstance deletes it
        return true;
    }
};

}  // namespace

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR, int)
{
    CHelloApp app;
    app.SetResType_ZipResource(L"", L"", kSkinResourceId, kSkinResourceType);
    if (!app.InitInstance(hInstance)) return 1;
    app.Run();
    return app.ExitInstance();
}
