// The Prototype Editor and the PROTO item's Edit on a built tree.

#include "tests/tree/TreeFixture.h"
#include "tests/tree/InterfaceEditorDriving.h"

#include <functional>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include <Inventor/fields/SoSFColor.h>
#include <Inventor/fields/SoSFFloat.h>
#include <Inventor/fields/SoSFVec3f.h>

#include <algorithm>

#include "core/MwDataLink.h"
#include "core/MwProto.h"
#include "core/MwProtoInstance.h"
#include "core/MwRuntime.h"
#include "dialogs/OwnerDrawListCtrl.h"
#include "dialogs/PrototypeEditorDlg.h"
#include "platform/Ui.h"
#include "tests/support/ui/RecordingUi.h"
#include "tests/support/QbTest.h"
#include "tree/ProtoItems.h"

namespace {

// Counts occurrences of the pointer instead of just looking for it, so a proto entered twice gives
// 2 and fails a test that expects 1.
int tableCount(const MwProto *proto)
{
    return int(std::count(MwProto::protoTable.begin(), MwProto::protoTable.end(), proto));
}

// Tests reach the editor in two ways. Some build a PrototypeEditorDlg without a parent, call
// OnInitDialog themselves and click its controls, which shows what the dialog does to its own
// entries. The others call Edit on a tree item and put the user's steps into ui.modalHandler,
// which is given the dialog while Edit is under way; they then check the proto, its instances and
// the tree items.
class ProtoEditorTest : public TreeTest {
protected:
    // Yields null when the item found is of another class, and a null from find passes through the
    // cast unchanged.
    PrototypeItem *protoItem(const char *name) { return dynamic_cast<PrototypeItem *>(find(QLatin1String(name))); }
    // A new empty PROTO at the end of the world, as the Insert PROTO command makes it.
    PrototypeItem *newProto()
    {
        auto *item = new PrototypeItem(true);
        // The index equals the number of children, so the item goes behind the last one; under a
        // root with one child that is index 1.
        view->root()->InsertChildItem(item, int(view->root()->children.size()));
        return item;
    }
    // Leaves out, without a word, an instance that has no data link or whose link leads to another
    // kind of item. A caller that needs them all has to check the size of the result; the order is
    // that of proto->instances.
    std::vector<ProtoInstanceItem *> instanceItems(MwProto *proto)
    {
        std::vector<ProtoInstanceItem *> out;
        for (MwProtoInstance *inst : proto->instances)
            if (MwDataLink *link = MwRuntime::getDataLink(inst))
                if (auto *item = dynamic_cast<ProtoInstanceItem *>(static_cast<TreeItem *>(link->treeItem)))
                    out.push_back(item);
        return out;
    }
    // A field of type SFString, its default value given with Set Default Value.
    void stringFieldWithDefault(PrototypeEditorDlg &dlg, const QString &value)
    {
        chooseEntry(dlg.KindBox(), "field");
        chooseEntry(dlg.DataTypeBox(), "SFString");
        // The hook stays in place after this method returns and runs again on later clicks of the
        // button until a test replaces it. It therefore holds the value by copy, since the
        // parameter is only a reference.
        editors.whileOpen = [value](FieldEditRequest &r) { r.text = value; };
        dlg.SetDefaultButton()->click();
    }
    // Messages pile up here over a test, so a test that counts them per step clears the list
    // first.
    RecordingUi ui;
    // Records each request, lets whileOpen act on it and then answers OK or Cancel as answer says.
    // Both settings last until a test changes them.
    ScriptedEditors editors;
};

TEST_F(ProtoEditorTest, EmptyProtoShowsTheFirstKindAndType)
{
    load("Group { }");
    PrototypeItem *item = newProto();
    EXPECT_EQ(item->label, "Prototype");
    // The expectations stand inside the handler, so without this flag the test would also pass if
    // Edit opened no dialog.
    bool shown = false;
    ui.modalHandler = [&](QDialog *d) {
        auto *dlg = static_cast<PrototypeEditorDlg *>(d);
        EXPECT_EQ(dlg->objectName(), "20018");
        EXPECT_EQ(dlg->EntryView()->GetItemCount(), 0);
        EXPECT_EQ(dlg->KindBox()->currentText(), "eventIn");
        EXPECT_EQ(dlg->DataTypeBox()->currentText(), "MFColor");
        // A single space stands for having no value at all, which keeps it apart from the empty
        // text an SFString starts with.
        EXPECT_EQ(dlg->DefaultValueLabel()->text(), " ");
        EXPECT_FALSE(dlg->SetDefaultButton()->isEnabled());
        EXPECT_EQ(dlg->SetDefaultButton()->text(), "&Set Default Value");
        EXPECT_TRUE(dlg->ProtoNameEdit()->text().isEmpty());
        shown = true;
        d->reject();
    };
    // Edit returns 0 although the handler rejected the dialog, so the return value does not tell
    // whether anything was changed.
    EXPECT_EQ(item->Edit(), 0);
    EXPECT_TRUE(shown);
}

TEST_F(ProtoEditorTest, DefaultValuesAndApplyKeepTheValue)
{
    PrototypeEditorDlg dlg(nullptr);
    dlg.OnInitDialog();
    stringFieldWithDefault(dlg, QStringLiteral("hello"));
    // One click makes one request; the assertion also guards the index used next.
    ASSERT_EQ(editors.requests.size(), 1u);
    EXPECT_EQ(editors.requests[0].kind, FieldEditRequest::String);
    // The five letters come back as seven characters, because the value is kept in VRML syntax
    // with its quotes, in the label as well as in the entry.
    EXPECT_EQ(dlg.DefaultValueLabel()->text(), "\"hello\"");
    dlg.NameEdit()->setText(QStringLiteral("title"));
    dlg.ApplyButton()->click();
    // Unlike the Script Editor, the value stays shown after Apply ...
    EXPECT_EQ(dlg.defaultValue, "\"hello\"");
    // ... but a further new field without Set Default Value starts from its
    // type's start value, not from the field before it.
    dlg.NameEdit()->setText(QStringLiteral("subtitle"));
    dlg.ApplyButton()->click();
    ASSERT_EQ(dlg.entries.size(), 2u);
    EXPECT_EQ(dlg.entries[0].defaultValue, "\"hello\"");
    // The text "hello" was still showing when this entry was applied, so an empty value here
    // proves that Apply does not simply copy what is shown.
    EXPECT_TRUE(dlg.entries[1].defaultValue.isEmpty()) << dlg.entries[1].defaultValue.toStdString();

    // SFVec3f shows its start value, 0 0 0, what a new field of the type
    // takes; the vector dialog, cancelled, keeps it.
    chooseEntry(dlg.DataTypeBox(), "SFVec3f");
    // The Script Editor starts the same type at 1 1 1, so expected values cannot be carried over
    // from one editor's tests to the other's.
    EXPECT_EQ(dlg.DefaultValueLabel()->text(), "0 0 0");
    editors.answer = false;
    // The hook writes 9 9 9 even though the answer will be Cancel. The label stays at 0 0 0 only
    // if the edited field is dropped on Cancel.
    editors.whileOpen = [](FieldEditRequest &r) { static_cast<SoSFVec3f *>(r.field)->setValue(9, 9, 9); };
    dlg.SetDefaultButton()->click();
    EXPECT_EQ(editors.requests.back().kind, FieldEditRequest::Vec3f);
    EXPECT_EQ(dlg.DefaultValueLabel()->text(), "0 0 0");
    // exposedField SFNode has no value.
    chooseEntry(dlg.KindBox(), "exposedField");
    chooseEntry(dlg.DataTypeBox(), "SFNode");
    EXPECT_FALSE(dlg.SetDefaultButton()->isEnabled());
}

// A click on an entry of the list brings its kind, type, name and default
// value back into the controls, to be changed and applied again.
TEST_F(ProtoEditorTest, AClickOnAnEntryShowsItInTheControls)
{
    PrototypeEditorDlg dlg(nullptr);
    dlg.OnInitDialog();
    stringFieldWithDefault(dlg, QStringLiteral("hello"));
    dlg.NameEdit()->setText(QStringLiteral("title"));
    dlg.ApplyButton()->click();
    applyEntry(dlg, "eventIn", "SFFloat", "set_size");
    ASSERT_EQ(dlg.entries.size(), 2u);

    // The clicks below are sent to real positions, and rows have usable rectangles only once the
    // list has been laid out.
    dlg.show();
    OwnerDrawListCtrl *list = dlg.EntryView();
    list->doItemsLayout();   // the list lays its rows out when the event loop runs next
    const struct Case {
        const char *name, *kind, *type, *shown;
    } cases[] = {{"title", "field", "SFString", "\"hello\""}, {"set_size", "eventIn", "SFFloat", " "}};
    // The two entries differ in kind, type, name and value, so a control that a click failed to
    // update would hold text that is wrong for the row.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The index into entries is used as the row number in the list, so the two have to run in
        // the same order. If the name is missing, row stays -1 and the assertion stops the test
        // before that number reaches topLevelItem.
        int row = -1;
        for (size_t i = 0; i < dlg.entries.size(); i++)
            if (dlg.entries[i].name == QLatin1String(c.name))
                row = int(i);
        ASSERT_GE(row, 0);
        // visualItemRect answers in viewport coordinates, and Qt item views take their mouse
        // events on the viewport, so both the position and the receiver of the events are the
        // viewport's.
        const QPoint at = list->visualItemRect(list->topLevelItem(row)).center();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), list->viewport()->mapToGlobal(QPointF(at)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers at once and returns when the event has been handled, so an event on
        // the stack will do and the expectations need no event loop.
        QApplication::sendEvent(list->viewport(), &press);
        // A click takes the release as well as the press. The buttons argument is NoButton here
        // because it tells what is still held down after the event.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), list->viewport()->mapToGlobal(QPointF(at)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &release);
        EXPECT_EQ(dlg.NameEdit()->text(), c.name);
        EXPECT_EQ(dlg.KindBox()->currentText(), c.kind);
        EXPECT_EQ(dlg.DataTypeBox()->currentText(), c.type);
        EXPECT_EQ(dlg.DefaultValueLabel()->text(), c.shown);
    }
}

