// Library items: names of item files, stored paths on this system, item
// files written and read back, relocation, image copies and the base folder.
#include "tests/library/LibraryFixture.h"

#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTexture2.h>

#include "core/MwCurrentFolder.h"
#include "library/Library.h"
#include "library/LibraryCategories.h"
#include "nodes/MwMaterial.h"

namespace {

// Checks what library items do with files: choosing names, finding stored paths, saving a node and
// loading it back, copying images, and keeping writes and deletions inside the base folder. Items
// used alone resolve relative paths from the current folder, so tests call useBase first. Library
// calls switch to the base folder themselves and put the old one back, which some tests show by
// starting from outside. Libraries are built from raw LibraryBytes or from live nodes, and then
// paths, nodes and the disk are compared.
class LibraryItemTest : public LibraryFixture {
protected:
    // Item file work runs with the base folder current.
    void useBase() { CurrentFolder::set(QString::fromStdString(base)); }
    // The node comes back with a reference count of 0. Pass it to an item's setNode, or ref it if
    // the test needs it longer than the item does.
    MwMaterial *redMaterial()
    {
        MwMaterial *m = new MwMaterial;
        m->diffuseColor.setValue(1, 0, 0);
        m->setName("Red");
        return m;
    }
};

const QString kMissing = QStringLiteral(
    "This item's related file no longer exists. \nYou may Edit the current item's path, or Delete the item");

TEST_F(LibraryItemTest, UniqueItemFileNames)
{
    // Letters are tried in order and the first free one wins: with A and B taken the name starts
    // with C, and with B alone the free A is used.
    struct Case {
        std::vector<std::string> present;
        const char *expected;
    } cases[] = {
        {{}, "Material\\A0000000.QZN"},
        {{"A0000000.QZN", "B0000000.QZN"}, "Material\\C0000000.QZN"},
        {{"A0000000.QZN", "b0000000.qzn"}, "Material\\C0000000.QZN"},   // case ignored, as on the disk it came from
        {{"B0000000.QZN"}, "Material\\A0000000.QZN"},
    };
    std::vector<std::string> allLetters;
    for (char c = 'A'; c <= 'Z'; ++c)
        allLetters.push_back(std::string(1, c) + "0000000.QZN");
    useBase();
    // Empties the folder before each case, as files left by the last one would count as taken
    // names.
    auto check = [this](const std::vector<std::string> &present, const std::string &expected) {
        std::filesystem::remove_all(base + "/Material");
        std::filesystem::create_directories(base + "/Material");
        for (const std::string &name : present)
            write(at("Material/" + name), std::string("x"));
        MaterialLibraryItem item;
        item.MakeUniqueFileName();
        EXPECT_EQ(item.filePath, expected);
    };
    for (const Case &c : cases)
        check(c.present, c.expected);
    // With 26 letters taken, a second letter replaces the first zero, which keeps the name at
    // eight characters. The leading letter moves first: after AA000000 comes BA000000, not
    // AB000000.
    check(allLetters, "Material\\AA000000.QZN");
    allLetters.push_back("AA000000.QZN");
    check(allLetters, "Material\\BA000000.QZN");
}

TEST_F(LibraryItemTest, NamesFromPaths)
{
    // The folder is cut off first, up to the last slash or backslash, so the dot in my.dir is not
    // taken for an extension. Then the text from the last dot goes: b.c.gif loses .gif alone. A
    // leading dot belongs to the name, so .hidden stays. A path without a file name gives an empty
    // result, not .wrl.
    const std::pair<const char *, const char *> wrl[] = {
        {"C:\\img\\brick.gif", "brick.wrl"}, {"brick", "brick.wrl"},   {"C:\\my.dir\\brick", "brick.wrl"},
        {"C:\\img\\", ""},                   {"", ""},                 {"/img/.hidden", ".hidden.wrl"},
        {"a/b.c.gif", "b.c.wrl"},
    };
    for (const auto &c : wrl)
        EXPECT_EQ(LibraryItem::MakeWrlFileName(c.first), c.second) << c.first;
    EXPECT_EQ(LibraryItem::GetFileName("C:\\lib\\obj/a.wrl"), "a.wrl");
    EXPECT_EQ(LibraryItem::GetFileName("a.wrl"), "a.wrl");
    EXPECT_EQ(LibraryItem::GetFileName(""), "");
}

TEST_F(LibraryItemTest, StoredPathsOpenOnThisSystem)
{
    write(at("Material/A0000000.QZN"), std::string("x"));
    useBase();
    // A stored path may use backslashes and another letter case than the disk, so opening it as it
    // stands could fail. The looser search must still not let * or ? match a file, nor accept a
    // bare folder.
    const std::pair<const char *, bool> cases[] = {
        {"Material\\A0000000.QZN", true},
        {"material\\a0000000.qzn", true},   // another case on disk
        {"Material/A0000000.QZN", true},
        {"Material\\*.QZN", false},          // wildcards name no file
        {"Material\\A000000?.QZN", false},
        {"Material\\", false},
        {"Material\\B0000000.QZN", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LibraryItem::FileExistsAt(c.first), c.second) << c.first;
}

TEST_F(LibraryItemTest, ListOrderAndKinds)
{
    LibraryItemList list;
    for (const char *d : {"Stone", "apple", "Brick", "apple", "_under"}) {
        LibraryItem *item = new MaterialLibraryItem;
        item->description = d;
        // Records the order of arrival, so that equal descriptions can be told apart below.
        item->defName = std::to_string(list.GetCount());
        list.AddSorted(item);
    }
    std::vector<std::string> order;
    for (int i = 0; i < list.GetCount(); i++)
        order.push_back(list.GetAt(i)->description + list.GetAt(i)->defName);
    // The order compares in lower case: _ sorts before a, though it would come after A. Plain byte
    // order would put Brick before apple. Of the two apples the earlier arrival, 1, stays ahead of
    // 3.
    EXPECT_EQ(order, (std::vector<std::string>{"_under4", "apple1", "apple3", "Brick2", "Stone0"}));
    EXPECT_EQ(list.GetAt(-1), nullptr);
    EXPECT_EQ(list.GetAt(list.GetCount()), nullptr);
    LibraryItem *front = new ObjectLibraryItem;
    // An index equal to the count puts the item at the front, not at the end.
    list.InsertAt(list.GetCount(), front);
    EXPECT_EQ(list.GetAt(0), front);
    EXPECT_TRUE(front->IsOfType(LibItemAny));
    EXPECT_TRUE(front->IsOfType(LibItemObject));
    EXPECT_FALSE(front->IsOfType(LibItemMaterial));
    list.DeleteAll();
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(LibraryItemTest, MaterialItemFileComesBackAsTheProgramsMaterial)
{
    useBase();
    MaterialLibraryItem item;
    item.setNode(redMaterial());
    item.filePath = "Material\\A0000000.QZN";
    ASSERT_TRUE(item.SaveFile());
    const Bytes first = read(at("Material/A0000000.QZN"));
    const std::string text(first.begin(), first.end());
    EXPECT_EQ(text.rfind("#VRML V2.0 utf8\n", 0), 0u) << text;
    // Every item file names its nodes afresh.
    ASSERT_TRUE(item.SaveFile());
    EXPECT_EQ(read(at("Material/A0000000.QZN")), first);

    MaterialLibraryItem back;
    back.filePath = "material\\a0000000.qzn";
    back.LoadFile();
    ASSERT_NE(back.getNode(), nullptr);
    // Compares the exact type, so another kind of material node would fail even with the right
    // colour.
    ASSERT_EQ(back.getNode()->getTypeId(), MwMaterial::getClassTypeId()) << text;
    EXPECT_EQ(static_cast<MwMaterial *>(back.getNode())->diffuseColor[0], SbColor(1, 0, 0));
    EXPECT_EQ(back.getNode()->getName(), SbName("Red"));
}

TEST_F(LibraryItemTest, TextureItemFilesLoadAsTexture2)
{
    // The first text nests its texture in Group, Transform and Shape, and the first of the two
    // urls is taken. Without a texture the item still gets a Texture2 node, with an empty file
    // name.
    struct Case {
        const char *what;
        std::string text;
        const char *filename;
    } cases[] = {
        {"an ImageTexture at some depth", "#VRML V2.0 utf8\nGroup { children [ Transform { children [ Shape {"
                                          " appearance Appearance { texture ImageTexture { url [\"img/brick.gif\","
                                          " \"other.gif\"] } } geometry Box {} } ] } ] }\n",
         "img/brick.gif"},
        {"no ImageTexture", "#VRML V2.0 utf8\nShape { geometry Box {} }\n", ""},
        {"a Texture2 first", "#VRML V2.0 utf8\nSeparator { Texture2 { filename \"wood.gif\" } }\n", "wood.gif"},
    };
    useBase();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        write(at("Texture/item.wrl"), c.text);
        TextureLibraryItem item;
        item.filePath = base + "/Texture/item.wrl";
        item.LoadFile();
        ASSERT_NE(item.getNode(), nullptr);
        EXPECT_TRUE(item.getNode()->isOfType(SoTexture2::getClassTypeId()));
        EXPECT_EQ(item.imageFileName(), c.filename);
    }
    // A texture item's own file: a Texture2 naming the image, as it stands.
    TextureLibraryItem item;
    item.setNode(new SoTexture2);
    item.setImageFileName("Texture\\brick.gif");
    item.filePath = base + "/Texture/brick.wrl";
    ASSERT_TRUE(item.SaveFile());
    TextureLibraryItem back;
    back.filePath = item.filePath;
    back.LoadFile();
    // The name survives as stored, with its backslash, and is not turned into a full path.
    EXPECT_EQ(back.imageFileName(), "Texture\\brick.gif");
}

TEST_F(LibraryItemTest, SelectingAMovedOrMissingItem)
{
    // The record names a folder that no longer holds the file; the material
    // folder of the base folder does.
    const std::string file = at("Material/colours.lib");
    write(file, LibraryBytes()
                    .header(3, 201)
                    .record(103, "Gone", "G", "Material\\Z0000000.QZN")
                    .record(103, "Moved", "M", "/no/such/folder/Material/A0000000.QZN")
                    .record(103, "New Library Item", "", "Material\\Y0000000.QZN")
                    .bytes);
    {
        useBase();
        MaterialLibraryItem writer;
        writer.setNode(redMaterial());
        writer.filePath = "Material\\A0000000.QZN";
        ASSERT_TRUE(writer.SaveFile());
        CurrentFolder::set(QString::fromStdString(outside));
    }
    MaterialLibrary lib;
    lib.fileName = file;
    ASSERT_TRUE(lib.Read());
    // Drops what Read may have reported, so the counts below start from 0.
    ui.messages.clear();

    // The stored folder does not exist, so A0000000.QZN is looked up in the Material folder of the
    // base folder. The item's path is replaced by the place found, and the user is not bothered.
    lib.SelectItem(1);
    ASSERT_EQ(lib.currentItem->description, "Moved");
    EXPECT_EQ(lib.currentItem->filePath, base + "/Material/A0000000.QZN");
    ASSERT_NE(lib.currentItem->getNode(), nullptr);
    EXPECT_TRUE(lib.currentItem->getNode()->isOfType(MwMaterial::getClassTypeId()));
    EXPECT_TRUE(ui.messages.isEmpty());

    // Z0000000.QZN is not in the Material folder either, so the user is told. currentItem is still
    // set but its node is null, which code using it has to check.
    lib.SelectItem(0);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, kMissing);
    EXPECT_EQ(lib.currentItem->getNode(), nullptr);
    EXPECT_EQ(lib.items.GetAt(1)->getNode(), nullptr);   // the previous item let its node go

    lib.SelectItem(2);   // the placeholder: no message
    EXPECT_EQ(ui.messages.size(), 1);
    // The library's work ran in the base folder, and the current folder is back.
    EXPECT_EQ(MwCurrentFolder::get(), outside);

    MaterialLibraryItem bare;
    bare.description = "Bare";
    // The item has no node to carry the name, and that is reported to the user.
    bare.ApplyDefName("X");
    EXPECT_EQ(ui.messages.size(), 2);
}

TEST_F(LibraryItemTest, ImagesCopiedIntoTheLibraryAreNeverReplaced)
{
    write(outside + "/img/brick.gif", std::string("first"));
    write(outside + "/other/brick.gif", std::string("second"));
    write(outside + "/same/brick.gif", std::string("first"));
    useBase();
    // Returns the image name the node holds after the copy. The node and its image name have to be
    // set first, as the copy starts from them.
    auto add = [this](const std::string &image) {
        TextureLibraryItem item;
        item.setNode(new SoTexture2);
        item.setImageFileName(image);
        item.CopyImageIntoLibrary();
        return item.imageFileName();
    };
    EXPECT_EQ(add(outside + "/img/brick.gif"), "Texture\\brick.gif");
    // Another picture of that name keeps its own copy; the same picture shares one.
    EXPECT_EQ(add(outside + "/other/brick.gif"), "Texture\\brick1.gif");
    // Has the same bytes as the first brick.gif, so that copy is reused: sharing goes by content,
    // not by where the image came from.
    EXPECT_EQ(add(outside + "/same/brick.gif"), "Texture\\brick.gif");
    // Already in the texture folder, so it keeps its name and gets no new number.
    EXPECT_EQ(add("Texture\\brick1.gif"), "Texture\\brick1.gif");
    EXPECT_EQ(read(at("Texture/brick.gif")), Bytes({'f', 'i', 'r', 's', 't'}));
    EXPECT_EQ(read(at("Texture/brick1.gif")), Bytes({'s', 'e', 'c', 'o', 'n', 'd'}));
    // An image found nowhere is not copied and the node keeps its name.
    EXPECT_EQ(add(outside + "/none/wall.gif"), outside + "/none/wall.gif");
    // One found in the texture folder under its name is taken from there.
    EXPECT_EQ(add("C:\\old\\BRICK.GIF"), "Texture\\BRICK.GIF");
}

TEST_F(LibraryItemTest, TextureItemsOfImagesThatDifferInTheirExtensionKeepTheirOwnFiles)
{
    useBase();
    auto add = [this](const std::string &image) {
        TextureLibraryItem item;
        item.setNode(new SoTexture2);
        item.getNode()->setName("Brick");
        item.setImageFileName(image);
        // Both brick.gif and brick.jpg would give brick.wrl. A file that holds the same item is
        // shared; one that holds another item is passed over for a numbered name. A shared file
        // exists already, so SaveFile is skipped for it.
        item.ChooseItemFile(image);
        if (!item.FileExists(true))
            item.SaveFile();
        return std::make_pair(item.filePath, item.imageFileName());
    };
    EXPECT_EQ(add("Texture\\brick.gif").first, base + "/Texture/brick.wrl");
    EXPECT_EQ(add("Texture\\brick.jpg").first, base + "/Texture/brick1.wrl");
    EXPECT_EQ(add("Texture\\brick.gif").first, base + "/Texture/brick.wrl");   // the same item shares its file
    TextureLibraryItem jpg;
    jpg.filePath = base + "/Texture/brick1.wrl";
    jpg.LoadFile();
    EXPECT_EQ(jpg.imageFileName(), "Texture\\brick.jpg");
}

TEST_F(LibraryItemTest, FilesOutsideTheBaseFolderAreNeitherWrittenNorDeleted)
{
    const std::string elsewhere = outside + "/Material/evil.QZN";
    useBase();
    {
        // Items are not written outside the base folder, so the file is saved inside it and then
        // moved out.
        MaterialLibraryItem writer;
        writer.setNode(redMaterial());
        writer.filePath = "Material\\evil.QZN";
        ASSERT_TRUE(writer.SaveFile());
        std::filesystem::create_directories(outside + "/Material");
        std::filesystem::rename(at("Material/evil.QZN"), elsewhere);
    }
    const Bytes evilBytes = read(elsewhere);
    const std::string file = at("Material/MATERIAL.LIB");
    // The first path is a full one outside the base folder. The second climbs two folders up from
    // it, to the place where x.QZN must not turn up below.
    write(file, LibraryBytes()
                    .header(2, 201)
                    .record(103, "A far", "F", elsewhere)
                    .record(103, "B up", "U", "..\\..\\x.QZN")
                    .bytes);
    CurrentFolder::set(QString::fromStdString(outside));
    MaterialLibrary lib;
    lib.fileName = file;
    ASSERT_TRUE(lib.Read());
    ASSERT_NE(lib.items.GetAt(0)->getNode(), nullptr);   // read from where it lies
    // Gives Write something to save for the second item, so that its climbing path is really
    // tried.
    lib.items.GetAt(1)->setNode(redMaterial());
    // Paths that lead outside do not make Write fail. The first item is redirected instead:
    // evil.QZN becomes evil.wrl in the Material folder, and its filePath follows.
    EXPECT_TRUE(lib.Write());
    EXPECT_EQ(read(elsewhere), evilBytes);
    EXPECT_FALSE(exists(std::filesystem::path(base).parent_path().parent_path().string() + "/x.QZN"));
    // Written into the material folder instead.
    EXPECT_EQ(lib.items.GetAt(0)->filePath, base + "/Material/evil.wrl");
    EXPECT_TRUE(exists(at("Material/evil.wrl")));

    // Write has changed the item's path, so the library file is made anew with the outside path
    // for the purge to meet.
    write(file, LibraryBytes().header(1, 201).record(103, "A far", "F", elsewhere).bytes);
    LibraryCategories::DeleteItemFiles(file);
    EXPECT_TRUE(exists(elsewhere));
    EXPECT_EQ(MwCurrentFolder::get(), outside);
}

}  // namespace

