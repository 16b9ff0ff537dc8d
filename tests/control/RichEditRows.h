// A shown window whose root is a vertical layout, with rich edits added as rows.
#pragma once

#include "../paint/PaintTestSupport.h"

#include "control/RichEditUI.h"
#include "control/VerticalLayoutUI.h"

#include <gtest/gtest.h>

#include <string>

// "line 0" to "line n-1", each ended by CR LF: text taller than a small edit.
inline std::wstring NumberedLines(int nLines)
{
    std::wstring sText;
    for (int i = 0; i < nLines; ++i)
        sText += L"line " + std::to_wstring(i) + L"\r\n";
    return sText;
}

class RichEditRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.Show();
        window.manager.AddNotifier(&recorder);
        root = new SkinUI::CVerticalLayoutUI;
        root->SetBkColor(0xFFFFFFFF);
        window.manager.AttachDialog(root);
        window.Settle();
    }
    void TearDown() override { window.manager.RemoveNotifier(&recorder); }

    // Adds an edit built from an attribute list as a row of the given height, lays it out and paints.
    SkinUI::CRichEditUI* AddEdit(LPCTSTR pstrAttributes, int cy = 32)
    {
        auto* pEdit = new SkinUI::CRichEditUI;
        pEdit->ApplyAttributeList(pstrAttributes);
        pEdit->SetFixedHeight(cy);
        root->Add(pEdit);
        window.manager.NeedUpdate();
        window.manager.Invalidate();
        window.Settle();
        return pEdit;
    }

    PaintTest::CHostWindow window{300, 200};
    PaintTest::CRecorder recorder;
    SkinUI::CVerticalLayoutUI* root = nullptr;
};
