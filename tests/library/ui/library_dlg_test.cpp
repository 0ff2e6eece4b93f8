// The Edit Library dialog: pending additions and deletions, categories and
// their Options, editing items and their nodes, and files outside the base
// folder.
#include <QComboBox>
#include <QListWidget>
#include <QTest>

#include <memory>

#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoTexture2.h>

#include "library/Library.h"
#include "library/ui/LibraryDlg.h"
#include "library/ui/LibraryUi.h"
#include "nodes/MwMaterial.h"
#include "tests/library/LibraryFill.h"
#include "tests/library/ui/LibraryUiFixture.h"

namespace {
// Drives the Edit Library dialog through its buttons, rows and boxes, then checks the files, the
// library and the profile it leaves. A test fills a library, queues a handler with run and lets
// EditLibrary open the dialog that the handler works on. A click that opens a further dialog
// blocks until that one ends, so its handler must be queued before the click. The library member
// keeps its items from one run to the next within a test, and readAgain uses a new library to see
// just what reached the disk.
class EditLibraryTest : public LibraryUiTest {
protected:
    void fill(std::initializer_list<const char *> descriptions) { fillLibrary(library, descriptions); }
    // Looks the item up by description and gives its full path. An unknown description gives an
    // empty string, so a caller that checks for a missing file should also check that the path is
    // not empty.
    std::string fileOf(const char *description)
    {
        for (int i = 0; i < library.items.GetCount(); i++)
            if (library.items.GetAt(i)->description == description)
                return LibraryPaths::onDisk(base + "/" + library.items.GetAt(i)->filePath);
        return std::string();
    }
    // Runs the dialog with body, which ends it.
    int run(std::function<void(LibraryDlg *)> body)
    {
        // The cast holds because the library dialog is the first dialog that EditLibrary opens,
        // and the handlers are taken in order.
        then([body](QDialog *d) { body(static_cast<LibraryDlg *>(d)); });
        return EditLibrary(&library);
    }
    // The items of a library of type L as the next start reads them.
    struct Record {
        // Holds copies of the strings, since the library they come from is gone when readAgain
        // returns.
        std::string description, defName, filePath;
    };
    template <class L> static std::vector<Record> readAgain()
    {
        L again;
        // Sets the library's file from the preferred category, so it has to come before Read. A
        // failed read gives an empty list, which is why callers check the size before they index.
        again.LoadCategory();
        std::vector<Record> records;
        if (again.Read())
            for (int i = 0; i < again.items.GetCount(); i++) {
                const LibraryItem *item = again.items.GetAt(i);
                records.push_back({item->description, item->defName, item->filePath});
            }
        return records;
    }
    static QStringList rows(const QListWidget *list)
    {
        QStringList r;
        for (int i = 0; i < list->count(); i++)
            r << list->item(i)->text();
        return r;
    }

    MaterialLibrary library;
};
}  // namespace

TEST_F(EditLibraryTest, AdditionsAndDeletionsWaitForOkOrCancel)
{
    // Filled as Red, Green but listed as Green, Red: the rows are sorted by description, and row 1
    // is Red.
    fill({"Red", "Green"});
    std::string added;
    run([&](LibraryDlg *dlg) {
        EXPECT_EQ(dlg->windowTitle(), QLatin1String("Edit Material Library"));
        EXPECT_EQ(rows(dlg->itemList()), (QStringList{"Green", "Red"}));
        then([](QDialog *d) { fillItem(d, QStringLiteral("Blue"), QStringLiteral("Blue")); });
        click(dlg, 1370);
        ASSERT_EQ(dlg->addedFiles.size(), 1);
        EXPECT_EQ(dlg->itemList()->currentItem()->text(), QLatin1String("Blue"));
        // The path is taken while the dialog is open, because Cancel drops the addition. The file
        // is on disk at once, before OK.
        added = LibraryPaths::onDisk(base + "/" + dlg->addedFiles[0].toStdString());
        EXPECT_TRUE(exists(added));
        // Button 2 is Cancel and button 1 is OK. Cancel removes the file that the addition had
        // already written.
        click(dlg, 2);
    });
    EXPECT_FALSE(exists(added));

    std::string red;
    run([&](LibraryDlg *dlg) {
        // Taken before the deletion, since the item can no longer be looked up afterwards.
        red = fileOf("Red");
        dlg->itemList()->setCurrentRow(1);
        click(dlg, 1371);
        EXPECT_TRUE(exists(red));   // pending
        click(dlg, 1);
    });
    EXPECT_FALSE(red.empty());
    EXPECT_FALSE(exists(red));
    // One of the two items is left, so the cancelled Blue did not stay in the library either.
    EXPECT_EQ(library.items.GetCount(), 1);
    EXPECT_NE(Profile::app().getInt(QStringLiteral("Library Dlg"), QStringLiteral("X"), -1), -1);
}

