// The Categories dialog, the Select Library Item palette and picker, and the
// drag sources.
#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QMimeData>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <Inventor/nodes/SoMaterial.h>

#include "dialogs/NotifyEdit.h"
#include "library/Library.h"
#include "library/ui/LibCategoryDlg.h"
#include "library/ui/LibDragSources.h"
#include "library/ui/LibSelectDlg.h"
#include "library/ui/LibraryUi.h"
#include "nodes/MwMaterial.h"
#include "platform/AppGlobals.h"
#include "tests/library/LibraryFill.h"
#include "tests/library/ui/LibraryUiFixture.h"

namespace {
class PaletteTest : public LibraryUiTest {
protected:
    void addCategories(int kind, std::initializer_list<const char *> names)
    {
        // The additions go through a separate LibraryCategories and reach the test by way of Save,
        // so call this before constructing the categories or palette that should see them.
        LibraryCategories categories;
        for (const char *n : names)
            categories.AddCategory(kind, n);
        categories.SetPreferred(kind, "General Purpose");
        categories.Save();
    }
};
}  // namespace

TEST_F(PaletteTest, CategoriesAreAddedRenamedAndDeleted)
{
    addCategories(LibCatMaterial, {"Metals", "Woods"});
    LibraryCategories categories;
    LibCategoryDlg dlg(&categories, LibCatMaterial);
    // DoModal does not return until the dialog closes, so the steps to run inside it are handed
    // over first. Nested dialogs work the same way: each inner step is registered before the call
    // that opens its dialog.
    then([&](QDialog *) {
        QListWidget *list = dlg.list();
        // General Purpose is there besides the two added names, hence three rows.
        EXPECT_EQ(list->count(), 3);
        EXPECT_EQ(list->item(0)->text(), QLatin1String("General Purpose"));
        EXPECT_EQ(categories.GetPreferred(LibCatMaterial).description, "General Purpose");
        EXPECT_FALSE(dlg.renameButton()->isEnabled());

        // Renaming to its own description, in any case, is refused.
        then([](QDialog *d) {
            control<QLineEdit>(d, 1427)->setText(QStringLiteral("GENERAL purpose"));
            click(d, 1);
        });
        dlg.OnRename();
        EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("This category already exists")});

        // Add offers typed text that is no category and puts the selection back.
        ui.messages.clear();
        dlg.descriptionEdit()->setText(QStringLiteral("Stones"));
        then([&](QDialog *d) {
            EXPECT_EQ(control<QLineEdit>(d, 1427)->text(), QLatin1String("Stones"));
            // The selection is already back while the name dialog is still open, so the typed text
            // now lives in that dialog alone.
            EXPECT_EQ(dlg.descriptionEdit()->text(), QLatin1String("General Purpose"));
            click(d, 1);
        });
        dlg.OnAdd();
        EXPECT_TRUE(categories.FindByDescription(LibCatMaterial, "Stones"));
        EXPECT_EQ(categories.GetPreferred(LibCatMaterial).description, "Stones");
        EXPECT_EQ(list->count(), 4);

        // Deleting the first of several makes the new first preferred.
        list->setCurrentRow(0);
        // The answer has to be waiting before OnDelete, which asks its question before it returns.
        ui.answers = {IdYes};
        dlg.OnDelete();
        // The messages were cleared before the add, so a count of one also shows that adding
        // Stones raised no message.
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages[0].text, QStringLiteral("Deleting the 'General Purpose' category will delete all "
                                                      "associated library items.\n\nDo you want to continue and "
                                                      "delete this category? "));
        EXPECT_EQ(ui.messages[0].caption, QLatin1String("Confirm"));
        EXPECT_EQ(ui.messages[0].buttons, int(MsgYesNo));
        // Once row 0 is gone the next category moves up into its place, and the preference must
        // follow it there.
        EXPECT_EQ(list->item(0)->text(), QLatin1String("Metals"));
        EXPECT_EQ(categories.GetPreferred(LibCatMaterial).description, "Metals");
        click(&dlg, 1);
    });
    EXPECT_EQ(dlg.DoModal(), IdOk);
    // The fallback of -1 comes back when nothing is stored, so any other value shows that the
    // dialog left its position in the profile.
    EXPECT_NE(Profile::app().getInt(QStringLiteral("LibCategory Dlg"), QStringLiteral("X"), -1), -1);
}

