// The item dialogs and adding items: from the Edit Library dialog and from
// the scene.
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoSeparator.h>

#include "library/Library.h"
#include "library/ui/LibCategoryDlg.h"
#include "library/ui/LibItemDlgs.h"
#include "library/ui/LibSelectDlg.h"
#include "library/ui/LibraryDlg.h"
#include "library/ui/LibraryUi.h"

#include <QLabel>
#include "nodes/MwImageTexture.h"
#include "nodes/MwMaterial.h"
#include "platform/DirectoryStack.h"
#include "tests/library/ui/LibraryUiFixture.h"

using ItemDialogTest = LibraryUiTest;

// Each case queues a handler that fills the fields and presses OK, and DoModal then runs it, so
// the handler has to be queued first. Leading blanks of a DEF name are dropped and an inner one
// becomes an underscore: "  a b" gives a_b. A name of blanks alone ends up empty and is refused.
TEST_F(ItemDialogTest, NamesAreCheckedAndBlanksWalked)
{
    struct Case {
        const char *defName, *description;
        bool accepted;
        const char *result, *message;
    } cases[] = {
        {"  a b", "Brick", true, "a_b", nullptr},
        {" ", "Brick", false, "", "You must enter a DEF name."},
        {"name", "", false, "name", "You must enter an item description."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.defName);
        ui.messages.clear();
        LibItemDlg dlg;
        then([&](QDialog *d) { fillItem(d, QLatin1String(c.description), QLatin1String(c.defName)); });
        // After a refused OK the handler just returns, and the dialog ends without IdOk.
        EXPECT_EQ(dlg.DoModal() == IdOk, c.accepted);
        // Checked for refused cases too: with a missing description the dialog has already taken
        // over the name.
        EXPECT_EQ(dlg.defName, QLatin1String(c.result));
        if (c.message) {
            ASSERT_EQ(ui.messages.size(), 1);
            EXPECT_EQ(ui.messages[0].text, QLatin1String(c.message));
            EXPECT_EQ(ui.messages[0].icon, MsgIcon::Exclamation);
        } else {
            EXPECT_TRUE(ui.messages.isEmpty());
            // The corrected name is also put back into the edit field, not just into the result.
            EXPECT_EQ(dlg.defNameEdit()->text(), QLatin1String("a_b"));
        }
    }
    // The default of -1 stands for a missing key, so any other value shows that the dialog saved
    // its position.
    EXPECT_TRUE(Profile::app().getInt(QStringLiteral("Lib Item Dlg"), QStringLiteral("X"), -1) != -1);
}

TEST_F(ItemDialogTest, AFileThatMustExistRefusesWildcardsEvenWhenTheyNameAFile)
{
    // An asterisk is an ordinary character in a Linux file name, so this file really exists and a
    // check for existence alone would accept it.
    write(at("x*.wrl"), std::string("#VRML V2.0 utf8\n"));
    write(at("x.wrl"), std::string("#VRML V2.0 utf8\n"));
    struct Case {
        std::string file;
        int mustExist;
        bool accepted;
    } cases[] = {{at("x*.wrl"), 1, false}, {at("x.wrl"), 1, true}, {at("none.wrl"), 1, false},
                 {at("none.wrl"), 0, true}, {"", 0, false}, {at("x*.wrl"), 0, false}};
    // Wildcards and an empty name are refused whatever fileMustExist says. The flag decides just
    // the case of none.wrl: refused with 1, taken with 0.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        ui.messages.clear();
        LibItemTextureDlg dlg;
        dlg.fileMustExist = c.mustExist;
        then([&](QDialog *d) { fillItem(d, QStringLiteral("d"), QStringLiteral("n"), QString::fromStdString(c.file)); });
        EXPECT_EQ(dlg.DoModal() == IdOk, c.accepted);
        EXPECT_EQ(messageTexts(), c.accepted ? QStringList() : QStringList{QStringLiteral("You must select a valid file")});
    }
}

