// The Script Editor and the Edit Script dialog driven without running them,
// and the Script item's Edit on a built tree.

#include "tests/tree/TreeFixture.h"
#include "tests/tree/InterfaceEditorDriving.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include <Inventor/SoDB.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFFloat.h>
#include <Inventor/fields/SoSFVec3f.h>

#include "core/MwDataLink.h"
#include "core/MwRoute.h"
#include "core/MwRuntime.h"
#include "core/MwScript.h"
#include "dialogs/OwnerDrawListCtrl.h"
#include "platform/DirectoryStack.h"
#include "platform/Ui.h"
#include "tests/support/ui/RecordingUi.h"
#include "tests/support/QbTest.h"
#include "dialogs/EditScriptDlg.h"
#include "tree/LeafItems.h"
#include "dialogs/ScriptEditorDlg.h"

namespace {

// Reads the four cells as the list shows them, in the order kind, data type, name and default
// value, so a test can tell the displayed row from what stands in dlg.entries.
QStringList row(const OwnerDrawListCtrl *view, int r)
{
    QStringList cells;
    for (int c = 0; c < 4; c++)
        cells << view->GetItemText(r, c);
    return cells;
}

// The tests of the dialogs alone use this class directly; ScriptItemTest builds on it for those
// that need a Script in a loaded world.
class ScriptEditorTest : public TreeTest {
protected:
    RecordingUi ui;
    ScriptedEditors editors;
};

TEST_F(ScriptEditorTest, KindAndDataTypeSetTheDefaultValue)
{
    ScriptEditorDlg dlg(nullptr);
    dlg.OnInitDialog();
    // Nothing chosen yet in an empty editor.
    EXPECT_EQ(dlg.KindBox()->currentIndex(), -1);
    EXPECT_EQ(dlg.DefaultValueLabel()->text(), " ");
    EXPECT_FALSE(dlg.SetDefaultButton()->isEnabled());

    chooseEntry(dlg.KindBox(), "field");
    // Whether a value can be set does not follow from the text being empty: an SFString shows an
    // empty text and can be set, while the single space goes with a disabled button.
    struct Case {
        const char *kind, *type, *shown;
        bool settable;
    } cases[] = {
        {"field", "SFVec3f", "1 1 1", true},     {"field", "MFVec2f", "1 1", true},
        {"exposedField", "SFBool", "TRUE", true}, {"field", "SFRotation", "0 0 1 0", true},
        {"field", "SFString", "", true},          {"field", "SFTime", "0", true},
        {"field", "SFNode", " ", false},          {"exposedField", "SFImage", " ", false},
        {"eventIn", "SFVec3f", " ", false},       {"eventOut", "SFFloat", " ", false},
    };
    // The same dialog is used for all rows, so each case starts from what the one before it left
    // in the controls, with or without a value.
    for (const Case &c : cases) {
        chooseEntry(dlg.KindBox(), c.kind);
        chooseEntry(dlg.DataTypeBox(), c.type);
        EXPECT_EQ(dlg.DefaultValueLabel()->text(), c.shown) << c.kind << " " << c.type;
        EXPECT_EQ(dlg.SetDefaultButton()->isEnabled(), c.settable) << c.kind << " " << c.type;
    }
    // Kind eventIn after a valued type: whatever the type, no value.
    chooseEntry(dlg.KindBox(), "field");
    chooseEntry(dlg.DataTypeBox(), "SFColor");
    EXPECT_EQ(dlg.DefaultValueLabel()->text(), "0 0 0");
    // The loop above chose a type after each kind. Here the kind alone changes, so its handler has
    // to clear the value and disable the button without help from the type's.
    chooseEntry(dlg.KindBox(), "eventIn");
    EXPECT_EQ(dlg.DefaultValueLabel()->text(), " ");
    EXPECT_FALSE(dlg.SetDefaultButton()->isEnabled());
}

TEST_F(ScriptEditorTest, SetDefaultValueRunsTheTypesDialog)
{
    ScriptEditorDlg dlg(nullptr);
    dlg.OnInitDialog();
    chooseEntry(dlg.KindBox(), "field");
    chooseEntry(dlg.DataTypeBox(), "SFVec3f");

    // Cancel keeps the value.
    editors.answer = false;
    // The hook serves both clicks below and writes 5 5 5 each time, so the different outcomes come
    // from the answer alone.
    editors.whileOpen = [](FieldEditRequest &r) { static_cast<SoSFVec3f *>(r.field)->setValue(5, 5, 5); };
    dlg.SetDefaultButton()->click();
    ASSERT_EQ(editors.requests.size(), 1u);
    EXPECT_EQ(editors.requests[0].kind, FieldEditRequest::Vec3f);
    // The request recorded the value the dialog opened with, which is 1, and not the 5 that the
    // hook wrote afterwards.
    EXPECT_EQ(editors.requests[0].values[0], 1.0f);
    EXPECT_EQ(dlg.DefaultValueLabel()->text(), "1 1 1");

    // OK takes what the dialog left in the field.
    editors.answer = true;
    dlg.SetDefaultButton()->click();
    EXPECT_EQ(dlg.DefaultValueLabel()->text(), "5 5 5");

    // A float with the number dialog's settings.
    chooseEntry(dlg.DataTypeBox(), "SFFloat");
    editors.whileOpen = [](FieldEditRequest &r) { static_cast<SoSFFloat *>(r.field)->setValue(2.5f); };
    dlg.SetDefaultButton()->click();
    // This refers to an element of requests, and a further request may move the elements, so it is
    // read before the next click.
    const FieldEditRequest &number = editors.requests.back();
    EXPECT_EQ(number.kind, FieldEditRequest::Number);
    EXPECT_EQ(number.title, "Edit SFFloat");
    EXPECT_EQ(number.min, -1e9);
    EXPECT_EQ(number.max, 1e9);
    // The label shows the shortest text for 2.5, without trailing zeros.
    EXPECT_EQ(dlg.DefaultValueLabel()->text(), "2.5");

    // A string is shown as VRML writes it.
    chooseEntry(dlg.DataTypeBox(), "SFString");
    editors.whileOpen = [](FieldEditRequest &r) { r.text = QStringLiteral("hello"); };
    dlg.SetDefaultButton()->click();
    EXPECT_EQ(dlg.DefaultValueLabel()->text(), "\"hello\"");

    // Node types have no dialog.
    const size_t before = editors.requests.size();
    chooseEntry(dlg.DataTypeBox(), "MFNode");
    // The slot is called directly because clicking a disabled button does nothing in Qt, and the
    // button is disabled for node types. The slot itself has to turn the type away.
    dlg.OnSetDefaultValue();
    EXPECT_EQ(editors.requests.size(), before);
}

TEST_F(ScriptEditorTest, ApplyRewritesOrAppendsAndRemoveSelectsTheRowAbove)
{
    ScriptEditorDlg dlg(nullptr);
    // The entries are given before OnInitDialog, which fills the list from them and selects row 0.
    dlg.entries = {{KindEventIn, TypeSFFloatEntry, "set_x", " "}, {KindField, TypeSFFloatEntry, "x", "1"}};
    dlg.OnInitDialog();
    OwnerDrawListCtrl *view = dlg.EntryView();
    ASSERT_EQ(view->GetItemCount(), 2);
    EXPECT_EQ(row(view, 0), (QStringList{"eventIn", "SFFloat", "set_x", " "}));
    EXPECT_EQ(view->GetSelectedItem(), 0);
    EXPECT_EQ(dlg.NameEdit()->text(), "set_x");

    // The same name rewrites its row.
    applyEntry(dlg, "field", "SFInt32", "x");
    EXPECT_EQ(view->GetItemCount(), 2);
    // The default value changed along with the type: the 1 of the SFFloat gave way to 0, the start
    // value of SFInt32. The row was found by its name, since row 0 was the selected one.
    EXPECT_EQ(row(view, 1), (QStringList{"field", "SFInt32", "x", "0"}));
    EXPECT_EQ(dlg.entries[1].dataType, int(TypeSFInt32Entry));
    // A new name appends one; the next entry starts without a value.
    applyEntry(dlg, "eventOut", "SFBool", "done");
    EXPECT_EQ(view->GetItemCount(), 3);
    EXPECT_EQ(row(view, 2), (QStringList{"eventOut", "SFBool", "done", " "}));
    EXPECT_EQ(dlg.defaultValue, " ");

    // Empty and unreadable names add nothing; an unreadable one says why.
    applyEntry(dlg, "field", "SFFloat", "");
    EXPECT_TRUE(ui.messages.isEmpty());
    // The names fail by a space, a leading digit, a dot and a keyword. Messages pile up over the
    // loop, so the latest is the one compared.
    for (const char *bad : {"two words", "1st", "a.b", "ROUTE"}) {
        applyEntry(dlg, "field", "SFFloat", bad);
        ASSERT_FALSE(ui.messages.isEmpty()) << bad;
        EXPECT_TRUE(ui.messages.back().text.startsWith(QStringLiteral("\"%1\" is not a valid field name").arg(bad)));
    }
    EXPECT_EQ(view->GetItemCount(), 3);

    // Removing the last row selects the one above; without a selection
    // nothing goes.
    view->SelectItem(2);
    dlg.RemoveButton()->click();
    // Three rows were left by the steps above and row 2 goes, so the selection moves to row 1.
    EXPECT_EQ(view->GetItemCount(), 2);
    EXPECT_EQ(view->GetSelectedItem(), 1);
    // Row 0 has no row above it, so the selection stays at 0 and now stands on x, which moved up
    // from row 1.
    view->SelectItem(0);
    dlg.OnRemove();
    EXPECT_EQ(view->GetSelectedItem(), 0);
    EXPECT_EQ(dlg.entries.size(), 1u);
    EXPECT_EQ(dlg.entries[0].name, "x");
    // The selection left by the removal before is enough; no row has to be selected again.
    dlg.OnRemove();
    EXPECT_EQ(view->GetItemCount(), 0);
    EXPECT_TRUE(dlg.entries.empty());
    // Removing from the empty list has nothing to act on and must simply return.
    dlg.OnRemove();

    // Clicking a row shows its entry.
    applyEntry(dlg, "field", "SFVec3f", "size");
    applyEntry(dlg, "eventIn", "SFTime", "touched");
    view->SelectItem(0);
    // Until this call the controls hold the entry applied last, "touched". The slot works on the
    // selected row, so the selection comes first.
    dlg.OnClickEntry();
    EXPECT_EQ(dlg.KindBox()->currentText(), "field");
    EXPECT_EQ(dlg.DataTypeBox()->currentText(), "SFVec3f");
    EXPECT_EQ(dlg.NameEdit()->text(), "size");
    EXPECT_EQ(dlg.DefaultValueLabel()->text(), "1 1 1");
    EXPECT_TRUE(dlg.SetDefaultButton()->isEnabled());
}

TEST_F(ScriptEditorTest, UrlTextScriptDialogAndBrowse)
{
    ScriptEditorDlg dlg(nullptr);
    dlg.urlText = QStringLiteral("vrmlscript:\n\tfunction f() {\n\t\tx = 1;\n\t}\n");
    dlg.OnInitDialog();
    // Each tab is shown as four spaces, so the line with one tab is indented by 4 and the line
    // with two by 8.
    EXPECT_EQ(dlg.UrlBox()->toPlainText(), "vrmlscript:\n    function f() {\n        x = 1;\n    }\n");

    // Edit Script: OK takes its text, Cancel keeps the old one.
    ui.modalHandler = [](QDialog *d) {
        auto *edit = static_cast<EditScriptDlg *>(d);
        EXPECT_EQ(edit->objectName(), "409");
        edit->ScriptBox()->setPlainText(QStringLiteral("vrmlscript: function g() { }"));
        pressOk(edit);
    };
    // The button is found by its object name; its click opens the modal dialog and returns when
    // the handler is through, so the result can be read at once.
    dlg.findChild<QPushButton *>(QStringLiteral("1526"))->click();
    EXPECT_EQ(dlg.urlText, "vrmlscript: function g() { }");
    EXPECT_EQ(dlg.UrlBox()->toPlainText(), dlg.urlText);
    // The handler changes the text before it rejects, so the old url stays only if the dialog's
    // text is dropped on Cancel.
    ui.modalHandler = [](QDialog *d) {
        static_cast<EditScriptDlg *>(d)->ScriptBox()->setPlainText(QStringLiteral("lost"));
        d->reject();
    };
    dlg.OnEditScriptText();
    EXPECT_EQ(dlg.urlText, "vrmlscript: function g() { }");

    // Browse: the file relative to the current folder.
    const QString folder = CurrentFolder::get();
    // The current folder is shared state outside the dialog, so the former one was saved and is
    // put back at the end of the test.
    CurrentFolder::set(QStringLiteral("/worlds"));
    // The answers are used up in order: the first Browse gets a file, the second an empty name,
    // which counts as Cancel.
    ui.fileAnswers = {QStringLiteral("/worlds/scripts/move.js"), QString()};
    dlg.findChild<QPushButton *>(QStringLiteral("1527"))->click();
    // Taking the current folder /worlds off /worlds/scripts/move.js leaves scripts/move.js, which
    // is what goes into the url.
    EXPECT_EQ(dlg.UrlBox()->toPlainText(), "scripts/move.js");
    EXPECT_EQ(dlg.urlText, "scripts/move.js");
    ASSERT_EQ(ui.fileDialogs.size(), 1);
    const FileDialogRequest &request = ui.fileDialogs[0];
    EXPECT_TRUE(request.fileMustExist);
    ASSERT_EQ(request.filters.size(), 2);
    EXPECT_EQ(request.filters[0].name, "JavaScript Files (*.js)");
    EXPECT_EQ(request.filters[0].pattern, "*.js");
    EXPECT_EQ(request.filters[1].name, "VRML Script Files (*.vs)");
    EXPECT_EQ(request.filters[1].pattern, "*.vs");
    // Cancel leaves the url and the current folder as they were.
    dlg.OnBrowse();
    EXPECT_EQ(dlg.urlText, "scripts/move.js");
    EXPECT_EQ(CurrentFolder::get(), "/worlds");
    CurrentFolder::set(folder);
}

TEST_F(ScriptEditorTest, EditScriptKeepsItsControlsBelowTheSmallestClientArea)
{
    EditScriptDlg dlg(nullptr);
    dlg.text = QStringLiteral("vrmlscript:\n\tfunction f() { }");
    dlg.OnInitDialog();
    dlg.show();
    // This size is well above the minimum, so that shrinking to the minimum gives a visible
    // difference in both width and height.
    dlg.resize(500, 400);
    // The resize reaches the box through events, so they are processed before its geometry is
    // read.
    QApplication::processEvents();
    const QRect wide = dlg.ScriptBox()->geometry();
    // The box follows the dialog ...
    dlg.resize(dlg.minimumSize());
    QApplication::processEvents();
    const QRect smallest = dlg.ScriptBox()->geometry();
    EXPECT_LT(smallest.width(), wide.width());
    EXPECT_LT(smallest.height(), wide.height());
    EXPECT_GE(dlg.minimumWidth(), EditScriptDlg::kMinimumClient);
    EXPECT_GE(dlg.minimumHeight(), EditScriptDlg::kMinimumClient);
    // ... but below a client area of 100 by 100 nothing moves.
    dlg.resize(60, 60);
    QApplication::processEvents();
    // Qt holds a resize to the minimum size, so asking for 60 by 60 leaves the dialog at its
    // minimum and the box where it was.
    EXPECT_EQ(dlg.size(), dlg.minimumSize());
    EXPECT_EQ(dlg.ScriptBox()->geometry(), smallest);
    pressOk(&dlg);
    // The tab comes back as a tab, whereas the url box of the Script Editor shows four spaces in
    // its place.
    EXPECT_EQ(dlg.text, "vrmlscript:\n\tfunction f() { }");
}

// --- the Script item -------------------------------------------------------------------------

const char *kScriptWorld =
    "DEF S ScalarInterpolator { key [ 0 1 ] keyValue [ 0 10 ] }"
    " DEF Sc Script { eventIn SFFloat set_x field SFFloat x 1 eventOut SFFloat x_changed"
    " url [ \"vrmlscript: function set_x(v) { x_changed = v; }\" \"second.js\" ] }"
    " ROUTE S.value_changed TO Sc.set_x";

TEST_F(ScriptEditorTest, TabIndentsTheScriptTextAndCtrlTabLeavesIt)
{
    EditScriptDlg dlg(nullptr);
    dlg.text = QStringLiteral("vrmlscript:\nfunction f() { }");
    dlg.OnInitDialog();
    dlg.show();
    QPlainTextEdit *box = dlg.ScriptBox();
    QTextCursor at = box->textCursor();
    // The cursor goes to the start of the text and then one line down, which puts it before
    // "function", where the tab is to appear.
    at.movePosition(QTextCursor::Start);
    at.movePosition(QTextCursor::Down);
    box->setTextCursor(at);
    // The key event carries the tab character as its text too, as a real key press does.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    QApplication::sendEvent(box, &tab);
    EXPECT_EQ(box->toPlainText(), "vrmlscript:\n\tfunction f() { }");
    // Ctrl+Tab leaves the box for OK.
    QKeyEvent ctrlTab(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier, QStringLiteral("\t"));
    QApplication::sendEvent(box, &ctrlTab);
    EXPECT_EQ(box->toPlainText(), "vrmlscript:\n\tfunction f() { }");
    // The unchanged text shows that no tab went in, and the accepted event that the key was dealt
    // with and not passed over.
    EXPECT_TRUE(ctrlTab.isAccepted());
    pressOk(&dlg);
    EXPECT_EQ(dlg.text, "vrmlscript:\n\tfunction f() { }");
}

// Adds lookups for the Script and its route. They search anew on each call, so they also find the
// right objects after an Edit that rebuilt the items.
class ScriptItemTest : public ScriptEditorTest {
protected:
    ScriptItem *scriptItem() { return dynamic_cast<ScriptItem *>(find(QStringLiteral("Sc"))); }
    // Needs a loaded world with a Script named Sc, since the item found is used without a check.
    MwScript *script() { return static_cast<MwScript *>(scriptItem()->GetNode()); }
    // Holds for kScriptWorld, where the ROUTE is child 2 behind S and Sc.
    MwRoute *route() { return static_cast<MwRoute *>(at({2})->GetNode()); }
};

TEST_F(ScriptItemTest, EditorListsTheDeclaredEntries)
{
    load(kScriptWorld);
    ASSERT_NE(scriptItem(), nullptr);
    // Copies are taken inside the handler because the dialog is at hand only while Edit runs.
    std::vector<ScriptFieldEntry> shown;
    QString url;
    ui.modalHandler = [&](QDialog *d) {
        auto *dlg = static_cast<ScriptEditorDlg *>(d);
        shown = dlg->entries;
        url = dlg->UrlBox()->toPlainText();
        EXPECT_EQ(dlg->KindBox()->currentText(), "eventIn");
        EXPECT_EQ(dlg->DefaultValueLabel()->text(), " ");
        d->reject();
    };
    EXPECT_EQ(scriptItem()->Edit(), 0);
    ASSERT_EQ(shown.size(), 3u);
    // Read beside kScriptWorld: set_x is an eventIn with kind 0, x a field with kind 3 and
    // x_changed an eventOut with kind 1, and all three are SFFloat with type 10. Only the field
    // has a value; the events carry the single space.
    struct Want {
        int kind, type;
        const char *name, *value;
    } want[] = {{0, 10, "set_x", " "}, {3, 10, "x", "1"}, {1, 10, "x_changed", " "}};
    for (size_t i = 0; i < 3; i++) {
        EXPECT_EQ(shown[i].kind, want[i].kind) << i;
        EXPECT_EQ(shown[i].dataType, want[i].type) << i;
        EXPECT_EQ(shown[i].name, want[i].name) << i;
        EXPECT_EQ(shown[i].defaultValue, want[i].value) << i;
    }
    // Each url value on a line of its own.
    EXPECT_EQ(url, "vrmlscript: function set_x(v) { x_changed = v; }\nsecond.js\n");
}

TEST_F(ScriptItemTest, CancelLeavesTheNodeAsItWas)
{
    load(kScriptWorld);
    // The field's address is kept, so the check after Cancel shows that the same field is still
    // there and not an equal one made anew.
    SoField *x = script()->getField("x");
    const size_t entries = script()->entries.size();
    const QStringList items = labels(scriptItem());
    ui.modalHandler = [](QDialog *d) {
        auto *dlg = static_cast<ScriptEditorDlg *>(d);
        applyEntry(*dlg, "field", "SFVec3f", "size");
        dlg->DirectOutputBox()->setChecked(true);
        d->reject();
    };
    EXPECT_EQ(scriptItem()->Edit(), 0);
    EXPECT_EQ(script()->getField("x"), x);
    EXPECT_EQ(script()->getField("size"), nullptr);
    EXPECT_EQ(script()->entries.size(), entries);
    EXPECT_FALSE(script()->directOutput.getValue());
    // The url still has its two values; OK would have joined them into one.
    EXPECT_EQ(script()->url.getNum(), 2);
    EXPECT_EQ(labels(scriptItem()), items);
    EXPECT_FALSE(host.modified);
}

TEST_F(ScriptItemTest, OkRebuildsTheInterfaceAndKeepsTheRoutes)
{
    load(kScriptWorld);
    ASSERT_EQ(route()->getToNode(), script());
    ui.modalHandler = [](QDialog *d) { pressOk(static_cast<QDialog *>(d)); };
    EXPECT_EQ(scriptItem()->Edit(), 0);
    EXPECT_TRUE(host.modified);
    // The fields every Script has come first, then the declared ones. The events set_x and
    // x_changed get no item.
    EXPECT_EQ(labels(scriptItem()), (QStringList{"url", "directOutput", "mustEvaluate", "x"}));
    EXPECT_EQ(control.childTexts(scriptItem()->treeHandle), labels(scriptItem()));
    // The url is one text now, each former value followed by a line feed.
    ASSERT_EQ(script()->url.getNum(), 1);
    EXPECT_EQ(std::string(script()->url[0].getString()),
              "vrmlscript: function set_x(v) { x_changed = v; }\nsecond.js\n");
    // Fetched after Edit, since OK rebuilds the interface and a field pointer from before may no
    // longer hold.
    auto *x = static_cast<SoSFFloat *>(script()->getField("x"));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->getValue(), 1.0f);

