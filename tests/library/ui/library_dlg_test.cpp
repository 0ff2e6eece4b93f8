// The Edit Library dialog: pending additions and deletions, categories,
// editing items, and files outside the base folder.
#include <QComboBox>
#include <QListWidget>
#include <QTest>

#include <memory>

#include <Inventor/nodes/SoMaterial.h>

#include "library/Library.h"
#include "library/ui/LibraryDlg.h"
#include "library/ui/LibraryUi.h"
#include "tests/library/LibraryFill.h"
#include "tests/library/ui/LibraryUiFixture.h"

namespace {
class EditLibraryTest : public LibraryUiTest {
protected:
    void fill(std::initializer_list<const char *> descriptions) { fillLibrary(library, descriptions); }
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
        then([body](QDialog *d) { body(static_cast<LibraryDlg *>(d)); });
        return EditLibrary(&library);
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
    fill({"Red", "Green"});
    std::string added;
    run([&](LibraryDlg *dlg) {
        EXPECT_EQ(dlg->windowTitle(), QLatin1String("Edit Material Library"));
        EXPECT_EQ(rows(dlg->itemList()), (QStringList{"Green", "Red"}));
        then([](QDialog *d) { fillItem(d, QStringLiteral("Blue"), QStringLiteral("Blue")); });
        click(dlg, 1370);
        ASSERT_EQ(dlg->addedFiles.size(), 1);
        EXPECT_EQ(dlg->itemList()->currentItem()->text(), QLatin1String("Blue"));
        added = LibraryPaths::onDisk(base + "/" + dlg->addedFiles[0].toStdString());
        EXPECT_TRUE(exists(added));
        click(dlg, 2);
    });
    EXPECT_FALSE(exists(added));

    std::string red;
    run([&](LibraryDlg *dlg) {
        red = fileOf("Red");
        dlg->itemList()->setCurrentRow(1);
        click(dlg, 1371);
        EXPECT_TRUE(exists(red));   // pending
        click(dlg, 1);
    });
    EXPECT_FALSE(red.empty());
    EXPECT_FALSE(exists(red));
    EXPECT_EQ(library.items.GetCount(), 1);
    EXPECT_NE(Profile::app().getInt(QStringLiteral("Library Dlg"), QStringLiteral("X"), -1), -1);
}

TEST_F(EditLibraryTest, AFreshLibraryOpensOnThePreferredCategory)
{
    run([&](LibraryDlg *dlg) {
        EXPECT_EQ(dlg->category, QLatin1String("General Purpose"));
        click(dlg, 1);
    });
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
        categories.SetPreferred(LibCatMaterial, "General Purpose");
        categories.Save();
    }
    fill({"Red"});
    run([&](LibraryDlg *dlg) {
        then([](QDialog *d) { fillItem(d, QStringLiteral("Blue"), QStringLiteral("Blue")); });
        click(dlg, 1370);
        QComboBox *combo = dlg->categoryCombo();
        combo->setCurrentIndex(FindStringExact(combo, QStringLiteral("Woods")));
        ui.answers = {IdCancel};
        dlg->OnCategoryChanged();
        EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("Save changes to General Purpose category?")});
        EXPECT_EQ(combo->currentText(), QLatin1String("General Purpose"));
        EXPECT_EQ(dlg->category, QLatin1String("General Purpose"));

        ui.messages.clear();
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
        EXPECT_TRUE(dlg->addedFiles.isEmpty());
        click(dlg, 2);
    });
    EXPECT_EQ(LibraryCategories().GetPreferred(LibCatMaterial).description, "Woods");
}

TEST_F(EditLibraryTest, DeletingTheLastItemSelectsTheNewLastAndRenamingRewritesTheRecord)
{
    fill({"A", "B", "C"});
    run([&](LibraryDlg *dlg) {
        QListWidget *list = dlg->itemList();
        list->setCurrentRow(2);
        click(dlg, 1371);
        EXPECT_EQ(list->currentRow(), 1);
        EXPECT_EQ(library.currentIndex, 1);

        list->setCurrentRow(0);
        then([](QDialog *d) { fillItem(d, QStringLiteral("Apple"), QStringLiteral("Apple")); });
        click(dlg, 1372);
        EXPECT_EQ(list->item(0)->text(), QLatin1String("Apple"));
        click(dlg, 2);
    });
    const std::string libraryFile = qbtest::readFile(LibraryPaths::onDisk(library.fileName));
    // Only the renamed record changed: the other one is there as it was.
    EXPECT_NE(libraryFile.find(std::string("\x06\0Apple\0\x06\0Apple\0", 16)), std::string::npos);
    EXPECT_NE(libraryFile.find(std::string("\x02\0B\0\x02\0B\0", 8)), std::string::npos);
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
    for (Library *lib : std::initializer_list<Library *>{&materials, &objects, &transforms}) {
        SCOPED_TRACE(lib->categoryIndex());
        fillLibrary(*lib, {"Apple", "Banana", "Cherry"});
        std::string bananaFile;
        then([&](QDialog *d) {
            auto *dlg = static_cast<LibraryDlg *>(d);
            QListWidget *list = dlg->itemList();
            ASSERT_EQ(list->count(), 3);
            bananaFile = LibraryPaths::onDisk(base + "/" + lib->items.GetAt(1)->filePath);
            const auto rows = list->findItems(QStringLiteral("Banana"), Qt::MatchExactly);
            ASSERT_EQ(rows.size(), 1);
            list->scrollToItem(rows.first());
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(rows.first()).center());
            ASSERT_EQ(list->currentRow(), 1);
            QTest::mouseClick(control<QAbstractButton>(dlg, 1371), Qt::LeftButton);
            QTest::mouseClick(control<QAbstractButton>(dlg, 1), Qt::LeftButton);
        });
        EXPECT_EQ(EditLibrary(lib), 1);
        EXPECT_FALSE(bananaFile.empty());
        EXPECT_FALSE(exists(bananaFile));

        // The library as the next start reads it.
        std::unique_ptr<Library> again(lib == &materials  ? static_cast<Library *>(new MaterialLibrary)
                                       : lib == &objects ? static_cast<Library *>(new ObjectLibrary)
                                                         : static_cast<Library *>(new TransformLibrary));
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
    const std::string victim = outside + "/victim.wrl";
    write(victim, std::string("#VRML V2.0 utf8\nMaterial {}\n"));
    library.LoadCategory();
    const std::string rel = "..\\" + std::filesystem::path(outside).filename().string() + "\\victim.wrl";
    write(LibraryPaths::onDisk(library.fileName), LibraryBytes()
                                                      .header(2, 201)
                                                      .record(103, "Absolute", "Absolute", victim)
                                                      .record(103, "Relative", "Relative", "Material\\" + rel)
                                                      .bytes);
    library.items.DeleteAll();
    run([&](LibraryDlg *dlg) {
        ASSERT_EQ(dlg->itemList()->count(), 2);
        click(dlg, 1371);
        click(dlg, 1371);
        dlg->addedFiles = dlg->deletedFiles;
        click(dlg, 1438);   // Apply
        click(dlg, 1);
    });
    run([&](LibraryDlg *dlg) {
        dlg->addedFiles << QString::fromStdString(victim);
        click(dlg, 2);
    });
    EXPECT_TRUE(exists(victim));
}
