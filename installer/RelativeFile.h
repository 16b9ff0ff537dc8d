// Files and folders made or opened by their name inside a folder the installer holds, never by a path
// someone could change on the way.
#pragma once

#include "base/Handles.h"

#include <windows.h>

#include <string>

// How RelativeFile::Open makes or opens an entry.
struct TRelativeOpen {
    enum class EMode { Open, Create, OpenOrCreate };

    bool bFolder = false;
    EMode mode = EMode::Open;
    ACCESS_MASK access = 0;
    DWORD dwShare = 0;
    // Given to the entry in the call that makes it; ignored for an entry that exists.
    PSECURITY_DESCRIPTOR pDescriptor = nullptr;
};

namespace RelativeFile {

// The entry strName (one name, no separator) inside the folder hFolder, through NtCreateFile with the
// folder as root: a link or junction there is opened itself, never followed, and refused, as is a
// folder where a file is asked for and the reverse, and a file with a second name (a hard link would
// carry writes elsewhere). dwError is the system's error, ERROR_CANT_ACCESS_FILE for a refused entry;
// *pbMade (when given) tells whether the call made the entry.
SkinUI::CFileHandle Open(HANDLE hFolder, const std::wstring& strName, const TRelativeOpen& how, DWORD& dwError,
                         bool* pbMade = nullptr);

// The folder at strPath (a full path) opened by name without following a link at its end; refused like
// Open when it is no plain folder or when the path it reached is not strPath.
SkinUI::CFileHandle OpenFolder(const std::wstring& strPath, ACCESS_MASK access, DWORD dwShare, DWORD& dwError);

// The path the system gives for the open h (\\?\ and \\?\UNC\ taken off), empty when it gives none.
std::wstring FinalPath(HANDLE h);
// True when h is open on strPath (ignoring letter case and a final separator).
bool IsAt(HANDLE h, const std::wstring& strPath);

// True when the volume of h keeps access lists and is on this machine; otherwise false with the reason.
bool KeepsAccessLists(HANDLE h, std::string& strWhy);

// Makes the system refuse, for this process, links and junctions made by anyone but administrators
// (ProcessRedirectionTrustPolicy), where the system offers that; false where it does not.
bool TrustOnlyAdministratorsLinks();

}  // namespace RelativeFile