TEST_F(EditLibraryTest, AFreshLibraryOpensOnThePreferredCategory)
{
    run([&](LibraryDlg *dlg) {
        EXPECT_EQ(dlg->category, QLatin1String("General Purpose"));
        click(dlg, 1);
    });
    // Compares the full list, so a second category written by mistake would show up here.
    EXPECT_EQ(LibraryCategories().GetDescriptions(LibCatMaterial), std::vector<std::string>{"General Purpose"});
    // No section of a nameless category was written.
    const std::string profile = qbtest::readFile(base + "/QBBUILD2.INI");
    EXPECT_EQ(profile.find("Desc=\n"), std::string::npos) << profile;
}

TEST_F(EditLibraryTest, TextureLibrariesKeepTheFilesOfDeletedItems)
{
    TextureLibrary textures;
    textures.LoadCategory();
    write(at("Texture/wall.wrl"), std::string("#VRML V2.0 utf8\nSeparator { Texture2 { filename \"wall.gif\" } }\n"));
    // The dialog is made but not run, and DeleteFiles is called directly on a prepared list. The
    // item file stays because this is a texture library; the other kinds do delete theirs.
    LibraryDlg dlg(LibCatTexture, &textures);
    dlg.deletedFiles << QStringLiteral("Texture\\wall.wrl");
    dlg.DeleteFiles(dlg.deletedFiles);
    EXPECT_TRUE(exists(at("Texture/wall.wrl")));
}

TEST_F(EditLibraryTest, CategoryChangesAskAboutPendingChanges)
{
    {
        LibraryCategories categories;
        categories.AddCategory(LibCatMaterial, "Woods");
        // Adding Woods made it preferred, so General Purpose is set back to be the category the
        // dialog opens on.
        categories.SetPreferred(LibCatMaterial, "General Purpose");
        categories.Save();
    }
    fill({"Red"});
    run([&](LibraryDlg *dlg) {
        then([](QDialog *d) { fillItem(d, QStringLiteral("Blue"), QStringLiteral("Blue")); });
        click(dlg, 1370);
        QComboBox *combo = dlg->categoryCombo();
        // Setting the index from code does not count as a user's choice, so OnCategoryChanged is
        // called by hand.
        combo->setCurrentIndex(FindStringExact(combo, QStringLiteral("Woods")));
        ui.answers = {IdCancel};
        dlg->OnCategoryChanged();
        EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("Save changes to General Purpose category?")});
        // After Cancel both the box and the dialog's category are back where they were, and the
        // addition is still pending.
        EXPECT_EQ(combo->currentText(), QLatin1String("General Purpose"));
        EXPECT_EQ(dlg->category, QLatin1String("General Purpose"));

        ui.messages.clear();
        // A typed name that is no category is refused before the question about changes: the one
        // message is about the name, although Blue is still pending.
        combo->setEditText(QStringLiteral("Stones"));
        dlg->OnCategoryChanged();
        EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("You must enter a valid category.")});
        EXPECT_EQ(combo->currentText(), QLatin1String("General Purpose"));

        // Yes keeps the addition and moves on.
        ui.messages.clear();
        combo->setCurrentIndex(FindStringExact(combo, QStringLiteral("Woods")));
        ui.answers = {IdYes};
        dlg->OnCategoryChanged();
        EXPECT_EQ(dlg->category, QLatin1String("Woods"));
        // With Yes the addition is settled, so a later Cancel has nothing left to take back.
        EXPECT_TRUE(dlg->addedFiles.isEmpty());
        click(dlg, 2);
    });
    // The change of category was saved when it was made; the Cancel that closed the dialog does
    // not undo it.
    EXPECT_EQ(LibraryCategories().GetPreferred(LibCatMaterial).description, "Woods");
}

