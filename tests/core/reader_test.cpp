#include "TestNodes.h"
#include "core/MwCurrentFolder.h"
#include "core/MwGzip.h"
#include "core/MwReader.h"
#include "core/MwRuntime.h"
#include "nodes/MwWorldInfo.h"
#include "tests/support/QbTest.h"

#include <Inventor/nodes/SoSeparator.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <thread>
#include <sys/stat.h>
#include <utime.h>

namespace {

std::string writeFile(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::string gzipText(const std::string &folder, const std::string &text)
{
    const std::string plain = writeFile(folder + "/plain-for-gzip.txt", text);
    char out[1024];
    std::strcpy(out, (folder + "/packed.gz").c_str());
    EXPECT_EQ(gzip_file(plain.c_str(), out, 0), 0);
    std::string packed = qbtest::readFile(out);
    ::unlink(out);
    ::unlink(plain.c_str());
    return packed;
}

int countFiles(const std::string &folder)
{
    int n = 0;
    for (const char *name : {"world.wrl", "world.wrl.gz", "scene.WRZ", "scene", "bad.wrl.gz", "bad.wrl"}) {
        struct stat st;
        if (::stat((folder + "/" + name).c_str(), &st) == 0)
            n++;
    }
    return n;
}

const char kInfo[] = "#VRML V2.0 utf8\nWorldInfo { title \"t\" }\nWorldInfo { }\n";

class Reader : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = qbtest::makeTempFolder();
        saved = MwCurrentFolder::get();
        MwCurrentFolder::set(folder);
        qbtest::clearMessages();
    }
    void TearDown() override { MwCurrentFolder::set(saved); }
    SoNode *read(const std::string &path)
    {
        SoNode *n = MwRuntime::readFile(path.c_str(), TRUE);
        if (n)
            n->ref();
        return n;
    }
    std::string folder, saved;
};

}  // namespace

TEST_F(Reader, FilesBecomeSeparatorsAndEmptyOrMissingFilesNothing)
{
    SoNode *two = read(writeFile(folder + "/two.wrl", kInfo));
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->getTypeId(), SoSeparator::getClassTypeId());
    EXPECT_EQ(static_cast<SoSeparator *>(two)->getNumChildren(), 2);
    two->unref();

    EXPECT_EQ(read(writeFile(folder + "/empty.wrl", "")), nullptr);
    EXPECT_EQ(read(folder + "/missing.wrl"), nullptr);
    EXPECT_TRUE(qbtest::messages().empty());
    EXPECT_EQ(MwRuntime::readState.load(), 0);

    // No fixed path buffer: a long path reads like any other.
    std::string deep = folder;
    while (deep.size() < 600) {
        deep += "/a-rather-long-folder-name";
        ::mkdir(deep.c_str(), 0755);
    }
    SoNode *far = read(writeFile(deep + "/w.wrl", kInfo));
    ASSERT_NE(far, nullptr);
    far->unref();
}

TEST_F(Reader, CompressedWorldsReadInMemoryAndTouchNoOtherFile)
{
    const std::string packed = gzipText(folder, kInfo);
    writeFile(folder + "/world.wrl.gz", packed);
    writeFile(folder + "/world.wrl", "keep me");
    writeFile(folder + "/scene.WRZ", packed + packed);   // two members
    const int before = countFiles(folder);

    SoNode *a = read(folder + "/world.wrl.gz");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(static_cast<SoSeparator *>(a)->getNumChildren(), 2);
    a->unref();
    SoNode *b = read(folder + "/scene.WRZ");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(static_cast<SoSeparator *>(b)->getNumChildren(), 4);
    b->unref();
    EXPECT_EQ(qbtest::readFile(folder + "/world.wrl"), "keep me");
    EXPECT_EQ(countFiles(folder), before);

    writeFile(folder + "/bad.wrl.gz", packed.substr(0, packed.size() / 2));
    EXPECT_EQ(read(folder + "/bad.wrl.gz"), nullptr);
    EXPECT_NE(qbtest::readFile(folder + "/error.log").find("bad.wrl.gz"), std::string::npos);
}