    // The route reaches the new set_x.
    SoField *setX = script()->getField("set_x");
    ASSERT_NE(setX, nullptr);
    EXPECT_EQ(route()->getToNode(), script());
    EXPECT_EQ(route()->getToField(), setX);
    // The connection is recorded in two places, in the route and in the node's entry for the
    // field, and both have to refer to the new set_x.
    MwFieldLink *entry = MwRuntime::getDataLink(script())->findLinkByField(setX);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->incoming().getNum(), 1);
    // In test mode it carries the interpolator's value.
    SoField *fraction = at({0})->GetNode()->getField("set_fraction");
    ASSERT_NE(fraction, nullptr);
    // A global field is shared by everything that uses the database, so the test sets it back to
    // FALSE when it is done.
    auto *testMode = static_cast<SoSFBool *>(SoDB::getGlobalField("MwTestMode"));
    testMode->setValue(TRUE);
    // Pending sensors are run here so that the switch to test mode takes effect before the
    // fraction is sent.
    qbtest::drainSensors();
    // The keys 0 and 1 go with the values 0 and 10, so a fraction of 0.5 gives 5, which the route
    // carries to set_x.
    static_cast<SoSFFloat *>(fraction)->setValue(0.5f);
    qbtest::drainSensors();
    EXPECT_FLOAT_EQ(static_cast<SoSFFloat *>(setX)->getValue(), 5.0f);
    testMode->setValue(FALSE);
    qbtest::drainSensors();
}

