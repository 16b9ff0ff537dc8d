// Start to first paint: the real VexmoraSetup.exe against a bare program (bench_bare_window) that shows
// one ready 650 x 416 bitmap in a layered window, both timed the same way: each run is a fresh process
// that, asked by VEXMORA_START_PROBE, writes "<checkpoint> <milliseconds since its creation>" lines to
// the pipe given as its standard output. The runs alternate. Once a process has shown its first
// picture (and, for the installer, the address query of the home page has ended) its private bytes,
// working set and address space (what kind of memory, which modules) are read, then it is ended. Both
// programs mark the same steps where they have them (wWinMain, the native window, the first picture),
// and the installer also the skin's build and the window's set-up, so the phases are compared side by
// side.
//
// Where the time goes is shown by a third kind of run, this program started with "phases": it walks the
// installer's start-up one step at a time with the same library and skin package (runtime and
// libraries, COM and OLE, skin archive, XML, fonts, window and control tree, images, language, text,
// first layout, first paint), each step doing its work before the next, so lazy work is timed where it
// belongs.
//   bench_start <VexmoraSetup.exe> <bench_bare_window.exe> [--runs=N]
#include "../BenchSupport.h"

#include "App.h"
#include "InstallerLanguage.h"
#include "MainFrame.h"
#include "control/ContainerUI.h"
#include "control/LabelUI.h"
#include "render/RenderEngine.h"
#include "skin/LangManagerUI.h"
#include "skin/XmlDocumentUI.h"

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <map>
#include <string>
#include <thread>
#include <vector>

using BenchSupport::Stats;
using BenchSupport::TStats;