TEST_F(Reader, GzipFileResults)
{
    const std::string input = writeFile(folder + "/tempgz.wrl", "line one\r\nline two\r\n");
    writeFile(folder + "/temp.gz", "old");
    char out[1024];
    std::strcpy(out, (folder + "/temp.gz").c_str());
    ASSERT_EQ(gzip_file(input.c_str(), out, 0), 0);
    EXPECT_EQ(qbtest::readFile(input), "line one\r\nline two\r\n");   // input kept
    const std::string packed = qbtest::readFile(folder + "/temp.gz");
    ASSERT_GT(packed.size(), 10u);
    EXPECT_NE(packed.find("tempgz.wrl"), std::string::npos);           // base name stored
    std::string text;
    ASSERT_TRUE(mwGunzip(packed.data(), packed.size(), text));
    EXPECT_EQ(text, "line one\nline two\n");                           // stored with LF only

    struct Case {
        std::string input;
        int result;
        bool renamed;
    };
    writeFile(folder + "/plain.wrl", "#VRML V2.0 utf8\n");
    writeFile(folder + "/z.txt", "x");
    const Case cases[] = {{folder + "/missing.wrl", 1, false},
                          {folder + "/z.txt", 0, false},
                          {folder + "/plain.wrl", 1, false},
                          {folder + "/temp.gz", 0, true}};
    for (const Case &c : cases) {
        char buf[1024];
        std::strcpy(buf, c.input.c_str());
        EXPECT_EQ(gzip_file(buf, buf, 1), c.result) << c.input;
        EXPECT_EQ(std::string(buf) != c.input, c.renamed) << c.input;
    }
    EXPECT_EQ(qbtest::readFile(folder + "/temp"), "line one\nline two\n");
    struct stat st;
    EXPECT_NE(::stat((folder + "/plain").c_str(), &st), 0);   // nothing created
}

TEST(Rewrite, TouchesOnlySyntax)
{
    const char *source = "#VRML V2.0 utf8\n# a comment, with Group { and ROUTE a.b TO c.d\n"
                         "DEF MyGroup WorldInfo { info [ \"Hello, world\" \"x\" ], title \"PROTO\" }\n";
    const std::string text = MwReader::rewriteText(source, std::strlen(source));
    EXPECT_NE(text.find("# a comment, with Group { and ROUTE a.b TO c.d\n"), std::string::npos) << text;
    EXPECT_NE(text.find("DEF MyGroup MwWorldInfo"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Hello, world\""), std::string::npos);
    EXPECT_NE(text.find("\"x\" ] "), std::string::npos);
    EXPECT_NE(text.find("\"PROTO\""), std::string::npos);

    SoSeparator *root = qbtest::parse("#VRML V2.0 utf8\nDEF MyPROTOInfo WorldInfo { info [ \"a, b\" ] }");
    ASSERT_NE(root, nullptr);
    MwWorldInfo *w = static_cast<MwWorldInfo *>(root->getChild(0));
    EXPECT_EQ(w->getName(), SbName("MyPROTOInfo"));
    EXPECT_STREQ(w->info[0].getString(), "a, b");
    root->unref();
}

TEST(Rewrite, ExternalPrototypesGiveTheirNotice)
{
    qbtest::clearMessages();
    const std::string text = "#VRML V2.0 utf8\nEXTERNPROTO Foo [ field SFFloat x ] \"foo.wrl#Foo\"\n";
    SoNode *n = MwRuntime::readBuffer(text.data(), static_cast<int>(text.size()));
    EXPECT_EQ(n, nullptr);
    ASSERT_FALSE(qbtest::messages().empty());
    EXPECT_EQ(qbtest::messages()[0].text,
              "External Prototype found in file. \nExternal Prototypes are not currently supported.");
}

TEST(Rewrite, FailedTopLevelObjectFreesEverything)
{
    TestNode::registerOnce();
    const int before = TestNode::liveCount;
    const std::string text = "#VRML V2.0 utf8\nTestNode { } TestNode { children TestNode { } } NoSuchNode { }\n";
    EXPECT_EQ(MwRuntime::readBuffer(text.data(), static_cast<int>(text.size())), nullptr);
    EXPECT_EQ(TestNode::liveCount, before);   // the nodes read before the failure are gone
}

TEST(Phases, SlicedParseGivesTheSameSceneAsOneRead)
{
    std::string text = "#VRML V2.0 utf8\n";
    for (int i = 0; i < 200; i++)
        text += "DEF I" + std::to_string(i) + " WorldInfo { title \"" + std::to_string(i) + "\" }\n";
    const std::string folder = qbtest::makeTempFolder();
    const std::string path = folder + "/many.wrl";
    std::ofstream(path) << text;

    SoNode *whole = MwRuntime::readFile(path.c_str(), TRUE);
    ASSERT_NE(whole, nullptr);
    whole->ref();

    MwWorldText prepared;
    std::thread worker([&] { prepared = MwReader::loadWorldText(path); });
    worker.join();
    ASSERT_TRUE(prepared.ok);
    MwWorldParse parse(prepared.text, prepared.path);
    int slices = 0;
    while (parse.step(0.0) == MwWorldParse::Running)
        slices++;
    EXPECT_GT(slices, 10);
    SoNode *sliced = parse.finish();
    ASSERT_NE(sliced, nullptr);
    sliced->ref();
    EXPECT_EQ(qbtest::write(whole), qbtest::write(sliced));
    whole->unref();
    sliced->unref();
}
