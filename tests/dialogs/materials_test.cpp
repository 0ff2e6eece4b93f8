// The Material Editor opened from a Material item, and the Color Mode
// Painter: typed numbers, the swatches' colour editor, the library buttons,
// Cancel's restore and the painter's mode switch and close.
#include <Inventor/SbString.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSphere.h>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "kit/SoMfcColorEditor.h"
#include "dialogs/ColorModePainter.h"
#include "dialogs/MaterialEditorDlg.h"
#include "dialogs/SpinButton.h"
#include "nodes/MwMaterial.h"
#include "platform/Ui.h"
#include "tests/support/ui/RecordingUi.h"
#include "tests/tree/TreeFixture.h"
#include "tree/GeometryItems.h"

namespace {

// Both dialogs are expected to show this exact text for a number outside the range, so a change of
// wording there fails TypedNumbers and EditsThePaintMaterial.
const QString kRange = QStringLiteral("Please enter a number between 0.0 and 1.0");

// Gives a field's value as Inventor writes it, with every value of a multiple-value field, so a
// lost second value shows up in a comparison. The const_cast is there because get is not a const
// method; the field keeps its value.
std::string fieldText(const SoField &f)
{
    SbString s;
    const_cast<SoField &>(f).get(s);
    return s.getString();
}

// The six fields the editor may change, as text.
std::map<std::string, std::string> sixFields(MwMaterial *m)
{
    return {{"ambientIntensity", fieldText(m->ambientIntensity)}, {"diffuseColor", fieldText(m->diffuseColor)},
            {"emissiveColor", fieldText(m->emissiveColor)},       {"specularColor", fieldText(m->specularColor)},
            {"shininess", fieldText(m->shininess)},               {"transparency", fieldText(m->transparency)}};
}

// Finds a control by its id, which the dialogs carry as object name in decimal, at any depth below
// the dialog. The result is null when no child has both that name and type W.
template <class W> W *byId(QWidget *dialog, int id)
{
    return dialog->findChild<W *>(QString::number(id));
}

// Types text into an edit box as the user would (all of it replaced).
void type(QWidget *dialog, int id, const QString &text)
{
    // Inserting over the selection replaces the text in one change. Clearing the box first would
    // send the dialog an empty text in between, and with it a number of its own.
    QLineEdit *e = byId<QLineEdit>(dialog, id);
    // A failed ASSERT leaves only this helper; the calling test records the failure and goes on.
    ASSERT_NE(e, nullptr) << id;
    e->selectAll();
    e->insert(text);
}

// Double clicks the middle of a swatch frame.
void doubleClickSwatch(QWidget *dialog, int id)
{
    QWidget *w = byId<QWidget>(dialog, id);
    ASSERT_NE(w, nullptr) << id;
    // The colour editor opened by the double click is answered by ui.modalHandler inside this
    // call, so the result can be checked right after it.
    QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

// Moves the colour editor's wheel marker off the centre: a new colour.
void pickOtherColor(QDialog *d)
{
    // The cast is valid only for the colour editor, so callers must not pass another dialog. The
    // point lies half a radius right of the centre, well inside the wheel. The dialog stays open
    // afterwards: the caller chooses between accept and reject.
    auto *e = static_cast<SoMfcColorEditor *>(d);
    e->OnWheelPress(e->centre() + QPoint(e->radius() / 2, 0));
    e->OnWheelRelease();
}

// Two shapes, of which only the first material has a DEF name. Both items start with the label
// "Material", so a search by label meets the named one first and reaches the other only once the
// first has been renamed.
const char kWorld[] =
    "Shape { appearance Appearance { material DEF M Material { ambientIntensity 0.4 diffuseColor 1 0 0 "
    "emissiveColor 0.1 0.2 0.3 specularColor 0.5 0.5 0.5 shininess 0.35 transparency 0.25 } } geometry Box {} }\n"
    "Shape { appearance Appearance { material Material { } } geometry Sphere {} }\n";

// Runs the editor on the item of material M without user input: Edit opens the dialog, and the
// handler set by edit() works in it and closes it. Tests that open swatches set colorEditor
// beforehand.
class MaterialEditor : public TreeTest {
protected:
    void SetUp() override
    {
        TreeTest::SetUp();
        load(kWorld);
        material = static_cast<MwMaterial *>(SoNode::getByName("M"));
        ASSERT_NE(material, nullptr);
        // Second values: what a single-value write would lose.
        material->diffuseColor.set1Value(1, SbColor(0, 1, 0));
        material->emissiveColor.set1Value(1, SbColor(0.7f, 0.7f, 0.7f));
        material->shininess.set1Value(1, 0.9f);
        material->transparency.set1Value(1, 0.5f);
        item = find(QStringLiteral("Material"));
        ASSERT_NE(item, nullptr);
        ASSERT_EQ(item->GetNode(), material);
    }
    // The library hooks outlive a test, while the functions put there capture its local variables
    // by reference. Clearing them keeps a later test from calling into a stack frame that is gone.
    void TearDown() override
    {
        MaterialLibraryLink::selectMaterial = nullptr;
        MaterialLibraryLink::addMaterial = nullptr;
        TreeTest::TearDown();
    }
    // Runs the item's editor with `work` inside it, then OK or Cancel.
    void edit(const std::function<void(MaterialEditorDlg *)> &work, bool ok)
    {
        // One handler answers both levels of dialog. When `work` double clicks a swatch, the
        // handler is entered again for the colour editor, and the object name tells the two apart.
        // Without a colorEditor the inner dialog gets no answer.
        ui.modalHandler = [&](QDialog *d) {
            if (d->objectName() == QLatin1String("101")) {
                work(static_cast<MaterialEditorDlg *>(d));
                ok ? d->accept() : d->reject();
            } else if (colorEditor) {
                colorEditor(d);
            }
        };
        EXPECT_EQ(item->Edit(), 0);
        // The handler refers to `work` and `ok` by reference, so it must not stay behind when this
        // call returns.
        ui.modalHandler = nullptr;
    }

    RecordingUi ui;
    MwMaterial *material = nullptr;
    TreeItem *item = nullptr;
    std::function<void(QDialog *)> colorEditor;
};

}  // namespace

// Changes all six fields through boxes and swatches, each colour editor closed with OK, and then
// cancels the outer dialog. Comparing the whole text of the fields also covers the second values
// added in SetUp.
TEST_F(MaterialEditor, CancelPutsEverySavedValueBack)
{
    const auto before = sixFields(material);
    colorEditor = [](QDialog *d) {
        pickOtherColor(d);
        d->accept();
    };
    edit(
        [&](MaterialEditorDlg *d) {
            EXPECT_EQ(byId<QLineEdit>(d, 1496)->text(), QStringLiteral("0.4"));
            // One decimal is shown. 0.35 stored as a float lies just below 0.35 and gives 0.3; the
            // transparency 0.25 is an exact tie and is expected to go up to 0.3.
            EXPECT_EQ(byId<QLineEdit>(d, 1497)->text(), QStringLiteral("0.3"));
            EXPECT_EQ(byId<QLineEdit>(d, 1498)->text(), QStringLiteral("0.3"));
            // Showing the values changes nothing.
            EXPECT_EQ(sixFields(material), before);
            type(d, 1496, QStringLiteral("0.9"));
            type(d, 1497, QStringLiteral("0.6"));
            type(d, 1498, QStringLiteral("0.7"));
            for (int swatch : {1492, 1493, 1494})
                doubleClickSwatch(d, swatch);
            // Typing has replaced the two values 0.35 and 0.9 by a single one, so writing back
            // just the first value on Cancel would not be enough.
            EXPECT_EQ(material->shininess.getNum(), 1);
            EXPECT_NE(sixFields(material)["diffuseColor"], before.at("diffuseColor"));
        },
        false);
    EXPECT_EQ(sixFields(material), before);
    EXPECT_EQ(item->label, QStringLiteral("Material"));
    EXPECT_FALSE(host.modified);
    // The editor opens once and the colour editor once for each of the three swatches.
    EXPECT_EQ(ui.modalDialogs, (QStringList{"101", "134", "134", "134"}));
}

TEST_F(MaterialEditor, OkKeepsTheValuesAndTakesTheNameAsLabel)
{
    edit([&](MaterialEditorDlg *d) { type(d, 1496, QStringLiteral("0.8")); }, true);
    EXPECT_FLOAT_EQ(material->ambientIntensity.getValue(), 0.8f);
    // Only the ambient intensity was typed, so OK must leave shininess with both its values.
    // Writing every box back would cut it to one value, and round 0.35 to 0.3.
    EXPECT_EQ(material->shininess.getNum(), 2);
    // A one-letter DEF name is taken here, although a new item keeps its default label for it.
    EXPECT_EQ(item->label, QStringLiteral("M"));
    EXPECT_EQ(control.GetItemText(item->treeHandle), QStringLiteral("M"));
    EXPECT_TRUE(host.modified);

    // An unnamed material keeps the label.
    TreeItem *unnamed = find(QStringLiteral("Material"));
    // The first item now has the label "M", so the same search gets to the second material's item.
    ASSERT_NE(unnamed, nullptr);
    ASSERT_NE(unnamed, item);
    // edit() works on `item` only; this handler closes the other item's dialog directly.
    ui.modalHandler = [](QDialog *d) { d->accept(); };
    unnamed->Edit();
    EXPECT_EQ(unnamed->label, QStringLiteral("Material"));
}

// For a hidden item Edit returns 1 instead of 0 and shows no dialog.
TEST_F(MaterialEditor, HiddenItemOpensNothing)
{
    static_cast<NodeItem *>(item)->visible = false;
    EXPECT_EQ(item->Edit(), 1);
    EXPECT_TRUE(ui.modalDialogs.isEmpty());
}

// A number outside the range is stored as the nearest limit, the box is rewritten and a message
// appears. Text that is no number counts as 0 without a message and stays in the box, so that a
// lone "-" can be the start of an entry.
TEST_F(MaterialEditor, TypedNumbers)
{
    struct Case {
        const char *typed;
        float stored;
        const char *shown;   // nullptr: as typed
        bool message;
    };
    // For example "1.5" stores 1, shows "1.0" and gives the message, while "abc" stores 0 and
    // stays as typed.
    const Case cases[] = {{"1.5", 1.0f, "1.0", true},  {"-", 0.0f, nullptr, false}, {"abc", 0.0f, nullptr, false},
                          {"-0.5", 0.0f, "0.0", true}, {"0.75", 0.75f, nullptr, false}};
    edit(
        [&](MaterialEditorDlg *d) {
            for (const Case &c : cases) {
                SCOPED_TRACE(c.typed);
                // The messages add up over the cases, so each case starts from an empty list.
                ui.messages.clear();
                type(d, 1497, QLatin1String(c.typed));
                QLineEdit *box = byId<QLineEdit>(d, 1497);
                EXPECT_EQ(box->text(), QLatin1String(c.shown ? c.shown : c.typed));
                if (c.message) {
                    ASSERT_EQ(ui.messages.size(), 1);
                    EXPECT_EQ(ui.messages[0].text, kRange);
                    // The corrected text is selected as a whole, so the next key typed replaces
                    // it.
                    EXPECT_EQ(box->selectedText(), box->text());
                } else {
                    EXPECT_TRUE(ui.messages.isEmpty());
                }
                // The edited node and the preview's own material are separate nodes and must take
                // each number together.
                for (MwMaterial *m : {material, d->previewMaterial()}) {
                    ASSERT_EQ(m->shininess.getNum(), 1);
                    EXPECT_FLOAT_EQ(m->shininess[0], c.stored);
                }
                EXPECT_FLOAT_EQ(d->spin(MaterialDialog::Shininess)->GetValue(), c.stored);
            }
        },
        true);
}

TEST_F(MaterialEditor, CancelledColorEditorLeavesTheColour)
{
    colorEditor = [&](QDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Edit Emissive Color"));
        pickOtherColor(d);
        // The new colour reaches the material while the colour editor is still open, so its Cancel
        // has something to undo.
        EXPECT_NE(material->emissiveColor[0], SbColor(0.1f, 0.2f, 0.3f));
        d->reject();
    };
    edit(
        [&](MaterialEditorDlg *d) {
            doubleClickSwatch(d, 1493);
            // Both values are back after Cancel: the field is restored as a whole, and not only
            // the first colour that the swatch shows.
            EXPECT_EQ(material->emissiveColor.getNum(), 2);
            EXPECT_EQ(material->emissiveColor[0], SbColor(0.1f, 0.2f, 0.3f));
            EXPECT_EQ(material->emissiveColor[1], SbColor(0.7f, 0.7f, 0.7f));
            EXPECT_EQ(d->previewMaterial()->emissiveColor[0], SbColor(0.1f, 0.2f, 0.3f));
            // Each part is scaled by 255 and rounded: 0.1 gives 25.5 and so 26, 0.2 gives 51, 0.3
            // gives 76.5 and so 77.
            EXPECT_EQ(d->swatchColor(MaterialDialog::Emissive), QColor(26, 51, 77));
        },
        true);
    EXPECT_EQ(ui.modalDialogs, (QStringList{"101", "134"}));
}

TEST_F(MaterialEditor, PreviewIsALitSphereInTheMaterial)
{
    edit(
        [&](MaterialEditorDlg *d) {
            SoSeparator *root = d->previewRoot();
            ASSERT_NE(root, nullptr);
            // The count fixes the positions below: the material at 9 comes before the sphere at
            // 11, the last child. In a separator a material acts only on what follows it, so the
            // order matters.
            ASSERT_EQ(root->getNumChildren(), 12);
            EXPECT_EQ(root->getChild(9), d->previewMaterial());
            EXPECT_TRUE(root->getChild(11)->isOfType(SoSphere::getClassTypeId()));
            EXPECT_FALSE(d->previewMaterial()->diffuseColor.isIgnored());
            EXPECT_EQ(d->previewMaterial()->diffuseColor[0], SbColor(1, 0, 0));
            EXPECT_EQ(d->swatchColor(MaterialDialog::Diffuse), QColor(255, 0, 0));
        },
        true);
}

TEST_F(MaterialEditor, LibraryButtons)
{
    // A library material whose ambient colour is (0.2, 0.2, 0.2).
    auto *library = new MwMaterial;
    // The test holds its own reference, so the node outlives any use the dialog makes of it; the
    // unref at the end of the test frees it.
    library->ref();
    library->setName("Brass");
    library->ambientColor.setValue(0.2f, 0.2f, 0.2f);
    library->diffuseColor.setValue(0.8f, 0.6f, 0.2f);
    library->shininess.setValue(0.5f);
    int selections = 0;
    std::vector<SoNode *> added;
    MaterialLibraryLink::selectMaterial = [&](QWidget *) {
        ++selections;
        return library;
    };
    MaterialLibraryLink::addMaterial = [&](SoNode *n) {
        // Holds the node past the call, since the checks and the loop at the end of the test still
        // need it.
        n->ref();
        added.push_back(n);
    };

    edit(
        [&](MaterialEditorDlg *d) {
            EXPECT_TRUE(d->getFromLibraryButton()->isEnabled());
            d->getFromLibraryButton()->click();
            EXPECT_NEAR(material->ambientIntensity.getValue(), 0.2f, 1e-6);
            // Taking a library material replaces the two diffuse colours by its single one. The
            // name comes along too, and OK then turns it into the item's label.
            EXPECT_EQ(material->diffuseColor.getNum(), 1);
            EXPECT_EQ(material->diffuseColor[0], SbColor(0.8f, 0.6f, 0.2f));
            EXPECT_EQ(material->getName(), SbName("Brass"));
            EXPECT_EQ(byId<QLineEdit>(d, 1496)->text(), QStringLiteral("0.2"));
            EXPECT_EQ(byId<QLineEdit>(d, 1497)->text(), QStringLiteral("0.5"));
            d->addToLibraryButton()->click();
        },
        true);
    EXPECT_EQ(selections, 1);
    ASSERT_EQ(added.size(), 1u);
    // The library gets a node of its own, so later changes to the scene's material don't reach it.
    EXPECT_NE(added[0], material);
    EXPECT_EQ(item->label, QStringLiteral("Brass"));

    // With the library-edit flag both buttons are off and their commands do nothing.
    MaterialEditorDlg locked;
    // The material and the flag are set before OnInitDialog, after which the buttons must already
    // be off.
    locked.material = material;
    locked.libraryEdit = true;
    locked.OnInitDialog();
    EXPECT_FALSE(locked.getFromLibraryButton()->isEnabled());
    EXPECT_FALSE(locked.addToLibraryButton()->isEnabled());
    // A click on a disabled button does nothing in Qt, so the commands are called directly to show
    // that they check the flag themselves.
    locked.OnGetFromLibrary();
    locked.OnAddToLibrary();
    EXPECT_EQ(selections, 1);
    EXPECT_EQ(added.size(), 1u);

    for (SoNode *n : added)
        n->unref();
    library->unref();
}

// --- Color Mode Painter ---------------------------------------------------------------------

namespace {

// Plays the document for the painter: it lends the material to paint with and records what the
// painter asks for. It holds a reference to that material for its whole life.
class RecordingPainterDoc : public PainterDocument {
public:
    RecordingPainterDoc()
    {
        paint = new MwMaterial;
        paint->ref();
    }
    ~RecordingPainterDoc() override { paint->unref(); }
    MwMaterial *PaintMaterial() override { return paint; }
    // Records the flag as it is at the time of the call, 5 for Aquire and 4 for Paint, so the
    // painter has to set acquireFlag before it calls this.
    void UpdatePaintMode() override { modes.push_back(MaterialPainterDlg::acquireFlag ? 5 : 4); }
    void RestorePreviousViewerMode() override { ++restores; }
    void CloseColorPainter() override
    {
        ++closes;
        MaterialPainterDlg::Close();
    }
    MwMaterial *paint;
    std::vector<int> modes;
    int restores = 0;
    int closes = 0;
};

// The painter and acquireFlag are shared by all tests, so TearDown puts both back, even when a
// test left the painter open.
class Painter : public ::testing::Test {
protected:
    void TearDown() override
    {
        MaterialPainterDlg::Close();
        // No event loop runs here, so deletions put off with deleteLater are carried out now,
        // while `doc` still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MaterialPainterDlg::acquireFlag = 0;
        MaterialLibraryLink::addMaterial = nullptr;
    }
    RecordingUi ui;
    RecordingPainterDoc doc;
};

}  // namespace

TEST_F(Painter, ModeRadiosSwitchThePanesBetweenPaintAndAquire)
{
    // Set before Open, which is expected to check the radio button that matches the flag.
    MaterialPainterDlg::acquireFlag = 1;
    MaterialPainterDlg *p = MaterialPainterDlg::Open(&doc, nullptr);
    ASSERT_EQ(MaterialPainterDlg::Instance(), p);
    EXPECT_EQ(p->objectName(), QStringLiteral("384"));
    EXPECT_TRUE(p->modeRadio(1)->isChecked());
    p->modeRadio(0)->click();
    EXPECT_EQ(MaterialPainterDlg::acquireFlag, 0);
    p->modeRadio(1)->click();
    EXPECT_EQ(MaterialPainterDlg::acquireFlag, 1);
    // Only the two clicks are recorded, Paint as 4 and then Aquire as 5; opening the painter
    // updates no pane.
    EXPECT_EQ(doc.modes, (std::vector<int>{4, 5}));
}

TEST_F(Painter, EditsThePaintMaterial)
{
    doc.paint->emissiveColor.setValue(0.1f, 0.2f, 0.3f);
    MaterialPainterDlg *p = MaterialPainterDlg::Open(&doc, nullptr);
    type(p, 1412, QStringLiteral("1.5"));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, kRange);
    EXPECT_FLOAT_EQ(doc.paint->shininess[0], 1.0f);
    EXPECT_FLOAT_EQ(p->previewMaterial()->shininess[0], 1.0f);

