/*
 * Maps string keys to untyped pointers through a fixed array of buckets, each holding a doubly
 * linked chain of owned nodes. FindNode hashes a key to its bucket and walks the chain. LinkAtHead
 * and Unlink splice nodes, with unique_ptr carrying ownership forward along pNext and raw pPrev
 * links pointing back. Insert, Set, Remove and a reordering Find are all built from these three
 * helpers. Every public call first handles a missing bucket array, which is what a failed
 * allocation in Resize leaves behind.
 */
#include "base/StdStringPtrMap.h"

#include "base/SkinString.h"

#include <cwchar>
#include <new>
#include <utility>

namespace SkinUI {

// One entry; owns its key copy and, through pNext, the rest of its chain.
struct CStdStringPtrMap::TITEM {
    // Key takes its own copy of the string, so the caller's buffer may go away after Insert.
    TITEM(LPCTSTR key, LPVOID pData) : Key(key), Data(pData) {}

    CSkinString Key;
    LPVOID Data;
    TITEM* pPrev = nullptr;
    // Destroying a node this way would free its whole tail recursively; DeleteAllNodes and Unlink
    // both empty pNext before that can happen.
    std::unique_ptr<TITEM> pNext;
};

namespace {

// A null key is read as the empty string, so every path can hash and compare it.
LPCTSTR OrEmpty(LPCTSTR key)
{
    return key != nullptr ? key : L"";
}

// Unsigned arithmetic wraps, so long keys cannot overflow. For "ab" the hash is 'b' = 98, then 98
// * 33 + 'a' = 3331. The empty key hashes to 0.
UINT HashKey(LPCTSTR key)
{
    UINT h = 0;
    for (size_t i = wcslen(key); i-- > 0;) {
        h = h * 33 + static_cast<UINT>(key[i]);
    }
    return h;
}

}  // namespace

CStdStringPtrMap::CStdStringPtrMap(int nSize) : m_nBuckets(0), m_nCount(0)
{
    // With 83 buckets by default, 3331 lands in bucket 3331 % 83 = 11.
    Resize(nSize < 16 ? 16 : nSize);
}

CStdStringPtrMap::~CStdStringPtrMap()
{
    DeleteAllNodes();
}

// Deletes chains node by node: letting a head destroy its successors would recurse once per node.
void CStdStringPtrMap::DeleteAllNodes()
{
    for (int i = 0; i < m_nBuckets; ++i) {
        std::unique_ptr<TITEM>& head = m_aT[i];
        while (head) {
            // Each step moves the successor into the head. The old head is freed with an empty
            // pNext, so every node dies alone.
            head = std::move(head->pNext);
        }
    }
    m_nCount = 0;
}

void CStdStringPtrMap::Resize(int nSize)
{
    // Nodes go first, so resetting the bucket array never destroys a long chain at once.
    DeleteAllNodes();
    m_aT.reset();
    m_nBuckets = 0;
    if (nSize > 0) {
        // On failure m_nBuckets stays 0, and Find, Insert, Set and Remove then return without
        // touching m_aT.
        m_aT.reset(new (std::nothrow) std::unique_ptr<TITEM>[static_cast<size_t>(nSize)]());
        if (m_aT) {
            m_nBuckets = nSize;
        }
    }
}

CStdStringPtrMap::TITEM* CStdStringPtrMap::FindNode(LPCTSTR key, UINT& uBucket) const
{
    // Requires m_nBuckets > 0; every caller checks this first. uBucket is set even on a miss so
    // that Insert can link into it.
    uBucket = HashKey(key) % static_cast<UINT>(m_nBuckets);
    for (TITEM* pItem = m_aT[uBucket].get(); pItem != nullptr; pItem = pItem->pNext.get()) {
        if (pItem->Key == key) {
            return pItem;
        }
    }
    return nullptr;
}

// Reordering a chain leaves the mapping as it is, so it is allowed on a const map.
void CStdStringPtrMap::LinkAtHead(std::unique_ptr<TITEM> pItem, UINT uBucket) const
{
    // The array behind m_aT is not const here, because const on the map does not reach it.
    std::unique_ptr<TITEM>& head = m_aT[uBucket];
    pItem->pPrev = nullptr;
    pItem->pNext = std::move(head);
    if (pItem->pNext) {
        pItem->pNext->pPrev = pItem.get();
    }
    head = std::move(pItem);
}

std::unique_ptr<CStdStringPtrMap::TITEM> CStdStringPtrMap::Unlink(TITEM* pItem, UINT uBucket) const
{
    // The owner is whichever unique_ptr holds pItem: its predecessor's pNext, or the bucket head.
    std::unique_ptr<TITEM>& owner = pItem->pPrev != nullptr ? pItem->pPrev->pNext : m_aT[uBucket];
    std::unique_ptr<TITEM> self = std::move(owner);
    // The successor is spliced into the owner, which closes the gap in a single move.
    owner = std::move(self->pNext);
    if (owner) {
        owner->pPrev = self->pPrev;
    }
    self->pPrev = nullptr;
    // The detached node's pNext is already empty, so dropping the result frees only this node.
    return self;
}

LPVOID CStdStringPtrMap::Find(LPCTSTR key, bool bOptimize) const
{
    // An empty map answers without hashing.
    if (m_nBuckets == 0 || m_nCount == 0) {
        return nullptr;
    }
    UINT uBucket = 0;
    TITEM* const pItem = FindNode(OrEmpty(key), uBucket);
    if (pItem == nullptr) {
        return nullptr;
    }
    // The node object itself is moved, not copied, so pItem stays valid for the return below.
    if (bOptimize && pItem->pPrev != nullptr) {
        LinkAtHead(Unlink(pItem, uBucket), uBucket);
    }
    return pItem->Data;
}

bool CStdStringPtrMap::Insert(LPCTSTR key, LPVOID pData)
{
    if (m_nBuckets == 0) {
        return false;
    }
    key = OrEmpty(key);
    UINT uBucket = 0;
    // A present key is refused before anything is allocated.
    if (FindNode(key, uBucket) != nullptr) {
        return false;
    }
    std::unique_ptr<TITEM> pItem(new (std::nothrow) TITEM(key, pData));
    // A long key whose copy could not be allocated would be stored empty.
    if (!pItem || pItem->Key != key) {
        return false;
    }
    LinkAtHead(std::move(pItem), uBucket);
    ++m_nCount;
    return true;
}

LPVOID CStdStringPtrMap::Set(LPCTSTR key, LPVOID pData)
{
    if (m_nBuckets == 0) {
        return pData;
    }
    key = OrEmpty(key);
    UINT uBucket = 0;
    TITEM* const pItem = FindNode(key, uBucket);
    if (pItem != nullptr) {
        const LPVOID pOld = pItem->Data;
        pItem->Data = pData;
        return pOld;
    }
    // Insert's duplicate check cannot fail here because FindNode just missed. A false result
    // therefore means no node could be stored, and pData goes back to the caller.
    return Insert(key, pData) ? nullptr : pData;
}

bool CStdStringPtrMap::Remove(LPCTSTR key)
{
    if (m_nBuckets == 0) {
        return false;
    }
    UINT uBucket = 0;
    TITEM* const pItem = FindNode(OrEmpty(key), uBucket);
    if (pItem == nullptr) {
        return false;
    }
    // The returned node is dropped at once, which frees the entry and its key copy.
    Unlink(pItem, uBucket);
    --m_nCount;
    return true;
}

void CStdStringPtrMap::RemoveAll()
{
    // Allocates a fresh bucket array of the same size after dropping every node.
    Resize(m_nBuckets);
}

int CStdStringPtrMap::GetSize() const
{
    return m_nCount;
}

LPCTSTR CStdStringPtrMap::GetAt(int iIndex) const
{
    if (iIndex < 0) {
        return nullptr;
    }
    int iPos = 0;
    // Walks from the start on every call, so enumerating every key this way costs quadratic time.
    // Index 0 is the head of the highest-numbered bucket that is not empty.
    for (int i = m_nBuckets - 1; i >= 0; --i) {
        for (const TITEM* pItem = m_aT[i].get(); pItem != nullptr; pItem = pItem->pNext.get()) {
            if (iPos++ == iIndex) {
                // Points into the node's own key copy.
                return pItem->Key.GetData();
            }
        }
    }
    return nullptr;
}

LPCTSTR CStdStringPtrMap::operator[](int iIndex) const
{
    return GetAt(iIndex);
}

}  // namespace SkinUI
