// The download's digest and file: each implementation of SHA-256 (the processor's SHA extensions, the
// system's CNG) gives the published digests, the processor's gives what the system's gives for any
// length and any way the data is cut, and the writer that writes and hashes beside the receiving thread
// must store and digest exactly the bytes it was given, handing slow data over in time.
#include "HashingWriter.h"
#include "Sha256.h"
#include "Sha256Ni.h"

#include <gtest/gtest.h>

#include <bcrypt.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<char> Pattern(size_t nBytes)
{
    std::vector<char> data(nBytes);
    for (size_t i = 0; i < nBytes; ++i)
        data[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
    return data;
}

// The system's own digest, the reference.
std::string SystemDigest(const char* pData, size_t nBytes)
{
    BCRYPT_ALG_HANDLE hAlgorithm = nullptr;
    BCRYPT_HASH_HANDLE hHash = nullptr;
    TSha256Digest digest = {};
    const bool bOk = BCRYPT_SUCCESS(::BCryptOpenAlgorithmProvider(&hAlgorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)) &&
                     BCRYPT_SUCCESS(::BCryptCreateHash(hAlgorithm, &hHash, nullptr, 0, nullptr, 0, 0)) &&
                     BCRYPT_SUCCESS(::BCryptHashData(hHash, reinterpret_cast<PUCHAR>(const_cast<char*>(pData)),
                                                     static_cast<ULONG>(nBytes), 0)) &&
                     BCRYPT_SUCCESS(::BCryptFinishHash(hHash, digest.data(), static_cast<ULONG>(digest.size()), 0));
    if (hHash != nullptr) ::BCryptDestroyHash(hHash);
    if (hAlgorithm != nullptr) ::BCryptCloseAlgorithmProvider(hAlgorithm, 0);
    return bOk ? CSha256::ToHex(digest) : std::string("no system SHA-256");
}

// Feeds data in pieces of nPiece bytes (the last one shorter) to anything with Start, Update, Finish.
template <class THash>
std::string PiecewiseDigest(THash& hash, const std::vector<char>& data, size_t nPiece)
{
    TSha256Digest digest = {};
    if (!hash.Start()) return "no start";
    for (size_t n = 0; n < data.size(); n += nPiece) {
        if (!hash.Update(data.data() + n, std::min(nPiece, data.size() - n))) return "update failed";
    }
    return hash.Finish(digest) ? CSha256::ToHex(digest) : std::string("no finish");
}

std::string ProcessorDigest(const std::vector<char>& data, size_t nSplit)
{
    CSha256Ni hash;
    hash.Start();
    hash.Update(data.data(), nSplit);
    hash.Update(data.data() + nSplit, data.size() - nSplit);
    unsigned char bytes[CSha256Ni::kDigestBytes];
    hash.Finish(bytes);
    TSha256Digest digest = {};
    std::copy(bytes, bytes + sizeof(bytes), digest.begin());
    return CSha256::ToHex(digest);
}

// Each implementation the product may choose at run time, named through the engine seam, so that the
// one the processor would not pick runs too.
struct TEngineCase {
    const char* pszName;
    CSha256::EEngine engine;
};

class Sha256Engine : public testing::TestWithParam<TEngineCase> {};

TEST_P(Sha256Engine, GivesThePublishedDigestsInAnyPieces)
{
    if (GetParam().engine == CSha256::EEngine::Processor && !CSha256Ni::IsSupported())
        GTEST_SKIP() << "the processor has no SHA extensions";
    const struct {
        std::string strInput;
        const char* pszDigest;
    } aCases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    CSha256 hash(GetParam().engine);
    for (const auto& test : aCases) {
        const std::vector<char> data(test.strInput.begin(), test.strInput.end());
        for (const size_t nPiece : {size_t{1}, size_t{63}, size_t{1000}, data.size() + 1}) {
            if (nPiece == 1 && data.size() > 1000) continue;
            EXPECT_EQ(PiecewiseDigest(hash, data, nPiece), test.pszDigest)
                << data.size() << " bytes in pieces of " << nPiece;
        }
    }
}

const TEngineCase kEngines[] = {
    {"ChosenAtRunTime", CSha256::EEngine::Automatic},
    {"ProcessorExtensions", CSha256::EEngine::Processor},
    {"SystemCng", CSha256::EEngine::System},
};

INSTANTIATE_TEST_SUITE_P(Engines, Sha256Engine, testing::ValuesIn(kEngines),
                         [](const testing::TestParamInfo<TEngineCase>& info) { return info.param.pszName; });

TEST(Sha256Test, ProcessorDigestMatchesTheSystemForEveryLengthAroundTheBlocksAndEverySplit)
{
    if (!CSha256Ni::IsSupported()) GTEST_SKIP() << "the processor has no SHA extensions";
    const std::vector<char> data = Pattern(300);
    for (size_t nLength = 0; nLength <= data.size(); ++nLength) {
        const std::vector<char> part(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(nLength));
        const std::string strExpected = SystemDigest(part.data(), part.size());
        // Splits before, inside and after the first block, and at its end and at the padding's edge.
        for (const size_t nSplit :
             {size_t{0}, size_t{1}, size_t{55}, size_t{56}, size_t{63}, size_t{64}, size_t{65}, nLength / 2, nLength}) {
            if (nSplit > nLength) continue;
            ASSERT_EQ(ProcessorDigest(part, nSplit), strExpected) << nLength << " bytes split at " << nSplit;
        }
    }
}

// A file of its own in the temporary folder, deleted when closed.
SkinUI::CFileHandle TempFile(DWORD dwAccess)
{
    wchar_t szFolder[MAX_PATH] = {};
    wchar_t szPath[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, szFolder);
    ::GetTempFileNameW(szFolder, L"vxw", 0, szPath);
    return SkinUI::CFileHandle(::CreateFileW(szPath, dwAccess | DELETE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                             FILE_FLAG_DELETE_ON_CLOSE, nullptr));
}

std::vector<char> FileContents(HANDLE hFile)
{
    LARGE_INTEGER size = {};
    ::GetFileSizeEx(hFile, &size);
    std::vector<char> contents(static_cast<size_t>(size.QuadPart));
    const LARGE_INTEGER zero = {};
    DWORD dwRead = 0;
    ::SetFilePointerEx(hFile, zero, nullptr, FILE_BEGIN);
    if (!contents.empty()) ::ReadFile(hFile, contents.data(), static_cast<DWORD>(contents.size()), &dwRead, nullptr);
    contents.resize(dwRead);
    return contents;
}

// Writes data in pieces of nPiece bytes and finishes; the digest's text, or what failed.
std::string WriteAll(CHashingWriter& writer, const std::vector<char>& data, size_t nPiece)
{
    for (size_t n = 0; n < data.size(); n += nPiece) {
        if (!writer.Write(data.data() + n, std::min(nPiece, data.size() - n))) return "write failed";
    }
    TSha256Digest digest = {};
    return writer.Finish(digest) ? CSha256::ToHex(digest) : std::string("finish failed");
}

TEST(HashingWriterTest, WritesEverySliceInOrderAndDigestsExactlyWhatItWrote)
{
    // Three and a half slices in pieces that never line up with a slice.
    const std::vector<char> data = Pattern(CHashingWriter::kSliceBytes * 7 / 2);
    const std::string strExpected = SystemDigest(data.data(), data.size());
    CHashingWriter writer;
    for (const size_t nPiece : {size_t{7919}, CHashingWriter::kSliceBytes, CHashingWriter::kSliceBytes + 1}) {
        const SkinUI::CFileHandle file = TempFile(GENERIC_READ | GENERIC_WRITE);
        ASSERT_TRUE(file);
        ASSERT_TRUE(writer.Start(file.Get()));
        EXPECT_EQ(WriteAll(writer, data, nPiece), strExpected) << "pieces of " << nPiece;
        EXPECT_TRUE(FileContents(file.Get()) == data) << "pieces of " << nPiece;
    }

    // A download that begins again: what was written is cut away and forgotten by the digest.
    const SkinUI::CFileHandle file = TempFile(GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(writer.Start(file.Get()));
    ASSERT_TRUE(writer.Write(data.data() + 11, CHashingWriter::kSliceBytes * 2 + 5));
    ASSERT_TRUE(writer.Drain());
    const LARGE_INTEGER zero = {};
    ASSERT_TRUE(::SetFilePointerEx(file.Get(), zero, nullptr, FILE_BEGIN) && ::SetEndOfFile(file.Get()));
    ASSERT_TRUE(writer.Start(file.Get()));
    EXPECT_EQ(WriteAll(writer, data, 65536), strExpected);
    EXPECT_TRUE(FileContents(file.Get()) == data);

    // Finished is over: nothing more is taken until the next start.
    TSha256Digest digest = {};
    EXPECT_FALSE(writer.Write(data.data(), 10));
    EXPECT_FALSE(writer.Finish(digest));
}

// The writer's clock in the timing tests: set by the test, so no test sleeps through a delay.
std::atomic<ULONGLONG> g_ullNow{1000000};

ULONGLONG WINAPI TestClock()
{
    return g_ullNow;
}

// Waits up to 5 s for the file to hold exactly nBytes; false when it holds anything else then.
bool FileHolds(HANDLE hFile, LONGLONG nBytes)
{
    LARGE_INTEGER size = {};
    for (int i = 0; i < 1000; ++i) {
        if (::GetFileSizeEx(hFile, &size) && size.QuadPart == nBytes) return true;
        ::Sleep(5);
    }
    return false;
}

TEST(HashingWriterTest, AQuietStreamIsHandedOverAfterAPauseNeitherAtOnceNorLate)
{
    // A piece waits in its slice for more pieces at least 100 ms, so a fast download is written in
    // whole slices, its first one included; after a second at most it is handed over, so a slow one
    // shows on the disk as it arrives. The pause counts from Start and then from the last hand-over.
    const size_t kPiece = 4096;
    const struct {
        ULONGLONG ullAtMs;  // since Start
        size_t nWaiting;    // bytes still in the slice being filled afterwards
        LONGLONG nOnDisk;
        const char* pszWhat;
    } aSteps[] = {
        {0, kPiece, 0, "the first piece, given at once"},
        {100, 2 * kPiece, 0, "a piece 100 ms after Start"},
        {1000, 0, 3 * kPiece, "a piece a second after Start"},
        {1100, kPiece, 3 * kPiece, "a piece 100 ms after the hand-over"},
        {2000, 0, 5 * kPiece, "a piece a second after the hand-over"},
    };
    const std::vector<char> data = Pattern(kPiece * std::size(aSteps));
    const SkinUI::CFileHandle file = TempFile(GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(file);
    CHashingWriter writer(&TestClock);
    const ULONGLONG ullStart = g_ullNow += 60000;
    ASSERT_TRUE(writer.Start(file.Get()));
    size_t nGiven = 0;
    for (const auto& step : aSteps) {
        g_ullNow = ullStart + step.ullAtMs;
        ASSERT_TRUE(writer.Write(data.data() + nGiven, kPiece));
        nGiven += kPiece;
        EXPECT_EQ(writer.GetWaitingBytes(), step.nWaiting) << step.pszWhat;
        EXPECT_TRUE(FileHolds(file.Get(), step.nOnDisk)) << step.pszWhat;
    }
    TSha256Digest digest = {};
    ASSERT_TRUE(writer.Finish(digest));
    EXPECT_EQ(CSha256::ToHex(digest), SystemDigest(data.data(), data.size()));
    EXPECT_TRUE(FileContents(file.Get()) == data);
}

// CPU time the calling thread has used, in milliseconds.
double ThreadCpuMs()
{
    FILETIME created = {}, exited = {}, kernel = {}, user = {};
    ::GetThreadTimes(::GetCurrentThread(), &created, &exited, &kernel, &user);
    const auto ticks = [](const FILETIME& time) {
        return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    return static_cast<double>(ticks(kernel) + ticks(user)) / 10000.0;
}

TEST(HashingWriterTest, AStreamThatLapsTheRingWaitsIdleForAFreeSlice)
{
    // The worker writes into a pipe that nobody reads yet, so it stays on the first slice while the
    // caller fills the other ones and comes round to it again: the caller must wait there, idle, and
    // after the pipe is read everything arrives once, in order, in the digest too. A thread that spins
    // meanwhile is the measure of what waiting by spinning would cost on this machine, however busy.
    SkinUI::CKernelHandle hRead;
    SkinUI::CKernelHandle hWrite;
    ASSERT_TRUE(::CreatePipe(hRead.Put(), hWrite.Put(), nullptr, 65536));
    const std::vector<char> data = Pattern(CHashingWriter::kSliceBytes * (CHashingWriter::kSlices * 2 + 1) + 12345);
    CHashingWriter writer;
    ASSERT_TRUE(writer.Start(hWrite.Get()));
    std::atomic<bool> bReturned{false};
    std::atomic<bool> bStopSpinning{false};
    std::string strDigest;
    double dCallerCpu = 0;
    double dSpinnerCpu = 0;
    std::thread caller([&] {
        strDigest = WriteAll(writer, data, 65536);
        dCallerCpu = ThreadCpuMs();
        bReturned = true;
    });
    std::thread spinner([&] {
        const double dStart = ThreadCpuMs();
        while (!bStopSpinning) {
        }
        dSpinnerCpu = ThreadCpuMs() - dStart;
    });
    ::Sleep(1000);
    bStopSpinning = true;
    spinner.join();
    EXPECT_FALSE(bReturned) << "the caller went on while every slice was still queued";

    // Read until the caller is done and the pipe is empty, whatever the writer sends.
    std::vector<char> received;
    for (DWORD dwAvailable = 0; !bReturned || dwAvailable > 0;) {
        if (!::PeekNamedPipe(hRead.Get(), nullptr, 0, nullptr, &dwAvailable, nullptr)) break;
        if (dwAvailable == 0) {
            ::Sleep(1);
            continue;
        }
        std::vector<char> piece(dwAvailable);
        DWORD dwRead = 0;
        if (!::ReadFile(hRead.Get(), piece.data(), dwAvailable, &dwRead, nullptr)) break;
        received.insert(received.end(), piece.begin(), piece.begin() + dwRead);
    }
    caller.join();
    EXPECT_GT(dSpinnerCpu, 0.0) << "no thread time can be measured here";
    EXPECT_LT(dCallerCpu, dSpinnerCpu / 2) << "the caller spins while it waits for a free slice";
    EXPECT_TRUE(received == data) << received.size() << " of " << data.size() << " bytes, or not in order";
    EXPECT_EQ(strDigest, SystemDigest(data.data(), data.size()));
}

TEST(HashingWriterTest, FailedWriteStopsTheWriterAndNamesTheError)
{
    const SkinUI::CFileHandle readOnly = TempFile(GENERIC_READ);
    ASSERT_TRUE(readOnly);
    const std::vector<char> data = Pattern(CHashingWriter::kSliceBytes * 6);
    CHashingWriter writer;
    ASSERT_TRUE(writer.Start(readOnly.Get()));
    // The first slices are taken before the worker has failed; by the time the slices run out it has.
    bool bTaken = true;
    for (size_t n = 0; bTaken && n < data.size(); n += 4096)
        bTaken = writer.Write(data.data() + n, 4096);
    EXPECT_FALSE(bTaken);
    EXPECT_FALSE(writer.Drain());
    TSha256Digest digest = {};
    EXPECT_FALSE(writer.Finish(digest));
    EXPECT_EQ(writer.GetError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(FileContents(readOnly.Get()).empty());
}

}  // namespace
