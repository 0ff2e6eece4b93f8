// Every kind of field item opened from the object tree pane with Enter, on
// the program's own dialogs, driven through their controls: Cancel leaves
// the world as it was, OK leaves the dialog's value in the world, and the
// saved world holds it for the scene library's own reader.
#include <Inventor/SbString.h>
#include <Inventor/fields/SoField.h>
#include <Inventor/nodes/SoNode.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include "dialogs/EditMFFieldDlg.h"
#include "dialogs/OwnerDrawListCtrl.h"
#include "kit/SoMfcColorEditor.h"
#include "kit/SoMfcFullSlider.h"
#include "tests/app/WorldEditFixture.h"
#include "tree/ObjectTreeWidget.h"
#include "tree/QtTreeControl.h"

namespace {

// The text of the tree pane's caret row, once the pane has its rows.
QString currentRow(QAbstractItemView *tree)
{
    if (QtTreeControl *control = QtTreeControl::of(tree))
        control->Sync();
    return tree->currentIndex().data().toString();
}

const char kWorld[] =
    "DEF Nav NavigationInfo { headlight TRUE type \"WALK\" }\n"
    "DEF Mist Fog { fogType \"LINEAR\" }\n"
    "DEF Info WorldInfo { title \"Park\" info [ \"one\" ] }\n"
    "DEF Link Anchor { url \"x.wrl\" }\n"
    "DEF Box1 Transform {\n"
    "  rotation 0 1 0 0.5 translation 1 2 3\n"
    "  children Shape {\n"
    "    appearance Appearance { textureTransform DEF Tt TextureTransform { scale 2 2 } }\n"
    "    geometry Text { string \"a\" fontStyle DEF Font FontStyle { family \"SERIF\" style \"PLAIN\" justify [ \"BEGIN\" \"FIRST\" ] } }\n"
    "  }\n"
    "}\n"
    "DEF Turn OrientationInterpolator { key [ 0 1 ] keyValue [ 0 0 1 0, 0 1 0 1 ] }\n"
    "DEF Move PositionInterpolator { key [ 0 1 ] keyValue [ 0 0 0, 1 1 1 ] }\n"
    "DEF Paint ColorInterpolator { key [ 0 1 ] keyValue [ 1 0 0, 0 1 0 ] }\n"
    "Switch { choice DEF Flat TextureCoordinate { point [ 0 0, 1 1 ] } }\n";

template <class W>
W *control(QDialog *d, const char *id)
{
    return d->findChild<W *>(QLatin1String(id));
}

// Types into an edit box as the keyboard does.
void type(QDialog *d, const char *id, const char *text)
{
    auto *edit = control<QLineEdit>(d, id);
    ASSERT_TRUE(edit) << id;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromUtf8(text));
}

void click(QDialog *d, const char *id)
{
    auto *b = control<QAbstractButton>(d, id);
    ASSERT_TRUE(b) << id;
    // A check or radio box takes clicks on its box and text only.
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier,
                      b->isCheckable() ? QPoint(6, b->height() / 2) : b->rect().center());
}

// Ticks a check box (an axis whose box then takes typing) unless ticked.
void tick(QDialog *d, const char *id)
{
    auto *b = control<QAbstractButton>(d, id);
    ASSERT_TRUE(b) << id;
    if (!b->isChecked())
        click(d, id);
}

void choose(QDialog *d, const char *id, int index)
{
    auto *list = control<QComboBox>(d, id);
    ASSERT_TRUE(list) << id;
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < index; i++)
        QTest::keyClick(list, Qt::Key_Down);
}

// The colour editor's red row, set to full.
void fullRed(QDialog *d)
{
    auto *editor = dynamic_cast<SoMfcColorEditor *>(d);
    ASSERT_TRUE(editor);
    editor->OnDisplayMode(1031);
    editor->row(0)->OnHScroll(100);
    QCoreApplication::processEvents();
}

struct Case {
    const char *node;      // DEF name of the field's owner
    const char *field;
    const char *element;   // label of the element item under the field, or null
    int row;               // the list row whose Edit Value runs the dialog; -1 none
    std::function<void(QDialog *)> drive;   // the value dialog
    const char *after;     // the field's text after OK
    const char *saved;     // a line the other reader prints for the saved world
};

