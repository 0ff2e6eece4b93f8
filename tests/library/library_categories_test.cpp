// Library categories in the profile: defaults, loading, new category files,
// purging deleted categories, and pointing a library at a category.
#include <QFile>

#include "tests/library/LibraryFixture.h"

#include "library/Library.h"
#include "library/LibraryCategories.h"

namespace {

// Drives LibraryCategories through the profile: a test writes sections or files, lets an object
// take them up, changes it and calls Save. Results are then read from the raw profile keys or
// through a fresh object, so they show what was stored and not what the changed object still
// holds. Purging is checked on the disk, by which library and item files remain. The last test
// lets libraries without a file name find theirs through the preferred category.
class LibraryCategoriesTest : public LibraryFixture {
protected:
    Profile &profile() { return Profile::app(); }
    // Leaves out the key whose value is empty, which is how a test makes an incomplete section.
    // Name holds the path of the library file, Desc the label.
    void setCategory(const char *section, const std::string &name, const std::string &desc)
    {
        if (!name.empty())
            profile().writeString(QString::fromLatin1(section), QStringLiteral("Name"), QString::fromStdString(name));
        if (!desc.empty())
            profile().writeString(QString::fromLatin1(section), QStringLiteral("Desc"), QString::fromStdString(desc));
    }
    std::vector<std::string> descriptions(int index)
    {
        return LibraryCategories().GetDescriptions(index);
    }
    // A missing key gives -1, which keeps it apart from a stored count of 0.
    int count(const char *key) { return profile().getInt(QStringLiteral("Lib_Categories"), QLatin1String(key), -1); }
    std::string name(const char *section)
    {
        return profile().getString(QLatin1String(section), QStringLiteral("Name")).toStdString();
    }
};

TEST_F(LibraryCategoriesTest, DefaultsOfAFirstRunAreWrittenBack)
{
    LibraryCategories categories;
    const char *files[4] = {"Material/MATERIAL.LIB", "Object/OBJECT.LIB", "Texture/TEXTURE.LIB", "XForm/XFORM.LIB"};
    for (int i = 0; i < 4; i++) {
        ASSERT_EQ(categories.list(i).size(), 1u);
        EXPECT_EQ(categories.GetPreferred(i).description, "General Purpose");
        EXPECT_EQ(categories.GetPreferred(i).filePath, at(files[i]));
    }
    categories.Save();
    QFile saved(profile().path());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(saved.readAll());
    for (int i = 0; i < 4; i++) {
        const std::string key = LibraryCategories::kindKey(i);
        EXPECT_EQ(count(key.c_str()), 1) << key;
        EXPECT_EQ(name((key + "0").c_str()), at(files[i]));
        // A count of 1 covers section 0 alone. For the key Object_Category, a header
        // [Object_Category1] would be a leftover beyond the count.
        EXPECT_FALSE(text.contains(QString::fromStdString("[" + key + "1]"), Qt::CaseInsensitive));
    }
}

TEST_F(LibraryCategoriesTest, IncompleteSectionsAreSkipped)
{
    // A count of 3 stands for sections 0 to 2. The middle one has no Desc and drops out without
    // ending the scan, so Wood at 2 is still found.
    profile().writeInt(QStringLiteral("Lib_Categories"), QStringLiteral("Object_Category"), 3);
    setCategory("Object_Category0", "/l/Pref.lib", "Metals");
    setCategory("Object_Category1", "/l/NoDesc.lib", "");
    setCategory("Object_Category2", "/l/Wood.lib", "Wood");
    LibraryCategories categories;
    EXPECT_EQ(categories.GetDescriptions(LibCatObject), (std::vector<std::string>{"Metals", "Wood"}));
    EXPECT_EQ(categories.GetPreferred(LibCatObject).filePath, "/l/Pref.lib");
}

TEST_F(LibraryCategoriesTest, AddingNamingAndRenaming)
{
    LibraryCategories categories;
    EXPECT_FALSE(categories.AddCategory(LibCatMaterial, "general PURPOSE"));
    // Occupies the first generated name on disk, so the search for a free number has to go on to
    // 1.
    write(at("Material/LibCat0.lib"), std::string("x"));
    categories.SetPreferred(LibCatMaterial, "Used");   // takes LibCat1.lib
    EXPECT_EQ(categories.GetPreferred(LibCatMaterial).filePath, at("Material/LibCat1.lib"));
    // Gets number 2, as 0 is on disk and 1 belongs to Used. Adding a category also makes it the
    // preferred one.
    ASSERT_TRUE(categories.AddCategory(LibCatMaterial, "Woods"));
    EXPECT_EQ(categories.GetPreferred(LibCatMaterial).filePath, at("Material/LibCat2.lib"));
    // Finds Used despite the lower case. Renaming also moves the preference from Woods to Metals,
    // while the list in memory keeps its order until Save.
    categories.Rename("used", "Metals", LibCatMaterial);
    EXPECT_EQ(categories.GetPreferred(LibCatMaterial).description, "Metals");
    EXPECT_EQ(categories.GetDescriptions(LibCatMaterial),
              (std::vector<std::string>{"Woods", "Metals", "General Purpose"}));
    categories.Save();
    // The preferred category leads after a save and after the next load.
    EXPECT_EQ(descriptions(LibCatMaterial), (std::vector<std::string>{"Metals", "Woods", "General Purpose"}));
    EXPECT_EQ(LibraryCategories().GetPreferred(LibCatMaterial).description, "Metals");
}

TEST_F(LibraryCategoriesTest, ALastCategoryIsNeverDeleted)
{
    LibraryCategories categories;
    // The sole category of a kind ignores the mark, so the kind still has one to fall back on.
    categories.MarkDeleted(LibCatTexture, "General Purpose");
    EXPECT_EQ(categories.GetDescriptions(LibCatTexture), std::vector<std::string>{"General Purpose"});
}

TEST_F(LibraryCategoriesTest, PurgingDeletesTheFilesOfDeletedCategories)
{
    struct Case {
        int index;
        const char *folder;
        int itemType;
        bool itemFilesGo;
    } cases[] = {{LibCatMaterial, "Material", 103, true}, {LibCatTexture, "Texture", 102, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string folder = c.folder;
        write(at(folder + "/A0000000.QZN"), std::string("item"));
        write(at(folder + "/Keep.QZN"), std::string("item"));
        {
            LibraryCategories categories;
            ASSERT_TRUE(categories.AddCategory(c.index, "Doomed"));
            // The comparison adds 1 for materials, so the header type is 201 there and 200 for
            // textures. The record ties A0000000.QZN to the doomed category; no record names
            // Keep.QZN.
            write(categories.GetPreferred(c.index).filePath,
                  LibraryBytes().header(1, 200 + (c.index == LibCatMaterial)).record(c.itemType, "A", "A", folder + "\\A0000000.QZN").bytes);
            categories.Save();
        }
        const std::string libraryFile = at(folder + "/LibCat0.lib");
        ASSERT_TRUE(exists(libraryFile));
        LibraryCategories categories;
        categories.MarkDeleted(c.index, "doomed");
        // Doomed became preferred when it was added and was saved that way, so the preference goes
        // back to General Purpose before Save.
        categories.SetPreferred(c.index, "General Purpose");
        categories.Save();
        EXPECT_FALSE(exists(libraryFile));
        EXPECT_EQ(exists(at(folder + "/A0000000.QZN")), !c.itemFilesGo);
        EXPECT_TRUE(exists(at(folder + "/Keep.QZN")));
        EXPECT_EQ(descriptions(c.index), std::vector<std::string>{"General Purpose"});
        EXPECT_EQ(count(LibraryCategories::kindKey(c.index)), 1);
    }
}

TEST_F(LibraryCategoriesTest, PurgeDecidesTheKindByTheLastFolderInThePath)
{
    // "Object/" comes first in the path, "Material/" decides.
    const std::string lib = at("Object/Material/odd.lib");
    // The record's path counts from the base folder, not from the folder of odd.lib.
    write(lib, LibraryBytes().header(1, 201).record(103, "A", "A", "Material\\A0000000.QZN").bytes);
    write(at("Material/A0000000.QZN"), std::string("item"));
    LibraryCategories::DeleteItemFiles(lib);
    EXPECT_FALSE(exists(at("Material/A0000000.QZN")));
}

TEST_F(LibraryCategoriesTest, AKindWithoutAPreferredCategoryKeepsEveryCategory)
{
    // Section 0, the place of the preferred category, is missing. Loading and saving at once must
    // not lose One or Two by giving up at that gap.
    profile().writeInt(QStringLiteral("Lib_Categories"), QStringLiteral("Material_Category"), 3);
    setCategory("Material_Category1", "/l/One.lib", "One");
    setCategory("Material_Category2", "/l/Two.lib", "Two");
    LibraryCategories().Save();
    EXPECT_EQ(descriptions(LibCatMaterial), (std::vector<std::string>{"One", "Two"}));
}

TEST_F(LibraryCategoriesTest, ARefusedCountIsReported)
{
    // A plain file cannot have QBBUILD2.INI below it, so storing the profile fails even for root.
    write(at("blocker"), std::string("a file where the profile's folder should be"));
    profile().setPath(QString::fromStdString(at("blocker/QBBUILD2.INI")));
    LibraryCategories().Save();
    // One message for each of the four kinds, as Save goes on after a refusal. ASSERT stops the
    // test before index 0 is read from an empty list.
    ASSERT_EQ(ui.messages.size(), 4);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Could not record library category count in INI"));
}

TEST_F(LibraryCategoriesTest, PointingALibraryAtANewCategoryCreatesItsFile)
{
    MaterialLibrary lib;
    lib.LoadCategory();
    EXPECT_EQ(lib.fileName, at("Material/MATERIAL.LIB"));
    EXPECT_EQ(lib.description, "General Purpose");
    // Three little-endian words: FF01, a count of 0, and type C9, which is 201. The placeholder
    // checked below lives in memory and is not counted.
    EXPECT_EQ(read(lib.fileName), (Bytes{0x01, 0xFF, 0x00, 0x00, 0xC9, 0x00}));
    ASSERT_EQ(lib.items.GetCount(), 1);
    EXPECT_EQ(lib.items.GetAt(0)->description, "New Library Item");

    // Write without a file name takes the preferred category's file and reads it first.
    ObjectLibrary objects;
    // Write has to merge with this file: the count goes from 1 to 2 and Chair sorts before Table.
    // Without the read first, Chair would be lost.
    write(at("Object/OBJECT.LIB"), LibraryBytes().header(1, 202).record(104, "Chair", "C", "Object\\A.QZN").bytes);
    LibraryItem *table = objects.createItem();
    table->description = "Table";
    table->defName = "T";
    table->filePath = "Object\\B.QZN";
    objects.items.AddSorted(table);
    ASSERT_TRUE(objects.Write());
    EXPECT_EQ(read(at("Object/OBJECT.LIB")), LibraryBytes()
                                                 .header(2, 202)
                                                 .record(104, "Chair", "C", "Object\\A.QZN")
                                                 .record(104, "Table", "T", "Object\\B.QZN")
                                                 .bytes);
}

}  // namespace
