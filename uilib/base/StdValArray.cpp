/*
 * Stores elements of one fixed byte size contiguously in a malloc'd block that grows by doubling.
 * Elements are copied in by memcpy in Add, and memmove closes the gap in Remove. GetAt and GetData
 * hand out pointers into the block itself. Empty only resets the count.
 */
#include "base/StdValArray.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace SkinUI {

CStdValArray::CStdValArray(int iElementSize, int iPreallocSize)
    : m_pVoid(nullptr), m_iElementSize(iElementSize > 0 ? iElementSize : 0), m_nCount(0), m_nAllocated(0)
{
    if (iPreallocSize > 0 && m_iElementSize > 0) {
        m_pVoid = static_cast<LPBYTE>(calloc(static_cast<size_t>(iPreallocSize), static_cast<size_t>(m_iElementSize)));
        if (m_pVoid != nullptr) {
            m_nAllocated = iPreallocSize;
        }
    }
}

CStdValArray::~CStdValArray()
{
    free(m_pVoid);
}

void CStdValArray::Empty()
{
    // The block and its old bytes stay, and later Adds overwrite them.
    m_nCount = 0;
}

bool CStdValArray::IsEmpty() const
{
    return m_nCount == 0;
}

// Doubles the capacity (11 elements the first time); the elements stay untouched when memory runs out.
bool CStdValArray::Grow()
{
    if (m_nAllocated > INT_MAX / 2) {
        return false;
    }
    const int nAllocated = m_nAllocated == 0 ? 11 : m_nAllocated * 2;
    // A size of 1 stands in for 0 so that the overflow check below never divides by zero.
    const size_t cbElement = m_iElementSize > 0 ? static_cast<size_t>(m_iElementSize) : 1;
    if (static_cast<size_t>(nAllocated) > SIZE_MAX / cbElement) {
        return false;
    }
    // realloc may move the block. Pointers taken earlier from GetAt or GetData are stale after an
    // Add that grows.
    const auto pVoid = static_cast<LPBYTE>(realloc(m_pVoid, static_cast<size_t>(nAllocated) * cbElement));
    if (pVoid == nullptr) {
        return false;
    }
    m_pVoid = pVoid;
    m_nAllocated = nAllocated;
    return true;
}

bool CStdValArray::Add(LPCVOID pData)
{
    if (pData == nullptr) {
        return false;
    }
    // Grows when the new count reaches the capacity, as the pointer array does. The 11th Add into
    // 11 slots grows to 22 before writing.
    if (++m_nCount >= m_nAllocated && !Grow()) {
        --m_nCount;
        return false;
    }
    // The write goes to slot count - 1, the slot that was just claimed.
    memcpy(m_pVoid + static_cast<size_t>(m_nCount - 1) * m_iElementSize, pData, static_cast<size_t>(m_iElementSize));
    return true;
}

bool CStdValArray::Remove(int iIndex)
{
    if (iIndex < 0 || iIndex >= m_nCount) {
        return false;
    }
    --m_nCount;
    const size_t cbElement = static_cast<size_t>(m_iElementSize);
    // Count 5 becomes 4. Removing index 1 moves 3 elements of cbElement bytes each, from [2..4]
    // down to [1..3].
    memmove(m_pVoid + iIndex * cbElement, m_pVoid + (iIndex + 1) * cbElement, (m_nCount - iIndex) * cbElement);
    return true;
}

int CStdValArray::GetSize() const
{
    return m_nCount;
}

LPVOID CStdValArray::GetData()
{
    return m_pVoid;
}

LPVOID CStdValArray::GetAt(int iIndex) const
{
    if (iIndex < 0 || iIndex >= m_nCount) {
        return nullptr;
    }
    // The result points into the block, so writes through it change the stored element.
    return m_pVoid + static_cast<size_t>(iIndex) * m_iElementSize;
}

LPVOID CStdValArray::operator[](int iIndex) const
{
    return GetAt(iIndex);
}

}  // namespace SkinUI