namespace {

constexpr int kDefaultRuns = 21;
constexpr DWORD kRunLimitMs = 60000;
constexpr double kMiB = 1024.0 * 1024.0;

ULONGLONG Ticks(const FILETIME& ft)
{
    return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

double SinceProcessStart()
{
    FILETIME ftCreation = {}, ftExit = {}, ftKernel = {}, ftUser = {}, ftNow = {};
    ::GetProcessTimes(::GetCurrentProcess(), &ftCreation, &ftExit, &ftKernel, &ftUser);
    ::GetSystemTimePreciseAsFileTime(&ftNow);
    return static_cast<double>(Ticks(ftNow) - Ticks(ftCreation)) / 10000.0;
}

// --- the phases child ---

class CPhaseClock {
public:
    CPhaseClock() { ::QueryPerformanceCounter(&m_last); }
    void Print(const char* pszPhase, double dMs) const { std::printf("phase:%s %.3f\n", pszPhase, dMs); }
    // Prints the time since the last lap under this phase's name.
    void Lap(const char* pszPhase)
    {
        LARGE_INTEGER now = {};
        ::QueryPerformanceCounter(&now);
        Print(pszPhase, BenchSupport::Microseconds(m_last, now) / 1000.0);
        m_last = now;
    }

private:
    LARGE_INTEGER m_last = {};
};

// Names of the images an attribute value refers to: file='name' parts, else the whole value of an
// attribute whose name ends in "image".
void CollectImages(LPCTSTR pstrName, LPCTSTR pstrValue, std::vector<std::wstring>& names)
{
    const std::wstring value = pstrValue;
    size_t nAt = value.find(L"file='");
    if (nAt == std::wstring::npos) {
        const std::wstring name = pstrName;
        if (name.size() >= 5 && name.compare(name.size() - 5, 5, L"image") == 0 && !value.empty() &&
            value.find(L'=') == std::wstring::npos) {
            names.push_back(value);
        }
        return;
    }
    for (; nAt != std::wstring::npos; nAt = value.find(L"file='", nAt + 1)) {
        const size_t nStart = nAt + 6;
        const size_t nEnd = value.find(L'\'', nStart);
        if (nEnd != std::wstring::npos) names.push_back(value.substr(nStart, nEnd - nStart));
    }
}

// The images of every element not hidden by visible="false" (nor below one).
void VisibleImages(SkinUI::CXmlNodeUI node, std::vector<std::wstring>& names)
{
    for (SkinUI::CXmlNodeUI child = node.first_child(); child; child = child.next_sibling()) {
        if (std::wcscmp(child.attribute(L"visible").value(), L"false") == 0) continue;
        for (SkinUI::CXmlAttributeUI attr = child.first_attribute(); attr; attr = attr.next_attribute())
            CollectImages(attr.name(), attr.value(), names);
        VisibleImages(child, names);
    }
}

// The skin's fonts made and measured once, so the system has loaded their faces.
void RealizeFonts(SkinUI::CXmlNodeUI window)
{
    const HDC hdcScreen = ::GetDC(nullptr);
    for (SkinUI::CXmlNodeUI font = window.child(L"Font"); font; font = font.next_sibling(L"Font")) {
        LOGFONTW lf = {};
        lf.lfHeight = -font.attribute(L"size").as_int(12);
        lf.lfUnderline = font.attribute(L"underline").as_bool() ? TRUE : FALSE;
        lf.lfWeight = font.attribute(L"bold").as_bool() ? FW_BOLD : FW_NORMAL;
        lf.lfCharSet = DEFAULT_CHARSET;
        wcsncpy_s(lf.lfFaceName, font.attribute(L"name").value(), _TRUNCATE);
        const HFONT hFont = ::CreateFontIndirectW(&lf);
        const HGDIOBJ hOld = ::SelectObject(hdcScreen, hFont);
        TEXTMETRICW tm = {};
        ::GetTextMetricsW(hdcScreen, &tm);
        ::SelectObject(hdcScreen, hOld);
        ::DeleteObject(hFont);
    }
    ::ReleaseDC(nullptr, hdcScreen);
}

// Draws the text of every visible label once, off the screen, in its own font.
void DrawVisibleTexts(SkinUI::CPaintManagerUI& manager, SkinUI::CControlUI* pControl, HDC hdc)
{
    if (pControl == nullptr || !pControl->IsVisible()) return;
    if (auto* pLabel = dynamic_cast<SkinUI::CLabelUI*>(pControl)) {
        const SkinUI::CSkinString sText = pLabel->GetText();
        RECT rc = {0, 0, 650, 60};
        if (!sText.IsEmpty()) {
            SkinUI::CRenderEngine::DrawTextW(hdc, &manager, rc, sText.GetData(), pLabel->GetTextColor(),
                                             pLabel->GetFont(), pLabel->GetTextStyle());
        }
    }
    auto* pContainer = static_cast<SkinUI::IContainerUI*>(pControl->GetInterface(L"IContainer"));
    for (int i = 0; pContainer != nullptr && i < pContainer->GetCount(); ++i)
        DrawVisibleTexts(manager, pContainer->GetItemAt(i), hdc);
}

// The bytes of a bitmap's pixels; 0 for none.
double BitmapMiB(HBITMAP hBitmap)
{
    BITMAP bm = {};
    if (hBitmap == nullptr || ::GetObjectW(hBitmap, sizeof(bm), &bm) == 0) return 0;
    return static_cast<double>(bm.bmWidthBytes) * bm.bmHeight / kMiB;
}

// The pixels the library holds once the home page is painted: its decoded images (each once), the
// off-screen surface and the shadow's picture.
void PrintPixels(SkinUI::CPaintManagerUI& manager, const std::vector<std::wstring>& images)
{
    double dImages = 0;
    std::vector<const SkinUI::TImageInfo*> counted;
    for (const std::wstring& name : images) {
        const SkinUI::TImageInfo* pImage = manager.GetImageEx(name.c_str());
        if (pImage == nullptr || std::find(counted.begin(), counted.end(), pImage) != counted.end()) continue;
        counted.push_back(pImage);
        dImages += BitmapMiB(pImage->hBitmap);
    }
    std::printf("pixels:decoded images of the home page (%zu) %.3f\n", counted.size(), dImages);
    std::printf("pixels:off-screen surface %.3f\n", BitmapMiB(manager.GetOffscreenBitmap()));
    std::printf("pixels:shadow picture %.3f\n", BitmapMiB(manager.GetShadow()->GetShadowBitmap()));
}

int RunPhases()
{
    CPhaseClock clock;
    clock.Print("runtime and libraries", SinceProcessStart());
    // The wizard's own checkpoints would come before this program's lines.
    ::SetEnvironmentVariableW(L"VEXMORA_START_PROBE", nullptr);
    ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (FAILED(::CoInitialize(nullptr))) return 1;
    ::OleInitialize(nullptr);
    clock.Lap("COM and OLE");

    struct CBenchApp : SkinUI::CUIApplication {
    } app;
    app.SetResType_ZipResource(AppConfig::kSkinFolder, AppConfig::kSkinZipPassword, AppConfig::kSkinResourceId,
                               AppConfig::kSkinResourceType);
    if (!app.CUIApplication::InitInstance(::GetModuleHandleW(nullptr))) return 1;
    SkinUI::CLangManagerUI::SetLanguage(AppConfig::kChineseLangFolder, AppConfig::kChineseLangName);
    clock.Lap("skin archive");

    SkinUI::CXmlDocumentUI document;
    if (!document.load_file(L"MainFrame.xml")) return 1;
    const SkinUI::CXmlNodeUI window = document.child(L"Window");
    std::vector<std::wstring> images;
    VisibleImages(window, images);
    clock.Lap("XML (read and parse)");

    RealizeFonts(window);
    clock.Lap("fonts");

    // What the window's creation brings along, each on its own: a plain native window and the rich edit's
    // text services (the home page shows the folder in one).
    const HWND hPlain = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 650, 416, nullptr, nullptr,
                                          ::GetModuleHandleW(nullptr), nullptr);
    ::DestroyWindow(hPlain);
    clock.Lap("a plain native window");
    const HMODULE hRichEdit = ::LoadLibraryExW(L"riched20.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    clock.Lap("rich edit library");

    CMainFrame frame;
    if (frame.Create(nullptr, L"", AppConfig::kMainWindowStyle, 0, 0, 0, 0, 0) == nullptr) return 1;
    frame.CenterWindow();
    SkinUI::CPaintManagerUI& manager = *frame.GetManager();
    clock.Lap("window and control tree");

    for (const std::wstring& name : images)
        manager.GetImageEx(name.c_str());
    clock.Lap("images");

    InstallerLanguage::Select(::GetSystemDefaultLangID(), true);
    InstallerLanguage::Reload(manager);
    clock.Lap("language");

    {
        BITMAPINFO bmi = {};
        bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), 650, -60, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* pBits = nullptr;
        const SkinUI::CBitmapHandle hBitmap(::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0));
        const SkinUI::CMemoryDCHandle hdc(::CreateCompatibleDC(nullptr));
        const HGDIOBJ hOld = ::SelectObject(hdc.Get(), hBitmap.Get());
        DrawVisibleTexts(manager, manager.GetRoot(), hdc.Get());
        ::SelectObject(hdc.Get(), hOld);
    }
    clock.Lap("text");