TEST_F(ProtoEditorTest, AValueMadeForAnotherTypeDoesNotPassToTheNextEntry)
{
    PrototypeEditorDlg dlg(nullptr);
    dlg.OnInitDialog();
    chooseEntry(dlg.KindBox(), "field");
    chooseEntry(dlg.DataTypeBox(), "SFColor");
    // The type check is needed because the hook is still installed for the SFFloat request at the
    // end of the test, where the cast to SoSFColor would be wrong.
    editors.whileOpen = [](FieldEditRequest &r) {
        if (r.field->isOfType(SoSFColor::getClassTypeId()))
            static_cast<SoSFColor *>(r.field)->setValue(1, 1, 1);
    };
    dlg.SetDefaultButton()->click();
    dlg.NameEdit()->setText(QStringLiteral("col"));
    dlg.ApplyButton()->click();
    ASSERT_EQ(dlg.entries.size(), 1u);
    EXPECT_EQ(dlg.entries[0].defaultValue, "1 1 1");
    // The data type changes without its change handler (as a box changed
    // from the keyboard may): the new entry takes its type's start value.
    dlg.DataTypeBox()->setCurrentIndex(dlg.DataTypeBox()->findText(QStringLiteral("SFVec3f")));
    dlg.NameEdit()->setText(QStringLiteral("pos"));
    // The text 1 1 1 made for SFColor would read just as well as an SFVec3f, so a check of its
    // syntax alone could not keep it out of this entry.
    dlg.ApplyButton()->click();
    ASSERT_EQ(dlg.entries.size(), 2u);
    EXPECT_EQ(dlg.entries[1].defaultValue, "0 0 0");
    // Set Default Value on such a type starts from the start value too.
    dlg.DataTypeBox()->setCurrentIndex(dlg.DataTypeBox()->findText(QStringLiteral("SFFloat")));
    // With Cancel as the answer, the label afterwards shows the value the request started from.
    editors.answer = false;
    dlg.SetDefaultButton()->click();
    EXPECT_EQ(dlg.DefaultValueLabel()->text(), "0.0");
}

