// Times a full repaint of the installer's home page in a layered 650 x 416 window (a nine-slice
// background, three buttons cut from one image strip, texts in three fonts) against the floor every
// layered repaint pays: one UpdateLayeredWindow of a ready premultiplied buffer of the same size.
// The images are PNGs generated here, so the figures depend on nothing but the library.
#include "BenchSupport.h"
#include "base/Handles.h"
#include "control/ControlUI.h"
#include "control/HorizontalLayoutUI.h"
#include "control/VerticalLayoutUI.h"
#include "manager/PaintManagerUI.h"
#include "render/RenderEngine.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using SkinUI::CControlUI;
using SkinUI::CPaintManagerUI;

using namespace BenchSupport;

namespace {

constexpr int kWidth = 650;
constexpr int kHeight = 416;
constexpr int kRuns = 200;

void Collect(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<BYTE>*>(context);
    out->insert(out->end(), static_cast<BYTE*>(data), static_cast<BYTE*>(data) + size);
}

// Writes an RGBA image whose pixels come from pixel(x, y) (0xAARRGGBB) as a PNG file.
bool WritePng(const std::wstring& path, int cx, int cy, const std::function<DWORD(int, int)>& pixel)
{
    std::vector<BYTE> rgba;
    rgba.reserve(static_cast<size_t>(cx) * cy * 4);
    for (int y = 0; y < cy; ++y) {
        for (int x = 0; x < cx; ++x) {
            const DWORD c = pixel(x, y);
            rgba.insert(rgba.end(), {static_cast<BYTE>(c >> 16), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c),
                                     static_cast<BYTE>(c >> 24)});
        }
    }
    std::vector<BYTE> png;
    stbi_write_png_to_func(Collect, &png, cx, cy, 4, rgba.data(), cx * 4);
    const SkinUI::CFileHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    return file && ::WriteFile(file.Get(), png.data(), static_cast<DWORD>(png.size()), &written, nullptr) &&
           written == png.size();
}

// The home page's images in a fresh folder: a background with a rounded translucent frame and a
// gradient body, and a 160 x 160 strip of four 160 x 40 button states.
std::wstring WriteSkinImages()
{
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    const std::wstring dir = std::wstring(temp) + L"vexmora_home_bench\\";
    ::CreateDirectoryW(dir.c_str(), nullptr);
    const bool bBackground = WritePng(dir + L"page_home.png", kWidth, kHeight, [](int x, int y) -> DWORD {
        const bool bEdge = x < 6 || y < 6 || x >= kWidth - 6 || y >= kHeight - 6;
        if (bEdge) return 0x60203040;
        const DWORD shade = static_cast<DWORD>(0x30 + y * 0x90 / kHeight);
        return 0xFF000000 | (shade << 16) | ((shade + x % 7) << 8) | 0xE0;
    });
    const bool bButtons = WritePng(dir + L"btn_startrun.png", 160, 160, [](int x, int y) -> DWORD {
        const int state = y / 40;
        const bool bCorner = (x < 4 || x >= 156) && (y % 40 < 4 || y % 40 >= 36);
        if (bCorner) return 0;
        return 0xFF000000 | static_cast<DWORD>(0x20 + state * 0x30) << 16 | 0x7D00 | 0xD8;
    });
    return bBackground && bButtons ? dir : std::wstring();
}

// A control that draws its text with one of the manager's fonts.
class CTextBlock : public CControlUI {
public:
    CTextBlock(LPCTSTR pstrText, int iFont, DWORD dwColor, UINT uStyle)
        : m_iFont(iFont), m_dwColor(dwColor), m_uStyle(uStyle)
    {
        SetText(pstrText);
    }
    void PaintText(HDC hDC) override
    {
        RECT rc = GetPos();
        SkinUI::CRenderEngine::DrawTextW(hDC, GetManager(), rc, GetText().GetData(), m_dwColor, m_iFont, m_uStyle);
    }

private:
    int m_iFont;
    DWORD m_dwColor;
    UINT m_uStyle;
};

CControlUI* AddText(SkinUI::CContainerUI* pParent, LPCTSTR pstrText, int iFont, int cy, UINT uStyle)
{
    auto* pText = new CTextBlock(pstrText, iFont, 0xFFFFFFFF, uStyle);
    pText->SetFixedHeight(cy);
    pParent->Add(pText);
    return pText;
}