    RECT rcClient = {};
    ::GetClientRect(frame, &rcClient);
    manager.GetRoot()->SetPos(rcClient, false);
    clock.Lap("first layout");

    ::ShowWindow(frame, SW_SHOWNOACTIVATE);
    ::UpdateWindow(frame);
    clock.Lap("first paint");
    PrintPixels(manager, images);
    std::printf("first-paint %.2f\n", SinceProcessStart());
    std::fflush(stdout);
    ::FreeLibrary(hRichEdit);
    // Ended by the benchmark once it has read the memory.
    ::Sleep(INFINITE);
    return 0;
}

// --- the benchmark ---

// What a process's committed memory is made of, read from its address space: private memory (heaps,
// stacks, the pixels of bitmaps), views of mapped files and each module's image.
struct TMemoryMap {
    double dPrivateMiB = 0;
    double dMappedMiB = 0;
    double dImagesMiB = 0;
    std::map<std::string, double> modules;  // module file name -> MiB of its image
};

struct TRun {
    std::map<std::string, double> checkpoints;  // name -> milliseconds since the process's creation
    std::vector<std::pair<std::string, double>> phases;
    std::vector<std::pair<std::string, double>> pixels;  // what the library's pixels take, MiB
    double dPrivateMiB = 0;
    double dWorkingSetMiB = 0;
    double dFirstPaintPrivateMiB = 0;  // as the first paint was reported, before the network started
    double dFirstPaintWorkingSetMiB = 0;
    TMemoryMap memory;
    bool bOk = false;
};

