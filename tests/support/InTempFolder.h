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
    // The error log written in the folder.
    std::string log() { return readFile(folder + "/error.log"); }
    // The messages posted so far whose text starts with `start`.
    static int boxes(const char *start)
    {
        int n = 0;
        for (const MwMessage &m : messages())
            if (m.text.rfind(start, 0) == 0)
                n++;
        return n;
    }
    std::string saved, folder;
};

}  // namespace qbtest