TEST_F(ProtoEditorTest, NamesTheReaderCouldNotReadAreRefused)
{
    PrototypeEditorDlg dlg(nullptr);
    // Set before OnInitDialog, so that the check after the refused names can tell whether one of
    // them overwrote it.
    dlg.protoName = QStringLiteral("Old");
    dlg.OnInitDialog();
    applyEntry(dlg, "field", "SFFloat", "bad name");
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].text.startsWith("\"bad name\" is not a valid field name"));
    EXPECT_TRUE(dlg.entries.empty());

    // "My Proto" has a space, "9Lives" begins with a digit and "PROTO" is a keyword of the
    // language. "Box" and "Transform" are well-formed but taken by built-in nodes, which has a
    // message of its own.
    struct Case {
        const char *name, *message;
    } cases[] = {
        {"My Proto", "\"My Proto\" is not a valid PROTO name"},
        {"9Lives", "\"9Lives\" is not a valid PROTO name"},
        {"PROTO", "\"PROTO\" is not a valid PROTO name"},
        {"Box", "\"Box\" is the name of a built-in node type. Please choose another PROTO name."},
        {"Transform", "\"Transform\" is the name of a built-in node type. Please choose another PROTO name."},
    };
    for (const Case &c : cases) {
        ui.messages.clear();
        dlg.ProtoNameEdit()->setText(QLatin1String(c.name));
        pressOk(&dlg);
        // Rejected is 0, which is also the result of a QDialog that has not been closed yet, so
        // here it shows that OK did not accept.
        EXPECT_EQ(dlg.result(), QDialog::Rejected) << c.name << ": the editor stays open";
        ASSERT_EQ(ui.messages.size(), 1) << c.name;
        EXPECT_TRUE(ui.messages[0].text.startsWith(QLatin1String(c.message))) << ui.messages[0].text.toStdString();
    }
    EXPECT_EQ(dlg.protoName, "Old");
    ui.messages.clear();
    dlg.ProtoNameEdit()->setText(QStringLiteral("Good_Name"));
    pressOk(&dlg);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(dlg.protoName, "Good_Name");
}

