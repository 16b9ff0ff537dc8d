// Growable array of fixed-size values.
#pragma once

#include "base/UIDefines.h"

namespace SkinUI {

// An array of elements of one size fixed at construction, copied in and out byte for byte.
// Capacity doubles when the count reaches it (11 slots on first growth); Empty keeps the block.
class SKINUI_API CStdValArray {
public:
    // A positive iPreallocSize reserves that many elements at once.
    explicit CStdValArray(int iElementSize, int iPreallocSize = 0);
    CStdValArray(const CStdValArray&) = delete;
    CStdValArray& operator=(const CStdValArray&) = delete;
    ~CStdValArray();

    // Sets the count to 0 and keeps the block for reuse.
    void Empty();
    bool IsEmpty() const;
    // Copies one element from pData; false when pData is null or memory runs out.
    bool Add(LPCVOID pData);
    // Rejects an index out of range; shifts the tail down.
    bool Remove(int iIndex);
    int GetSize() const;
    LPVOID GetData();
    // Both return a pointer to the element, or null when iIndex is out of range.
    LPVOID GetAt(int iIndex) const;
    LPVOID operator[](int iIndex) const;

private:
    bool Grow();

    LPBYTE m_pVoid;
    int m_iElementSize;
    int m_nCount;
    int m_nAllocated;
};

}  // namespace SkinUI