// The process's private bytes and working set in MiB; false when they cannot be read.
bool ReadMemory(HANDLE hProcess, double& dPrivateMiB, double& dWorkingSetMiB)
{
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    if (!::GetProcessMemoryInfo(hProcess, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof(counters)))
        return false;
    // The commit charge, what Windows reports as private bytes; Wine fills only this field of the two.
    dPrivateMiB = static_cast<double>(counters.PagefileUsage) / kMiB;
    dWorkingSetMiB = static_cast<double>(counters.WorkingSetSize) / kMiB;
    return true;
}

std::string Narrow(const wchar_t* pszWide)
{
    std::string text;
    for (; *pszWide != L'\0'; ++pszWide)
        text.push_back(*pszWide < 0x80 ? static_cast<char>(*pszWide) : '?');
    return text;
}

TMemoryMap MapMemory(HANDLE hProcess)
{
    TMemoryMap map;
    MEMORY_BASIC_INFORMATION mbi = {};
    const BYTE* pAddress = nullptr;
    while (::VirtualQueryEx(hProcess, pAddress, &mbi, sizeof(mbi)) == sizeof(mbi)) {
        const BYTE* pNext = static_cast<const BYTE*>(mbi.BaseAddress) + mbi.RegionSize;
        if (pNext <= pAddress) break;
        pAddress = pNext;
        if (mbi.State != MEM_COMMIT) continue;
        const double dMiB = static_cast<double>(mbi.RegionSize) / kMiB;
        if (mbi.Type == MEM_PRIVATE) {
            map.dPrivateMiB += dMiB;
        } else if (mbi.Type == MEM_MAPPED) {
            map.dMappedMiB += dMiB;
        } else if (mbi.Type == MEM_IMAGE) {
            wchar_t szName[MAX_PATH] = {};
            if (::GetModuleBaseNameW(hProcess, static_cast<HMODULE>(mbi.AllocationBase), szName, MAX_PATH) == 0)
                wcscpy_s(szName, L"(unnamed)");
            map.dImagesMiB += dMiB;
            map.modules[Narrow(szName)] += dMiB;
        }
    }
    return map;
}

// Reads the child's lines until the checkpoint pszLast (or the end of its output); at "first-paint" reads
// the child's memory as well.
void ReadUntil(HANDLE hRead, HANDLE hProcess, const char* pszLast, TRun& run)
{
    std::string pending;
    char buffer[256];
    DWORD dwRead = 0;
    while (::ReadFile(hRead, buffer, sizeof(buffer), &dwRead, nullptr) && dwRead > 0) {
        pending.append(buffer, dwRead);
        for (size_t nEnd = pending.find('\n'); nEnd != std::string::npos; nEnd = pending.find('\n')) {
            const std::string line = pending.substr(0, nEnd);
            pending.erase(0, nEnd + 1);
            const size_t nSpace = line.rfind(' ');
            if (nSpace == std::string::npos) continue;
            const std::string name = line.substr(0, nSpace);
            const double dValue = std::atof(line.c_str() + nSpace + 1);
            if (name.compare(0, 6, "phase:") == 0) {
                run.phases.emplace_back(name.substr(6), dValue);
            } else if (name.compare(0, 7, "pixels:") == 0) {
                run.pixels.emplace_back(name.substr(7), dValue);
            } else {
                run.checkpoints[name] = dValue;
            }
            if (name == "first-paint") ReadMemory(hProcess, run.dFirstPaintPrivateMiB, run.dFirstPaintWorkingSetMiB);
            if (name == pszLast) return;
        }
    }
}

