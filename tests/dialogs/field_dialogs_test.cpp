// Each value dialog opened on a real field of a read world, as the object
// tree opens them: the field follows the dialog, keeps the last value on OK
// and gets its old value back on Cancel.
#include <Inventor/fields/SoMFColor.h>
#include <Inventor/fields/SoMFFloat.h>
#include <Inventor/fields/SoMFString.h>
#include <Inventor/fields/SoMFVec2f.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFColor.h>
#include <Inventor/fields/SoSFRotation.h>
#include <Inventor/fields/SoSFString.h>
#include <Inventor/fields/SoSFVec3f.h>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <functional>

#include "kit/SoMfcColorEditor.h"
#include "kit/SoMfcFullSlider.h"
#include "dialogs/EditBooleanDlg.h"
#include "dialogs/EditKeywordDlgs.h"
#include "dialogs/EditMFFieldDlg.h"
#include "dialogs/EditNumberDlg.h"
#include "dialogs/EditStringDlg.h"
#include "dialogs/EditUrlDlg.h"
#include "dialogs/RotationDlg.h"
#include "dialogs/Vec2fDlg.h"
#include "dialogs/Vec3fDlg.h"
#include "platform/Ui.h"
#include "tests/support/ui/RecordingUi.h"
#include "tests/dialogs/world_fixture.h"