TEST_F(ScriptItemTest, OkAppliesNewEntriesUrlAndFlags)
{
    load(kScriptWorld);
    ui.modalHandler = [](QDialog *d) {
        auto *dlg = static_cast<ScriptEditorDlg *>(d);
        applyEntry(*dlg, "exposedField", "SFVec3f", "size");
        // x leaves the interface.
        dlg->EntryView()->SelectItem(1);
        // The rows are set_x, x and x_changed, with size appended behind them, so row 1 is still
        // x.
        dlg->OnRemove();
        // The text has CR LF line ends; the node is expected to hold plain line feeds.
        dlg->urlText = QStringLiteral("vrmlscript:\r\nfunction set_x(v) { }\r\n");
        dlg->DirectOutputBox()->setChecked(true);
        dlg->MustEvaluateBox()->setChecked(true);
        pressOk(dlg);
    };
    EXPECT_EQ(scriptItem()->Edit(), 0);
    EXPECT_EQ(script()->getField("x"), nullptr);
    auto *size = dynamic_cast<SoSFVec3f *>(script()->getField("size"));
    ASSERT_NE(size, nullptr);
    // No default was set for size, so it takes the Script Editor's start value for the type, 1 1
    // 1.
    EXPECT_EQ(size->getValue(), SbVec3f(1, 1, 1));
    EXPECT_EQ(labels(scriptItem()), (QStringList{"url", "directOutput", "mustEvaluate", "size"}));
    EXPECT_EQ(std::string(script()->url[0].getString()), "vrmlscript:\nfunction set_x(v) { }\n");
    EXPECT_TRUE(script()->directOutput.getValue());
    EXPECT_TRUE(script()->mustEvaluate.getValue());
    // Written as declared.
    const std::string text = qbtest::write(script());
    EXPECT_NE(text.find("SFVec3f size 1 1 1"), std::string::npos) << text;
    // The blanks around x are needed because the names set_x and x_changed, which stay, contain
    // the letter too.
    EXPECT_EQ(text.find(" x "), std::string::npos) << text;
}

