// The install log of a process that runs as administrator: it never opens a name that was there
// before it (a file or link planted at the default name pushes it to a fresh one), follows no link
// on a path given to it, and its file cannot be written, deleted or inherited by anyone else while it
// is open.
#include "FileLink.h"
#include "InstallLog.h"
#include "InstallerProcess.h"
#include "TempFolder.h"

#include "base/Handles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

// Content of every planted file; finding it unchanged afterwards shows the log neither overwrote
// nor appended to them.
constexpr char kPlanted[] = "planted by someone else";
// The line written through the log; finding it in the chosen file shows writes reached that file.
constexpr char kLine[] = "given line";

// Binary mode writes the text byte for byte and replaces any old content; true when the stream is
// still good after writing.
bool WriteFile(const std::wstring& strPath, const char* pszText)
{
    std::ofstream file(std::filesystem::path(strPath), std::ios::binary);
    file << pszText;
    return file.good();
}

// TMP and TEMP, which the default name is made from, pointed at a folder for the test's lifetime.
class CTempVariables {
public:
    explicit CTempVariables(const std::wstring& strFolder)
    {
        for (int i = 0; i < 2; ++i) {
            wchar_t szValue[MAX_PATH] = {};
            // The call returns the length on success, the needed size when the buffer is too small
            // and 0 when unset, so only a value that fits is saved; any other case is saved as
            // empty.
            const DWORD dwLength = ::GetEnvironmentVariableW(kNames[i], szValue, MAX_PATH);
            m_aSaved[i] = dwLength > 0 && dwLength < MAX_PATH ? szValue : L"";
            ::SetEnvironmentVariableW(kNames[i], strFolder.c_str());
        }
    }
    ~CTempVariables()
    {
        // An empty saved value removes the variable instead of setting it empty, so a variable
        // that was too long ends up removed.
        for (int i = 0; i < 2; ++i)
            ::SetEnvironmentVariableW(kNames[i], m_aSaved[i].empty() ? nullptr : m_aSaved[i].c_str());
    }

private:
    static constexpr LPCWSTR kNames[2] = {L"TMP", L"TEMP"};
    std::wstring m_aSaved[2];
};

enum class EPlant { File, FileLink };

struct TTakenCase {
    const char* pszName;
    EPlant plant;    // what sits at the default name
    // With 9, the names -2 through -9 (eight of them) are taken; 0 or 1 plants none.
    int nNumbered;   // the numbered names -2 ... -n taken by files as well (0: none)
    LPCWSTR pszGot;  // the suffix the log gets; null: a random one
};

class NameTakenTest : public testing::TestWithParam<TTakenCase> {
protected:
    // Each test gets its own folder, so names taken in one test never affect another.
    CTempFolder m_folder;
};

