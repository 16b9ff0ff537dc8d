// Hash map from strings to untyped pointers.
#pragma once

#include "base/UIDefines.h"

#include <memory>

namespace SkinUI {

// Maps case-sensitive string keys to pointers it never owns: removing entries or destroying the map
// frees only its nodes and their key copies. Keys hash into a fixed number of buckets (h = h * 33 + unit,
// folded from the last code unit to the first); each bucket is a chain with new nodes at its head, and
// a successful Find moves the node to the head so that names looked up often are found first.
// A null key is taken as the empty key.
class SKINUI_API CStdStringPtrMap {
public:
    // A bucket count below 16 is raised to 16.
    explicit CStdStringPtrMap(int nSize = 83);
    CStdStringPtrMap(const CStdStringPtrMap&) = delete;
    CStdStringPtrMap& operator=(const CStdStringPtrMap&) = delete;
    ~CStdStringPtrMap();

    // Drops every entry and reallocates nSize empty buckets (nSize < 0: none); not a rehash.
    void Resize(int nSize);
    // Null when the key is absent. bOptimize moves the entry to the head of its chain, which changes
    // the order of GetAt but not the mapping.
    LPVOID Find(LPCTSTR key, bool bOptimize = true) const;
    // False when there are no buckets, the key is present (its value stays) or memory runs out.
    bool Insert(LPCTSTR key, LPVOID pData);
    // Replaces and returns the previous value of a present key; otherwise inserts and returns null.
    // Returns pData itself when it could not be stored (no buckets or no memory).
    LPVOID Set(LPCTSTR key, LPVOID pData);
    // Deletes the entry; the value is not touched. False when the key is absent.
    bool Remove(LPCTSTR key);
    // Drops every entry, keeping the bucket count.
    void RemoveAll();
    int GetSize() const;
    // Key of the iIndex-th entry, counting buckets from the last to the first and each chain from its
    // head; null when out of range. Stays valid while the entry exists.
    LPCTSTR GetAt(int iIndex) const;
    LPCTSTR operator[](int iIndex) const;

private:
    struct TITEM;

    TITEM* FindNode(LPCTSTR key, UINT& uBucket) const;
    void LinkAtHead(std::unique_ptr<TITEM> pItem, UINT uBucket) const;
    std::unique_ptr<TITEM> Unlink(TITEM* pItem, UINT uBucket) const;
    void DeleteAllNodes();

    std::unique_ptr<std::unique_ptr<TITEM>[]> m_aT;
    int m_nBuckets;
    int m_nCount;
};

}  // namespace SkinUI