TEST_F(ProtoEditorTest, EmptyNameIsRefusedAndKeepsWhatWasApplied)
{
    load("PROTO EmptyNm [ field SFFloat f 1 ] { Group { } } EmptyNm { }");
    PrototypeItem *item = protoItem("EmptyNm");
    ASSERT_NE(item, nullptr);
    // Taken before Edit and read after it: the test relies on the editor changing this MwProto in
    // place.
    auto *proto = item->GetProto();
    // One run of the dialog holds a refused OK and an accepted one. The field g is applied before
    // the refusal and must outlast it, which makes two entries together with f; putting the name
    // back lets the second OK through.
    ui.modalHandler = [this](QDialog *d) {
        auto *dlg = static_cast<PrototypeEditorDlg *>(d);
        applyEntry(*dlg, "field", "SFBool", "g");
        dlg->ProtoNameEdit()->clear();
        pressOk(dlg);
        EXPECT_EQ(dlg->result(), QDialog::Rejected) << "the editor stays open";
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages[0].text, QStringLiteral("Please enter a PROTO name."));
        EXPECT_EQ(dlg->entries.size(), 2u);
        dlg->ProtoNameEdit()->setText(QStringLiteral("EmptyNm"));
        pressOk(dlg);
    };
    EXPECT_EQ(item->Edit(), 0);
    EXPECT_NE(proto->getField("f"), nullptr);
    EXPECT_NE(proto->getField("g"), nullptr);
    EXPECT_EQ(std::string(proto->protoName.getString()), "EmptyNm");
}