    // The painter itself doesn't run as a modal dialog, so the colour editor is the only one to
    // arrive here and no name has to be checked.
    ui.modalHandler = [&](QDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Edit Emissive Color"));
        pickOtherColor(d);
        d->reject();
    };
    doubleClickSwatch(p, 1487);
    EXPECT_EQ(doc.paint->emissiveColor[0], SbColor(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(doc.paint->emissiveColor, p->previewMaterial()->emissiveColor);

    // Aquire took a shape's material into the paint material: the painter shows it.
    doc.paint->diffuseColor.setValue(0, 0, 1);
    doc.paint->transparency.setValue(0.6f);
    // The paint material was changed from outside the painter; this call has to bring swatches and
    // boxes up to date.
    p->ShowPaintMaterial();
    EXPECT_EQ(p->swatchColor(MaterialDialog::Diffuse), QColor(0, 0, 255));
    EXPECT_EQ(byId<QLineEdit>(p, 1413)->text(), QStringLiteral("0.6"));
}

TEST_F(Painter, AddToLibraryStoresACopy)
{
    std::vector<SoNode *> added;
    MaterialLibraryLink::addMaterial = [&](SoNode *n) {
        n->ref();
        added.push_back(n);
    };
    MaterialPainterDlg *p = MaterialPainterDlg::Open(&doc, nullptr);
    type(p, 1412, QStringLiteral("0.2"));
    byId<QPushButton>(p, 1482)->click();
    ASSERT_EQ(added.size(), 1u);
    // A change after the click must not reach the stored node: it keeps 0.2 while the painter goes
    // on to 0.7.
    type(p, 1412, QStringLiteral("0.7"));
    auto *stored = static_cast<MwMaterial *>(added[0]);
    EXPECT_NE(stored, p->previewMaterial());
    EXPECT_FLOAT_EQ(stored->shininess[0], 0.2f);
    stored->unref();
}

TEST_F(Painter, ClosingRestoresTheModeBefore)
{
    MaterialPainterDlg *p = MaterialPainterDlg::Open(&doc, nullptr);
    // The title bar: the mode comes back, the painter hides and stays.
    p->close();
    // Closing from the title bar restores the viewer mode but doesn't call CloseColorPainter, so
    // the same painter can be opened again.
    EXPECT_EQ(doc.restores, 1);
    EXPECT_EQ(MaterialPainterDlg::Instance(), p);
    EXPECT_FALSE(p->isVisible());

    p = MaterialPainterDlg::Open(&doc, nullptr);
    // The button restores the mode once more and also has the document close the painter.
    // Instance() is null from then on, and `p` must not be used.
    byId<QPushButton>(p, 8)->click();
    EXPECT_EQ(doc.restores, 2);
    EXPECT_EQ(doc.closes, 1);
    EXPECT_EQ(MaterialPainterDlg::Instance(), nullptr);
}