namespace {
// The dialogs' controls carry their numeric id as object name. The id must exist with the type
// asked for, because the helpers below use the result at once.
template <class W> W *control(QDialog *d, int id) { return d->findChild<W *>(QString::number(id)); }

void type(QDialog *d, int id, const char *text) { control<QLineEdit>(d, id)->setText(text); }
// QAbstractButton covers push buttons, radio buttons and check boxes alike.
void click(QDialog *d, int id) { control<QAbstractButton>(d, id)->click(); }
void choose(QDialog *d, int id, int index)
{
    QComboBox *list = control<QComboBox>(d, id);
    list->setCurrentIndex(index);
    // setCurrentIndex doesn't raise activated, which Qt sends for a choice made by the user, so it
    // is sent by hand.
    emit list->activated(index);
}

// One dialog on one named field. The open function plays the part of the program around the
// dialog, drive the part of the user, and afterOk is the field's text once both are done.
struct Case {
    const char *name;
    const char *node, *field;
    // Opens the dialog on the field and returns DoModal's result; what the
    // caller writes after OK (for the dialogs that write nothing) is done here.
    std::function<int(SoField *)> open;
    // Runs while the dialog is open. It makes the change but doesn't close the dialog, as the test
    // does that with OK or Cancel.
    std::function<void(QDialog *)> drive;
    const char *afterOk;
    bool live = true;   // the field follows the dialog before it closes
};


// The start values given to the dialogs match what the world holds in these fields. Several rows
// share a field, which works because the test puts its old text back after each round.
const Case kCases[] = {
    {"Boolean", "N", "headlight",
     [](SoField *f) {
         EditBooleanDlg dlg;
         dlg.choice = 0;
         dlg.field = static_cast<SoSFBool *>(f);
         return dlg.DoModal();
     },
     [](QDialog *d) { click(d, 1456); }, "FALSE"},
    {"Float", "F", "visibilityRange",
     [](SoField *f) {
         EditNumberDlg dlg;
         dlg.title = QStringLiteral("Edit SFFloat");
         dlg.mode = 1;
         dlg.SetRange(0.1f, 2, 0.0f, 1000000000.0f);
         dlg.value = 25;
         dlg.field = f;
         return dlg.DoModal();
     },
     [](QDialog *d) { type(d, 1457, "0.75"); }, "0.75"},
    {"Integer", "SW", "whichChoice",
     [](SoField *f) {
         // The range begins at -3, so the -1 by which a Switch shows no child is allowed.
         EditNumberDlg dlg;
         dlg.mode = 0;
         dlg.SetRange(1.0f, 0, -3.0f, 1000000000.0f);
         dlg.value = 1;
         dlg.field = f;
         return dlg.DoModal();
     },
     [](QDialog *d) { type(d, 1457, "2.9"); }, "2"},
    {"Element of an MFFloat", "N", "avatarSize",
     [](SoField *f) {
         EditNumberDlg dlg;
         dlg.mode = 1;
         dlg.elementMode = true;
         // Element 1 is the middle number, and the outer two, 0.25 and 0.75, must come through
         // unchanged.
         dlg.elementIndex = 1;
         dlg.field = f;
         return dlg.DoModal();
     },
     [](QDialog *d) { type(d, 1457, "1.8"); }, "[0.25, 1.8, 0.75]"},
    {"String", "W", "title",
     [](SoField *f) {
         EditStringDlg dlg;
         dlg.text = QStringLiteral("Park");
         const int r = dlg.DoModal();
         // This dialog hands back text and has no field to write to, so the value is set here
         // after OK. That is why its row is marked as not live.
         if (r == IdOk)
             static_cast<SoSFString *>(f)->setValue(dlg.text.toUtf8().constData());
         return r;
     },
     [](QDialog *d) { type(d, 1045, "Big \"park\""); }, "\"Big \\\"park\\\"\"", false},
    {"Url", "A", "url",
     [](SoField *f) {
         EditUrlDlg dlg;
         dlg.text = QStringLiteral("x.wrl");
         const int r = dlg.DoModal();
         if (r == IdOk)
             static_cast<SoMFString *>(f)->set1Value(0, dlg.text.toUtf8().constData());
         return r;
     },
     [](QDialog *d) { type(d, 1411, "y.wrl"); }, "\"y.wrl\"", false},
    {"Fog type", "F", "fogType",
     [](SoField *f) {
         EditFogTypeDlg dlg;
         // Choice 1 is the linear type, and the drive step picks choice 0.
         dlg.choice = 1;
         dlg.field = static_cast<SoSFString *>(f);
         return dlg.DoModal();
     },
     [](QDialog *d) { choose(d, 1459, 0); }, "\"EXPONENTIAL\""},
    {"Font family", "S", "family",
     [](SoField *f) {
         EditFontFamilyDlg dlg;
         dlg.choice = 1;
         dlg.field = static_cast<SoSFString *>(f);
         return dlg.DoModal();
     },
     [](QDialog *d) { choose(d, 1460, 2); }, "\"TYPEWRITER\""},
    {"Text style", "S", "style",
     [](SoField *f) {
         EditTextStyleDlg dlg;
         dlg.choice = 3;
         dlg.field = static_cast<SoSFString *>(f);
         return dlg.DoModal();
     },
     [](QDialog *d) { choose(d, 1463, 1); }, "\"BOLDITALIC\""},
    {"Justification", "S", "justify",
     [](SoField *f) {
         EditJustifyDlg dlg;
         // With major choice 0 kept, picking minor choice 3 writes both words, BEGIN and MIDDLE.
         dlg.majorChoice = 0;
         dlg.minorChoice = 2;
         dlg.field = static_cast<SoMFString *>(f);
         return dlg.DoModal();
     },
     [](QDialog *d) { choose(d, 1462, 3); }, "[\"BEGIN\", \"MIDDLE\"]"},
    {"Navigation type", "N", "type",
     [](SoField *f) {
         EditNavTypeDlg dlg;
         dlg.choice = 3;
         const int r = dlg.DoModal();
         // As for the strings above, the dialog returns a choice, and its keyword is written here
         // after OK.
         if (r == IdOk)
             static_cast<SoMFString *>(f)->set1Value(
                 0, EditNavTypeDlg::NavWord(dlg.choice).toLatin1().constData());
         return r;
     },
     [](QDialog *d) { choose(d, 1510, 0); }, "\"EXAMINE\"", false},
    {"Rotation", "T", "rotation",
     [](SoField *f) {
         RotationDlg dlg;
         dlg.field = f;
         dlg.x = 0;
         dlg.y = 1;
         dlg.z = 0;
         dlg.angle = 0.5f;
         return dlg.DoModal();
     },
     [](QDialog *d) {
         // The angle has to be linked before the slider moves, or the move changes nothing.
         // Position 50 then means 90 degrees and replaces the 0.5 radians the dialog began with.
         click(d, 3404);
         control<QSlider>(d, 10150)->setValue(50);
     },
     "0 1 0 1.5707964"},   // the float nearest pi/2
    {"Vector2 element", "TC", "point",
     [](SoField *f) {
         Vec2fDlg dlg;
         dlg.field = f;
         // With multiple set, the dialog works on the point at index. Just the x of the second
         // point changes, from 1 to 0.5.
         dlg.multiple = true;
         dlg.index = 1;
         dlg.x = 1;
         dlg.y = 1;
         return dlg.DoModal();
     },
     [](QDialog *d) { type(d, 3413, "0.5"); }, "[0 0, 0.5 1]"},
    {"Vector3", "T", "translation",
     [](SoField *f) {
         Vec3fDlg dlg;
         dlg.field = f;
         dlg.x = 1;
         dlg.y = 2;
         dlg.z = 3;
         return dlg.DoModal();
     },
     [](QDialog *d) {
         // The increment comes first because the slider counts in it: with x linked, 30 steps of
         // 0.1 take x from 1 to 4.
         type(d, 3411, "0.1");
         click(d, 1442);
         control<QSlider>(d, 1441)->setValue(30);
     },
     "4 2 3"},
    {"Colour", "F", "color",
     [](SoField *f) {
         auto *sf = static_cast<SoSFColor *>(f);
         SoMfcColorEditor editor(nullptr, QStringLiteral("Edit Color"), sf->getValue());
         // The editor is given the node that owns the field as well, found by the name it has in
         // the world.
         editor.Attach(sf, SoNode::getByName("F"));
         return editor.DoModal();
     },
     [](QDialog *d) {
         auto *editor = static_cast<SoMfcColorEditor *>(d);
         // The display mode is set first, and row 0 then drives red. Position 100 means 1.0, while
         // green and blue keep 0.4 and 0.6.
         editor->OnDisplayMode(1031);
         editor->row(0)->OnHScroll(100);
         // Lets queued events run, so the new colour is in the field before the test reads it with
         // the editor still open.
         QCoreApplication::processEvents();
     },
     "1 0.4 0.6"},
    {"Colour element", "C", "color",
     [](SoField *f) {
         auto *mf = static_cast<SoMFColor *>(f);
         SoMfcColorEditor editor(nullptr, QStringLiteral("Edit Color"), (*mf)[1]);
         // Attached to element 1, the editor must leave the first colour alone. Position 50 on row
         // 2 turns blue into 0.5.
         editor.Attach(mf, 1, SoNode::getByName("C"));
         return editor.DoModal();
     },
     [](QDialog *d) {
         auto *editor = static_cast<SoMfcColorEditor *>(d);
         editor->OnDisplayMode(1031);
         editor->row(2)->OnHScroll(50);
         QCoreApplication::processEvents();
     },
     "[1 0 0, 0 1 0.5]"},
    {"List of colours", "C", "color",
     [](SoField *f) {
         EditMFFieldDlg dlg;
         dlg.field = static_cast<SoMField *>(f);
         // One click on Add appends black, the default colour, to the two already there.
         return dlg.DoModal();
     },
     [](QDialog *d) { click(d, 1540); }, "[1 0 0, 0 1 0, 0 0 0]"},
    {"List of floats", "N", "avatarSize",
     [](SoField *f) {
         EditMFFieldDlg dlg;
         dlg.field = static_cast<SoMField *>(f);
         dlg.selectedIndex = 1;
         return dlg.DoModal();
     },
     [](QDialog *d) {
         // Insert puts a 0 before the middle number. The first Delete removes that 0 and leaves
         // the selection on the middle number, which the second Delete then removes.
         click(d, 1541);
         click(d, 1542);
         click(d, 1542);
     },
     "[0.25, 0.75]"},
};
}  // namespace