const Case kCases[] = {
    {"Nav", "headlight", nullptr, -1, [](QDialog *d) { click(d, "1456"); }, "FALSE", "headlight FALSE"},
    {"Info", "title", nullptr, -1, [](QDialog *d) { type(d, "1045", "Big park"); }, "\"Big park\"",
     "title \"Big park\""},
    {"Link", "url", "x.wrl", -1, [](QDialog *d) { type(d, "1411", "y.wrl"); }, "\"y.wrl\"", "url \"y.wrl\""},
    {"Nav", "type", "WALK", -1, [](QDialog *d) { choose(d, "1510", 0); }, "\"EXAMINE\"", "type \"EXAMINE\""},
    {"Mist", "fogType", nullptr, -1, [](QDialog *d) { choose(d, "1459", 0); }, "\"EXPONENTIAL\"",
     "fogType \"EXPONENTIAL\""},
    {"Font", "family", nullptr, -1, [](QDialog *d) { choose(d, "1460", 2); }, "\"TYPEWRITER\"",
     "family \"TYPEWRITER\""},
    {"Font", "style", nullptr, -1, [](QDialog *d) { choose(d, "1463", 1); }, "\"BOLDITALIC\"",
     "style \"BOLDITALIC\""},
    {"Font", "justify", nullptr, -1, [](QDialog *d) { choose(d, "1462", 3); }, "[ \"BEGIN\", \"MIDDLE\" ]",
     "justify \"BEGIN\" \"MIDDLE\""},
    {"Box1", "rotation", nullptr, -1,
     [](QDialog *d) {
         tick(d, "3401");
         type(d, "3405", "1");
         tick(d, "3402");
         type(d, "34070", "0");
     },
     "1 0 0 0.5", "rotation 1 0 0 0.5"},
    {"Box1", "translation", nullptr, -1, [](QDialog *d) {
         tick(d, "1442");
         type(d, "3409", "4");
     }, "4 2 3",
     "translation 4 2 3"},
    {"Tt", "scale", nullptr, -1, [](QDialog *d) { type(d, "3413", "0.5"); }, "0.5 2", "scale 0.5 2"},
    // The list editor, its own buttons and the value dialogs behind Edit Value.
    {"Info", "info", nullptr, -1, [](QDialog *d) { click(d, "1540"); }, "[ \"one\", \"\" ]", "info \"one\" \"\""},
    {"Paint", "keyValue", nullptr, 1, fullRed, "[ 1 0 0, 1 1 0 ]", "keyValue 1 0 0 1 1 0"},
    {"Turn", "keyValue", nullptr, 1,
     [](QDialog *d) {
         tick(d, "3404");
         type(d, "34090", "90");
     },
     "[ 0 0 1 0, 0 1 0 1.5707964 ]", "keyValue 0 0 1 0 0 1 0 1.5707964"},
    {"Move", "keyValue", nullptr, 1, [](QDialog *d) {
         tick(d, "1444");
         type(d, "3410", "5");
     }, "[ 0 0 0, 1 1 5 ]",
     "keyValue 0 0 0 1 1 5"},
    {"Flat", "point", nullptr, 0, [](QDialog *d) { type(d, "3414", "3"); }, "[ 0 3, 1 1 ]", "point 0 3 1 1"},
};

std::string text(SoField *f)
{
    SbString s;
    f->get(s);
    return s.getString();
}

// The same value written as the field writes it.
std::string normal(SoField *f, const char *value)
{
    auto *tmp = static_cast<SoField *>(f->getTypeId().createInstance());
    tmp->set(value);
    const std::string s = text(tmp);
    delete tmp;
    return s;
}

class TreeFieldDialogs : public WorldEditTest {};

TEST_F(TreeFieldDialogs, EnterOnEachKindOfFieldRunsItsDialogAndOkKeepsTheValue)
{
    QbBuildDoc *doc = openWorld(kWorld);
    ASSERT_TRUE(doc);
    TreeView *tree = doc->objectTree();
    auto *widget = qobject_cast<ObjectTreeWidget *>(doc->GetTreeView());
    ASSERT_TRUE(widget);
    for (const Case &c : kCases) {
        const std::string name = std::string(c.node) + "." + c.field;
        SoNode *owner = SoNode::getByName(c.node);
        ASSERT_TRUE(owner) << name;
        SoField *f = owner->getField(c.field);
        ASSERT_TRUE(f) << name;
        const NodeItemList *items = tree->ItemsOfNode(owner);
        ASSERT_TRUE(items && !items->empty()) << name;
        TreeItem *item = field(items->front(), c.field);
        if (item && c.element) {
            TreeItem *found = nullptr;
            for (TreeItem *e : item->children)
                if (e->label == QLatin1String(c.element))
                    found = e;
            item = found;
        }
        ASSERT_TRUE(item) << name;
        const std::string before = text(f);
        for (const bool ok : {false, true}) {
            item->Select();
            ASSERT_EQ(currentRow(widget), item->label) << name;
            doc->setModifiedFlag(false);
            QStringList opened;
            int depth = 0;
            ui->modalHandler = [&](QDialog *d) {
                opened << d->windowTitle();
                auto *list = dynamic_cast<EditMFFieldDlg *>(d);
                ++depth;
                if (list && c.row >= 0) {
                    // Pick the row and Edit Value: its dialog opens on top.
                    OwnerDrawListCtrl *rows = list->list();
                    QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier,
                                      rows->visualItemRect(rows->topLevelItem(c.row)).center());
                    click(d, "1543");
                } else {
                    c.drive(d);
                }
                // A dialog on top of the list editor answers OK; the one the
                // tree opened answers as the pass asks.
                click(d, ok || depth > 1 ? "1" : "2");
                --depth;
            };
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(widget, &enter);
            EXPECT_EQ(opened.size(), c.row >= 0 ? 2 : 1) << name << " " << opened.join(", ").toStdString();
            EXPECT_EQ(text(f), ok ? normal(f, c.after) : before) << name << (ok ? " OK" : " Cancel");
            EXPECT_EQ(doc->isModified(), ok) << name;
            // An element's row shows the value it now holds.
            if (c.element && ok) {
                EXPECT_EQ(currentRow(widget), QString::fromUtf8(c.after).remove(QLatin1Char('"')))
                    << name;
            }
        }
    }
    ui->modalHandler = nullptr;
    EXPECT_TRUE(ui->messages.isEmpty()) << ui->messages.front().text.toStdString();

    const QString path = dir.filePath(QStringLiteral("saved.wrl"));
    ASSERT_TRUE(doc->OnSaveDocument(path));
    QProcess check;
    check.start(QStringLiteral(QB_VRML_CHECK), {QStringLiteral("--dump"), path});
    ASSERT_TRUE(check.waitForFinished(30000));
    QStringList lines;
    for (const QString &l : QString::fromUtf8(check.readAllStandardOutput()).split(QLatin1Char('\n')))
        lines << l.simplified();
    for (const Case &c : kCases)
        EXPECT_TRUE(lines.contains(QLatin1String(c.saved)))
            << c.node << "." << c.field << " not saved as " << c.saved << "\n"
            << lines.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