TEST_F(ProtoEditorTest, InterfaceChangeReachesEveryInstance)
{
    // A and B stand at the top level, B with its own value for f, and a third instance without a
    // name sits inside a Group, so nested instances are covered too.
    load("PROTO Blk [ field SFFloat f 1 ] { Group { } } DEF A Blk { } DEF B Blk { f 3 } Group { children Blk { } }");
    PrototypeItem *item = protoItem("Blk");
    ASSERT_NE(item, nullptr);
    MwProto *proto = item->GetProto();
    // This counts the instance nodes, the next line the tree items reached through their data
    // links. The loops after Edit are only worth something if both start at 3.
    ASSERT_EQ(proto->instances.size(), 3u);
    ASSERT_EQ(instanceItems(proto).size(), 3u);
    ui.modalHandler = [](QDialog *d) {
        auto *dlg = static_cast<PrototypeEditorDlg *>(d);
        // An ASSERT returns from the function it stands in, here the handler and not the test.
        // After a failure OK is not pressed, and the test goes on behind Edit.
        ASSERT_EQ(dlg->entries.size(), 1u);
        EXPECT_EQ(dlg->entries[0].name, "f");
        EXPECT_EQ(dlg->entries[0].kind, int(KindField));
        EXPECT_EQ(dlg->entries[0].defaultValue, "1");
        chooseEntry(dlg->KindBox(), "exposedField");
        chooseEntry(dlg->DataTypeBox(), "SFVec3f");
        dlg->NameEdit()->setText(QStringLiteral("size"));
        dlg->ApplyButton()->click();
        pressOk(dlg);
    };
    EXPECT_EQ(item->Edit(), 0);
    EXPECT_TRUE(host.modified);
    ASSERT_NE(proto->getField("size"), nullptr);
    for (MwProtoInstance *inst : proto->instances) {
        // A new field without Set Default Value: its type's start value,
        // not the value shown for the field before it.
        auto *size = dynamic_cast<SoSFVec3f *>(inst->getField("size"));
        ASSERT_NE(size, nullptr);
        EXPECT_EQ(size->getValue(), SbVec3f(0, 0, 0));
        // A value set on an instance stays with it.
        auto *f = dynamic_cast<SoSFFloat *>(inst->getField("f"));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->getValue(), inst->getName() == "B" ? 3.0f : 1.0f) << inst->getName().getString();
        // The flag matters besides the number: Inventor leaves fields in their default state out
        // when it writes a node, so a value given to an instance has to stay marked as given.
        EXPECT_EQ(f->isDefault(), inst->getName() != "B");
    }
    for (ProtoInstanceItem *inst : instanceItems(proto))
        EXPECT_EQ(labels(inst), (QStringList{"f", "size"})) << inst->label.toStdString();
    // The PROTO item lists the interface fields and then its body item, while the instance items
    // above list the fields alone.
    EXPECT_EQ(labels(item), (QStringList{"f", "size", "PROTO Body"}));
    // The tree control holds row texts of its own beside the items' labels, so a rebuild has to
    // bring both up to date.
    EXPECT_EQ(control.childTexts(item->treeHandle), labels(item));
}

TEST_F(ProtoEditorTest, UnchangedInterfaceStillRebuildsEveryItem)
{
    load("PROTO Keep [ field SFFloat f 1 ] { DEF Inner Group { } } DEF A Keep { } DEF B Keep { }");
    PrototypeItem *item = protoItem("Keep");
    MwProto *proto = item->GetProto();
    // Marks on the old items: rebuilt items carry none.
    for (ProtoInstanceItem *inst : instanceItems(proto))
        inst->GetChild(0)->label = QStringLiteral("stale");
    // The marks go two levels deep, on the body item and on the node item inside it, so a rebuild
    // that stopped at the body item would still show "stale".
    item->bodyItem->label = QStringLiteral("stale");
    item->bodyItem->GetChild(0)->label = QStringLiteral("stale");
    ui.modalHandler = [](QDialog *d) { pressOk(d); };
    EXPECT_EQ(item->Edit(), 0);
    EXPECT_EQ(labels(item), (QStringList{"f", "PROTO Body"}));
    EXPECT_EQ(labels(item->bodyItem), QStringList{"Inner"});
    // The instance items are looked up again because a rebuild may replace them; pointers from
    // before Edit are not to be used here.
    const std::vector<ProtoInstanceItem *> now = instanceItems(proto);
    ASSERT_EQ(now.size(), 2u);
    for (ProtoInstanceItem *inst : now)
        EXPECT_EQ(labels(inst), QStringList{"f"});
    // The body's node is still known to the tree.
    EXPECT_TRUE(view->nodeList().contains(proto->body[0]));
}

