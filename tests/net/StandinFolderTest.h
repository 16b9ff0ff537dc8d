// A test against the stand-in: a configuration that points at it and a fresh folder of its own.
#pragma once

#include "StandinPeer.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

template <class Base>
class StandinFolderTest : public Base {
protected:
    void SetUp() override { ASSERT_TRUE(CStandinPeer::IsAvailable()) << "run through tools/standin/with_standin.py"; }

    CStandinConfig m_config;
    CTempFolder m_folder;
};
