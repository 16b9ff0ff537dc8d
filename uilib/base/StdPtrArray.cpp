/*
 * Keeps an ordered list of untyped pointers in one malloc'd block that it grows by doubling, and
 * never touches the pointees. Add, InsertAt, SetAt and Remove keep the count, the capacity and,
 * while switched on, the pointer-to-index map in step. Every modifier that can fail (growth or a
 * map insertion) does so before it moves or writes any slot, so a false return leaves the items as
 * they were. Find answers from the map when maintenance is on and otherwise scans the slots from
 * the front.
 */
#include "base/StdPtrArray.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace SkinUI {

// calloc zeroes the slots. If it fails, the capacity stays 0 and the first Add grows the array
// instead.
CStdPtrArray::CStdPtrArray(int iPreallocSize) : m_ppVoid(nullptr), m_nCount(0), m_nAllocated(0), m_bSaveIndexMap(false)
{
    if (iPreallocSize > 0) {
        m_ppVoid = static_cast<LPVOID*>(calloc(static_cast<size_t>(iPreallocSize), sizeof(LPVOID)));
        if (m_ppVoid != nullptr) {
            m_nAllocated = iPreallocSize;
        }
    }
}

// Copies go through Add, so the capacity follows the usual growth rule rather than src's capacity.
CStdPtrArray::CStdPtrArray(const CStdPtrArray& src)
    : m_ppVoid(nullptr), m_nCount(0), m_nAllocated(0), m_bSaveIndexMap(false)
{
    for (int i = 0; i < src.m_nCount; ++i) {
        Add(src.m_ppVoid[i]);
    }
}

CStdPtrArray::~CStdPtrArray()
{
    // Only the block is freed; the pointees belong to the caller.
    free(m_ppVoid);
}

void CStdPtrArray::Empty()
{
    // The map is cleared even while maintenance is off, so no stale index outlives the items.
    free(m_ppVoid);
    m_ppVoid = nullptr;
    m_nCount = 0;
    m_nAllocated = 0;
    m_mapIndex.clear();
}

void CStdPtrArray::Resize(int iSize)
{
    // Earlier items are dropped first. Resize(3) gives count 3 and capacity 3, all null; the next
    // Add then grows the block.
    Empty();
    if (iSize <= 0) {
        return;
    }
    m_ppVoid = static_cast<LPVOID*>(calloc(static_cast<size_t>(iSize), sizeof(LPVOID)));
    // When calloc fails, the array stays empty with no block.
    if (m_ppVoid != nullptr) {
        m_nCount = iSize;
        m_nAllocated = iSize;
    }
}

bool CStdPtrArray::IsEmpty() const
{
    return m_nCount == 0;
}

// Doubles the capacity (11 slots the first time); the items stay untouched when memory runs out.
bool CStdPtrArray::Grow()
{
    // This guard keeps the doubling below from overflowing int.
    if (m_nAllocated > INT_MAX / 2) {
        return false;
    }
    // Capacity runs 0 → 11 → 22 → 44 → 88.
    const int nAllocated = m_nAllocated == 0 ? 11 : m_nAllocated * 2;
    // Rejects a byte count that size_t cannot hold.
    if (static_cast<size_t>(nAllocated) > SIZE_MAX / sizeof(LPVOID)) {
        return false;
    }
    // realloc keeps the old block when it fails, so m_ppVoid is replaced only on success.
    const auto ppVoid = static_cast<LPVOID*>(realloc(m_ppVoid, static_cast<size_t>(nAllocated) * sizeof(LPVOID)));
    if (ppVoid == nullptr) {
        return false;
    }
    m_ppVoid = ppVoid;
    m_nAllocated = nAllocated;
    return true;
}