TEST_F(ProtoEditorTest, NamingRegistersOnceAndRenamingRelabels)
{
    load("Group { }");
    PrototypeItem *item = newProto();
    MwProto *proto = item->GetProto();
    // A proto that has not been named yet has slot -1. The first naming gives it a slot, which the
    // later renames must leave alone.
    EXPECT_EQ(proto->slot, -1);
    // Each call installs a new handler that types the name and presses OK, then runs it through
    // Edit. The name is captured by value as a pointer, which is enough because the callers pass
    // string literals.
    auto rename = [&](const char *name) {
        ui.modalHandler = [name](QDialog *d) {
            static_cast<PrototypeEditorDlg *>(d)->ProtoNameEdit()->setText(QLatin1String(name));
            pressOk(d);
        };
        return item->Edit();
    };
    EXPECT_EQ(rename("Fresh_Proto"), 0);
    EXPECT_EQ(item->label, "Fresh_Proto");
    EXPECT_EQ(control.GetItemText(item->treeHandle), "Fresh_Proto");
    EXPECT_EQ(tableCount(proto), 1);
    // Registration shows in two places: the proto stands in the table, and its name now resolves
    // to a type.
    EXPECT_FALSE(MwRuntime::typeFromVrmlName("Fresh_Proto").isBad());
    const int slot = proto->slot;

    // The same name again and a new one: still one registration.
    EXPECT_EQ(rename("Fresh_Proto"), 0);
    EXPECT_EQ(rename("Fresh_Proto2"), 0);
    EXPECT_EQ(item->label, "Fresh_Proto2");
    EXPECT_EQ(std::string(proto->protoName.getString()), "Fresh_Proto2");
    EXPECT_EQ(tableCount(proto), 1);
    EXPECT_EQ(proto->slot, slot);
}

TEST_F(ProtoEditorTest, RenamedProtoAndItsInstancesReadBack)
{
    load("PROTO Before [ exposedField SFFloat f 1 ] { Group { } } DEF A Before { f 2 } Before { }");
    PrototypeItem *item = protoItem("Before");
    MwProto *proto = item->GetProto();
    ui.modalHandler = [](QDialog *d) {
        static_cast<PrototypeEditorDlg *>(d)->ProtoNameEdit()->setText(QStringLiteral("After"));
        pressOk(d);
    };
    EXPECT_EQ(item->Edit(), 0);
    EXPECT_EQ(item->label, "After");
    // The instances are written under the new name, so the world reads back.
    QStringList instanceLabels;
    for (ProtoInstanceItem *inst : instanceItems(proto))
        instanceLabels << inst->label;
    // A label is made of the instance name, a space and the type name in angle brackets. For the
    // instance without a name only the first part is empty, so its label begins with the space.
    EXPECT_EQ(instanceLabels, (QStringList{"A <After> ", " <After> "}));
    const std::string text = qbtest::writeChildren(world);
    EXPECT_NE(text.find("PROTO After"), std::string::npos) << text;
    EXPECT_EQ(text.find("Before"), std::string::npos) << text;
    // The written text holds just the children, so the header by which a VRML 2.0 file is
    // recognised is put in front before parsing.
    SoSeparator *again = qbtest::parse("#VRML V2.0 utf8\n" + text);
    ASSERT_NE(again, nullptr) << text;
    SbPList found;
    MwDataLink::collectNodesUnder(again, found);
    // Two instances were loaded, A and one without a name, and both must come back as instances of
    // the renamed PROTO.
    int instances = 0;
    for (int i = 0; i < found.getLength(); i++)
        if (static_cast<SoNode *>(found[i])->isOfType(MwProtoInstance::getClassTypeId()))
            instances++;
    EXPECT_EQ(instances, 2);
    // SbPList holds bare pointers without references, so the scene is released only after the
    // collected nodes have been counted.
    again->unref();
}

}  // namespace

