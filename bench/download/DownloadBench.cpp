// Download benchmark: the same generated file from the stand-in service through the installer's
// download step and through a bare libcurl loop writing to a file with the step's receive buffer, in
// changing order for a number of rounds. Prints each round, the median throughput of both with minimum
// and maximum, their ratio (goal: at least 0.95) and how many progress updates reached the UI per second
// (goal: at most 60). What the step adds to the bare loop is then timed piece by piece on its own: the
// SHA-256 of the same number of bytes, writing them through the step's file handle, flushing the file,
// and the proxy look-up. Started by tools/standin/with_standin.py.
//   bench_download [--bytes=N] [--rounds=N]
#include "PackageDownload.h"
#include "StandinPeer.h"
#include "SystemProxy.h"

#include "../BenchSupport.h"

#include "base/Handles.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Under the most a download without a declared size may bring in a build against the stand-in (the
// step is given no size here), so the step runs to the end.
constexpr unsigned long long kDefaultBytes = 48ull * 1024 * 1024;
static_assert(kDefaultBytes < CPackageDownload::kMaxUnknownSize, "the step would stop at its size limit");
constexpr int kDefaultRounds = 61;
constexpr size_t kPieceBytes = CPackageDownload::kReceiveBufferBytes;

struct TRun {
    bool bOk = false;
    double dSeconds = 0;
};

class CCountingProgress : public IDownloadProgress {
public:
    void OnDownloadProgress(int) override { m_aTimes.push_back(Clock::now()); }
    size_t Count() const { return m_aTimes.size(); }
    // The most updates that fell into any one second.
    size_t MaxInOneSecond() const
    {
        size_t nMax = 0;
        for (size_t i = 0, j = 0; i < m_aTimes.size(); ++i) {
            while (m_aTimes[i] - m_aTimes[j] >= std::chrono::seconds(1))
                ++j;
            nMax = std::max(nMax, i - j + 1);
        }
        return nMax;
    }

private:
    std::vector<Clock::time_point> m_aTimes;
};

double SecondsSince(Clock::time_point tStart)
{
    return std::chrono::duration<double>(Clock::now() - tStart).count();
}

// The loop any libcurl program would write: the address, the stand-in's authority, a file.
// nBufferBytes 0 keeps libcurl's default receive buffer. Timed like the step: from opening the file
// to closing it.
TRun BareLibcurl(const std::string& strUrl, const std::wstring& strTarget, const char* pszCaPem, long nBufferBytes)
{
    TRun run;
    const Clock::time_point tStart = Clock::now();
    SkinUI::CStdioFile file(::_wfopen(strTarget.c_str(), L"wb"));
    CURL* const h = curl_easy_init();
    if (file && h != nullptr) {
        curl_blob ca = {const_cast<char*>(pszCaPem), std::strlen(pszCaPem), CURL_BLOB_NOCOPY};
        curl_easy_setopt(h, CURLOPT_URL, strUrl.c_str());
        curl_easy_setopt(h, CURLOPT_CAINFO_BLOB, &ca);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, file.Get());
        if (nBufferBytes != 0) curl_easy_setopt(h, CURLOPT_BUFFERSIZE, nBufferBytes);
        run.bOk = curl_easy_perform(h) == CURLE_OK;
    }
    curl_easy_cleanup(h);
    run.bOk = file && std::fclose(file.Release()) == 0 && run.bOk;
    run.dSeconds = SecondsSince(tStart);
    return run;
}

TRun InstallerStep(const std::wstring& strUrl, const std::wstring& strTarget, const TServiceConfig& config,
                   CCountingProgress& progress)
{
    TRun run;
    // The step creates its file new; the other runs leave theirs behind.
    ::DeleteFileW(strTarget.c_str());
    CPackageDownload download(config);
    const Clock::time_point tStart = Clock::now();
    run.bOk = download.Download(strUrl.c_str(), strTarget.c_str(), &progress);
    run.dSeconds = SecondsSince(tStart);
    return run;
}

double MebibytesPerSecond(unsigned long long nBytes, double dSeconds)
{
    return dSeconds > 0 ? nBytes / dSeconds / (1024.0 * 1024.0) : 0;
}