TEST_P(NameTakenTest, LogGoesToAFreshNameAndThePlantedOneIsUntouched)
{
    const TTakenCase& c = GetParam();
    const std::wstring strVictim = m_folder.File(L"victim.txt");
    ASSERT_TRUE(WriteFile(strVictim, kPlanted));
    // The default name holds the current second; a case that straddles two seconds runs again.
    for (int nTry = 0; nTry < 3; ++nTry) {
        // A fresh folder per try, so files planted in an earlier try do not take names in this
        // one.
        const std::wstring strTemp = m_folder.File(L"temp" + std::to_wstring(nTry));
        ASSERT_TRUE(::CreateDirectoryW(strTemp.c_str(), nullptr));
        // Restored at the end of each iteration, on continue as well.
        const CTempVariables temp(strTemp);
        const std::wstring strDefault = CInstallLog::DefaultPath();
        // The default name must sit directly in the new TEMP folder and begin with the log's
        // prefix; rfind at position 0 tests a prefix.
        ASSERT_EQ(strDefault.rfind(strTemp + L"\\VexmoraSetup-", 0), 0u) << strDefault;
        // Dropping ".log" (4 characters) gives the base the numbered and random names extend, e.g.
        // ...\X.log gives ...\X and then ...\X-2.log.
        const std::wstring strBase = strDefault.substr(0, strDefault.size() - 4);
        std::vector<std::wstring> aPlanted;
        std::unique_ptr<CFileLink> pLink;
        // A planted file is written below with the numbered ones; a link instead points at the
        // victim, so a write through it would change the victim.
        if (c.plant == EPlant::File) {
            aPlanted.push_back(strDefault);
        } else {
            pLink = std::make_unique<CFileLink>(CFileLink::EKind::FileLink, strDefault, strVictim);
            if (!pLink->IsMade()) GTEST_SKIP() << "no link can be made here";
        }
        for (int n = 2; n <= c.nNumbered; ++n)
            aPlanted.push_back(strBase + L"-" + std::to_wstring(n) + L".log");
        for (const std::wstring& strPlanted : aPlanted)
            ASSERT_TRUE(WriteFile(strPlanted, kPlanted));

        // Opening with no path makes the log choose the default name itself.
        CInstallLog log;
        ASSERT_TRUE(log.Open());
        log.Write("%s", kLine);
        // When the second changed, the log's default name differs from the one planted at, so the
        // result says nothing; the next try starts in a new folder.
        if (CInstallLog::DefaultPath() != strDefault) continue;

        const std::wstring strGot = log.Path();
        if (c.pszGot != nullptr) {
            // The expected fresh name, e.g. base + "-2" + ".log".
            EXPECT_EQ(strGot, strBase + c.pszGot + L".log");
        } else {
            // A random name is a dash, twelve lowercase hex digits and ".log" after the base.
            EXPECT_TRUE(std::regex_match(strGot.substr(strBase.size()), std::wregex(L"-[0-9a-f]{12}\\.log"))) << strGot;
        }
        // Read while the log is still open, which works because the log lets others read.
        EXPECT_NE(ReadWholeFile(std::filesystem::path(strGot)).find(kLine), std::string::npos);
        for (const std::wstring& strPlanted : aPlanted)
            EXPECT_EQ(ReadWholeFile(std::filesystem::path(strPlanted)), kPlanted);
        // An unchanged victim shows the log did not open the planted link.
        EXPECT_EQ(ReadWholeFile(std::filesystem::path(strVictim)), kPlanted) << "nothing went through the link";
        return;
    }
    // Reached only when all three tries straddled a change of second.
    FAIL() << "every try straddled two seconds";
}

// A file or link at the default name must push the log to -2; with -2 through -9 taken as well,
// the expected result is a random suffix.
const TTakenCase kTakenCases[] = {
    {"FileAtTheDefaultName", EPlant::File, 0, L"-2"},
    {"LinkAtTheDefaultName", EPlant::FileLink, 0, L"-2"},
    {"EveryNumberedNameTaken", EPlant::File, 9, nullptr},
};

// Test names come from pszName, so each case is reported by its readable name.
INSTANTIATE_TEST_SUITE_P(Plants, NameTakenTest, testing::ValuesIn(kTakenCases),
                         [](const testing::TestParamInfo<TTakenCase>& info) { return info.param.pszName; });

class OpenLogTest : public testing::Test {
protected:
    // Each test of this fixture starts with a log opened at an explicit path in its own folder; a
    // failure stops the test.
    void SetUp() override { ASSERT_TRUE(m_pLog->Open(m_folder.File(L"install.log").c_str())); }

    CTempFolder m_folder;
    // Held by pointer so a test can close the log early with reset while the fixture lives on.
    std::unique_ptr<CInstallLog> m_pLog = std::make_unique<CInstallLog>();
};