// An interface that drops a field the body uses with IS (removed or renamed)
// is refused with a message naming the uses; the world
// and the instances' values stay. Fields the body does not use go freely.
TEST_F(ProtoEditorTest, AFieldTheBodyUsesIsNotRemovedFromUnderIt)
{
    // The body uses col through IS and does not use spare, so one PROTO serves both the refused
    // and the accepted removal. The handlers rely on the entries following the declaration: col is
    // row 0 and spare is row 1.
    load("PROTO Lamp [ exposedField SFColor col 1 0 0 field SFFloat spare 1 ]"
         " { Shape { appearance Appearance { material DEF M Material { diffuseColor IS col } } } }"
         " DEF L Lamp { col 0 1 0 }");
    PrototypeItem *item = protoItem("Lamp");
    ASSERT_NE(item, nullptr);
    MwProto *proto = item->GetProto();
    // The whole written world is the reference, so a refused edit that touched a field, a value or
    // the body would show as a difference in the text.
    const std::string before = qbtest::writeChildren(world);
    struct Case {
        const char *what;
        std::function<void(PrototypeEditorDlg *)> change;
    };
    const Case cases[] = {
        {"removed", [](PrototypeEditorDlg *dlg) { dlg->EntryView()->SelectItem(0); dlg->RemoveButton()->click(); }},
        {"renamed",
         [](PrototypeEditorDlg *dlg) {
             // Applying a new name adds an entry and does not rename the selected one, so a rename
             // is played as a removal followed by an Apply.
             dlg->EntryView()->SelectItem(0);
             dlg->RemoveButton()->click();
             applyEntry(*dlg, "exposedField", "SFColor", "colour");
         }},
    };
    for (const Case &c : cases) {
        ui.messages.clear();
        // Holding c by reference is fine because Edit runs the handler within the same turn of the
        // loop.
        ui.modalHandler = [&c](QDialog *d) {
            auto *dlg = static_cast<PrototypeEditorDlg *>(d);
            // In the second round these two checks also show that the refused edit of the first
            // round left both fields in the proto.
            ASSERT_EQ(dlg->entries.size(), 2u);
            ASSERT_EQ(dlg->entries[0].name, "col");
            c.change(dlg);
            pressOk(dlg);
        };
        EXPECT_EQ(item->Edit(), 0) << c.what;
        ASSERT_EQ(ui.messages.size(), 1u) << c.what;
        EXPECT_EQ(ui.messages[0].text,
                  QStringLiteral("The body of Lamp still uses these fields:\nM diffuseColor IS col\nRemove those uses first."))
            << c.what;
        EXPECT_EQ(qbtest::writeChildren(world), before) << c.what;
    }
    // Checked after both rounds, so neither refused edit has marked the world as changed.
    EXPECT_FALSE(host.modified);

    // A field the body does not use is removed.
    ui.messages.clear();
    ui.modalHandler = [](QDialog *d) {
        auto *dlg = static_cast<PrototypeEditorDlg *>(d);
        dlg->EntryView()->SelectItem(1);
        dlg->RemoveButton()->click();
        pressOk(dlg);
    };
    EXPECT_EQ(item->Edit(), 0);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(proto->getField("spare"), nullptr);
    const std::string after = qbtest::writeChildren(world);
    // L was given 0 1 0 against the declared 1 0 0, and that value must outlast the interface
    // change which removes spare.
    EXPECT_NE(after.find("col 0 1 0"), std::string::npos) << after;
}
