// A fresh base folder with its four type folders, a fresh profile, and a
// recording UI for every test of the libraries.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "library/LibraryPaths.h"
#include "platform/DirectoryStack.h"
#include "platform/Profile.h"
#include "platform/Ui.h"
#include "tests/support/ui/RecordingUi.h"
#include "tests/support/QbTest.h"

using Bytes = std::vector<uint8_t>;

// A library file built byte by byte.
struct LibraryBytes {
    Bytes bytes;
    // Stores the low 16 bits of v, low byte first, so 0xFF01 becomes 01 FF and higher bits are
    // dropped.
    LibraryBytes &word(int v)
    {
        bytes.push_back(uint8_t(v & 0xFF));
        bytes.push_back(uint8_t((v >> 8) & 0xFF));
        return *this;
    }
    // The length with the zero byte, the text and the zero byte.
    LibraryBytes &text(const std::string &s)
    {
        // The count includes the terminator: "ab" gives 03 00 61 62 00, and an empty string gives
        // 01 00 00.
        word(int(s.size()) + 1);
        bytes.insert(bytes.end(), s.begin(), s.end());
        bytes.push_back(0);
        return *this;
    }
    // Adds neither length nor terminator, unlike text().
    LibraryBytes &raw(const std::string &s)
    {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    // Six bytes in the order magic, count, type. The count is not tied to the record() calls that
    // follow, so the caller has to keep them in step.
    LibraryBytes &header(int count, int type, int magic = 0xFF01) { return word(magic).word(count).word(type); }
    LibraryBytes &record(int itemType, const std::string &desc, const std::string &def, const std::string &path)
    {
        return word(itemType).text(desc).text(def).text(path);
    }
};

class LibraryFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        base = qbtest::makeTempFolder();
        // A fatal assertion returns from SetUp here, so an empty base never leads to folders being
        // created at "/Texture" and the like.
        ASSERT_FALSE(base.empty());
        for (const char *sub : {"Texture", "Material", "Object", "XForm"})
            std::filesystem::create_directories(base + "/" + sub);
        LibraryPaths::setFolders(base, base + "/Texture/", base + "/Material/", base + "/Object/",
                                 base + "/XForm/");
        // The profile sits inside base, so TearDown removes it along with the folders.
        Profile::app().setPath(QString::fromStdString(base + "/QBBUILD2.INI"));
        // Work starts elsewhere: the libraries make the base folder current themselves.
        outside = qbtest::makeTempFolder();
        CurrentFolder::set(QString::fromStdString(outside));
    }
    void TearDown() override
    {
        // With an error code, remove_all reports failure through ec instead of throwing, and the
        // result is ignored.
        std::error_code ec;
        std::filesystem::remove_all(base, ec);
        std::filesystem::remove_all(outside, ec);
    }

    std::string at(const std::string &relative) const { return base + "/" + relative; }
    // Creates missing parent folders and replaces an existing file. The temporary stream closes at
    // the end of its statement, so the bytes can be read back on return.
    void write(const std::string &path, const Bytes &bytes) const
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    }
    void write(const std::string &path, const std::string &text) const { write(path, Bytes(text.begin(), text.end())); }
    static Bytes read(const std::string &path)
    {
        // A file that can't be opened reads as empty; exists() tells the two apart.
        std::ifstream f(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    static bool exists(const std::string &path) { return std::filesystem::exists(path); }

    std::string base, outside;
    RecordingUi ui;
};
