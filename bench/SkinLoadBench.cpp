// Times building a skin of 400 controls (fonts, a default list, a style and an include) from a ZIP
// archive held in memory, as the installer reads its skin package: each run reads and inflates the
// document, parses it and builds the tree; deleting the tree is not timed. Prints the median, minimum and
// maximum of 200 runs.
#include "BenchSupport.h"

#include "builder/DialogBuilder.h"
#include "control/ContainerUI.h"
#include "control/ControlUI.h"
#include "manager/PaintManagerUI.h"

#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Each row holds five cells and one include, so the document grows with this count.
constexpr int kRows = 50;
constexpr int kRuns = 200;

// Builds the main skin document, which uses fonts, a default for every Control, a shared "cell"
// style and, in every row, an include of Row.xml.
std::string SkinDocument()
{
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Window size=\"800,600\" caption=\"0,0,0,30\">\n"
        "<Font id=\"0\" name=\"Tahoma\" size=\"13\" default=\"true\"/>\n"
        "<Font id=\"1\" name=\"Arial\" size=\"18\" bold=\"true\"/>\n"
        "<Default name=\"Control\" value=\"bkcolor=&quot;#FFEEEEEE&quot; height=&quot;20&quot;\"/>\n"
        "<Style name=\"cell\" value=\"width=&quot;60&quot; padding=&quot;2,2,2,2&quot;\"/>\n"
        "<VerticalLayout name=\"root\" inset=\"8,8,8,8\" bkcolor=\"#FFFFFFFF\">\n";
    for (int row = 0; row < kRows; ++row) {
        const std::string r = std::to_string(row);
        xml += "<HorizontalLayout name=\"row" + r + "\" height=\"24\" childpadding=\"4\">\n";
        for (int col = 0; col < 5; ++col) {
            // The resource id is row * 10 + col + 1, so row 3, column 2 gets 33; with col below
            // 10, no two cells share an id.
            xml += "<Control name=\"c" + r + "_" + std::to_string(col) + "\" style=\"cell\" text=\"Cell " + r +
                   "\" tooltip=\"tip\" resourceid=\"" + std::to_string(row * 10 + col + 1) + "\"/>\n";
        }
        // The include names the archive's second entry, so each row also reads and parses Row.xml.
        xml += "<Include source=\"Row.xml\"/>\n</HorizontalLayout>\n";
    }
    return xml + "</VerticalLayout>\n</Window>\n";
}

// The included part that each row pulls in.
const char kRowPart[] = "<Window><Container name=\"extra\" width=\"20\"/><Control name=\"last\"/></Window>";

// Returns the data deflated with no zlib header or trailer, the form a ZIP entry of method 8
// stores.
std::string RawDeflate(const std::string& data)
{
    z_stream stream = {};
    // A negative window size selects raw deflate.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives room for the whole output, so the single Z_FINISH call below can complete
    // in one pass.
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Appends value as nBytes little-endian bytes, low byte first: 0x1234 in 2 bytes gives 0x34 then
// 0x12.
void PutLE(std::string& out, unsigned value, int nBytes)
{
    for (int i = 0; i < nBytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A ZIP archive of deflated entries.
std::string BuildZip(const std::vector<std::pair<std::string, std::string>>& entries)
{
    // The local headers and entry data come first; the central directory is gathered apart and
    // appended after all of them.
    std::string archive;
    std::string central;
    for (const auto& [name, data] : entries) {
        const std::string packed = RawDeflate(data);
        const unsigned crc = crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
        // Taken before the local header is written, so the central record points at the header's
        // first byte.
        const unsigned offset = static_cast<unsigned>(archive.size());
        PutLE(archive, 0x04034b50, 4);
        // Version needed 20, no flags, method 8 (deflate), and a zero time and date.
        for (unsigned v : {20u, 0u, 8u, 0u, 0u})
            PutLE(archive, v, 2);
        PutLE(archive, crc, 4);
        PutLE(archive, static_cast<unsigned>(packed.size()), 4);
        PutLE(archive, static_cast<unsigned>(data.size()), 4);
        PutLE(archive, static_cast<unsigned>(name.size()), 2);
        // No extra field; the name and then the deflated data follow directly.
        PutLE(archive, 0, 2);
        archive += name + packed;
        PutLE(central, 0x02014b50, 4);
        // Version made by and needed, flags, method, time and date, as in the local header.
        for (unsigned v : {20u, 20u, 0u, 8u, 0u, 0u})
            PutLE(central, v, 2);
        PutLE(central, crc, 4);
        PutLE(central, static_cast<unsigned>(packed.size()), 4);
        PutLE(central, static_cast<unsigned>(data.size()), 4);
        // Name length, then zero extra, comment, start disk and internal attributes.
        for (unsigned v : {static_cast<unsigned>(name.size()), 0u, 0u, 0u, 0u})
            PutLE(central, v, 2);
        PutLE(central, 0, 4);
        // The external attributes are zero; this offset locates the entry's local header.
        PutLE(central, offset, 4);
        central += name;
    }
    // The directory begins where the last entry's data ends.
    const unsigned centralOffset = static_cast<unsigned>(archive.size());
    archive += central;
    PutLE(archive, 0x06054b50, 4);
    // A single-disk archive, so the entry count is written both for this disk and in total.
    for (unsigned v : {0u, 0u, static_cast<unsigned>(entries.size()), static_cast<unsigned>(entries.size())})
        PutLE(archive, v, 2);
    PutLE(archive, static_cast<unsigned>(central.size()), 4);
    PutLE(archive, centralOffset, 4);
    PutLE(archive, 0, 2);
    return archive;
}

// Counts a control and, through its container interface, every descendant; a control without that
// interface counts as one.
int CountControls(SkinUI::CControlUI* pControl)
{
    int nCount = 1;
    auto* pContainer = static_cast<SkinUI::IContainerUI*>(pControl->GetInterface(L"IContainer"));
    for (int i = 0; pContainer != nullptr && i < pContainer->GetCount(); ++i)
        nCount += CountControls(pContainer->GetItemAt(i));
    return nCount;
}

}  // namespace

int main()
{
    std::string archive = BuildZip({{"Bench.xml", SkinDocument()}, {"Row.xml", kRowPart}});
    // The archive string stays alive until main returns, covering every load and Term.
    SkinUI::CPaintManagerUI::SetResourceZip(&archive[0], static_cast<unsigned>(archive.size()));
    SkinUI::CPaintManagerUI manager;
    int nControls = 0;
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        // A fresh builder each run, so no parse state carries over between runs.
        SkinUI::CDialogBuilder builder;
        LARGE_INTEGER start = {};
        LARGE_INTEGER end = {};
        ::QueryPerformanceCounter(&start);
        SkinUI::CControlUI* const pRoot = builder.Create(L"Bench.xml", nullptr, nullptr, &manager);
        ::QueryPerformanceCounter(&end);
        // A failed build ends the loop early, which the size check below reports.
        if (pRoot == nullptr) break;
        times.push_back(BenchSupport::Microseconds(start, end));
        // Counting and deleting the tree are not part of the load.
        nControls = CountControls(pRoot);
        delete pRoot;
    }
    if (times.size() != kRuns) {
        std::printf("skin did not build\n");
        return 1;
    }
    std::printf("skin load from an in-memory ZIP (read, inflate, parse, build): %d controls, %s over %d runs\n",
                nControls, BenchSupport::Describe(BenchSupport::Stats(times), "us").c_str(), kRuns);
    // Releases the paint manager's shared resources after the last load.
    SkinUI::CPaintManagerUI::Term();
    return 0;
}