// Title, subtitle and licence line in three fonts over the background, then three buttons whose
// backgrounds are slices of one strip, each labelled.
CControlUI* BuildHomePage()
{
    auto* pRoot = new SkinUI::CVerticalLayoutUI;
    pRoot->SetBkImage(L"file='page_home.png' corner='8,40,8,8'");
    auto* pTop = new CControlUI;
    pTop->SetFixedHeight(110);
    pRoot->Add(pTop);
    AddText(pRoot, L"Vexmora Setup", 1, 50, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    AddText(pRoot, L"Fast, light and always up to date", 2, 30, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    auto* pGap = new CControlUI;
    pGap->SetFixedHeight(90);
    pRoot->Add(pGap);
    auto* pButtons = new SkinUI::CHorizontalLayoutUI;
    pButtons->SetFixedHeight(40);
    pRoot->Add(pButtons);
    const wchar_t* labels[] = {L"Install now", L"Custom", L"Options"};
    const wchar_t* sources[] = {L"source='0,0,160,40'", L"source='0,40,160,80'", L"source='0,80,160,120'"};
    for (int i = 0; i < 3; ++i) {
        auto* pSpace = new CControlUI;
        pSpace->SetFixedWidth(i == 0 ? 65 : 35);
        pButtons->Add(pSpace);
        auto* pButton = new CTextBlock(labels[i], 2, 0xFFFFFFFF, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        pButton->SetFixedWidth(150);
        pButton->SetBkImage((std::wstring(L"file='btn_startrun.png' corner='5,5,5,5' ") + sources[i]).c_str());
        pButtons->Add(pButton);
    }
    AddText(pRoot, L"By installing you accept the licence agreement", 3, 60, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    return pRoot;
}

// Full repaint of the home page in a layered window: painting into the buffer and presenting it.
double TimeHomePage()
{
    const HWND hWnd = ::CreateWindowExW(0, L"VexmoraHomeBench", L"", WS_POPUP, 0, 0, kWidth, kHeight, nullptr, nullptr,
                                        ::GetModuleHandleW(nullptr), nullptr);
    CPaintManagerUI manager;
    g_pManager = &manager;
    manager.Init(hWnd);
    manager.AddFont(1, L"Tahoma", 28, true, false, false);
    manager.AddFont(2, L"Tahoma", 14, false, false, false);
    manager.AddFont(3, L"Tahoma", 12, false, true, false);
    manager.AttachDialog(BuildHomePage());
    manager.SetLayered(true);
    ::ShowWindow(hWnd, SW_SHOWNOACTIVATE);
    ::UpdateWindow(hWnd);
    Pump();
    // A page that failed to load its images would time an almost empty repaint.
    if (manager.GetImage(L"page_home.png") == nullptr || manager.GetImage(L"btn_startrun.png") == nullptr) {
        g_pManager = nullptr;
        ::DestroyWindow(hWnd);
        return -1.0;
    }
    const double time = TimeEach(kRuns, [&] {
        manager.Invalidate();
        ::UpdateWindow(hWnd);
    });
    g_pManager = nullptr;
    ::DestroyWindow(hWnd);
    return time;
}

// One UpdateLayeredWindow of a ready, already premultiplied buffer.
double TimeFloor()
{
    const HWND hWnd = ::CreateWindowExW(WS_EX_LAYERED, L"VexmoraHomeBench", L"", WS_POPUP, 0, 0, kWidth, kHeight,
                                        nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ::ShowWindow(hWnd, SW_SHOWNOACTIVATE);
    const SkinUI::CMemoryDCHandle dc(::CreateCompatibleDC(nullptr));
    BITMAPINFO bmi = {};
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* pBits = nullptr;
    const SkinUI::CBitmapHandle bitmap(::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0));
    std::fill(static_cast<DWORD*>(pBits), static_cast<DWORD*>(pBits) + kWidth * kHeight, 0xC0304050u);
    const HGDIOBJ hOld = ::SelectObject(dc.Get(), bitmap.Get());
    POINT ptSource = {0, 0};
    POINT ptWindow = {0, 0};
    SIZE size = {kWidth, kHeight};
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    Pump();
    const double time = TimeEach(kRuns, [&] {
        ::UpdateLayeredWindow(hWnd, nullptr, &ptWindow, &size, dc.Get(), &ptSource, 0, &blend, ULW_ALPHA);
    });
    ::SelectObject(dc.Get(), hOld);
    ::DestroyWindow(hWnd);
    return time;
}

}  // namespace

int main()
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VexmoraHomeBench";
    ::RegisterClassW(&wc);
    const std::wstring dir = WriteSkinImages();
    if (dir.empty()) {
        std::fprintf(stderr, "cannot write the home page images\n");
        return 1;
    }
    CPaintManagerUI::SetResourcePath(dir.c_str());
    const double floor = TimeFloor();
    const double page = TimeHomePage();
    if (page < 0) {
        std::fprintf(stderr, "the home page images were not drawn\n");
        return 1;
    }
    std::printf("home page, layered %d x %d window (medians of %d runs)\n", kWidth, kHeight, kRuns);
    std::printf("%-46s %10.1f us\n", "floor: UpdateLayeredWindow of a ready buffer", floor);
    std::printf("%-46s %10.1f us\n", "full repaint of the home page", page);
    std::printf("%-46s %10.2f (goal 3)\n", "ratio repaint / floor", page / floor);
    return 0;
}