TEST_F(ItemDialogTest, BrowseOffersTheFiltersAndRemembersTheFolder)
{
    // The folder is a global that outlives a dialog, so it is cleared to make the first request
    // start without one.
    LastImageFolder.clear();
    TextureLibrary library;
    // One answer for each press of the browse button; the empty second one is a cancelled file
    // dialog.
    ui.fileAnswers = {QStringLiteral("/pics/walls/brick.gif"), QString()};
    then([&](QDialog *d) {
        click(d, 1345);
        EXPECT_EQ(control<QLineEdit>(d, 1344)->text(), QLatin1String("/pics/walls/brick.gif"));
        click(d, 1345);   // cancelled: the text stays
        EXPECT_EQ(control<QLineEdit>(d, 1344)->text(), QLatin1String("/pics/walls/brick.gif"));
    });
    // The handler returns without pressing OK, so no item comes back.
    EXPECT_EQ(AddNewItem(&library), nullptr);
    ASSERT_EQ(ui.fileDialogs.size(), 2);
    const FileDialogRequest &first = ui.fileDialogs[0];
    EXPECT_TRUE(first.folder.isEmpty());
    // The name offered at first is the list of patterns inside the library's texture folder.
    EXPECT_EQ(first.fileName, QString::fromStdString(base + "/Texture/*.gif;*.jpg;*.png;*.rgb"));
    const QStringList names{"Texture Files (*.gif;*.jpg;*.png;*.rgb)", "GIF Files (*.gif)", "JPEG Files (*.jpg)",
                            "PNG Files (*.png)", "RGB Files  (*.rgb)", "All Files (*.*)"};
    const QStringList patterns{"*.gif;*.jpg;*.png;*.rgb", "*.gif", "*.jpg", "*.png", "*.rgb", "*.*"};
    // Stops the test on a wrong count, because the loop indexes the filters by the expected names.
    ASSERT_EQ(first.filters.size(), names.size());
    for (int i = 0; i < names.size(); i++) {
        EXPECT_EQ(first.filters[i].name, names[i]);
        EXPECT_EQ(first.filters[i].pattern, patterns[i]);
    }
    // The folder is kept with its closing slash: /pics/walls/brick.gif leaves /pics/walls/, and
    // the second request starts there.
    EXPECT_EQ(LastImageFolder, QLatin1String("/pics/walls/"));
    EXPECT_EQ(ui.fileDialogs[1].folder, QLatin1String("/pics/walls/"));
}

// OK with the image field as the dialog opens it (the file dialog's
// patterns) or naming no image writes no item; a PNG image is taken.
TEST_F(ItemDialogTest, NewTextureItemNeedsAnImageThatIsThere)
{
    // Plain text under a .png name is enough, so the dialog goes by the name and the file's
    // presence, not by its content.
    write(at("pics/wall.png"), std::string("PNG image"));
    TextureLibrary library;
    library.fileName = "Texture\\TEXTURE.LIB";
    then([&](QDialog *d) {
        // No file is passed, so fillItem leaves the image field as the dialog opened it.
        fillItem(d, QStringLiteral("Wall"), QStringLiteral("Wall"));
        EXPECT_TRUE(d->isVisible() || d->result() != QDialog::Accepted) << "the patterns were taken as an image";
        fillItem(d, QStringLiteral("Wall"), QStringLiteral("Wall"), QString::fromStdString(at("pics/none.png")));
        // One message for the patterns and one for the missing file. The dialog stays usable after
        // each, so the same handler can try again.
        EXPECT_EQ(messageTexts().size(), 2);
        fillItem(d, QStringLiteral("Wall"), QStringLiteral("Wall"), QString::fromStdString(at("pics/wall.png")));
    });
    LibraryItem *item = AddNewItem(&library);
    ASSERT_TRUE(item);
    // Still two messages, so the third try was taken without one.
    EXPECT_EQ(messageTexts(), QStringList(2, QStringLiteral("You must select a valid file")));
    EXPECT_EQ(item->filePath.find('*'), std::string::npos) << item->filePath;
    // The item file is named after the image: wall.png gives wall.wrl. Had the patterns been
    // taken, a file named *.wrl would be there.
    EXPECT_TRUE(exists(at("Texture/wall.wrl")));
    EXPECT_FALSE(exists(at("Texture/*.wrl")));
}

