// The example program under Wine as a user meets it: started in each language, its window found on the
// screen, its controls clicked with real mouse messages, and its picture read back from the screen at
// the places its skin describes.
#include "../support/ProcessWindow.h"
#include "../support/PumpUntil.h"
#include "base/Handles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Time limit in milliseconds for each wait in this file: a window to paint, a dialog to show or
// close, and a process to end.
constexpr DWORD kWaitMs = 20000;

// The client area of a window as it is on the screen, as 0x00RRGGBB rows.
class CScreenPicture {
public:
    // Captures the window's client area from the screen at its on-screen origin. If either query
    // fails, the size stays 0 and no pixels are kept, so At reports every point as out of range.
    explicit CScreenPicture(HWND hWnd)
    {
        RECT rc = {};
        POINT origin = {0, 0};
        if (!::GetClientRect(hWnd, &rc) || !::ClientToScreen(hWnd, &origin)) return;
        m_cx = rc.right;
        m_cy = rc.bottom;
        const HDC hScreen = ::GetDC(nullptr);
        SkinUI::CMemoryDCHandle hMemory(::CreateCompatibleDC(hScreen));
        BITMAPINFO bmi = {};
        // A negative height makes the section top-down, so row 0 is the top client row and At can
        // index y directly; 32 bits per pixel gives one DWORD per pixel.
        bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), m_cx, -m_cy, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* pBits = nullptr;
        SkinUI::CBitmapHandle hBitmap(::CreateDIBSection(hScreen, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0));
        if (pBits != nullptr) {
            // The section must be selected into the memory DC so that BitBlt copies the screen
            // pixels into pBits.
            const HGDIOBJ hOld = ::SelectObject(hMemory.Get(), hBitmap.Get());
            ::BitBlt(hMemory.Get(), 0, 0, m_cx, m_cy, hScreen, origin.x, origin.y, SRCCOPY);
            ::GdiFlush();
            // The pixels are read only after GdiFlush, so the blit has finished writing them.
            const auto* pPixels = static_cast<const DWORD*>(pBits);
            // Row-major copy of m_cx*m_cy pixels; a 360x240 client area gives 86400 DWORDs.
            m_pixels.assign(pPixels, pPixels + static_cast<size_t>(m_cx) * m_cy);
            ::SelectObject(hMemory.Get(), hOld);
        }
        ::ReleaseDC(nullptr, hScreen);
    }
    DWORD At(int x, int y) const
    {
        // Off the picture, or with nothing captured, the result is 0xFFFFFFFF. A masked pixel is
        // at most 0xFFFFFF, so this value never compares equal with == to a real colour.
        if (x < 0 || y < 0 || x >= m_cx || y >= m_cy || m_pixels.empty()) return 0xFFFFFFFF;
        // Row y starts at y*m_cx. The mask drops the unused top byte, leaving 0x00RRGGBB.
        return m_pixels[static_cast<size_t>(y) * m_cx + x] & 0xFFFFFF;
    }
    // The columns of rc holding a pixel of the colour (within 60 per channel summed); 0 for none.
    int ColumnsWith(const RECT& rc, DWORD rgb) const
    {
        int nColumns = 0;
        for (int x = rc.left; x < rc.right; ++x) {
            for (int y = rc.top; y < rc.bottom; ++y) {
                // The break makes each column count once, however many of its pixels match, so the
                // count measures the width of drawn text.
                if (Near(At(x, y), rgb)) {
                    ++nColumns;
                    break;
                }
            }
        }
        return nColumns;
    }
    // Sums the absolute differences of the three colour bytes. For example, 0x2F6FD6 against
    // 0x3070D0 gives 1+1+6=8, which is within 60.
    static bool Near(DWORD a, DWORD b)
    {
        int nSum = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            nSum += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
        }
        return nSum <= 60;
    }

private:
    int m_cx = 0;
    int m_cy = 0;
    std::vector<DWORD> m_pixels;
};

// Colours and places of skin/Hello.xml and skin/About.xml.
constexpr DWORD kBlue = 0x2F6FD6;
constexpr DWORD kWhite = 0xFFFFFF;
constexpr DWORD kAboutFill = 0xEAF1FC;
constexpr DWORD kShoutFill = 0xFFE08A;
constexpr DWORD kAnswerGreen = 0x1F8A3A;
// Points and rectangles are client coordinates of the 360x240 window checked in the first test.
constexpr POINT kCaption = {200, 2};
constexpr POINT kEdit = {100, 88};
constexpr POINT kShout = {25, 116};
constexpr POINT kGreet = {25, 152};
constexpr POINT kGreetCentre = {95, 163};
constexpr POINT kAbout = {196, 152};
constexpr POINT kAboutCentre = {265, 163};
constexpr POINT kClose = {345, 18};
constexpr RECT kAnswer = {20, 186, 340, 216};
constexpr RECT kGreetText = {30, 150, 160, 176};
constexpr RECT kTitleText = {14, 4, 200, 32};
constexpr POINT kDialogOk = {140, 123};
constexpr POINT kDialogCaption = {150, 1};