std::string Describe(const TRun& run, unsigned long long nBytes)
{
    char szText[64];
    std::snprintf(szText, sizeof(szText), "%.2f s (%.1f MiB/s%s)", run.dSeconds,
                  MebibytesPerSecond(nBytes, run.dSeconds), run.bOk ? "" : ", FAILED");
    return szText;
}

unsigned long long NumberArgument(int argc, char** argv, const char* pszName, unsigned long long nDefault)
{
    const size_t nLength = std::strlen(pszName);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], pszName, nLength) == 0) return std::strtoull(argv[i] + nLength, nullptr, 10);
    }
    return nDefault;
}

std::wstring TempFile(const wchar_t* pszName)
{
    wchar_t szFolder[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, szFolder);
    return std::wstring(szFolder) + pszName + std::to_wstring(::GetCurrentProcessId()) + L".bin";
}

// Milliseconds each piece of the step's own work takes for nBytes, done alone.
struct TCosts {
    double dHashMs = 0;
    double dWriteMs = 0;
    double dFlushMs = 0;
    double dProxyMs = 0;
};

double MillisecondsSince(Clock::time_point tStart)
{
    return SecondsSince(tStart) * 1000.0;
}

TCosts TimeStepCosts(unsigned long long nBytes, const std::wstring& strTarget, const std::wstring& strUrl)
{
    TCosts costs;
    std::vector<char> piece(kPieceBytes);
    for (size_t i = 0; i < piece.size(); ++i)
        piece[i] = static_cast<char>(i * 131 + 7);
    CSha256 hash;
    Clock::time_point tStart = Clock::now();
    bool bHashed = hash.Start();
    for (unsigned long long n = 0; bHashed && n < nBytes; n += kPieceBytes)
        bHashed = hash.Update(piece.data(), static_cast<size_t>(std::min<unsigned long long>(kPieceBytes, nBytes - n)));
    TSha256Digest digest = {};
    if (!bHashed || !hash.Finish(digest)) std::fprintf(stderr, "hashing failed; the hash cost is not measured\n");
    costs.dHashMs = MillisecondsSince(tStart);

    ::DeleteFileW(strTarget.c_str());
    const SkinUI::CFileHandle file(::CreateFileW(strTarget.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    tStart = Clock::now();
    for (unsigned long long n = 0; file && n < nBytes; n += kPieceBytes) {
        DWORD dwWritten = 0;
        ::WriteFile(file.Get(), piece.data(), static_cast<DWORD>(std::min<unsigned long long>(kPieceBytes, nBytes - n)),
                    &dwWritten, nullptr);
    }
    costs.dWriteMs = MillisecondsSince(tStart);
    tStart = Clock::now();
    if (file) ::FlushFileBuffers(file.Get());
    costs.dFlushMs = MillisecondsSince(tStart);

    tStart = Clock::now();
    CSystemProxy::ForUrl(strUrl.c_str());
    costs.dProxyMs = MillisecondsSince(tStart);
    return costs;
}
}  // namespace

int main(int argc, char** argv)
{
    if (!CStandinPeer::Init(argc, argv)) {
        std::fprintf(stderr, "run through tools/standin/with_standin.py\n");
        return 2;
    }
    const unsigned long long nBytes = NumberArgument(argc, argv, "--bytes=", kDefaultBytes);
    const int nRounds = static_cast<int>(NumberArgument(argc, argv, "--rounds=", kDefaultRounds));
    curl_global_init(CURL_GLOBAL_ALL);

    const CStandinConfig config;
    const std::wstring strUrl = CStandinPeer::Origin() + L"/down/down?path=blob-" + std::to_wstring(nBytes) + L".bin";
    const std::string strNarrowUrl(strUrl.begin(), strUrl.end());
    const std::wstring strTarget = TempFile(L"vexmora-bench-");
    std::printf("download benchmark: %llu bytes from the stand-in, %d rounds\n", nBytes, nRounds);

    std::vector<double> aSameBuffer;
    std::vector<double> aDefaultBuffer;
    std::vector<double> aStep;
    std::vector<double> aRatio;
    std::vector<double> aUpdatesPerSecond;
    std::vector<double> aMaxInOneSecond;
    bool bAllOk = true;
    for (int nRound = 1; nRound <= nRounds; ++nRound) {
        CCountingProgress progress;
        TRun runs[3];
        // A different one goes first each round, so none always gets the warmer machine.
        for (int i = 0; i < 3; ++i) {
            switch ((nRound + i) % 3) {
                case 0:
                    runs[0] = BareLibcurl(strNarrowUrl, strTarget, config.Get().pszCaPem, 0);
                    break;
                case 1:
                    runs[1] = BareLibcurl(strNarrowUrl, strTarget, config.Get().pszCaPem,
                                          CPackageDownload::kReceiveBufferBytes);
                    break;
                default:
                    runs[2] = InstallerStep(strUrl, strTarget, config.Get(), progress);
                    break;
            }
        }
        bAllOk = bAllOk && runs[0].bOk && runs[1].bOk && runs[2].bOk;
        std::printf("round %d: bare libcurl %s, bare with %ld KiB buffer %s, installer step %s, %zu progress updates\n",
                    nRound, Describe(runs[0], nBytes).c_str(), CPackageDownload::kReceiveBufferBytes / 1024,
                    Describe(runs[1], nBytes).c_str(), Describe(runs[2], nBytes).c_str(), progress.Count());
        aDefaultBuffer.push_back(MebibytesPerSecond(nBytes, runs[0].dSeconds));
        aSameBuffer.push_back(MebibytesPerSecond(nBytes, runs[1].dSeconds));
        aStep.push_back(MebibytesPerSecond(nBytes, runs[2].dSeconds));
        // The round's own ratio: both ran back to back, so the machine's load falls on both alike.
        aRatio.push_back(runs[2].dSeconds > 0 ? runs[1].dSeconds / runs[2].dSeconds : 0);
        aUpdatesPerSecond.push_back(runs[2].dSeconds > 0 ? progress.Count() / runs[2].dSeconds : 0);
        aMaxInOneSecond.push_back(static_cast<double>(progress.MaxInOneSecond()));
    }
    const TCosts costs = TimeStepCosts(nBytes, strTarget, strUrl);
    ::DeleteFileW(strTarget.c_str());

    using BenchSupport::Stats;
    const auto row = [](const char* pszWhat, const std::vector<double>& values, const char* pszUnit) {
        std::printf("  %-46s %s\n", pszWhat, BenchSupport::Describe(Stats(values), pszUnit).c_str());
    };
    std::printf("median (min ... max) of %d rounds:\n", nRounds);
    row("bare libcurl, default receive buffer", aDefaultBuffer, "MiB/s");
    row("bare libcurl, the step's receive buffer", aSameBuffer, "MiB/s");
    row("installer step", aStep, "MiB/s");
    row("per round: installer step / bare, same buffer", aRatio, "");
    row("progress updates reaching the UI per second", aUpdatesPerSecond, "");
    row("most progress updates in any one second", aMaxInOneSecond, "(goal: at most 60)");
    std::printf("the step's own work for %llu bytes, each piece alone:\n", nBytes);
    std::printf("  %-46s %.0f ms (%.0f MiB/s)\n", "SHA-256", costs.dHashMs,
                MebibytesPerSecond(nBytes, costs.dHashMs / 1000.0));
    std::printf("  %-46s %.0f ms\n", "WriteFile in receive-buffer pieces", costs.dWriteMs);
    std::printf("  %-46s %.0f ms\n", "FlushFileBuffers (the step does not flush)", costs.dFlushMs);
    std::printf("  %-46s %.1f ms\n", "proxy look-up", costs.dProxyMs);
    BenchSupport::PrintRatioFigure(
        "download throughput: installer step / bare libcurl loop, same 256 KiB buffer (median of the rounds' ratios)",
        Stats(aStep), Stats(aSameBuffer), "MiB/s", Stats(aRatio), ">=", 0.95);
    curl_global_cleanup();
    return bAllOk ? 0 : 1;
}