TEST_F(ItemDialogTest, TextureFromTheSceneIsCopiedIntoTheLibrary)
{
    const std::string worlds = outside + "/worlds";
    write(worlds + "/images/brick.gif", std::string("GIF89a brick"));
    // The texture names its image relative to the world's folder, so that folder has to be current
    // before the texture is added.
    CurrentFolder::set(QString::fromStdString(worlds));
    auto *texture = new MwImageTexture;
    // The test's own reference keeps the node alive through the add; it is given back at the end.
    texture->ref();
    texture->url.setValue("images\\brick.gif");
    TextureLibrary library;
    then([&](QDialog *d) {
        EXPECT_EQ(d->objectName(), QLatin1String("355"));
        EXPECT_EQ(control<QComboBox>(d, 1439)->currentText(), QLatin1String("General Purpose"));
        fillItem(d, QStringLiteral("Brick"), QStringLiteral("Brick"));
    });
    AddTexture(&library, texture);
    ASSERT_EQ(library.items.GetCount(), 1);
    LibraryItem *item = library.items.GetAt(0);
    EXPECT_EQ(item->filePath, base + "/Texture/brick.wrl");
    EXPECT_EQ(read(at("Texture/brick.gif")), read(worlds + "/images/brick.gif"));
    // The scene's own node is changed as well: its url now names the copy in the library.
    EXPECT_STREQ(texture->url[0].getString(), "Texture\\brick.gif");
    EXPECT_TRUE(exists(at("Texture/brick.wrl")));
    // Adding must leave the current folder as it was, since the scene's other relative names
    // depend on it.
    EXPECT_EQ(CurrentFolder::get(), QString::fromStdString(worlds));
    library.items.DeleteAll();
    texture->unref();
}

TEST_F(ItemDialogTest, CancelledAddsLeaveTheSceneNodeAlone)
{
    auto *material = new MwMaterial;
    material->ref();
    material->setName("Red");
    MaterialLibrary library;
    // The node's name is offered as the DEF name. The handler then returns without OK, which
    // cancels the add.
    then([&](QDialog *d) { EXPECT_EQ(control<QLineEdit>(d, 1332)->text(), QLatin1String("Red")); });
    AddMaterial(&library, material);
    // The count is back to the test's own reference, so the cancelled add kept no hold on the
    // node.
    EXPECT_EQ(material->getRefCount(), 1);
    EXPECT_EQ(library.items.GetCount(), 0);
    material->unref();
}

TEST_F(ItemDialogTest, AnObjectFromTheSceneIsReadAnewFromItsFile)
{
    SoNode *box = qbtest::parseOne("Shape { geometry Box { size 1 2 3 } }");
    ASSERT_TRUE(box);
    box->setName("Crate");
    ObjectLibrary library;
    then([&](QDialog *d) { fillItem(d, QStringLiteral("Crate"), QStringLiteral("Crate")); });
    AddObject(&library, box);
    ASSERT_EQ(library.items.GetCount(), 1);
    EXPECT_EQ(box->getRefCount(), 1);   // the library holds none of the scene
    LibraryItem *item = library.items.GetAt(0);
    // The item has no node until it is selected; only then is its file read.
    EXPECT_EQ(item->getNode(), nullptr);
    library.BuildPreviewScene();
    library.SelectItem(0);
    ASSERT_TRUE(item->getNode());
    ASSERT_TRUE(item->getNode()->isOfType(SoGroup::getClassTypeId()));
    auto *read = static_cast<SoGroup *>(item->getNode());
    ASSERT_GT(read->getNumChildren(), 0);
    // Compares pointers: the item's content must be a new node read from the file, not the one in
    // the scene.
    EXPECT_NE(read->getChild(0), box);
    box->unref();
}

TEST_F(ItemDialogTest, AnObjectMadeFromAFileKeepsItsBytesOrIsNotAdded)
{
    // The comment and the odd spacing would not survive parsing and writing by Inventor, so equal
    // bytes mean the file was copied as it is.
    const std::string world = "#VRML V2.0 utf8\n# hand made\nShape {   geometry Sphere { radius 2 } }\n";
    write(outside + "/ball.wrl", world);
    ObjectLibrary library;
    // Paired with the call with false at the end of the test, which has to come after the last
    // add.
    library.PushLibraryDirectory(true);
    then([&](QDialog *d) { fillItem(d, QStringLiteral("Ball"), QStringLiteral("Ball"), QString::fromStdString(outside + "/ball.wrl")); });
    LibraryItem *item = AddNewItem(&library);
    ASSERT_TRUE(item);
    EXPECT_EQ(library.items.GetCount(), 1);
    EXPECT_EQ(read(LibraryPaths::onDisk(item->filePath)), Bytes(world.begin(), world.end()));

    // The object folder is not a folder: the copy fails and nothing is added.
    std::filesystem::remove_all(at("Object"));
    // A plain file now has the folder's name, so nothing can be written below it.
    write(at("Object"), std::string("not a folder"));
    then([&](QDialog *d) { fillItem(d, QStringLiteral("Ball 2"), QStringLiteral("Ball2"), QString::fromStdString(outside + "/ball.wrl")); });
    EXPECT_EQ(AddNewItem(&library), nullptr);
    // Still the one item from before: the failed add left no entry behind.
    EXPECT_EQ(library.items.GetCount(), 1);
    library.PushLibraryDirectory(false);
}