TEST_F(OpenLogTest, OthersMayReadButNotWriteDeleteOrRename)
{
    struct TOtherOpen {
        const char* pszWhat;
        DWORD dwAccess;
        DWORD dwShare;
        bool bOpens;
    };
    // The other opens offer full sharing, so a refusal can only come from the share mode the log
    // itself chose.
    const DWORD dwShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    // The reader must share writing because the log holds the file open for writing.
    const TOtherOpen kOpens[] = {
        {"write", GENERIC_WRITE, dwShareAll, false},
        {"append", FILE_APPEND_DATA, dwShareAll, false},
        {"delete", DELETE, dwShareAll, false},
        {"read", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
    };
    for (const TOtherOpen& open : kOpens) {
        const SkinUI::CFileHandle hOther(
            ::CreateFileW(m_pLog->Path().c_str(), open.dwAccess, open.dwShare, nullptr, OPEN_EXISTING, 0, nullptr));
        EXPECT_EQ(hOther.IsValid(), open.bOpens) << open.pszWhat;
        if (!open.bOpens) {
            // The refusal must be a sharing violation, not another error such as a missing file.
            EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << open.pszWhat;
        }
    }
    // A rename needs delete access to the file, which the open log's share mode refuses.
    EXPECT_FALSE(::MoveFileW(m_pLog->Path().c_str(), m_folder.File(L"moved.log").c_str()));
}

// True when the file exists and opens with no sharing at all: no one, no child either, holds it. A missing
// file is not taken for a free one.
bool HeldByNoOne(const std::wstring& strFile)
{
    if (::GetFileAttributesW(strFile.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
    // With share mode 0 the open fails while any handle to the file is open in any process, an
    // inherited one included.
    const SkinUI::CFileHandle hFile(
        ::CreateFileW(strFile.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    return hFile.IsValid();
}

// A suspended copy of this test program that inherits every inheritable handle; it never runs.
class CInheritingChild {
public:
    CInheritingChild()
    {
        wchar_t szSelf[MAX_PATH] = {};
        ::GetModuleFileNameW(nullptr, szSelf, MAX_PATH);
        // The argument would only list the tests if the child ever ran.
        std::wstring strCommand = L"\"" + std::wstring(szSelf) + L"\" --gtest_list_tests";
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi = {};
        // Inheriting handles hands the child every inheritable handle of this process; suspended,
        // it runs no code and keeps them until terminated.
        if (!::CreateProcessW(szSelf, strCommand.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr,
                              &si, &pi))
            return;
        m_hProcess.Reset(pi.hProcess);
        m_hThread.Reset(pi.hThread);
    }
    // Terminating and then waiting makes sure the child's inherited handles are closed before the
    // next check.
    ~CInheritingChild()
    {
        ::TerminateProcess(m_hProcess.Get(), 0);
        ::WaitForSingleObject(m_hProcess.Get(), 10000);
    }
    CInheritingChild(const CInheritingChild&) = delete;
    CInheritingChild& operator=(const CInheritingChild&) = delete;
    bool IsRunning() const { return m_hProcess.IsValid(); }

private:
    SkinUI::CKernelHandle m_hProcess;
    SkinUI::CKernelHandle m_hThread;
};

TEST_F(OpenLogTest, ChildProcessesDoNotInheritTheFile)
{
    const std::wstring strPath = m_pLog->Path();
    {
        // Made while the log is open: if the log's handle were inheritable, the child would now
        // hold a copy.
        const CInheritingChild child;
        ASSERT_TRUE(child.IsRunning());
        // Closing the log leaves the child as the only possible holder of the file.
        m_pLog.reset();
        EXPECT_TRUE(HeldByNoOne(strPath)) << "the child holds the log";
    }
    // Negative control of the check itself.
    EXPECT_FALSE(HeldByNoOne(m_folder.File(L"missing.log"))) << "a missing file is no free one";
    // Positive control: a handle made inheritable on purpose is seen in the child.
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    // This handle is inheritable through the security attributes, unlike the log's.
    SkinUI::CFileHandle hInheritable(::CreateFileW(strPath.c_str(), GENERIC_READ,
                                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                                                   OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(hInheritable.IsValid());
    // Made after the inheritable handle exists, so the child receives a copy.
    const CInheritingChild child;
    ASSERT_TRUE(child.IsRunning());
    // Only the child's copy remains, so the file must read as held; this shows the check sees
    // inherited handles.
    hInheritable.Reset();
    EXPECT_FALSE(HeldByNoOne(strPath)) << "the check sees a handle the child inherited";
}

enum class EGiven { RegularFile, FileLink, FolderLink, FolderLinkHigherUp, Junction };

struct TGivenCase {
    const char* pszName;
    EGiven given;
    LPCWSTR pszPath;    // the /LOG path below the case's folder
    // For a regular file this is the given path itself.
    LPCWSTR pszReally;  // where a write through a link would land, below the case's folder
};

class GivenPathTest : public testing::TestWithParam<TGivenCase> {
protected:
    CTempFolder m_folder;
};

TEST_P(GivenPathTest, PlainFileIsEmptiedAndLinksAreRefused)
{
    const TGivenCase& c = GetParam();
    // "real" is the target of the folder links and the junction; "inner" gives the higher-up case
    // a folder below the link.
    ASSERT_TRUE(::CreateDirectoryW(m_folder.File(L"real").c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW(m_folder.File(L"real\\inner").c_str(), nullptr));
    // Filled beforehand, so the regular case can show it emptied and the file-link case that it is
    // unchanged.
    ASSERT_TRUE(WriteFile(m_folder.File(L"real\\victim.log"), kPlanted));
    std::unique_ptr<CFileLink> pLink;
    switch (c.given) {
        case EGiven::RegularFile:
            break;
        case EGiven::FileLink:
            pLink = std::make_unique<CFileLink>(CFileLink::EKind::FileLink, m_folder.File(L"link.log"),
                                                m_folder.File(L"real\\victim.log"));
            break;
        case EGiven::FolderLink:
        // Both cases use the same link; the higher-up case differs only in a path that goes on
        // through linked\inner.
        case EGiven::FolderLinkHigherUp:
            pLink = std::make_unique<CFileLink>(CFileLink::EKind::FolderLink, m_folder.File(L"linked"),
                                                m_folder.File(L"real"));
            break;
        case EGiven::Junction:
            pLink = std::make_unique<CFileLink>(CFileLink::EKind::Junction, m_folder.File(L"linked"),
                                                m_folder.File(L"real"));
            break;
    }
    if (pLink && !pLink->IsMade())
        GTEST_SKIP() << "this system cannot make that link (Wine makes no junctions or symbolic links); the refusal "
                        "is shown on Windows only";
    // Where the system does not report the link as a reparse point, the case is skipped.
    if (pLink && !pLink->IsReportedAsLink()) GTEST_SKIP() << "this system does not report that link as one";

    bool bOpened = false;
    {
        CInstallLog log;
        bOpened = log.Open(m_folder.File(c.pszPath).c_str());
        log.Write("%s", kLine);
    }

    const std::string strReally = ReadWholeFile(std::filesystem::path(m_folder.File(c.pszReally)));
    if (c.given == EGiven::RegularFile) {
        ASSERT_TRUE(bOpened);
        // Date, time with milliseconds, a bracketed number padded with spaces, the text and CRLF,
        // and nothing else, so the old content was removed.
        EXPECT_TRUE(std::regex_match(strReally, std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} "
                                                           "\\[ *\\d+\\] given line\r\n")))
            << "the old text is gone and the line has the log's format: " << strReally;
    } else {
        EXPECT_FALSE(bOpened);
        // Empty for the folder cases, whose new.log never appears; the planted text for the file
        // link, whose victim is unchanged.
        EXPECT_TRUE(strReally.empty() || strReally == kPlanted) << "nothing went through the link: " << strReally;
    }
}

// pszPath is the path given to Open; pszReally is where that path lands through the link.
const TGivenCase kGivenCases[] = {
    {"RegularFile", EGiven::RegularFile, L"real\\victim.log", L"real\\victim.log"},
    {"FileLink", EGiven::FileLink, L"link.log", L"real\\victim.log"},
    {"FolderLink", EGiven::FolderLink, L"linked\\new.log", L"real\\new.log"},
    {"FolderLinkHigherUp", EGiven::FolderLinkHigherUp, L"linked\\inner\\new.log", L"real\\inner\\new.log"},
    {"Junction", EGiven::Junction, L"linked\\new.log", L"real\\new.log"},
};

INSTANTIATE_TEST_SUITE_P(Paths, GivenPathTest, testing::ValuesIn(kGivenCases),
                         [](const testing::TestParamInfo<TGivenCase>& info) { return info.param.pszName; });

}  // namespace
