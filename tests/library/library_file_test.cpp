// Library files: their bytes, damaged files, and the rewrite of one record.
#include "tests/library/LibraryFixture.h"

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include "library/Library.h"
#include "library/LibraryFile.h"

namespace {

// Checks library files byte by byte: LibraryBytes builds the input and the expected output, and
// Read, Write and UpdateItemInFile work between them. A file is a header of magic, count and type,
// then records of an item type and three strings. Read sorts the items by description and puts up
// with damage; Write stores them in that order. UpdateInPlace starts from a loaded library of
// three records, and FileSizeLimit makes writes fail partway to show that the old file survives.
class LibraryFileTest : public LibraryFixture {};

// While it lives, a write that would make any file of this process longer
// than `bytes` fails (EFBIG), as on a full disk; root is held to it too.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        // Exceeding the limit raises SIGXFSZ, whose default action ends the process. With the
        // signal ignored, the write returns an error instead.
        m_oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        // Lowers the soft limit alone; the hard limit stays, so an ordinary user may raise it
        // again in the destructor.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit goes before the signal gets its old action back, so no write can meet that
        // action while the low limit holds.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldSignal);
    }
    // A copy's destructor would lift the limit while the first object still lives.
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_old{};
    void (*m_oldSignal)(int) = SIG_DFL;
};

std::vector<std::string> descriptions(const Library &lib)
{
    std::vector<std::string> out;
    for (int i = 0; i < lib.items.GetCount(); i++)
        out.push_back(lib.items.GetAt(i)->description);
    return out;
}

TEST_F(LibraryFileTest, ReadsInDescriptionOrderAndWritesBackByteForByte)
{
    const std::string file = at("Material/MATERIAL.LIB");
    // Returns the builder, so calls nest and the innermost runs first: b, A, c for inFileOrder.
    // With d = b the strings are b, bDef and Material\b.QZN.
    auto rec = [](LibraryBytes &b, const std::string &d) -> LibraryBytes & {
        return b.record(103, d, d + "Def", "Material\\" + d + ".QZN");
    };
    LibraryBytes inFileOrder;
    inFileOrder.header(3, 201);
    rec(rec(rec(inFileOrder, "b"), "A"), "c");
    LibraryBytes sorted;
    sorted.header(3, 201);
    rec(rec(rec(sorted, "A"), "b"), "c");
    write(file, inFileOrder.bytes);

    MaterialLibrary lib;
    lib.fileName = file;
    ASSERT_TRUE(lib.Read());
    EXPECT_EQ(descriptions(lib), (std::vector<std::string>{"A", "b", "c"}));
    EXPECT_EQ(lib.items.GetAt(0)->filePath, "Material\\A.QZN");   // stored as it stands
    ASSERT_TRUE(lib.Write());
    EXPECT_EQ(read(file), sorted.bytes);
}

TEST_F(LibraryFileTest, HeaderWordsAfterReadAndWrite)
{
    struct Case {
        const char *what;
        int magic, type;
        bool texture;          // a texture library, else a material library
        int typeWritten;
    } cases[] = {
        {"another magic reads the same", 0x1234, 201, false, 201},
        {"texture library keeps the type read", 0xFF01, 202, true, 202},
        {"material library writes its own type", 0xFF01, 202, false, 201},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = at("lib.lib");
        LibraryBytes b;
        b.header(1, c.type, c.magic).record(c.texture ? 102 : 103, "Stone", "S", "x.wrl");
        write(file, b.bytes);
        std::unique_ptr<Library> lib;
        if (c.texture)
            lib = std::make_unique<TextureLibrary>();
        else
            lib = std::make_unique<MaterialLibrary>();
        lib->fileName = file;
        ASSERT_TRUE(lib->Read());
        ASSERT_EQ(descriptions(*lib), std::vector<std::string>{"Stone"});
        ASSERT_TRUE(lib->Write());
        LibraryBytes expected;
        // No magic is passed, so the builder's default is expected: the 0x1234 that was read is
        // not written back.
        expected.header(1, c.typeWritten).record(c.texture ? 102 : 103, "Stone", "S", "x.wrl");
        EXPECT_EQ(read(file), expected.bytes);
    }
}