// The base class reads the world, finds fields by node and field name and gives their values as
// text.
class ValueDialogs : public WorldTest {};

TEST_F(ValueDialogs, FieldKeepsTheValueOnOkAndGetsItsOldOneBackOnCancel)
{
    RecordingUi ui;
    // A world and a recorder serve the whole table, so each row depends on the one before having
    // left its field as it was.
    for (const Case &c : kCases) {
        SoField *f = field(c.node, c.field);
        ASSERT_NE(f, nullptr) << c.name;
        const std::string before = text(f);
        // Cancel comes first and OK second, both from the same starting value.
        for (bool ok : {false, true}) {
            std::string during;
            ui.modalHandler = [&](QDialog *d) {
                c.drive(d);
                // Read before the dialog closes, this shows whether the field follows while the
                // user is still at work.
                during = text(f);
                ok ? d->accept() : d->reject();
            };
            // What the field items do around the dialog: keep the old text and
            // set it back unless the result is OK.
            const int result = c.open(f);
            if (result != IdOk)
                f->set(before.c_str());
            EXPECT_EQ(result, ok ? IdOk : IdCancel) << c.name;
            // The dialogs marked as not live must leave the field untouched until they have
            // closed.
            EXPECT_EQ(during, c.live ? normal(f, c.afterOk) : before) << c.name;
            EXPECT_EQ(text(f), ok ? normal(f, c.afterOk) : before) << c.name << (ok ? " OK" : " Cancel");
            // After OK the field holds the new value, and this sets the old one back for the next
            // row that uses it.
            f->set(before.c_str());
        }
    }
    // The values in the table are all acceptable to their dialogs, so a message here means that a
    // valid input was refused.
    EXPECT_TRUE(ui.messages.isEmpty());
}