TEST_F(EditLibraryTest, DeletingTheLastItemSelectsTheNewLastAndRenamingRewritesTheRecord)
{
    fill({"A", "B", "C"});
    run([&](LibraryDlg *dlg) {
        QListWidget *list = dlg->itemList();
        list->setCurrentRow(2);
        click(dlg, 1371);
        // Row 2 was the last one, so the selection moves up to row 1, and the library's current
        // index follows the list.
        EXPECT_EQ(list->currentRow(), 1);
        EXPECT_EQ(library.currentIndex, 1);

        list->setCurrentRow(0);
        then([](QDialog *d) { fillItem(d, QStringLiteral("Apple"), QStringLiteral("Apple")); });
        click(dlg, 1372);
        EXPECT_EQ(list->item(0)->text(), QLatin1String("Apple"));
        // The dialog is cancelled, yet the new name is in the file: an edit is written at once and
        // does not wait for OK.
        click(dlg, 2);
    });
    // A string is stored as a two-byte length, low byte first, that counts the closing zero: Apple
    // has five letters and is stored as 6, 0, Apple, 0. Description and DEF name follow each
    // other, so the pattern is 2 * 8 = 16 bytes. The lengths are passed explicitly because the
    // literals hold zeros, at which a plain C string would end.
    const std::string libraryFile = qbtest::readFile(LibraryPaths::onDisk(library.fileName));
    // Only the renamed record changed: the other one is there as it was.
    EXPECT_NE(libraryFile.find(std::string("\x06\0Apple\0\x06\0Apple\0", 16)), std::string::npos);
    EXPECT_NE(libraryFile.find(std::string("\x02\0B\0\x02\0B\0", 8)), std::string::npos);
    // The old record of A must not remain next to the new one.
    EXPECT_EQ(libraryFile.find(std::string("\x02\0A\0", 4)), std::string::npos);
}

