// Download benchmark: the same generated file from the stand-in service through the installer's
// download step and through a bare libcurl loop writing to a file, in changing order for a few rounds.
// Prints both throughputs (best round), their ratio (goal: at least 0.95) and how many progress updates
// reached the UI per second (goal: at most 60). The bare loop runs twice a round: with libcurl's
// defaults, the baseline of the goal, and with the step's receive buffer, which shows what the step's
// own work costs. Started by tools/standin/with_standin.py.
//   bench_download [--bytes=N] [--rounds=N]
#include "PackageDownload.h"
#include "StandinPeer.h"

#include "base/Handles.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned long long kDefaultBytes = 200ull * 1024 * 1024;
constexpr int kDefaultRounds = 3;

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

// The fastest successful run of one kind.
struct TBest {
    double dRate = 0;
    double dSeconds = 0;
    // True when the run is the new best.
    bool Take(const TRun& run, unsigned long long nBytes)
    {
        const double dRunRate = MebibytesPerSecond(nBytes, run.dSeconds);
        if (!run.bOk || dRunRate <= dRate) return false;
        dRate = dRunRate;
        dSeconds = run.dSeconds;
        return true;
    }
};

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

    TBest bare;
    TBest sameBuffer;
    TBest step;
    CCountingProgress bestProgress;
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
        bare.Take(runs[0], nBytes);
        sameBuffer.Take(runs[1], nBytes);
        if (step.Take(runs[2], nBytes)) bestProgress = progress;
    }
    ::DeleteFileW(strTarget.c_str());

    std::printf("best: bare libcurl %.1f MiB/s, installer step %.1f MiB/s, ratio %.3f (goal: at least 0.95)\n",
                bare.dRate, step.dRate, bare.dRate > 0 ? step.dRate / bare.dRate : 0);
    std::printf("same receive buffer: bare libcurl %.1f MiB/s, installer step %.1f MiB/s, ratio %.3f\n",
                sameBuffer.dRate, step.dRate, sameBuffer.dRate > 0 ? step.dRate / sameBuffer.dRate : 0);
    std::printf(
        "progress updates reaching the UI: %zu in %.2f s, %.1f per second on average, at most %zu in any "
        "one second (goal: at most 60)\n",
        bestProgress.Count(), step.dSeconds, step.dSeconds > 0 ? bestProgress.Count() / step.dSeconds : 0,
        bestProgress.MaxInOneSecond());
    curl_global_cleanup();
    return bAllOk ? 0 : 1;
}