// Builds the command line for HELLO_EXE: '/' becomes '\' and "Z:" is put in front. A path
// "/b/hello.exe" with "en" gives "\"Z:\b\hello.exe\" /lang=en". Each char is widened on its own,
// so only ASCII converts faithfully.
std::wstring ExampleCommand(const char* pszLang)
{
    std::wstring path = L"Z:";
    for (const char* p = HELLO_EXE; *p != '\0'; ++p) {
        path += *p == '/' ? L'\\' : static_cast<wchar_t>(*p);
    }
    std::wstring command = L"\"" + path + L"\" /lang=";
    for (const char* p = pszLang; *p != '\0'; ++p) {
        command += static_cast<wchar_t>(*p);
    }
    return command;
}

// Pumps messages with no action of its own until done returns true or kWaitMs passes, and returns
// whether done was reached.
bool WaitFor(const std::function<bool()>& done)
{
    return TestSupport::PumpUntil([] {}, done, kWaitMs);
}

// One run of the example, ended when the test is done with it.
class CExample {
public:
    // If CreateProcessW fails, the handle stays empty and Window() returns null. Otherwise the
    // constructor waits until a HelloWindow of that process exists and its caption pixel is
    // exactly kBlue, meaning the window has been painted.
    explicit CExample(const char* pszLang)
    {
        std::wstring command = ExampleCommand(pszLang);
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi = {};
        // CreateProcessW is given the string's own buffer because it may write into the command
        // line.
        if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return;
        m_hProcess.Reset(pi.hProcess);
        ::CloseHandle(pi.hThread);
        m_dwProcessId = pi.dwProcessId;
        WaitFor([this] {
            m_hWnd = TestSupport::FindProcessWindow(m_dwProcessId, L"HelloWindow", nullptr);
            return m_hWnd != nullptr && CScreenPicture(m_hWnd).At(kCaption.x, kCaption.y) == kBlue;
        });
    }
    // Only a process still running (a 0 ms wait times out) is terminated, with code 1. A process
    // that has already exited keeps its own exit code.
    ~CExample()
    {
        if (m_hProcess && ::WaitForSingleObject(m_hProcess.Get(), 0) == WAIT_TIMEOUT) {
            ::TerminateProcess(m_hProcess.Get(), 1);
            ::WaitForSingleObject(m_hProcess.Get(), kWaitMs);
        }
    }
    HWND Window() const { return m_hWnd; }
    // Looked up afresh on each call, so the result becomes null once the dialog is gone.
    HWND Dialog() const { return TestSupport::FindProcessWindow(m_dwProcessId, L"HelloAbout", nullptr); }
    // Returns STILL_ACTIVE if the process has not ended within dwWaitMs.
    DWORD ExitCode(DWORD dwWaitMs) const
    {
        DWORD dwCode = STILL_ACTIVE;
        if (::WaitForSingleObject(m_hProcess.Get(), dwWaitMs) == WAIT_OBJECT_0)
            ::GetExitCodeProcess(m_hProcess.Get(), &dwCode);
        return dwCode;
    }

    // The messages are posted, so this returns before they are handled; callers wait for the
    // effect on screen. MAKELPARAM packs x in the low word and y in the high word.
    static void Click(HWND hWnd, POINT pt)
    {
        const LPARAM lParam = MAKELPARAM(pt.x, pt.y);
        ::PostMessageW(hWnd, WM_MOUSEMOVE, 0, lParam);
        ::PostMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, lParam);
        ::PostMessageW(hWnd, WM_LBUTTONUP, 0, lParam);
    }

private:
    SkinUI::CKernelHandle m_hProcess;
    DWORD m_dwProcessId = 0;
    HWND m_hWnd = nullptr;
};

}  // namespace