// An item deleted in the dialog, with its row clicked and then Delete and
// OK, is gone from the library file: a library read anew from it has the
// others only, and the item's own file is gone too.
TEST_F(EditLibraryTest, ADeletedItemIsGoneWhenTheLibraryIsReadAgain)
{
    MaterialLibrary materials;
    ObjectLibrary objects;
    TransformLibrary transforms;
    // Texture libraries are left out because they keep the files of deleted items.
    for (Library *lib : std::initializer_list<Library *>{&materials, &objects, &transforms}) {
        SCOPED_TRACE(lib->categoryIndex());
        fillLibrary(*lib, {"Apple", "Banana", "Cherry"});
        std::string bananaFile;
        then([&](QDialog *d) {
            auto *dlg = static_cast<LibraryDlg *>(d);
            QListWidget *list = dlg->itemList();
            ASSERT_EQ(list->count(), 3);
            // Read while the item still exists. The rows are sorted, so index 1 is Banana.
            bananaFile = LibraryPaths::onDisk(base + "/" + lib->items.GetAt(1)->filePath);
            const auto rows = list->findItems(QStringLiteral("Banana"), Qt::MatchExactly);
            // A failed ASSERT leaves just the handler, not the test; the checks after EditLibrary
            // still run.
            ASSERT_EQ(rows.size(), 1);
            // The row has to be inside the viewport, or the click at its centre would miss it.
            list->scrollToItem(rows.first());
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(rows.first()).center());
            ASSERT_EQ(list->currentRow(), 1);
            QTest::mouseClick(control<QAbstractButton>(dlg, 1371), Qt::LeftButton);
            QTest::mouseClick(control<QAbstractButton>(dlg, 1), Qt::LeftButton);
        });
        EXPECT_EQ(EditLibrary(lib), 1);
        // If the handler stopped early the path would be empty, and the check for a missing file
        // would mean nothing.
        EXPECT_FALSE(bananaFile.empty());
        EXPECT_FALSE(exists(bananaFile));

        // The library as the next start reads it.
        std::unique_ptr<Library> again(lib == &materials  ? static_cast<Library *>(new MaterialLibrary)
                                       : lib == &objects ? static_cast<Library *>(new ObjectLibrary)
                                                         : static_cast<Library *>(new TransformLibrary));
        // A new library of the same kind as the edited one, with nothing in memory, so what it
        // lists comes from the file.
        again->LoadCategory();
        ASSERT_TRUE(again->Read());
        std::vector<std::string> left;
        for (int i = 0; i < again->items.GetCount(); i++)
            left.push_back(again->items.GetAt(i)->description);
        EXPECT_EQ(left, (std::vector<std::string>{"Apple", "Cherry"}));
    }
}

TEST_F(EditLibraryTest, NothingOutsideTheBaseFolderIsDeleted)
{
    // This file lies outside the base folder and must outlast everything below.
    const std::string victim = outside + "/victim.wrl";
    write(victim, std::string("#VRML V2.0 utf8\nMaterial {}\n"));
    library.LoadCategory();
    const std::string rel = "..\\" + std::filesystem::path(outside).filename().string() + "\\victim.wrl";
    // One record names a file by its absolute path, the other by a path with ".." in it.
    write(LibraryPaths::onDisk(library.fileName), LibraryBytes()
                                                      .header(2, 201)
                                                      .record(103, "Absolute", "Absolute", victim)
                                                      .record(103, "Relative", "Relative", "Material\\" + rel)
                                                      .bytes);
    // With the items cleared, the dialog takes its two rows from the file just written.
    library.items.DeleteAll();
    run([&](LibraryDlg *dlg) {
        ASSERT_EQ(dlg->itemList()->count(), 2);
        // The first deletion leaves one row selected, so the second click removes that one.
        click(dlg, 1371);
        click(dlg, 1371);
        // The same names are put on the list of additions too, so that Apply and OK meet them on
        // both lists.
        dlg->addedFiles = dlg->deletedFiles;
        click(dlg, 1438);   // Apply
        click(dlg, 1);
    });
    // The second run covers Cancel, which removes the files of pending additions.
    run([&](LibraryDlg *dlg) {
        dlg->addedFiles << QString::fromStdString(victim);
        click(dlg, 2);
    });
    EXPECT_TRUE(exists(victim));
}