// Starts one process with the probe asked for, waits for its checkpoint pszLast, reads its memory and
// ends it. A process that does not get there within kRunLimitMs is ended and the run fails.
TRun Measure(const std::wstring& strCommand, const char* pszLast)
{
    TRun run;
    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
    HANDLE hRead = nullptr;
    HANDLE hWrite = nullptr;
    if (!::CreatePipe(&hRead, &hWrite, &sa, 0)) return run;
    const SkinUI::CKernelHandle read(hRead);
    SkinUI::CKernelHandle write(hWrite);
    ::SetHandleInformation(hRead, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = hWrite;
    si.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi = {};
    std::wstring command = strCommand;
    const BOOL bStarted =
        ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    write.Reset();
    if (!bStarted) return run;
    const SkinUI::CKernelHandle process(pi.hProcess);
    const SkinUI::CKernelHandle thread(pi.hThread);
    const SkinUI::CKernelHandle reached(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    // Ends a process that hangs, which also ends the read below.
    std::thread watchdog([&] {
        if (::WaitForSingleObject(reached.Get(), kRunLimitMs) == WAIT_TIMEOUT) ::TerminateProcess(pi.hProcess, 1);
    });
    ReadUntil(read.Get(), pi.hProcess, pszLast, run);
    run.bOk = run.checkpoints.count(pszLast) != 0 && run.checkpoints.count("first-paint") != 0;
    if (run.bOk && ReadMemory(pi.hProcess, run.dPrivateMiB, run.dWorkingSetMiB)) run.memory = MapMemory(pi.hProcess);
    ::SetEvent(reached.Get());
    watchdog.join();
    ::TerminateProcess(pi.hProcess, 0);
    ::WaitForSingleObject(pi.hProcess, INFINITE);
    return run;
}

std::wstring Quoted(const std::wstring& strPath)
{
    return L"\"" + strPath + L"\"";
}

std::vector<double> Column(const std::vector<TRun>& runs, const std::function<double(const TRun&)>& value)
{
    std::vector<double> values;
    for (const TRun& run : runs)
        values.push_back(value(run));
    return values;
}

void PrintRow(const char* pszWhat, const TStats& stats, const char* pszUnit)
{
    std::printf("  %-44s %s\n", pszWhat, BenchSupport::Describe(stats, pszUnit).c_str());
}

// The checkpoint's time, or the difference between two.
double Checkpoint(const TRun& run, const char* pszName, const char* pszSince = nullptr)
{
    const auto it = run.checkpoints.find(pszName);
    if (it == run.checkpoints.end()) return 0;
    if (pszSince == nullptr) return it->second;
    const auto since = run.checkpoints.find(pszSince);
    return since == run.checkpoints.end() ? 0 : it->second - since->second;
}

// The installer's start and the bare program's side by side, phase by phase, each between two of the
// checkpoints the programs write ("-" where a program has no such phase).
void PrintStartPhases(const std::vector<TRun>& installer, const std::vector<TRun>& bare)
{
    struct TPhase {
        const char* pszWhat;
        const char* pszFrom;  // null: the process's creation
        const char* pszTo;
        bool bBare;  // the bare program has this phase
    };
    static const TPhase aPhases[] = {
        {"process start to wWinMain", nullptr, "entry", true},
        {"wWinMain to a native window (COM, class, window)", "entry", "native-window", true},
        {"skin build of MainFrame.xml (archive, XML, tree)", "native-window", "skin", false},
        {"window set-up, centring and showing", "skin", "window", false},
        {"first paint", "window", "first-paint", false},
        {"native window to its first picture, in all", "native-window", "first-paint", true},
    };
    const auto column = [](const std::vector<TRun>& runs, const TPhase& phase) {
        return BenchSupport::Describe(
            Stats(Column(runs, [&phase](const TRun& run) { return Checkpoint(run, phase.pszTo, phase.pszFrom); })),
            "ms");
    };
    std::printf("  %-50s %-26s %s\n", "phase", "VexmoraSetup.exe", "bare program");
    for (const TPhase& phase : aPhases) {
        std::printf("  %-50s %-26s %s\n", phase.pszWhat, column(installer, phase).c_str(),
                    phase.bBare ? column(bare, phase).c_str() : "-");
    }
}

// Where the memory goes: each kind of committed memory of both programs, then the modules only the
// installer loads with the size of their images.
void PrintMemoryMap(const std::vector<TRun>& installer, const std::vector<TRun>& bare)
{
    struct TKind {
        const char* pszWhat;
        double TMemoryMap::*pField;
    };
    static const TKind aKinds[] = {
        {"private (heaps, stacks, bitmaps' pixels)", &TMemoryMap::dPrivateMiB},
        {"views of mapped files", &TMemoryMap::dMappedMiB},
        {"module images", &TMemoryMap::dImagesMiB},
    };
    std::printf("where the memory goes (committed, from each address space), MiB:\n");
    std::printf("  %-44s %-26s %s\n", "kind", "VexmoraSetup.exe", "bare program");
    for (const TKind& kind : aKinds) {
        const auto column = [&kind](const std::vector<TRun>& runs) {
            return BenchSupport::Describe(
                Stats(Column(runs, [&kind](const TRun& run) { return run.memory.*kind.pField; })), "MiB");
        };
        std::printf("  %-44s %-26s %s\n", kind.pszWhat, column(installer).c_str(), column(bare).c_str());
    }
    if (installer.empty() || bare.empty()) return;
    std::vector<std::pair<double, std::string>> extra;
    for (const auto& module : installer.back().memory.modules) {
        if (bare.back().memory.modules.count(module.first) == 0) extra.emplace_back(module.second, module.first);
    }
    std::sort(extra.rbegin(), extra.rend());
    double dSum = 0;
    std::printf("  modules only the installer has loaded, by image size:\n   ");
    for (const auto& module : extra) {
        std::printf(" %s %.2f;", module.second.c_str(), module.first);
        dSum += module.first;
    }
    std::printf("\n    %zu modules, %.1f MiB in all\n", extra.size(), dSum);
}

void PrintPhases(const std::vector<TRun>& runs)
{
    if (runs.empty()) return;
    std::printf(
        "where the time goes (the same steps one by one, this program with the installer's library and "
        "skin):\n");
    double dSum = 0;
    for (size_t i = 0; i < runs.front().phases.size(); ++i) {
        const std::string name = runs.front().phases[i].first;
        const TStats stats =
            Stats(Column(runs, [i](const TRun& run) { return i < run.phases.size() ? run.phases[i].second : 0.0; }));
        dSum += stats.dMedian;
        PrintRow(name.c_str(), stats, "ms");
    }
    std::printf("  %-44s %.3g ms\n", "sum of the medians", dSum);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc > 1 && std::wcscmp(argv[1], L"phases") == 0) return RunPhases();
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_start <VexmoraSetup.exe> <bench_bare_window.exe> [--runs=N]\n");
        return 2;
    }
    int nRuns = kDefaultRuns;
    if (argc > 3 && std::wcsncmp(argv[3], L"--runs=", 7) == 0) nRuns = std::max(1, _wtoi(argv[3] + 7));
    wchar_t szSelf[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, szSelf, MAX_PATH);
    ::SetEnvironmentVariableW(L"VEXMORA_START_PROBE", L"1");

    std::vector<TRun> installer;
    std::vector<TRun> bare;
    std::vector<TRun> phases;
    bool bAllOk = true;
    for (int i = 0; i < nRuns; ++i) {
        // A different one goes first each round.
        for (int k = 0; k < 3; ++k) {
            switch ((i + k) % 3) {
                case 0:
                    installer.push_back(Measure(Quoted(argv[1]), "addresses"));
                    bAllOk = bAllOk && installer.back().bOk;
                    break;
                case 1:
                    bare.push_back(Measure(Quoted(argv[2]), "first-paint"));
                    bAllOk = bAllOk && bare.back().bOk;
                    break;
                default:
                    phases.push_back(Measure(Quoted(szSelf) + L" phases", "first-paint"));
                    bAllOk = bAllOk && phases.back().bOk;
                    break;
            }
        }
    }
    if (!bAllOk) {
        std::fprintf(stderr, "a process did not reach its first paint\n");
        return 1;
    }

    const auto firstPaint = [](const TRun& run) { return Checkpoint(run, "first-paint"); };
    const TStats wizard = Stats(Column(installer, firstPaint));
    const TStats floor = Stats(Column(bare, firstPaint));
    // Each round's own ratio: a machine that slows down for a while slows both sides of a round.
    std::vector<double> roundRatios;
    for (size_t i = 0; i < installer.size() && i < bare.size(); ++i) {
        const double dBare = firstPaint(bare[i]);
        if (dBare > 0) roundRatios.push_back(firstPaint(installer[i]) / dBare);
    }
    const TStats ratios = Stats(roundRatios);
    std::printf("start to first paint, %d fresh processes each, median (min ... max):\n", nRuns);
    PrintRow("VexmoraSetup.exe, home page painted", wizard, "ms");
    PrintRow("bare program, one ready bitmap shown", floor, "ms");
    std::printf("  ratio, median of the rounds' own: %.2f (%.2f ... %.2f; goal: at most 1.5)\n", ratios.dMedian,
                ratios.dMin, ratios.dMax);
    PrintStartPhases(installer, bare);
    PrintRow("after the first paint: the addresses known",
             Stats(Column(installer, [](const TRun& run) { return Checkpoint(run, "addresses", "first-paint"); })),
             "ms");
    PrintPhases(phases);

    const TStats wizardPrivate = Stats(Column(installer, [](const TRun& run) { return run.dPrivateMiB; }));
    const TStats barePrivate = Stats(Column(bare, [](const TRun& run) { return run.dPrivateMiB; }));
    const TStats wizardSet = Stats(Column(installer, [](const TRun& run) { return run.dWorkingSetMiB; }));
    const TStats bareSet = Stats(Column(bare, [](const TRun& run) { return run.dWorkingSetMiB; }));
    std::printf("memory on the home page (installer: once the addresses are known), MiB:\n");
    PrintRow("VexmoraSetup.exe private bytes", wizardPrivate, "MiB");
    PrintRow("bare program private bytes", barePrivate, "MiB");
    PrintRow("VexmoraSetup.exe working set", wizardSet, "MiB");
    PrintRow("bare program working set", bareSet, "MiB");
    PrintRow("VexmoraSetup.exe private bytes at the first paint",
             Stats(Column(installer, [](const TRun& run) { return run.dFirstPaintPrivateMiB; })), "MiB");
    PrintRow("VexmoraSetup.exe working set at the first paint",
             Stats(Column(installer, [](const TRun& run) { return run.dFirstPaintWorkingSetMiB; })), "MiB");

    PrintMemoryMap(installer, bare);
    if (!phases.empty()) {
        std::printf("  of the private memory, the library's pixels (the phases walk):\n");
        for (const auto& pixel : phases.back().pixels)
            std::printf("    %-42s %.2f MiB\n", pixel.first.c_str(), pixel.second);
    }

    BenchSupport::PrintRatioFigure(
        "start to first paint: VexmoraSetup.exe / bare layered window (median of the rounds' ratios)", wizard, floor,
        "ms", ratios, "<=", 1.5);
    BenchSupport::PrintDifference("private bytes on the home page: VexmoraSetup.exe - bare program", wizardPrivate,
                                  barePrivate, "MiB", 8);
    BenchSupport::PrintDifference("working set on the home page: VexmoraSetup.exe - bare program", wizardSet, bareSet,
                                  "MiB", 12);
    return 0;
}