TEST_F(PaletteTest, TheOnlyCategoryIsNeverDeletedAndRenameFollowsTheFocus)
{
    LibraryCategories categories;
    LibCategoryDlg dlg(&categories, LibCatObject);
    // The handlers are called directly here, without a modal loop, so the dialog has to be
    // initialised by hand first.
    dlg.OnInitDialog();
    dlg.OnDelete();
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("You can not delete all the library categories")});
    // Leaving the edit for Rename keeps Rename on; for anything else turns it off.
    dlg.renameButton()->setEnabled(true);
    // letFocusGo is given the widget that the focus is moving to. It agrees to the move in both
    // cases; the difference lies in what it does to the Rename button.
    EXPECT_TRUE(dlg.descriptionEdit()->letFocusGo(dlg.renameButton()));
    EXPECT_TRUE(dlg.renameButton()->isEnabled());
    // Rename is still enabled from the check above, so finding it disabled afterwards is the work
    // of this call.
    EXPECT_TRUE(dlg.descriptionEdit()->letFocusGo(dlg.list()));
    EXPECT_FALSE(dlg.renameButton()->isEnabled());
}

TEST_F(PaletteTest, ThePaletteListsItsCategoryAndCloses)
{
    MaterialLibrary library;
    library.LoadCategory();
    LibSelectDlg palette(LibCatMaterial, &library);
    // Set to 1 by hand so that the 0 expected after closing shows a real change.
    LibraryPaletteShown[LibCatMaterial] = 1;
    palette.Create(nullptr);
    EXPECT_EQ(palette.windowTitle(), QLatin1String("Select Material"));
    ASSERT_TRUE(palette.list);
    // An empty library still gets one row, a placeholder, so item(0) can be read although nothing
    // is selected and selectedIndex stays at -1.
    EXPECT_EQ(palette.list->item(0)->text(), QLatin1String("Library is Empty"));
    EXPECT_EQ(palette.selectedIndex, -1);
    // Apply is hidden and Close sits in the middle.
    EXPECT_FALSE(palette.applyButton()->isVisible());
    const int middle = palette.closeButton()->geometry().center().x();
    // The tolerance absorbs integer rounding: a width of 301 halves to 150, and the centre of the
    // button's rectangle is rounded as well.
    EXPECT_NEAR(middle, palette.width() / 2, 2);

    // Setting the edit text picks no entry from the combo, so the change handler is called
    // explicitly.
    palette.categoryCombo()->setEditText(QStringLiteral("Nowhere"));
    palette.OnCategoryChanged();
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("You must select a valid category")});
    EXPECT_EQ(palette.categoryCombo()->currentText(), QLatin1String("General Purpose"));

    click(&palette, 2);
    // The palette is a local object that outlives its window, so its members can still be read
    // after the close; list is null by then.
    EXPECT_EQ(LibraryPaletteShown[LibCatMaterial], 0);
    EXPECT_FALSE(palette.list);
    EXPECT_FALSE(palette.isVisible());
}

TEST_F(PaletteTest, ThePickerReturnsTheItemsOwnMaterial)
{
    MaterialLibrary library;
    fillLibrary(library, {"Gold", "Silver"});
    then([](QDialog *d) {
        auto *list = control<QListWidget>(d, 1347);
        // List rows and library indexes run in step: row 1 is Silver, which is GetAt(1) below.
        list->setCurrentRow(1);
        EXPECT_TRUE(control<QPushButton>(d, 1)->isVisibleTo(d));
        click(d, 1);
    });
    SoNode *picked = ShowSelectDialog(&library);
    ASSERT_TRUE(picked);
    // The pointers are compared, not the contents: the result is the node held by the library's
    // item rather than a copy.
    EXPECT_EQ(picked, library.items.GetAt(1)->getNode());
    EXPECT_TRUE(picked->isOfType(MwMaterial::getClassTypeId()));
    EXPECT_EQ(ShowSelectDialog(&library), nullptr);   // cancelled
}