// Options asks about pending changes first (Cancel stops, No drops the
// addition, Yes keeps it) and then runs the Categories dialog, whose OK the
// list follows: a deleted other category goes, and when the shown category
// itself is deleted the dialog moves to the one left without writing the
// deleted category's library back.
TEST_F(EditLibraryTest, OptionsSettlesPendingChangesAndFollowsTheCategories)
{
    {
        LibraryCategories categories;
        categories.AddCategory(LibCatMaterial, "Woods");
        categories.Save();
    }
    fill({"Oak"});   // Woods, preferred once added
    const std::string woodsFile = LibraryPaths::onDisk(library.fileName);
    {
        // Makes General Purpose preferred again, so the next fill goes to its library and each
        // category has a file of its own.
        LibraryCategories categories;
        categories.SetPreferred(LibCatMaterial, "General Purpose");
        categories.Save();
    }
    fill({"Red", "Green"});
    const std::string purposeFile = LibraryPaths::onDisk(library.fileName);
    // Must be there now, or its absence later would prove nothing about the deletion.
    ASSERT_TRUE(exists(woodsFile)) << woodsFile;
    // Adds Blue through the item dialog and gives the path of its file. value(0) gives an empty
    // string when nothing was added, where indexing would be out of range.
    const auto addBlue = [this](LibraryDlg *dlg) {
        then([](QDialog *d) { fillItem(d, QStringLiteral("Blue"), QStringLiteral("Blue")); });
        click(dlg, 1370);
        return LibraryPaths::onDisk(base + "/" + dlg->addedFiles.value(0).toStdString());
    };
    const auto categoryRows = [](QDialog *d) { return control<QListWidget>(d, 1428); };

    run([&](LibraryDlg *dlg) {
        const std::string blue = addBlue(dlg);
        ASSERT_TRUE(exists(blue));

        // Cancel: no Categories dialog, the addition still pending.
        ui.answers = {IdCancel};
        click(dlg, 1422);
        EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("Save changes to General Purpose category?")});
        // No handler is queued for it here, so the test looks for the dialog's number among those
        // that were opened.
        EXPECT_FALSE(ui.modalDialogs.contains(QStringLiteral("281")));
        EXPECT_EQ(rows(dlg->itemList()), (QStringList{"Blue", "Green", "Red"}));
        EXPECT_TRUE(exists(blue));

        // No: the addition is dropped before the Categories dialog, which is cancelled.
        ui.messages.clear();
        ui.answers = {IdNo};
        then([&](QDialog *d) {
            EXPECT_EQ(d->objectName(), QLatin1String("281"));
            // Checked inside the Categories dialog: the file is already gone when that dialog
            // opens, so dropping the addition comes first.
            EXPECT_FALSE(exists(blue));
            click(d, 2);
        });
        click(dlg, 1422);
        // An empty queue shows that the dialog did open; otherwise the checks inside the handler
        // would be skipped without a word.
        EXPECT_TRUE(handlers.empty());
        EXPECT_EQ(rows(dlg->itemList()), (QStringList{"Green", "Red"}));
        EXPECT_EQ(dlg->categoryCombo()->count(), 2);

        // Yes keeps the addition; Woods is deleted in the dialog, General Purpose stays.
        addBlue(dlg);
        // The first Yes keeps the pending addition, the second confirms the deletion of Woods.
        ui.answers = {IdYes, IdYes};
        then([&](QDialog *d) {
            QListWidget *list = categoryRows(d);
            ASSERT_EQ(list->count(), 2);
            list->setCurrentRow(1);
            ASSERT_EQ(list->currentItem()->text(), QLatin1String("Woods"));
            click(d, 1425);
            click(d, 1);
        });
        click(dlg, 1422);
        EXPECT_TRUE(handlers.empty());
        EXPECT_FALSE(exists(woodsFile));
        EXPECT_EQ(dlg->category, QLatin1String("General Purpose"));
        EXPECT_EQ(dlg->categoryCombo()->count(), 1);
        EXPECT_EQ(rows(dlg->itemList()), (QStringList{"Blue", "Green", "Red"}));
        // The kept addition is no longer pending, which is why the next press of Options asks
        // nothing about changes.
        EXPECT_TRUE(dlg->addedFiles.isEmpty());

        // The shown category itself deleted (after adding Stones): the dialog
        // shows Stones, and General Purpose's library is not written again.
        then([&](QDialog *d) {
            // Queued from inside the Categories dialog, because the button for a new category
            // opens one more dialog on top of it.
            then([](QDialog *n) {
                control<QLineEdit>(n, 1427)->setText(QStringLiteral("Stones"));
                click(n, 1);
            });
            click(d, 1424);
            QListWidget *list = categoryRows(d);
            ASSERT_EQ(list->count(), 2);
            list->setCurrentRow(0);
            ASSERT_EQ(list->currentItem()->text(), QLatin1String("General Purpose"));
            // One answer is enough: nothing is pending, so just the deletion asks.
            ui.answers = {IdYes};
            click(d, 1425);
            click(d, 1);
        });
        click(dlg, 1422);
        EXPECT_TRUE(handlers.empty());
        EXPECT_EQ(dlg->category, QLatin1String("Stones"));
        EXPECT_EQ(dlg->categoryCombo()->currentText(), QLatin1String("Stones"));
        // An empty library shows a placeholder row, not an empty list.
        EXPECT_EQ(rows(dlg->itemList()), QStringList{QString::fromLatin1(LibraryItem::kPlaceholderDescription)});
        EXPECT_FALSE(exists(purposeFile));
        click(dlg, 2);
    });
    // Checked again after closing, because a dialog that still held the old category could write
    // its library back at that point.
    EXPECT_FALSE(exists(purposeFile));
    EXPECT_EQ(LibraryCategories().GetDescriptions(LibCatMaterial), std::vector<std::string>{"Stones"});
}