TEST_F(LibraryFileTest, PlaceholderAloneIsWrittenAsAnEmptyLibrary)
{
    MaterialLibrary lib;
    lib.fileName = at("Material/new.lib");
    // The placeholder takes its path from the library's name: new.lib gives new.wrl in the same
    // folder.
    LibraryItem *item = lib.NewItem();
    EXPECT_EQ(item->description, "New Library Item");
    EXPECT_EQ(item->filePath, base + "/Material/new.wrl");
    ASSERT_TRUE(lib.Write());
    EXPECT_EQ(read(lib.fileName), (Bytes{0x01, 0xFF, 0x00, 0x00, 0xC9, 0x00}));
}

TEST_F(LibraryFileTest, TransformLibraryWithoutAFileNameWritesNothing)
{
    TransformLibrary lib;
    lib.NewItem();
    // A transform library without a name does not turn to a category's file for one; the write
    // fails and creates nothing.
    EXPECT_FALSE(lib.Write());
    EXPECT_TRUE(lib.fileName.empty());
    EXPECT_TRUE(std::filesystem::is_empty(base + "/XForm"));
}

TEST_F(LibraryFileTest, ReadWithoutAFileNameTouchesNothing)
{
    ObjectLibrary lib;
    // A stale selection, to show that Read resets index and item even when it then fails.
    lib.currentIndex = 3;
    EXPECT_FALSE(lib.Read());
    EXPECT_EQ(lib.currentIndex, -1);
    EXPECT_EQ(lib.currentItem, nullptr);
    lib.fileName = at("none.lib");
    EXPECT_FALSE(lib.Read());
}