TEST_F(ScriptItemTest, ScriptTextIsWrittenAsOtherBrowsersRunIt)
{
    load("DEF Sc Script { }");
    // A new Script's empty url gives an empty text, and OK on it leaves the
    // url as a new Script has it: nothing is written.
    QString shown;
    // The text is carried out through a reference, which is valid because the handler runs inside
    // the Edit below; the next handler replaces this one.
    ui.modalHandler = [&shown](QDialog *d) {
        auto *dlg = static_cast<ScriptEditorDlg *>(d);
        shown = dlg->urlText;
        pressOk(dlg);
    };
    EXPECT_EQ(scriptItem()->Edit(), 0);
    EXPECT_TRUE(shown.isEmpty()) << shown.toStdString();
    std::string text = qbtest::write(script());
    EXPECT_EQ(text.find("url"), std::string::npos) << text;

    // Text with blank lines before the protocol: they go, the script's own
    // lines stay.
    ui.modalHandler = [](QDialog *d) {
        auto *dlg = static_cast<ScriptEditorDlg *>(d);
        // Two blank lines come first, one empty and one of two spaces. The four spaces before x =
        // v belong to the script and must stay.
        dlg->urlText = QStringLiteral("\n  \nvrmlscript:\nfunction f(v) {\n    x = v;\n}\n");
        pressOk(dlg);
    };
    EXPECT_EQ(scriptItem()->Edit(), 0);
    ASSERT_EQ(script()->url.getNum(), 1);
    EXPECT_EQ(std::string(script()->url[0].getString()), "vrmlscript:\nfunction f(v) {\n    x = v;\n}\n");
    text = qbtest::write(script());
    // The line breaks are written as they are between the quotes and not as escape sequences.
    EXPECT_NE(text.find("url \"vrmlscript:\nfunction f(v) {\n    x = v;\n}\n\""), std::string::npos) << text;
}

}  // namespace
