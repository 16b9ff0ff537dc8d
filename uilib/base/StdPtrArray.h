// Growable array of untyped pointers.
#pragma once

#include "base/UIDefines.h"

#include <map>

namespace SkinUI {

// An array of pointers that never owns its pointees: emptying or destroying it frees only its own
// block. Capacity doubles when the count reaches it (11 slots on first growth). An optional index map
// (pointer -> index, off by default) turns Find into a logarithmic lookup for long lists; it is kept
// up to date only while switched on and is never rebuilt.
class SKINUI_API CStdPtrArray {
public:
    // A positive iPreallocSize reserves that many slots at once.
    explicit CStdPtrArray(int iPreallocSize = 0);
    // Adds every item of src in order; the index-map setting is not copied.
    CStdPtrArray(const CStdPtrArray& src);
    CStdPtrArray& operator=(const CStdPtrArray&) = delete;
    ~CStdPtrArray();

    // Frees the block and clears the index map.
    void Empty();
    // Empties, then holds iSize null items.
    void Resize(int iSize);
    bool IsEmpty() const;
    // Index of pData, or -1.
    int Find(LPVOID pData) const;
    // Index recorded for pData in the index map, or -1.
    int FindInMap(LPVOID pData) const;
    // All modifiers return false (and leave the array unchanged) for an index out of range or when
    // memory runs out.
    bool Add(LPVOID pData);
    bool SetAt(int iIndex, LPVOID pData);
    // iIndex may equal the count, which appends.
    bool InsertAt(int iIndex, LPVOID pData);
    bool Remove(int iIndex);
    bool Remove(LPVOID pData);
    int GetSize() const;
    LPVOID* GetData();
    // Both return null when iIndex is out of range.
    LPVOID GetAt(int iIndex) const;
    LPVOID operator[](int iIndex) const;
    // Switches index-map maintenance on or off without rebuilding the map.
    void SetSaveIndexMap(bool bSave);

private:
    bool Grow();
    bool RecordIndex(LPVOID pData, int iIndex);
    void RecordIndicesFrom(int iIndex);

    LPVOID* m_ppVoid;
    int m_nCount;
    int m_nAllocated;
    bool m_bSaveIndexMap;
    std::map<LPVOID, int> m_mapIndex;
};

}  // namespace SkinUI