TEST_F(LibraryFileTest, DamagedFilesReadSafely)
{
    const std::string longText(300, 'x');
    // A length of 300 is above 256, so 300 bytes are stepped over and D1 is read from its right
    // place. Lengths 0 and -4 take up no bytes, so p follows directly. With a count of 3, a third
    // record that ends after its length word 9 is dropped and two remain. Of 256 characters
    // without a zero byte 255 are kept, yet all 256 are consumed, so D still follows.
    struct Case {
        const char *what;
        LibraryBytes file;
        std::vector<std::string> expected;   // description|def|path of each item, in order
    } cases[] = {
        {"a length above 256 reads empty and its bytes are skipped",
         LibraryBytes().header(2, 201).word(103).word(300).raw(longText).text("D1").text("p1")
             .record(103, "Second", "D2", "p2"),
         {"|D1|p1", "Second|D2|p2"}},
        {"lengths of 0 or below read empty",
         LibraryBytes().header(1, 201).word(103).word(0).word(-4).text("p"), {"||p"}},
        {"a file shorter than its count keeps the records read",
         LibraryBytes().header(3, 201).record(103, "One", "D", "p").record(103, "Two", "D", "p").word(103).word(9),
         {"One|D|p", "Two|D|p"}},
        {"a string without its zero byte is cut at 255 characters",
         LibraryBytes().header(1, 201).word(103).word(256).raw(std::string(256, 'y')).text("D").text("p"),
         {std::string(255, 'y') + "|D|p"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        write(at("damaged.lib"), c.file.bytes);
        MaterialLibrary lib;
        lib.fileName = at("damaged.lib");
        ASSERT_TRUE(lib.Read());
        std::vector<std::string> got;
        for (int i = 0; i < lib.items.GetCount(); i++) {
            const LibraryItem *item = lib.items.GetAt(i);
            got.push_back(item->description + "|" + item->defName + "|" + item->filePath);
        }
        EXPECT_EQ(got, c.expected);
    }
}

// --- one record rewritten in place ------------------------------------------------------------

class UpdateInPlace : public LibraryFileTest {
protected:
    // The base SetUp comes first, as the file goes into the fixture's folder. Blue, Red, White are
    // already sorted, so Red has index 1 in the file and in the list.
    void SetUp() override
    {
        LibraryFileTest::SetUp();
        file = at("Material/colours.lib");
        write(file, colours("Red", "RedMaterial", "Material\\Red.QZN"));
        lib.fileName = file;
        ASSERT_TRUE(lib.Read());
        red = lib.items.GetAt(1);
        ASSERT_EQ(red->description, "Red");
    }
    // Varies the middle record alone, so comparing whole files also shows that its neighbours are
    // unchanged.
    static Bytes colours(const std::string &desc, const std::string &def, const std::string &path)
    {
        return LibraryBytes()
            .header(3, 201)
            .record(103, "Blue", "BlueMaterial", "Material\\Blue.QZN")
            .record(103, desc, def, path)
            .record(103, "White", "WhiteMaterial", "Material\\White.QZN")
            .bytes;
    }

    std::string file;
    MaterialLibrary lib;
    LibraryItem *red = nullptr;
};

TEST_F(UpdateInPlace, RewritesTheMatchingRecordAndCutsTheFile)
{
    const size_t before = read(file).size();
    // The record is found by the strings red still holds, so the item must not be changed before
    // the call. The new strings are shorter by 1, 10 and 2 characters; unless the file is cut by
    // those 13 bytes, old data would trail the last record.
    ASSERT_TRUE(lib.UpdateItemInFile(red, "Rd", "R", "Material\\R.QZN"));
    EXPECT_EQ(read(file), colours("Rd", "R", "Material\\R.QZN"));
    EXPECT_LT(read(file).size(), before);
    // The item keeps its strings; the caller sets them.
    EXPECT_EQ(red->description, "Red");
    EXPECT_EQ(red->filePath, "Material\\Red.QZN");
}

TEST_F(UpdateInPlace, NoMatchLeavesTheFileAsItWas)
{
    const Bytes before = read(file);
    red->description = "Green";
    // No record holds Green, which counts as success with nothing to do.
    EXPECT_TRUE(lib.UpdateItemInFile(red, "Lime", "L", "Material\\L.QZN"));
    EXPECT_EQ(read(file), before);
    EXPECT_EQ(red->description, "Green");
}

TEST_F(UpdateInPlace, AFailedWriteLeavesTheOldFile)
{
    const Bytes before = read(file);
    {
        // The 6 header bytes fit, the record does not. The limit concerns writes, so the longer
        // old file can still be read.
        const FileSizeLimit full(20);   // inside the first record
        EXPECT_FALSE(lib.UpdateItemInFile(red, "Rd", "R", "Material\\R.QZN"));
        EXPECT_EQ(read(file), before);
        EXPECT_FALSE(lib.Write());
        EXPECT_EQ(read(file), before);
    }
    // Nothing is left beside the library file.
    int files = 0;
    // Counts names that begin with colours.lib, so a temporary file with a suffix would raise the
    // count above 1.
    for (const auto &e : std::filesystem::directory_iterator(base + "/Material"))
        files += e.path().filename().string().rfind("colours.lib", 0) == 0;
    EXPECT_EQ(files, 1);

    if (geteuid() != 0) {   // permissions do not stop root
        std::filesystem::permissions(base + "/Material", std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::remove);
        // EXPECT, not ASSERT, lets a failed check go on to the line that gives the write
        // permission back; without it the files in the folder could not be deleted by an ordinary
        // user.
        EXPECT_FALSE(lib.UpdateItemInFile(red, "Rd", "R", "Material\\R.QZN"));
        EXPECT_FALSE(lib.Write());
        std::filesystem::permissions(base + "/Material", std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
        EXPECT_EQ(read(file), before);
    }
}

}  // namespace
