// A fixture for engine tests that read and write files: each runs in a fresh
// current folder of its own with the message record cleared, and the reader's
// state and the folder before it are put back after it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/MwCurrentFolder.h"
#include "core/MwRuntime.h"
#include "tests/support/QbTest.h"

namespace qbtest {

class InTempFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = MwCurrentFolder::get();
        folder = makeTempFolder();
        MwCurrentFolder::set(folder);
        clearMessages();
    }
    void TearDown() override
    {
        MwRuntime::readState = 0;
        MwRuntime::errorShown = 0;
        MwCurrentFolder::set(saved);
    }
    std::string saved, folder;
};

}  // namespace qbtest