// Items made from a world's nodes carry the DEF name given to the item in
// their files, and keep it when a fresh library reads them again; the world's
// nodes keep their own names.
TEST_F(LibraryItemTest, ItemsFromTheSceneKeepTheirDefNameAcrossARestart)
{
    useBase();
    MwMaterial *material = redMaterial();
    // The test's own reference keeps the material alive after the first libraries are gone, when
    // its name is checked. The unref at the end balances it.
    material->ref();
    auto *lamp = static_cast<SoNode *>(qbtest::parseOne("DEF Lamp Transform { }"));
    ASSERT_TRUE(lamp);
    // As Add To Library files an item: its node, its strings, the library
    // written; then a fresh library reads it and selects it.
    const auto file = [](Library &library, const char *path, LibraryItem *item, SoNode *node, const char *def) {
        library.fileName = path;
        item->setNode(node);
        item->description = def;
        item->defName = def;
        item->MakeUniqueFileName();
        library.items.AddSorted(item);
        return library.Write();
    };
    // Null stands for a failed read or a count other than 1. The item sits in the library's list,
    // so the library has to outlive the pointer. SelectItem is called to have the node loaded from
    // the item's file.
    const auto readBack = [](Library &library, const char *path) -> LibraryItem * {
        library.fileName = path;
        if (!library.Read() || library.items.GetCount() != 1)
            return nullptr;
        library.SelectItem(0);
        return library.items.GetAt(0);
    };
    {
        // The inner scope ends these libraries before the second pair reads, so the names can come
        // from the files alone.
        MaterialLibrary materials;
        ASSERT_TRUE(file(materials, "Material\\Lib.qbl", new MaterialLibraryItem, material, "Brick"));
        ObjectLibrary objects;
        // Wraps the lamp in a group. The item's name Desk is later expected on the child, not on
        // this holder.
        auto *holder = new SoSeparator;
        holder->addChild(lamp);
        ASSERT_TRUE(file(objects, "Object\\Lib.qbl", new ObjectLibraryItem, holder, "Desk"));
    }
    EXPECT_EQ(material->getName(), SbName("Red"));
    EXPECT_EQ(lamp->getName(), SbName("Lamp"));

    MaterialLibrary materials;
    LibraryItem *brick = readBack(materials, "Material\\Lib.qbl");
    ASSERT_TRUE(brick && brick->getNode());
    EXPECT_EQ(brick->defName, "Brick");
    EXPECT_EQ(brick->getNode()->getName(), SbName("Brick"));

    ObjectLibrary objects;
    LibraryItem *desk = readBack(objects, "Object\\Lib.qbl");
    ASSERT_TRUE(desk);
    EXPECT_EQ(desk->defName, "Desk");
    SoNode *root = desk->getNode();
    // The type and the number of children are checked first, because the cast and getChild(0)
    // below depend on them.
    ASSERT_TRUE(root && root->isOfType(SoGroup::getClassTypeId()) && static_cast<SoGroup *>(root)->getNumChildren() > 0);
    EXPECT_EQ(static_cast<SoGroup *>(root)->getChild(0)->getName(), SbName("Desk"));
    lamp->unref();
    material->unref();
}