TEST(HelloExample, ShowsItsSkinAndAnswersClicks)
{
    CExample example("en");
    const HWND hWnd = example.Window();
    ASSERT_NE(hWnd, nullptr) << "no painted HelloWindow within the time limit";
    RECT rc = {};
    ::GetClientRect(hWnd, &rc);
    EXPECT_EQ(rc.right, 360);
    EXPECT_EQ(rc.bottom, 240);

    const CScreenPicture start(hWnd);
    struct TProbe {
        const char* pszWhat;
        POINT pt;
        DWORD rgb;
    } probes[] = {{"caption bar", kCaption, kBlue},       {"window background", {180, 140}, kWhite},
                  {"Greet button", kGreet, kBlue},        {"About button", kAbout, kAboutFill},
                  {"option, not chosen", kShout, kWhite}, {"name field", kEdit, kWhite}};
    for (const TProbe& probe : probes) {
        EXPECT_TRUE(CScreenPicture::Near(start.At(probe.pt.x, probe.pt.y), probe.rgb))
            << probe.pszWhat << ": " << std::hex << start.At(probe.pt.x, probe.pt.y);
    }
    // The button's white label must span more than 10 columns.
    EXPECT_GT(start.ColumnsWith(kGreetText, kWhite), 10) << "the Greet button's text";
    EXPECT_EQ(start.ColumnsWith(kAnswer, kAnswerGreen), 0) << "no answer before a click";

    // Greet with an empty field answers with the stranger's greeting.
    CExample::Click(hWnd, kGreetCentre);
    int nStranger = 0;
    // nStranger keeps the greeting's width in columns for the comparison after "Ada" is typed.
    EXPECT_TRUE(WaitFor([&] { return (nStranger = CScreenPicture(hWnd).ColumnsWith(kAnswer, kAnswerGreen)) > 20; }))
        << "the greeting is drawn";

    // A typed name replaces it with a shorter greeting; the chosen option shouts it.
    CExample::Click(hWnd, kEdit);
    // After the click on the field, the characters are posted to the main window; lParam 1 is a
    // repeat count of one.
    for (const wchar_t ch : std::wstring(L"Ada")) {
        ::PostMessageW(hWnd, WM_CHAR, ch, 1);
    }
    CExample::Click(hWnd, kGreetCentre);
    int nAda = 0;
    EXPECT_TRUE(WaitFor([&] {
        nAda = CScreenPicture(hWnd).ColumnsWith(kAnswer, kAnswerGreen);
        // The named greeting must be at least 20 columns narrower: if the stranger's greeting is
        // 150 columns wide, Ada's must be 1 to 129.
        return nAda > 0 && nAda < nStranger - 20;
    })) << "stranger "
        << nStranger << " columns, Ada " << nAda;
    CExample::Click(hWnd, kShout);
    EXPECT_TRUE(WaitFor([&] { return CScreenPicture::Near(CScreenPicture(hWnd).At(kShout.x, kShout.y), kShoutFill); }))
        << "the option shows it is chosen";
    CExample::Click(hWnd, kGreetCentre);
    EXPECT_TRUE(WaitFor([&] { return CScreenPicture(hWnd).ColumnsWith(kAnswer, kAnswerGreen) > nAda; }))
        << "the shouted greeting is wider";

    // About opens the dialog over the disabled main window; OK closes it and gives the window back.
    CExample::Click(hWnd, kAboutCentre);
    HWND hDialog = nullptr;
    // ASSERT, because the steps that follow click and inspect hDialog.
    ASSERT_TRUE(WaitFor([&] {
        hDialog = example.Dialog();
        return hDialog != nullptr && ::IsWindowVisible(hDialog) &&
               CScreenPicture(hDialog).At(kDialogCaption.x, kDialogCaption.y) == kBlue;
    })) << "the About dialog shows";
    EXPECT_EQ(::GetWindow(hDialog, GW_OWNER), hWnd);
    // While the dialog is open, the main window must be disabled.
    EXPECT_FALSE(::IsWindowEnabled(hWnd));
    CExample::Click(hDialog, kDialogOk);
    EXPECT_TRUE(WaitFor([&] { return example.Dialog() == nullptr && ::IsWindowEnabled(hWnd); }));

    // The close button ends the program normally.
    CExample::Click(hWnd, kClose);
    // Closing normally means exit code 0. STILL_ACTIVE here means the process did not end in time.
    EXPECT_EQ(example.ExitCode(kWaitMs), 0u);
}

TEST(HelloExample, SpeaksBothLanguages)
{
    // The same places, other texts: the title and the Greet button differ; the colours do not.
    std::vector<std::vector<DWORD>> texts;
    // Each CExample is destroyed at the end of its iteration, so the two runs never overlap.
    for (const char* pszLang : {"en", "zh"}) {
        CExample example(pszLang);
        ASSERT_NE(example.Window(), nullptr) << pszLang;
        const CScreenPicture picture(example.Window());
        EXPECT_TRUE(CScreenPicture::Near(picture.At(kGreet.x, kGreet.y), kBlue)) << pszLang;
        EXPECT_GT(picture.ColumnsWith(kTitleText, kWhite), 10) << pszLang << ": a title is drawn";
        // Title pixels then Greet-label pixels, 186x28 + 130x26 = 8588 values. These are exact
        // colours, so any differing pixel makes the two runs unequal.
        std::vector<DWORD> text;
        for (int y = kTitleText.top; y < kTitleText.bottom; ++y) {
            for (int x = kTitleText.left; x < kTitleText.right; ++x) {
                text.push_back(picture.At(x, y));
            }
        }
        for (int y = kGreetText.top; y < kGreetText.bottom; ++y) {
            for (int x = kGreetText.left; x < kGreetText.right; ++x) {
                text.push_back(picture.At(x, y));
            }
        }
        texts.push_back(text);
    }
    // Both languages must have produced a picture before they are compared.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0], texts[1]) << "the Chinese texts replace the English ones";
}
