// A fixture for tests of the process-wide resource settings: every test starts and ends with the
// shared resources released, no archive and no resource folder.
#pragma once

#include "manager/PaintManagerUI.h"

#include <gtest/gtest.h>

class CleanResourcesTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset()
    {
        SkinUI::CPaintManagerUI::Term();
        SkinUI::CPaintManagerUI::SetResourcePath(L"");
    }
};