TEST_F(PaletteTest, DragsStartAfterMoreThanThreePixels)
{
    ObjectLibrary objects;
    fillLibrary(objects, {"Crate"});
    LibSelectDlg palette(LibCatObject, &objects);
    palette.Create(nullptr);
    QListWidget *list = palette.list;
    ASSERT_TRUE(list && list->count() == 1);
    // The drags the list has started: Qt's own, freed when the event loop
    // next runs, which this test does not let it do.
    auto drags = [list] { return list->findChildren<QDrag *>(); };
    // The rectangle of an item is in viewport coordinates, which is why the mouse events below go
    // to the viewport and not to the list.
    const QPoint press = list->visualItemRect(list->item(0)).center();
    QWidget *viewport = list->viewport();
    auto move = [&](QPoint to) {
        // In a Qt move event the held button belongs in the buttons argument, while the button
        // argument stays NoButton.
        QMouseEvent e(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &e);
    };
    theLibraryDrag.Clear();
    // A press and release on the same spot is a plain click: it selects the row in both the list
    // and the library but starts no drag.
    QTest::mousePress(viewport, Qt::LeftButton, {}, press);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, press);
    EXPECT_TRUE(drags().isEmpty());
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(objects.currentIndex, 0);

    QTest::mousePress(viewport, Qt::LeftButton, {}, press);
    // The distance counts per axis. An offset of (3, 3) is 3 on each axis, not more than three,
    // although the two add up to 6; (0, 4) goes over on y alone.
    move(press + QPoint(3, 3));
    EXPECT_TRUE(drags().isEmpty());
    move(press + QPoint(0, 4));
    move(press + QPoint(0, 8));   // one drag per press
    ASSERT_EQ(drags().size(), 1);
    const QMimeData *data = drags()[0]->mimeData();
    ASSERT_TRUE(data);
    // The mime data holds just the kind as decimal text; the item and its path are kept in
    // theLibraryDrag.
    EXPECT_EQ(data->data(QLatin1String(kLibraryDragMimeType)), QByteArray::number(int(LibDragObject)));
    EXPECT_FALSE(theLibraryDrag.active);   // nobody took it
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, press);

    // The kinds, their cursors, and transforms that do not drag.
    MaterialLibrary materials;
    TextureLibrary textures;
    TransformLibrary transforms;
    fillLibrary(materials, {"Gold"});
    fillLibrary(textures, {"Wall"});
    // The object library is left out because it is already filled, and the click above selected
    // its item 0.
    for (Library *l : {static_cast<Library *>(&materials), static_cast<Library *>(&textures),
                       static_cast<Library *>(&transforms)}) {
        l->LoadCategory();
        l->Read();
        l->BuildPreviewScene();
        // SetLibraryDrag takes no index, so the selection has to be made beforehand. The preview
        // scene is built first as well, since the table below compares the dragged item with the
        // preview node.
        l->SelectItem(0);
    }
    struct Case {
        int kind;
        Library *library;
        bool starts;
        int dragKind, cursor;
    } cases[] = {{LibCatObject, &objects, true, LibDragObject, 390},
                 {LibCatMaterial, &materials, true, LibDragMaterial, 388},
                 {LibCatTexture, &textures, true, LibDragTexture, 389},
                 {LibCatTransform, &transforms, false, LibDragNone, 0}};
    for (const Case &c : cases) {
        // Clearing between cases keeps a kind from the previous one out of the next: the transform
        // case expects LibDragNone straight after a texture drag.
        theLibraryDrag.Clear();
        EXPECT_EQ(SetLibraryDrag(c.kind, c.library), c.starts);
        EXPECT_EQ(theLibraryDrag.kind, c.dragKind);
        EXPECT_EQ(LibDragCursorId(theLibraryDrag.kind), c.cursor);
        if (c.starts)
            EXPECT_EQ(theLibraryDrag.item, c.library->GetPreviewNode());
    }
    // An object's drag carries its item file.
    ASSERT_TRUE(SetLibraryDrag(LibCatObject, &objects));
    EXPECT_EQ(theLibraryDrag.path.toStdString(), LibraryPaths::onDisk(base + "/" + objects.items.GetAt(0)->filePath));
    // A release over a source (the list, the preview or the palette's own
    // surface, away from its controls) ends a drag without inserting
    // anything.
    ASSERT_TRUE(palette.preview);
    const QPoint surface(palette.width() - 3, palette.height() - 3);
    // A null child proves that no control covers this point, 3 pixels in from the bottom right
    // corner, so it belongs to the palette's own surface.
    ASSERT_EQ(palette.childAt(surface), nullptr);
    const struct {
        const char *name;
        QWidget *widget;
        QPoint at;
    } sources[] = {{"list", viewport, press},
                   {"preview", palette.preview, QPoint(palette.preview->width() / 3, palette.preview->height() / 3)},
                   {"palette", &palette, surface}};
    for (const auto &s : sources) {
        // Each round sets the drag up afresh, since the release in the round before has reset the
        // kind to LibDragNone.
        ASSERT_TRUE(SetLibraryDrag(LibCatObject, &objects));
        QTest::mouseRelease(s.widget, Qt::LeftButton, {}, s.at);
        EXPECT_FALSE(theLibraryDrag.active) << s.name;
        EXPECT_EQ(theLibraryDrag.kind, int(LibDragNone)) << s.name;
    }
    // The list and viewport pointers above belong to the palette's window and must not be used
    // after this.
    palette.DestroyWindow();
}

