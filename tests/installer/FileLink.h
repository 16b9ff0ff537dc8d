// Links on the disk, for tests of code that must not follow them.
#pragma once

#include <windows.h>

#include <string>

// A symbolic link to a file or a folder, or a junction, removed again (never its target) on
// destruction. Made the system's way where it can be; under Wine, whose symbolic-link call makes
// nothing and which has no junctions, a link is made as a Unix symbolic link from the Unix side, and
// Wine reports such a link as a link (a reparse point) only for a folder, and only by its name.
class CFileLink {
public:
    enum class EKind { FileLink, FolderLink, Junction };

    CFileLink(EKind kind, const std::wstring& strLink, const std::wstring& strTarget);
    ~CFileLink();
    CFileLink(const CFileLink&) = delete;
    CFileLink& operator=(const CFileLink&) = delete;

    // The link exists and leads to the target.
    bool IsMade() const { return m_bMade; }
    // The system reports the link's name as a reparse point.
    bool IsReportedAsLink() const;

private:
    bool MakeJunction(const std::wstring& strTarget);

    EKind m_kind;
    std::wstring m_strLink;
    bool m_bMade = false;
    bool m_bUnix = false;
};