// Properties opens the node editor of material and transform items only. The
// Material Editor's OK changes the item file and its Cancel leaves it; a
// transform item, whose editor cannot be shown, keeps its node and takes the
// node's name, in its item file and in the library's record.
TEST_F(EditLibraryTest, PropertiesEditsTheNodesOfMaterialAndTransformItems)
{
    MaterialLibrary materials;
    ObjectLibrary objects;
    TextureLibrary textures;
    TransformLibrary transforms;
    const struct {
        Library *library;
        bool enabled;
    } kinds[] = {{&materials, true}, {&objects, false}, {&textures, false}, {&transforms, true}};
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.library->categoryIndex());
        then([&](QDialog *d) {
            // Properties is enabled for materials and transforms and disabled for objects and
            // textures, even with no items in the library.
            EXPECT_EQ(control<QAbstractButton>(d, 1429)->isEnabled(), k.enabled);
            click(d, 2);
        });
        EditLibrary(k.library);
    }

    // The function makes the item's node, so the file starts with a known colour to look for.
    fillLibrary(materials, {"Red"}, [] {
        auto *m = new MwMaterial;
        m->diffuseColor.setValue(1, 0, 0);
        return m;
    });
    // Read just to learn the item's path; the items are then cleared so that the dialog starts
    // from the file.
    materials.LoadCategory();
    materials.Read();
    const std::string redFile = LibraryPaths::onDisk(base + "/" + materials.items.GetAt(0)->filePath);
    materials.items.DeleteAll();
    const std::string red = qbtest::readFile(redFile);
    ASSERT_NE(red.find("diffuseColor 1 0 0"), std::string::npos) << red;
    int runs = 0;
    // Cancel goes first, so the OK run still starts from the original file.
    for (const int answer : {int(IdCancel), int(IdOk)}) {
        // The runner changes the colour even when it answers Cancel, so the test shows that such a
        // change is dropped.
        SetMaterialEditorRunner([&](MaterialEditorRequest &r) {
            runs++;
            // Red in both runs: the blue set in the cancelled run did not reach the second
            // request.
            EXPECT_EQ(r.diffuse, SbColor(1, 0, 0));
            r.material->diffuseColor.setValue(0, 0, 1);
            return answer;
        });
        then([&](QDialog *d) {
            click(d, 1429);
            click(d, 1);
        });
        EditLibrary(&materials);
        const std::string after = qbtest::readFile(redFile);
        if (answer == IdCancel)
            EXPECT_EQ(after, red);
        else
            EXPECT_NE(after.find("diffuseColor 0 0 1"), std::string::npos) << after;
    }
    SetMaterialEditorRunner(nullptr);
    // Both runs must have reached the editor, or the unchanged file after Cancel would prove
    // nothing.
    EXPECT_EQ(runs, 2);

    fillLibrary(transforms, {"Door"});
    transforms.LoadCategory();
    transforms.Read();
    const std::string doorFile = LibraryPaths::onDisk(base + "/" + transforms.items.GetAt(0)->filePath);
    transforms.items.DeleteAll();
    // Replaces the item file after the items were cleared, so the node's name Hinge differs from
    // the record's Door.
    write(doorFile, std::string("#VRML V2.0 utf8\nDEF Hinge Transform { translation 1 2 3 }\n"));
    then([&](QDialog *d) {
        auto *dlg = static_cast<LibraryDlg *>(d);
        click(d, 1429);
        EXPECT_EQ(dlg->itemList()->currentRow(), 0);
        click(d, 1);
    });
    ASSERT_EQ(EditLibrary(&transforms), IdOk);
    const std::string door = qbtest::readFile(doorFile);
    EXPECT_NE(door.find("DEF Hinge Transform"), std::string::npos) << door;
    EXPECT_NE(door.find("translation 1 2 3"), std::string::npos) << door;
    const std::vector<Record> doors = readAgain<TransformLibrary>();
    ASSERT_EQ(doors.size(), 1u);
    // The description stays Door while the DEF name becomes Hinge: just the node's name is taken
    // over.
    EXPECT_EQ(doors[0].description, "Door");
    EXPECT_EQ(doors[0].defName, "Hinge");
}

