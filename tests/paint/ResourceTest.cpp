// The resource tables: fonts by id with the default font as fallback, window tables hiding the process
// tables, image keys, attribute lists, styles, custom attributes and colours, the GDI objects of a window
// coming back after its end, dropped pictures, and the process shutdown.
#include "../support/ProcessUsage.h"
#include "PaintTestSupport.h"

#include "manager/DragSource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using PaintTest::CHostWindow;
using PaintTest::CProbeContainer;
using PaintTest::MakeFloat;
using SkinUI::CPaintManagerUI;
using SkinUI::TFontInfo;

namespace {

// GetObjectType returns 0 for a handle that no longer names a live GDI object.
bool IsDeleted(HGDIOBJ h)
{
    return ::GetObjectType(h) == 0;
}

// Makes a 32-bit DIB section with every pixel set to dwColor; the negative height gives top-down
// rows. The caller owns the bitmap.
HBITMAP MakeBitmap(int cx, int cy, DWORD dwColor)
{
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
    bmi.bmiHeader.biWidth = cx;
    bmi.bmiHeader.biHeight = -cy;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* pBits = nullptr;
    const HBITMAP hBitmap = ::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0);
    std::fill(static_cast<DWORD*>(pBits), static_cast<DWORD*>(pBits) + cx * cy, dwColor);
    return hBitmap;
}

TEST(Resources, ReplacingAFontDeletesTheOldOneAndMissingFontsFallBackToTheDefault)
{
    CHostWindow window;
    CPaintManagerUI& pm = window.manager;
    const HFONT hFirst = pm.AddFont(3, L"Tahoma", 12, false, false, false);
    // A second font under the same id 3 replaces the first.
    const HFONT hSecond = pm.AddFont(3, L"Tahoma", 14, true, false, false);
    ASSERT_NE(hFirst, nullptr);
    // Replacing a font deletes the old handle.
    EXPECT_TRUE(IsDeleted(hFirst));
    EXPECT_EQ(pm.GetFont(3), hSecond);
    // Only one custom font id is in use after the replacement.
    EXPECT_EQ(pm.GetCustomFontCount(), 1);
    EXPECT_EQ(pm.GetFontInfo(3)->iSize, 14);
    EXPECT_NE(pm.GetFontInfo(3)->tm.tmHeight, 0);  // measured on the window's DC

    const HFONT hDefault = pm.GetDefaultFontInfo()->hFont;
    ASSERT_NE(hDefault, nullptr);
    // An id with no font, or a negative id, falls back to the default font.
    EXPECT_EQ(pm.GetFont(7), hDefault);
    EXPECT_EQ(pm.GetFont(-1), hDefault);
    EXPECT_EQ(pm.GetFontInfo(7), pm.GetDefaultFontInfo());
    // A font that the manager did not create resolves to the default font's information.
    const HFONT hForeign = ::CreateFontW(-10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, L"Tahoma");
    EXPECT_EQ(pm.GetFontInfo(hForeign), pm.GetDefaultFontInfo());
    ::DeleteObject(hForeign);

    // Lookup by face must match size and every style flag; changing a single flag finds nothing.
    EXPECT_EQ(pm.GetFont(L"Tahoma", 14, true, false, false), hSecond);
    EXPECT_EQ(pm.GetFont(L"Tahoma", 14, false, false, false), nullptr);
    EXPECT_EQ(pm.GetFontIndex(hSecond), 3);
    // RemoveFont deletes the handle, and id 3 then falls back to the default.
    pm.RemoveFont(hSecond);
    EXPECT_TRUE(IsDeleted(hSecond));
    EXPECT_EQ(pm.GetFont(3), hDefault);
}

