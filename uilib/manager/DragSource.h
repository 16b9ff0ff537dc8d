// The source side of OLE drag and drop: the data being dragged, the drop source and the drag image.
#pragma once

#include "base/UIDefines.h"

#include <ole2.h>
#include <shlobj.h>

#include <vector>

namespace SkinUI {

// A data object holding any number of formats, each with its own medium. Created with a reference
// count of 1 and deleted by the Release that takes it to 0. GetData hands out copies.
class SKINUI_API CIDataObject : public IDataObject {
public:
    CIDataObject() = default;
    CIDataObject(const CIDataObject&) = delete;
    CIDataObject& operator=(const CIDataObject&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* pformatetcIn, STGMEDIUM* pmedium) override;
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* pformatetc, STGMEDIUM* pmedium) override;
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* pformatetc) override;
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC* pformatectIn, FORMATETC* pformatetcOut) override;
    // With fRelease the object takes the medium over, otherwise it keeps a copy. A format stored
    // before is replaced.
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC* pformatetc, STGMEDIUM* pmedium, BOOL fRelease) override;
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC** ppenumFormatEtc) override;
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC* pformatetc, DWORD advf, IAdviseSink* pAdvSink,
                                      DWORD* pdwConnection) override;
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD dwConnection) override;
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA** ppenumAdvise) override;

private:
    struct TEntry {
        FORMATETC format;
        STGMEDIUM medium;
    };

    virtual ~CIDataObject();
    TEntry* Find(const FORMATETC& format);

    LONG m_cRefCount = 1;
    std::vector<TEntry> m_aEntries;
};

// A drop source that drops when the left button is released and cancels on Escape. Same reference
// counting as CIDataObject.
class SKINUI_API CIDropSource : public IDropSource {
public:
    CIDropSource() = default;
    CIDropSource(const CIDropSource&) = delete;
    CIDropSource& operator=(const CIDropSource&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL fEscapePressed, DWORD grfKeyState) override;
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD dwEffect) override;

private:
    virtual ~CIDropSource() = default;

    LONG m_cRefCount = 1;
};

// Shows a bitmap as the drag image through the shell's drag-image helper; does nothing on systems
// without one.
class SKINUI_API CDragSourceHelper {
public:
    CDragSourceHelper();
    ~CDragSourceHelper();
    CDragSourceHelper(const CDragSourceHelper&) = delete;
    CDragSourceHelper& operator=(const CDragSourceHelper&) = delete;

    // Attaches a copy of hBitmap (the caller keeps its own) to the data object as its drag image, with
    // the hot spot pt relative to the image's top-left corner; crColorKey is drawn transparent.
    HRESULT InitializeFromBitmap(HBITMAP hBitmap, POINT pt, IDataObject* pDataObject, COLORREF crColorKey);

private:
    IDragSourceHelper* m_pDragSourceHelper = nullptr;
};

}  // namespace SkinUI