TEST_F(ItemDialogTest, TheMaterialEditorEditsAMaterialItem)
{
    MaterialEditorRequest seen;
    // Takes the place of the editor: it records the request, changes the material and answers OK.
    SetMaterialEditorRunner([&](MaterialEditorRequest &r) {
        seen = r;
        EXPECT_EQ(r.libraryItem, 1);
        r.material->ambientIntensity.setValue(0.5f);
        return int(IdOk);
    });
    MaterialLibrary library;
    library.PushLibraryDirectory(true);
    auto *own = new MwMaterial;
    own->ambientIntensity.setValue(0.2f);
    // The item is put together by hand and its file is not written here, so the text checked below
    // comes from EditItem.
    auto *item = library.createItem();
    item->setNode(own);
    item->defName = "Own";
    item->MakeUniqueFileName();
    library.items.AddSorted(item);
    EditItem(&library, 0);
    // The copy was taken before the runner changed the material, so it holds the value the editor
    // was opened with.
    EXPECT_FLOAT_EQ(seen.ambientIntensity, 0.2f);
    EXPECT_FLOAT_EQ(own->ambientIntensity.getValue(), 0.5f);
    EXPECT_NE(qbtest::readFile(LibraryPaths::onDisk(item->filePath)).find("ambientIntensity 0.5"), std::string::npos);

    // A plain material shows the mean of its ambient colour.
    auto *plain = new SoMaterial;
    // The mean is (0.3 + 0.6 + 0.9) / 3 = 0.6.
    plain->ambientColor.setValue(0.3f, 0.6f, 0.9f);
    item->setNode(plain);
    SetMaterialEditorRunner([&](MaterialEditorRequest &r) {
        seen = r;
        return int(IdCancel);
    });
    EditItem(&library, 0);
    EXPECT_NEAR(seen.ambientIntensity, 0.6f, 1e-6);
    // The runner holds references to locals of this test, so it must be removed before they go out
    // of scope.
    SetMaterialEditorRunner(nullptr);
    library.PushLibraryDirectory(false);
}

TEST_F(ItemDialogTest, ACategoryChosenInTheAddDialogStaysAfterCancel)
{
    {
        LibraryCategories categories;
        categories.AddCategory(LibCatMaterial, "Woods");
        // A newly added category becomes the preferred one, so General Purpose is set back for the
        // dialog to open on it.
        categories.SetPreferred(LibCatMaterial, "General Purpose");
        categories.Save();
    }
    auto *material = new MwMaterial;
    material->ref();
    MaterialLibrary library;
    then([&](QDialog *d) {
        auto *combo = control<QComboBox>(d, 1439);
        EXPECT_EQ(combo->currentText(), QLatin1String("General Purpose"));
        const int woods = FindStringExact(combo, QStringLiteral("Woods"));
        combo->setCurrentIndex(woods);
        // Qt emits activated for a user's choice but not for setCurrentIndex, so the test sends it
        // itself.
        emit combo->activated(woods);
    });
    AddMaterial(&library, material);
    // A new LibraryCategories object reads what was saved: the choice of category holds although
    // the add was cancelled.
    EXPECT_EQ(LibraryCategories().GetPreferred(LibCatMaterial).description, "Woods");
    EXPECT_EQ(library.description, "Woods");
    EXPECT_EQ(material->getRefCount(), 1);
    material->unref();
}

// Every label that names a key with "&" belongs to a field, so that the "&"
// marks the key instead of showing as it is.
TEST_F(ItemDialogTest, LabelsWithAKeyBelongToTheirFields)
{
    MaterialLibrary library;
    LibraryCategories categories;
    LibItemDlg item(349);
    LibItemTextureDlg texture;
    LibItemCategoryDlg category(&library);
    NewCategoryDlg newCategory;
    LibCategoryDlg categoryList(&categories, LibCatMaterial);
    LibraryDlg edit(LibCatMaterial, &library);
    LibSelectDlg select(LibCatMaterial, &library);
    // The selection dialog is opened without a modal loop, so the test creates its window and
    // destroys it at the end.
    select.Create(nullptr);
    for (QWidget *d : std::initializer_list<QWidget *>{&item, &texture, &category, &newCategory, &categoryList,
                                                      &edit, &select})
        for (QLabel *label : d->findChildren<QLabel *>())
            if (label->text().contains(QLatin1Char('&')))
                EXPECT_TRUE(label->buddy()) << d->objectName().toStdString() << ": " << label->text().toStdString();
    select.DestroyWindow();
}