// Edit on a texture item: Cancel leaves the library as it was; OK with
// another image renames the item, files it under the image's name, copies
// the image into the library and points the item file at the copy.
TEST_F(EditLibraryTest, EditingATextureItemTakesItsNewImageIntoTheLibrary)
{
    write(at("Texture/wall.gif"), std::string("GIF89a wall"));
    write(outside + "/pics/brick.gif", std::string("GIF89a brick"));
    TextureLibrary textures;
    const std::string wallImage = at("Texture/wall.gif");
    fillLibrary(textures, {"Wall"}, [&] {
        auto *t = new SoTexture2;
        t->filename.setValue(wallImage.c_str());
        return t;
    });
    const std::string libraryFile = LibraryPaths::onDisk(textures.fileName);
    // The bytes before the cancelled edit, to compare with those after it.
    const Bytes before = read(libraryFile);
    then([&](QDialog *d) {
        // Queued before the Edit button is clicked, since that click returns only when the item
        // dialog has ended.
        then([&](QDialog *item) {
            EXPECT_EQ(control<QLineEdit>(item, 1343)->text(), QLatin1String("Wall"));
            EXPECT_EQ(control<QLineEdit>(item, 1344)->text().toStdString(), wallImage);
            control<QLineEdit>(item, 1344)->setText(QString::fromStdString(outside + "/pics/brick.gif"));
            // The image field was changed before Cancel, so there is something to discard. The
            // library dialog itself is then closed with OK, which must not save it either.
            click(item, 2);
        });
        click(d, 1372);
        click(d, 1);
    });
    ASSERT_EQ(EditLibrary(&textures), IdOk);
    EXPECT_EQ(read(libraryFile), before);
    EXPECT_FALSE(exists(at("Texture/brick.wrl")));
    // Neither the item file nor the image copy may be made before the item dialog's OK.
    EXPECT_FALSE(exists(at("Texture/brick.gif")));

    then([&](QDialog *d) {
        then([&](QDialog *item) {
            fillItem(item, QStringLiteral("Bricks"), QStringLiteral("Bricks"),
                     QString::fromStdString(outside + "/pics/brick.gif"));
        });
        click(d, 1372);
        // The list shows the new description at once, before the library dialog is closed.
        EXPECT_EQ(rows(static_cast<LibraryDlg *>(d)->itemList()), QStringList{QStringLiteral("Bricks")});
        click(d, 1);
    });
    ASSERT_EQ(EditLibrary(&textures), IdOk);
    EXPECT_EQ(read(at("Texture/brick.gif")), read(outside + "/pics/brick.gif"));
    // The name comes from the image brick.gif, not from the description Bricks.
    const std::string itemFile = qbtest::readFile(at("Texture/brick.wrl"));
    EXPECT_NE(itemFile.find("brick.gif"), std::string::npos) << itemFile;
    // The source folder is called pics, so its absence shows that the item file no longer points
    // outside the library.
    EXPECT_EQ(itemFile.find("pics"), std::string::npos) << itemFile;
    const std::vector<Record> bricks = readAgain<TextureLibrary>();
    ASSERT_EQ(bricks.size(), 1u);
    EXPECT_EQ(bricks[0].description, "Bricks");
    EXPECT_EQ(bricks[0].defName, "Bricks");
    EXPECT_EQ(LibraryPaths::onDisk(bricks[0].filePath), at("Texture/brick.wrl"));
}