// The map's node allocation is the only thing that can throw here; it must not leave the interface.
bool CStdPtrArray::RecordIndex(LPVOID pData, int iIndex)
{
    try {
        // Holds one index per pointer. A pointer stored twice maps to whichever index was recorded
        // last.
        m_mapIndex.insert_or_assign(pData, iIndex);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Re-records every slot from iIndex onward after a shift. Single failures are ignored here.
void CStdPtrArray::RecordIndicesFrom(int iIndex)
{
    for (int i = iIndex; i < m_nCount; ++i) {
        RecordIndex(m_ppVoid[i], i);
    }
}

int CStdPtrArray::Find(LPVOID pData) const
{
    // With maintenance on, only the map is consulted; a pointer added before it was switched on
    // yields -1.
    if (m_bSaveIndexMap) {
        return FindInMap(pData);
    }
    // Returns the first matching slot.
    for (int i = 0; i < m_nCount; ++i) {
        if (m_ppVoid[i] == pData) {
            return i;
        }
    }
    return -1;
}

int CStdPtrArray::FindInMap(LPVOID pData) const
{
    const auto it = m_mapIndex.find(pData);
    return it != m_mapIndex.end() ? it->second : -1;
}

bool CStdPtrArray::Add(LPVOID pData)
{
    // The count is raised first, and the block grows when the new count reaches the capacity. With
    // capacity 11, the 11th Add makes the count 11 and grows to 22, so a successful Add always
    // leaves count < capacity.
    if (++m_nCount >= m_nAllocated && !Grow()) {
        --m_nCount;
        return false;
    }
    // The map is updated before the slot is written, so a failed insert only has to undo the
    // count.
    if (m_bSaveIndexMap && !RecordIndex(pData, m_nCount - 1)) {
        --m_nCount;
        return false;
    }
    m_ppVoid[m_nCount - 1] = pData;
    return true;
}

bool CStdPtrArray::SetAt(int iIndex, LPVOID pData)
{
    if (iIndex < 0 || iIndex >= m_nCount) {
        return false;
    }
    // The new pointer is recorded before the old one is erased, so a failed insertion leaves both
    // the array and the map unchanged. A null old pointer, or the same pointer again, is not
    // erased.
    const LPVOID pOld = m_ppVoid[iIndex];
    if (m_bSaveIndexMap) {
        if (!RecordIndex(pData, iIndex)) {
            return false;
        }
        if (pOld != nullptr && pOld != pData) {
            m_mapIndex.erase(pOld);
        }
    }
    m_ppVoid[iIndex] = pData;
    return true;
}

bool CStdPtrArray::InsertAt(int iIndex, LPVOID pData)
{
    // Appending is left to Add so that the bounds check below can reject only iIndex > count and
    // negative values.
    if (iIndex == m_nCount) {
        return Add(pData);
    }
    if (iIndex < 0 || iIndex > m_nCount) {
        return false;
    }
    if (++m_nCount >= m_nAllocated && !Grow()) {
        --m_nCount;
        return false;
    }
    // Recording before the shift means a failure can be undone by lowering the count alone.
    if (m_bSaveIndexMap && !RecordIndex(pData, iIndex)) {
        --m_nCount;
        return false;
    }
    // Count 4 becomes 5. Inserting at 1 moves 5 - 1 - 1 = 3 slots, [1..3] to [2..4], into the
    // spare slot that growth guaranteed.
    memmove(&m_ppVoid[iIndex + 1], &m_ppVoid[iIndex], static_cast<size_t>(m_nCount - iIndex - 1) * sizeof(LPVOID));
    m_ppVoid[iIndex] = pData;
    if (m_bSaveIndexMap) {
        // Every item from iIndex on now sits one slot further, so their map entries are rewritten.
        RecordIndicesFrom(iIndex);
    }
    return true;
}

bool CStdPtrArray::Remove(int iIndex)
{
    if (iIndex < 0 || iIndex >= m_nCount) {
        return false;
    }
    // The entry is erased while the slot still holds the pointer.
    if (m_bSaveIndexMap && m_ppVoid[iIndex] != nullptr) {
        m_mapIndex.erase(m_ppVoid[iIndex]);
    }
    --m_nCount;
    // Count 5 becomes 4. Removing index 1 moves 4 - 1 = 3 slots, [2..4] down to [1..3].
    memmove(&m_ppVoid[iIndex], &m_ppVoid[iIndex + 1], static_cast<size_t>(m_nCount - iIndex) * sizeof(LPVOID));
    if (m_bSaveIndexMap) {
        RecordIndicesFrom(iIndex);
    }
    return true;
}

bool CStdPtrArray::Remove(LPVOID pData)
{
    // Find gives -1 for an absent pointer, which the index check rejects, so the result is false.
    return Remove(Find(pData));
}

int CStdPtrArray::GetSize() const
{
    return m_nCount;
}

LPVOID* CStdPtrArray::GetData()
{
    // Null before the first allocation. A later Grow, Empty or Resize may move or free the block
    // this points to.
    return m_ppVoid;
}

LPVOID CStdPtrArray::GetAt(int iIndex) const
{
    // The bounds check makes an out-of-range index read as a null item.
    return iIndex >= 0 && iIndex < m_nCount ? m_ppVoid[iIndex] : nullptr;
}

LPVOID CStdPtrArray::operator[](int iIndex) const
{
    return GetAt(iIndex);
}

void CStdPtrArray::SetSaveIndexMap(bool bSave)
{
    // Turning maintenance off leaves the old entries in the map. FindInMap still sees them, and
    // Find sees them again if maintenance is switched back on.
    m_bSaveIndexMap = bSave;
}

}  // namespace SkinUI