TEST(Resources, AWindowTableHidesTheProcessTableForThatWindowOnly)
{
    CHostWindow first;
    CHostWindow second;
    // The extra true argument files the font in the process table, so the second window sees it.
    const HFONT hShared = first.manager.AddFont(0, L"Tahoma", 11, false, false, false, true);
    const HFONT hOwn = first.manager.AddFont(0, L"Tahoma", 20, false, false, false);
    // A window's own table hides the process table for that window only.
    EXPECT_EQ(first.manager.GetFont(0), hOwn);
    EXPECT_EQ(second.manager.GetFont(0), hShared);

    first.manager.AddStyle(L"s", L"own");
    second.manager.AddStyle(L"s", L"shared", true);
    EXPECT_STREQ(first.manager.GetStyle(L"s"), L"own");
    EXPECT_STREQ(second.manager.GetStyle(L"s"), L"shared");
    // An attribute list in the process table is visible to the first window, which has none of its
    // own.
    second.manager.AddDefaultAttributeList(L"Button", L"height=\"5\"", true);
    EXPECT_STREQ(first.manager.GetDefaultAttributeList(L"Button"), L"height=\"5\"");
    EXPECT_TRUE(second.manager.RemoveDefaultAttributeList(L"Button", true));
    // Removal reports true once and false when the entry is already gone.
    EXPECT_FALSE(second.manager.RemoveDefaultAttributeList(L"Button", true));
    EXPECT_EQ(first.manager.GetDefaultAttributeList(L"Button"), nullptr);

    // Forced sharing sends additions to the process tables.
    second.manager.SetForceUseSharedRes(true);
    // With forced sharing set, this style lands in the process table, so the first window finds
    // it.
    second.manager.AddStyle(L"forced", L"x");
    EXPECT_STREQ(first.manager.GetStyle(L"forced"), L"x");

    // Clearing the process tables through the first window deletes hShared even though the second
    // window also used it; the second window then falls back to its default font.
    first.manager.RemoveAllFonts(true);
    first.manager.RemoveAllStyle(true);
    EXPECT_TRUE(IsDeleted(hShared));
    EXPECT_EQ(second.manager.GetFont(0), second.manager.GetDefaultFontInfo()->hFont);
}

TEST(Resources, ColoursCustomAttributesAndTheColourAdjustmentFollowTheirRules)
{
    CHostWindow first;
    CHostWindow second;
    // The original colour is saved and written back at the end, so the process-wide setting does
    // not leak into later tests.
    const DWORD dwOriginal = first.manager.GetDefaultFontColor();
    first.manager.SetDefaultFontColor(0xFF112233);
    second.manager.SetDefaultFontColor(0xFF445566, true);
    EXPECT_EQ(first.manager.GetDefaultFontColor(), 0xFF112233u);  // changed by the window: kept
    EXPECT_EQ(second.manager.GetDefaultFontColor(), 0xFF445566u);
    {
        CHostWindow third;
        // A window created after the shared colour was set starts with that colour.
        EXPECT_EQ(third.manager.GetDefaultFontColor(), 0xFF445566u);
    }
    second.manager.SetDefaultFontColor(dwOriginal, true);

    first.manager.AddWindowCustomAttribute(L"k", L"a");
    // Adding an existing key does not replace it, so "a" stays.
    first.manager.AddWindowCustomAttribute(L"k", L"b");
    // An empty value is not stored, so the lookup returns null.
    first.manager.AddWindowCustomAttribute(L"e", L"");
    EXPECT_STREQ(first.manager.GetWindowCustomAttribute(L"k"), L"a");
    EXPECT_EQ(first.manager.GetWindowCustomAttribute(L"e"), nullptr);
    EXPECT_TRUE(first.manager.RemoveWindowCustomAttribute(L"k"));
    EXPECT_EQ(first.manager.GetWindowCustomAttribute(L"k"), nullptr);

    short h = 0;
    short s = 0;
    short l = 0;
    // The values are clamped: hue 400 becomes 360, saturation -5 becomes 0 and lightness 250
    // becomes 200.
    CPaintManagerUI::SetHSL(true, 400, -5, 250);
    EXPECT_TRUE(CPaintManagerUI::GetHSL(&h, &s, &l));
    EXPECT_EQ(h, 360);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(l, 200);
    CPaintManagerUI::SetHSL(false, 180, 100, 100);
    // GetHSL returns the enabled flag and still fills in the values.
    EXPECT_FALSE(CPaintManagerUI::GetHSL(&h, &s, &l));
    EXPECT_EQ(h, 180);
}