// What the user does with the mouse and keys in the dialog: a category
// chosen with the arrow keys lists its items, and a double click on an item
// edits it as Edit does (Cancel there leaves it as it was).
TEST_F(EditLibraryTest, ArrowKeysChooseTheCategoryAndADoubleClickEditsTheItem)
{
    {
        LibraryCategories categories;
        categories.AddCategory(LibCatMaterial, "Woods");
        categories.SetPreferred(LibCatMaterial, "General Purpose");
        categories.Save();
    }
    fill({"Green", "Red"});
    run([&](LibraryDlg *dlg) {
        dlg->show();
        QComboBox *combo = dlg->categoryCombo();
        ASSERT_EQ(combo->currentText(), QLatin1String("General Purpose"));
        const int woods = FindStringExact(combo, QStringLiteral("Woods"));
        const int general = FindStringExact(combo, QStringLiteral("General Purpose"));
        // The order of the box is not assumed. With General Purpose at 0 and Woods at 1, Down
        // leads to Woods and Up leads back; in the other order the keys are swapped. One press is
        // enough because there are two categories.
        const Qt::Key toWoods = woods > general ? Qt::Key_Down : Qt::Key_Up;
        const Qt::Key back = woods > general ? Qt::Key_Up : Qt::Key_Down;
        // A key press makes the box report a user's choice, so unlike with setCurrentIndex the
        // dialog follows without a direct call.
        QTest::keyClick(combo, toWoods);
        EXPECT_EQ(dlg->category, QLatin1String("Woods"));
        EXPECT_FALSE(rows(dlg->itemList()).contains(QStringLiteral("Red")));
        QTest::keyClick(combo, back);
        EXPECT_EQ(dlg->category, QLatin1String("General Purpose"));
        ASSERT_EQ(rows(dlg->itemList()), (QStringList{"Green", "Red"}));

        QString shown;
        // Runs in the item dialog that the double click opens: it notes the description shown,
        // then changes it and cancels.
        then([&](QDialog *d) {
            shown = control<QLineEdit>(d, 1343)->text();
            control<QLineEdit>(d, 1343)->setText(QStringLiteral("Scarlet"));
            click(d, 2);
        });
        doubleClickRow(dlg->itemList(), 1);
        // The item of the clicked row was opened, row 1, and not the current item from before.
        EXPECT_EQ(shown, QLatin1String("Red"));
        EXPECT_EQ(rows(dlg->itemList()), (QStringList{"Green", "Red"}));

        // The same double click, this time with OK, so the new description has to reach the list
        // and the file.
        then([](QDialog *d) { fillItem(d, QStringLiteral("Scarlet"), QStringLiteral("Scarlet")); });
        doubleClickRow(dlg->itemList(), 1);
        EXPECT_EQ(dlg->itemList()->item(1)->text(), QLatin1String("Scarlet"));
        click(dlg, 1);
    });
    std::vector<std::string> descriptions;
    // Reads the category that was preferred last, which the arrow keys set back to General
    // Purpose.
    for (const Record &r : readAgain<MaterialLibrary>())
        descriptions.push_back(r.description);
    EXPECT_EQ(descriptions, (std::vector<std::string>{"Green", "Scarlet"}));
}