// OK refuses an empty name in New Category and an empty description in
// Categories, saying so and staying open; the categories are left as they
// were.
TEST_F(PaletteTest, OkRefusesAnEmptyNameOrDescription)
{
    LibraryCategories categories;
    LibCategoryDlg dlg(&categories, LibCatTransform);
    then([&](QDialog *) {
        then([&](QDialog *n) {
            control<QLineEdit>(n, 1427)->clear();
            click(n, 1);
            EXPECT_EQ(n->result(), int(QDialog::Rejected));
            // Rejected is also the result of a dialog that has not finished, so it is the
            // visibility that tells a refused OK from a cancel.
            EXPECT_TRUE(n->isVisible());
            click(n, 2);
        });
        // This click opens New Category and returns after the inner steps have cancelled it; the
        // single row left is General Purpose.
        click(&dlg, 1424);
        EXPECT_EQ(dlg.list()->count(), 1);

        dlg.descriptionEdit()->clear();
        click(&dlg, 1);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(dlg.result(), int(QDialog::Rejected));
        click(&dlg, 2);
    });
    EXPECT_EQ(dlg.DoModal(), IdCancel);
    EXPECT_EQ(messageTexts(), (QStringList{QStringLiteral("You must enter a Name"),
                                            QStringLiteral("You must enter a category description")}));
    EXPECT_EQ(categories.GetDescriptions(LibCatTransform), std::vector<std::string>{"General Purpose"});
}

// The palette's category chosen with the arrow keys lists that category's
// items; in the picker a double click on an item takes it as OK does.
TEST_F(PaletteTest, ArrowKeysChooseTheCategoryAndADoubleClickPicks)
{
    MaterialLibrary library;
    fillLibrary(library, {"Gold", "Silver"});
    addCategories(LibCatMaterial, {"Woods"});
    {
        // The braces end the palette's life before the picker opens on the same library.
        LibSelectDlg palette(LibCatMaterial, &library);
        LibraryPaletteShown[LibCatMaterial] = 1;
        palette.Create(nullptr);
        QComboBox *combo = palette.categoryCombo();
        // The order of the combo's entries is not assumed. With General Purpose at index 0 and
        // Woods at 1, Down reaches Woods and Up comes back; the other way round the keys swap.
        const bool woodsBelow = FindStringExact(combo, QStringLiteral("Woods")) >
                                FindStringExact(combo, QStringLiteral("General Purpose"));
        QTest::keyClick(combo, woodsBelow ? Qt::Key_Down : Qt::Key_Up);
        EXPECT_EQ(combo->currentText(), QLatin1String("Woods"));
        ASSERT_TRUE(palette.list);
        EXPECT_NE(palette.list->item(0)->text(), QLatin1String("Gold"));
        QTest::keyClick(combo, woodsBelow ? Qt::Key_Up : Qt::Key_Down);
        ASSERT_TRUE(palette.list);
        ASSERT_EQ(palette.list->count(), 2);
        EXPECT_EQ(palette.list->item(1)->text(), QLatin1String("Silver"));
        click(&palette, 2);
    }

    // The palette has switched this library between categories, so it is loaded again before the
    // picker lists it.
    library.LoadCategory();
    // No click on OK follows, so the double click alone has to close the dialog with a result.
    then([](QDialog *d) { doubleClickRow(control<QListWidget>(d, 1347), 1); });
    SoNode *picked = ShowSelectDialog(&library);
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked, library.items.GetAt(1)->getNode());
}

// The same through the focus itself, as the user moves it with the mouse or
// Tab: leaving the description for Rename keeps Rename on, for the list
// turns it off.
TEST_F(PaletteTest, RenameFollowsTheFocusLeavingTheDescription)
{
    LibraryCategories categories;
    LibCategoryDlg dlg(&categories, LibCatObject);
    dlg.OnInitDialog();
    dlg.show();
    // Qt gives keyboard focus inside the active window, so the dialog is shown, activated and
    // waited for before the first setFocus.
    QApplication::setActiveWindow(&dlg);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    QWidget *edit = dlg.descriptionEdit();
    for (QWidget *next : {static_cast<QWidget *>(dlg.renameButton()), static_cast<QWidget *>(dlg.list())}) {
        SCOPED_TRACE(next->objectName().toStdString());
        edit->setFocus();
        ASSERT_TRUE(edit->hasFocus());
        // Rename is enabled before the focus moves because a disabled button cannot take it, and
        // because the list round needs it on to see it turned off.
        dlg.renameButton()->setEnabled(true);
        next->setFocus();
        EXPECT_TRUE(next->hasFocus());
        // One comparison serves both rounds: it expects true when the focus went to Rename and
        // false when it went to the list.
        EXPECT_EQ(dlg.renameButton()->isEnabled(), next == dlg.renameButton());
    }
}