TEST(Resources, ImagesAreFiledUnderKeysThatIncludeARequestedSize)
{
    wchar_t szFolder[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, szFolder);
    const std::wstring sFolder = std::wstring(szFolder) + L"vexmora_paint_images\\";
    ::CreateDirectoryW(sFolder.c_str(), nullptr);
    // A 2 x 2 opaque bitmap file.
    const BYTE bmp[] = {'B', 'M', 70, 0, 0,  0, 0,   0, 0, 0,   54,  0, 0, 0,   40,  0, 0, 0,   2,   0, 0, 0,  2, 0,
                        0,   0,   1,  0, 32, 0, 0,   0, 0, 0,   16,  0, 0, 0,   0,   0, 0, 0,   0,   0, 0, 0,  0, 0,
                        0,   0,   0,  0, 0,  0, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    const std::wstring sFile = sFolder + L"logo.bmp";
    FILE* pFile = _wfopen(sFile.c_str(), L"wb");
    ASSERT_NE(pFile, nullptr);
    std::fwrite(bmp, 1, sizeof(bmp), pFile);
    std::fclose(pFile);
    // The process-wide resource path is saved here and written back at the end.
    const SkinUI::CSkinString sOldPath = CPaintManagerUI::GetResourcePath();
    CPaintManagerUI::SetResourcePath(sFolder.c_str());

    CHostWindow window;
    CPaintManagerUI& pm = window.manager;
    const SkinUI::TImageInfo* pPlain = pm.GetImageEx(L"logo.bmp");
    ASSERT_NE(pPlain, nullptr);
    // nX matches the bitmap's width of 2.
    EXPECT_EQ(pPlain->nX, 2);
    // Requesting a size makes a separate entry from the plain one.
    const SkinUI::TImageInfo* pSized = pm.GetImageEx(L"logo.bmp", nullptr, 0, 16);
    ASSERT_NE(pSized, nullptr);
    EXPECT_NE(pSized, pPlain);
    EXPECT_EQ(pm.GetImage(L"logo.bmp"), pPlain);
    // The sized entry is filed under its own key, built from the name and the requested size.
    EXPECT_EQ(pm.GetImage(L"logo.bmp-16-0-00000000"), pSized);
    // A repeated request returns the cached entry instead of decoding the file again.
    EXPECT_EQ(pm.GetImageEx(L"logo.bmp"), pPlain);  // decoded once
    // An image string naming the same file resolves to the plain entry; the source attribute does
    // not make another entry.
    EXPECT_EQ(pm.GetImageString(L"file='logo.bmp' source='0,0,1,1'"), pPlain);
    EXPECT_EQ(pm.AddImage(L"abc", L"PNG"), nullptr);  // a resource is named by its number
    EXPECT_EQ(pm.GetImageEx(L"missing.bmp"), nullptr);

    const HBITMAP hOwn = MakeBitmap(4, 4, 0xFF00FF00);
    EXPECT_NE(pm.AddImage(L"own", hOwn, 4, 4, false), nullptr);
    const HBITMAP hDuplicate = MakeBitmap(4, 4, 0xFF00FF00);
    // A duplicate name is refused and the bitmap passed in is deleted, so the caller must not use
    // it after the call.
    EXPECT_EQ(pm.AddImage(L"own", hDuplicate, 4, 4, false), nullptr);
    EXPECT_TRUE(IsDeleted(hDuplicate));
    // RemoveImage deletes the bitmap it holds.
    pm.RemoveImage(L"own");
    EXPECT_TRUE(IsDeleted(hOwn));

    CPaintManagerUI::SetResourcePath(sOldPath);
    ::DeleteFileW(sFile.c_str());
    ::RemoveDirectoryW(sFolder.c_str());
}

// A window as the installer makes one: nine fonts, a default font, images, a painted tree.
void MakeAndDestroyWindow(std::vector<HGDIOBJ>& handles)
{
    // Each call records 14 handles: nine fonts, the default font, three image bitmaps and the
    // off-screen bitmap.
    CHostWindow window(200, 120);
    CPaintManagerUI& pm = window.manager;
    for (int id = 0; id < 9; ++id) {
        // The style flags vary with the id, so the nine fonts differ.
        handles.push_back(pm.AddFont(id, L"Tahoma", 12 + 2 * id, id % 3 == 0, id % 4 == 0, false));
    }
    pm.SetDefaultFont(L"Tahoma", 12, false, false, false);
    handles.push_back(pm.GetDefaultFontInfo()->hFont);
    for (const wchar_t* name : {L"a", L"b", L"c"}) {
        // The manager takes over each bitmap; the test later expects all of them to be deleted.
        handles.push_back(pm.AddImage(name, MakeBitmap(8, 8, 0xFF123456), 8, 8, false)->hBitmap);
    }
    auto* pRoot = new CProbeContainer;
    pRoot->SetBkColor(0xFF204060);
    pm.AttachDialog(pRoot);
    MakeFloat(pRoot, 10, 10, 14, 14, 0xFF00FF00)->SetToolTip(L"tip");
    window.Show();
    window.Paint();
    handles.push_back(pm.GetOffscreenBitmap());
    // Queued messages are handled before the window and its manager are destroyed at the end of
    // the scope.
    CHostWindow::Pump();
}

TEST(Resources, GdiObjectsOfAWindowWithFontsAndImagesAreReleasedWithIt)
{
    std::vector<HGDIOBJ> handles;
    MakeAndDestroyWindow(handles);  // the process-wide objects are made once, here
    // Warm-up handles are discarded, since process-wide objects created there may outlive the
    // window.
    handles.clear();
    // The baseline is taken after the warm-up, so any growth over the 100 windows counts as a
    // leak.
    const int nStart = TestSupport::LiveGdiObjects();
    for (int i = 0; i < 100; ++i) {
        MakeAndDestroyWindow(handles);
    }
    EXPECT_EQ(TestSupport::LiveGdiObjects(), nStart);
    // The objects the windows were seen to hold are each gone too.
    ASSERT_EQ(handles.size(), 1400u);
    int nAlive = 0;
    for (const HGDIOBJ h : handles) {
        // A null handle also counts, because it means creation failed.
        if (h == nullptr || !IsDeleted(h)) ++nAlive;
    }
    EXPECT_EQ(nAlive, 0);
}

TEST(Resources, APictureDroppedOnTheWindowBecomesTheDragImage)
{
    CHostWindow window;
    auto* pData = new SkinUI::CIDataObject;
    const HBITMAP hBitmap = MakeBitmap(6, 5, 0xFF0000FF);
    FORMATETC format = {CF_BITMAP, nullptr, DVASPECT_CONTENT, -1, TYMED_GDI};
    STGMEDIUM medium = {};
    medium.tymed = TYMED_GDI;
    medium.hBitmap = hBitmap;
    // TRUE hands the medium to the data object, so releasing the object deletes hBitmap.
    ASSERT_EQ(pData->SetData(&format, &medium, TRUE), S_OK);

    DWORD dwEffect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    // Both copy and move are offered, and the manager narrows the effect to copy.
    EXPECT_EQ(window.manager.DragEnter(pData, MK_LBUTTON, POINTL{10, 10}, &dwEffect), S_OK);
    EXPECT_EQ(dwEffect, static_cast<DWORD>(DROPEFFECT_COPY));
    dwEffect = DROPEFFECT_COPY;
    EXPECT_EQ(window.manager.Drop(pData, 0, POINTL{10, 10}, &dwEffect), S_OK);
    EXPECT_EQ(dwEffect, static_cast<DWORD>(DROPEFFECT_COPY));
    BITMAP bm = {};
    // The drag image keeps the dropped picture's 6 x 5 size.
    ASSERT_NE(::GetObjectW(window.manager.GetDragImage(), sizeof(bm), &bm), 0);
    EXPECT_EQ(bm.bmWidth, 6);
    EXPECT_EQ(bm.bmHeight, 5);
    pData->Release();
    EXPECT_TRUE(IsDeleted(hBitmap));

    // Data without an accepted format is refused.
    auto* pText = new SkinUI::CIDataObject;
    FORMATETC textFormat = {CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM textMedium = {};
    textMedium.tymed = TYMED_HGLOBAL;
    // A 4-byte global block, which the data object owns once SetData is passed TRUE.
    textMedium.hGlobal = ::GlobalAlloc(GMEM_MOVEABLE, 4);
    pText->SetData(&textFormat, &textMedium, TRUE);
    dwEffect = DROPEFFECT_COPY;
    window.manager.DragEnter(pText, MK_LBUTTON, POINTL{10, 10}, &dwEffect);
    // Text is not an accepted format, so the effect becomes DROPEFFECT_NONE.
    EXPECT_EQ(dwEffect, static_cast<DWORD>(DROPEFFECT_NONE));
    pText->Release();
}

TEST(Resources, TermReleasesTheProcessTablesAndANewWindowStartsAfresh)
{
    HFONT hShared = nullptr;
    HFONT hDefault = nullptr;
    {
        CHostWindow window;
        // The last argument true files the font in the process table, where it outlives the
        // window.
        hShared = window.manager.AddFont(1, L"Tahoma", 13, false, false, false, true);
        window.manager.AddStyle(L"kept", L"until Term", true);
        window.manager.AddImage(L"shared", MakeBitmap(2, 2, 0), 2, 2, false, true);
        hDefault = window.manager.GetDefaultFontInfo()->hFont;
    }
    // Term runs after the window is gone and deletes the shared font and the default font.
    CPaintManagerUI::Term();
    EXPECT_TRUE(IsDeleted(hShared));
    EXPECT_TRUE(IsDeleted(hDefault));

    // A new window starts with empty process tables, but a default font is made again.
    CHostWindow window;
    EXPECT_EQ(window.manager.GetStyle(L"kept"), nullptr);
    EXPECT_EQ(window.manager.GetImage(L"shared"), nullptr);
    EXPECT_EQ(window.manager.GetCustomFontCount(true), 0);
    EXPECT_NE(window.manager.GetDefaultFontInfo()->hFont, nullptr);
}

}  // namespace
