#include "kit/SoMfcFullSlider.h"
#include "dialogs/ColorKeyEditorDlg.h"
#include "dialogs/OrientationEditorDlg.h"
#include "dialogs/PositionEditorDlg.h"
#include "dialogs/ScalarEditorDlg.h"
#include "dialogs/SpinButton.h"
#include "nodes/MwColorInterpolator.h"
#include "nodes/MwMaterial.h"
#include "nodes/MwOrientationInterpolator.h"
#include "nodes/MwPositionInterpolator.h"
#include "nodes/MwScalarInterpolator.h"
#include "nodes/MwTransform.h"
#include "platform/Profile.h"
#include "platform/Ui.h"
#include "tests/support/ui/RecordingUi.h"

#include <Inventor/nodes/SoDirectionalLight.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSlider>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

template <class W> W *control(QWidget *d, int id) { return d->findChild<W *>(QString::number(id)); }

// An interpolator held for the test, its current key 0.
template <class I> I *interpolator()
{
    I *ip = new I;
    ip->ref();
    ip->setCurrentKey(0);
    return ip;
}

TEST(PositionEditor, AxisSliderAndRangeWriteTheCurrentKey)
{
    RecordingUi ui;
    Profile::app().deleteKey(QStringLiteral("Default Increment"), QStringLiteral("PositionDialog"));
    auto *ip = interpolator<MwPositionInterpolator>();
    ip->keyValue.set1Value(0, SbVec3f(1.5f, 2.0f, 3.0f));
    PositionEditorDlg dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.SetInterpolator(ip);
    EXPECT_EQ(control<QLineEdit>(&dlg, 3411)->text(), QStringLiteral("0.100000"));
    EXPECT_EQ(control<QLineEdit>(&dlg, 3409)->text(), QStringLiteral("1.5000"));
    EXPECT_FALSE(control<QLineEdit>(&dlg, 3409)->isEnabled());

    // X on, slider to 30 at 0.1 a step: X at switch-on plus 3.
    control<QCheckBox>(&dlg, 1442)->click();
    EXPECT_TRUE(control<QLineEdit>(&dlg, 3409)->isEnabled());
    control<QSlider>(&dlg, 1441)->setValue(30);
    EXPECT_FLOAT_EQ(ip->keyValue[0][0], 4.5f);
    EXPECT_FLOAT_EQ(ip->value_changed.getValue()[0], 4.5f);
    EXPECT_FLOAT_EQ(ip->keyValue[0][1], 2.0f);   // Y was off

    // Beyond the range: the message, the bound in the edit and in the key.
    control<QLineEdit>(&dlg, 3406)->setText(QStringLiteral("200000000"));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Please enter a number between -100000000.0 and 100000000.0"));
    EXPECT_EQ(control<QLineEdit>(&dlg, 3406)->text(), QStringLiteral("100000000.0"));
    EXPECT_FLOAT_EQ(ip->keyValue[0][1], 100000000.0f);

    // Reset: the key as last loaded.
    control<QAbstractButton>(&dlg, 10320)->click();
    EXPECT_EQ(ip->keyValue[0], SbVec3f(1.5f, 2.0f, 3.0f));

    // Enter and Escape leave it open; Hide stores the increment in hundredths.
    dlg.show();
    dlg.accept();
    dlg.reject();
    EXPECT_TRUE(dlg.isVisible());
    int hidden = 0;
    QObject::connect(&dlg, &KeyValueEditorDlg::hideRequested, [&] { hidden++; });
    control<QLineEdit>(&dlg, 3411)->setText(QStringLiteral("0.257"));
    control<QAbstractButton>(&dlg, 10330)->click();
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(Profile::app().getInt(QStringLiteral("Default Increment"), QStringLiteral("PositionDialog"), 0), 25);
    ip->unref();
}

TEST(PositionEditor, TypingKeepsTheTextAsTyped)
{
    // Each key press writes the key; painting reads key changes back, but
    // must not rewrite the text being typed ("1." would become "1.0000").
    auto *ip = interpolator<MwPositionInterpolator>();
    ip->keyValue.set1Value(0, SbVec3f(0, 0, 0));
    PositionEditorDlg dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.SetInterpolator(ip);
    control<QCheckBox>(&dlg, 1442)->click();
    QLineEdit *x = control<QLineEdit>(&dlg, 3409);
    struct Case { const char *typed; float stored; };
    for (const Case c : {Case{"1.5", 1.5f}, Case{"-1", -1.0f}, Case{"-0.25", -0.25f}}) {
        x->clear();
        QString text;
        for (QChar ch : QString::fromLatin1(c.typed)) {
            text += ch;
            x->insert(QString(ch));
            dlg.PollChanges();   // what every paint does
            EXPECT_EQ(x->text(), text) << c.typed;
        }
        EXPECT_FLOAT_EQ(ip->keyValue[0][0], c.stored) << c.typed;
        EXPECT_FLOAT_EQ(ip->value_changed.getValue()[0], c.stored) << c.typed;
    }
    ip->unref();
}

TEST(KeyValueEditors, AreToolWindowsOfTheirOwner)
{
    QWidget owner;
    PositionEditorDlg position(&owner);
    OrientationEditorDlg orientation(&owner);
    for (QWidget *w : {static_cast<QWidget *>(&position), static_cast<QWidget *>(&orientation)}) {
        EXPECT_EQ(w->windowType(), Qt::Tool);
        EXPECT_EQ(w->parentWidget(), &owner);
        EXPECT_TRUE(w->isWindow());
    }
}

TEST(OrientationEditor, AngleInDegreesIntoTheCurrentKeyOnly)
{
    auto *ip = interpolator<MwOrientationInterpolator>();
    OrientationEditorDlg dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.SetInterpolator(ip);
    // The unit is shown beside the angle.
    bool degrees = false;
    for (QLabel *l : dlg.findChildren<QLabel *>())
        degrees = degrees || l->text() == QStringLiteral("degrees");
    EXPECT_TRUE(degrees);

    // At a time between the keys there is no current key: the edits take no
    // input, and text put there writes nothing.
    ip->setCurrentTime(0.5f);
    dlg.Refresh();
    EXPECT_FALSE(control<QLineEdit>(&dlg, 34090)->isEnabled());
    const SbRotation before0 = ip->keyValue[0], before1 = ip->keyValue[1];
    control<QLineEdit>(&dlg, 34090)->setText(QStringLiteral("90"));
    EXPECT_TRUE(ip->keyValue[0].equals(before0, 1e-6f));
    EXPECT_TRUE(ip->keyValue[1].equals(before1, 1e-6f));

    // At the key of 1: only that key, and 90 means 90 degrees.
    ip->setCurrentTime(1.0f);
    dlg.Refresh();
    EXPECT_TRUE(control<QLineEdit>(&dlg, 34090)->isEnabled());
    control<QLineEdit>(&dlg, 34090)->setText(QStringLiteral("90"));
    SbVec3f axis;
    float radians = 0;
    ip->keyValue[1].getValue(axis, radians);
    EXPECT_NEAR(radians, static_cast<float>(M_PI / 2), 1e-4f);
    EXPECT_TRUE(ip->keyValue[0].equals(before0, 1e-6f));
    ip->unref();
}

TEST(PositionEditor, ScaleFieldNeverWritesZero)
{
    auto *t = new MwTransform;
    t->ref();
    auto *ip = interpolator<MwPositionInterpolator>();
    PositionEditorDlg dlg;
    dlg.field = &t->scale;
    ASSERT_TRUE(dlg.Create());
    dlg.SetInterpolator(ip);
    EXPECT_EQ(control<QSlider>(&dlg, 1441)->minimum(), 0);
    control<QLineEdit>(&dlg, 3410)->setText(QStringLiteral("0"));
    EXPECT_FLOAT_EQ(ip->keyValue[0][2], 0.00000001f);
    ip->unref();
    t->unref();
}

TEST(PositionEditor, ShowingLoadsWithoutWritingAndFollowsTheTimeLine)
{
    auto *ip = interpolator<MwPositionInterpolator>();
    const SbVec3f precise(1.23456789f, -2.0f, 0.5f);
    ip->keyValue.set1Value(0, precise);
    ip->keysChanged = ip->valuesChanged = 0;
    PositionEditorDlg dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.SetInterpolator(ip);
    EXPECT_EQ(control<QLineEdit>(&dlg, 3409)->text(), QStringLiteral("1.2346"));
    EXPECT_EQ(ip->keyValue[0], precise);
    EXPECT_EQ(ip->valuesChanged, 0);

    // A key moved on the time line: the flags bring the new current key in.
    ip->keyValue.set1Value(1, SbVec3f(7, 8, 9));
    ip->currentKey = 1;
    ip->keysChanged = ip->valuesChanged = 1;
    dlg.PollChanges();
    EXPECT_EQ(control<QLineEdit>(&dlg, 3410)->text(), QStringLiteral("9.0000"));
    EXPECT_EQ(ip->keysChanged, 0);
    EXPECT_EQ(ip->valuesChanged, 0);
    EXPECT_EQ(ip->value_changed.getValue(), SbVec3f(7, 8, 9));
    ip->unref();
}

TEST(OrientationEditor, RangesTrackBarAndZeroAxis)
{
    RecordingUi ui;
    auto *ip = interpolator<MwOrientationInterpolator>();
    OrientationEditorDlg dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.SetInterpolator(ip);
    EXPECT_EQ(dlg.edit(2)->text(), QStringLiteral("1.0000"));
    EXPECT_EQ(ip->valuesChanged, 0);

    dlg.edit(0)->setText(QStringLiteral("2"));
    EXPECT_EQ(dlg.edit(0)->text(), QStringLiteral("1.0"));
    EXPECT_EQ(dlg.edit(0)->selectedText(), QStringLiteral("1.0"));
    dlg.edit(3)->setText(QStringLiteral("200"));
    EXPECT_EQ(dlg.edit(3)->text(), QStringLiteral("180.0"));
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Please enter a number between -1.0 and 1.0"));
    EXPECT_EQ(ui.messages[1].text, QStringLiteral("Please enter a number between -180.0 and 180.0"));
    SbVec3f axis;
    float angle = 0;
    ip->keyValue[0].getValue(axis, angle);
    EXPECT_NEAR(axis[0], 1.0f / std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(angle, static_cast<float>(M_PI), 1e-5f);

    dlg.trackBar()->setValue(50);
    EXPECT_EQ(dlg.edit(3)->text(), QStringLiteral("90.0000"));
    ip->keyValue[0].getValue(axis, angle);
    EXPECT_NEAR(angle, static_cast<float>(M_PI / 2), 1e-5f);

    // A zero-length axis is never written.
    dlg.edit(0)->setText(QStringLiteral("0"));
    const SbRotation before = ip->keyValue[0];
    dlg.edit(2)->setText(QStringLiteral("0"));
    EXPECT_TRUE(ip->keyValue[0].equals(before, 1e-6f));
    ip->unref();
}

TEST(ScalarEditor, RangeByFieldNameAndKeysPastTheLast)
{
    struct Case {
        SoNode *node;
        const char *field;
        int lo, hi;
    };
    auto *material = new MwMaterial;
    auto *light = new SoDirectionalLight;
    material->ref();
    light->ref();
    const Case cases[] = {{material, "ambientIntensity", 0, 1}, {light, "intensity", -100000000, 100000000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        auto *ip = interpolator<MwScalarInterpolator>();
        ScalarEditorDlg dlg;
        dlg.field = c.node->getField(c.field);
        ASSERT_TRUE(dlg.Create());
        EXPECT_EQ(dlg.rangeMin, c.lo);
        EXPECT_EQ(dlg.rangeMax, c.hi);
        ip->keyValue.set1Value(0, 0.25f);
        dlg.SetInterpolator(ip);
        EXPECT_EQ(dlg.edit()->text(), QStringLiteral("0.2500"));
        // A key value of 5 is shown only where the range takes it.
        ip->keyValue.set1Value(0, 5.0f);
        dlg.Refresh();
        EXPECT_EQ(dlg.edit()->text(), c.hi == 1 ? QStringLiteral("0.2500") : QStringLiteral("5.0000"));

        // Past the last key nothing is written.
        ip->currentKey = ip->key.getNum();
        dlg.edit()->setText(QStringLiteral("0.75"));
        EXPECT_EQ(ip->keyValue[0], 5.0f);
        EXPECT_EQ(ip->keyValue[1], 1.0f);
        ip->currentKey = 1;
        dlg.edit()->setText(QStringLiteral("0.5"));
        EXPECT_EQ(ip->keyValue[1], 0.5f);
        ip->unref();
    }
    material->unref();
    light->unref();

    // Refresh without an interpolator does nothing.
    ScalarEditorDlg empty;
    empty.Refresh();
    EXPECT_EQ(empty.GetInterpolator(), nullptr);
}

TEST(ColorKeyEditor, WheelValueRowAndReset)
{
    auto *ip = interpolator<MwColorInterpolator>();
    const SbColor loaded(0.2f, 0.4f, 0.6f);
    ip->keyValue.set1Value(0, loaded);
    ip->valuesChanged = 0;
    ColorKeyEditorDlg dlg;
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Color Editor"));
    dlg.SetInterpolator(ip);
    EXPECT_EQ(dlg.newColor().GetColor(), loaded);
    EXPECT_EQ(ip->valuesChanged, 0);   // shown, not written

    // Outside the circle nothing; the centre is white.
    dlg.OnWheelPress(dlg.centre() + QPoint(dlg.radius() + 3, 0));
    EXPECT_EQ(ip->keyValue[0], loaded);
    dlg.OnWheelPress(dlg.centre());
    dlg.OnWheelRelease();
    EXPECT_EQ(ip->keyValue[0], SbColor(1, 1, 1));
    EXPECT_EQ(ip->value_changed.getValue(), SbColor(1, 1, 1));

    // The Value row at 0 writes black; Reset brings the loaded colour back.
    dlg.row(3)->OnHScroll(0);
    dlg.OnSliderChanged(603);
    EXPECT_EQ(ip->keyValue[0], SbColor(0, 0, 0));
    dlg.OnReset();
    EXPECT_EQ(ip->keyValue[0], loaded);

    // Enter writes and leaves the editor open.
    dlg.show();
    dlg.accept();
    EXPECT_TRUE(dlg.isVisible());
    ip->unref();
}

// Reset and Hide show whole, at least as large as their text asks, in every
// editor at the font it is given.
TEST(KeyValueEditors, ResetAndHideAreNotClipped)
{
    PositionEditorDlg position;
    OrientationEditorDlg orientation;
    ScalarEditorDlg scalar;
    ColorKeyEditorDlg color;
    for (KeyValueEditorDlg *dlg : std::initializer_list<KeyValueEditorDlg *>{&position, &orientation, &scalar, &color}) {
        ASSERT_TRUE(dlg->Create());
        dlg->show();
        for (int id : {10320, 10330}) {
            auto *button = control<QAbstractButton>(dlg, id);
            ASSERT_TRUE(button) << id;
            SCOPED_TRACE(button->text().toStdString() + " in " + dlg->metaObject()->className());
            const QRect inDialog(button->mapTo(dlg, QPoint(0, 0)), button->size());
            EXPECT_TRUE(dlg->rect().contains(inDialog)) << inDialog.bottom() << " below " << dlg->height();
            EXPECT_GE(button->height(), button->sizeHint().height());
            EXPECT_GE(button->width(), button->sizeHint().width());
        }
        dlg->hide();
    }
}

// A key pressed where the keyboard is: the event goes up to the dialog when
// the control leaves it.
void press(QWidget *w, int key, const QString &text = QString())
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &up);
}
void typeInto(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    for (const QChar c : text)
        press(edit, c == QLatin1Char('.') ? int(Qt::Key_Period) : int(Qt::Key_0) + c.digitValue(), QString(c));
}

// Enter and Escape, the keys of OK and Cancel, keep each editor open and
// neither reset nor close it: what was typed stays in the key. The Color
// Editor writes its colour into the key on either key.
TEST(KeyValueEditors, EnterAndEscapeKeepTheEditorOpenWithItsValue)
{
    auto *scalar = interpolator<MwScalarInterpolator>();
    auto *orientation = interpolator<MwOrientationInterpolator>();
    auto *color = interpolator<MwColorInterpolator>();
    const auto angleOf = [](const SbRotation &r) {
        SbVec3f axis;
        float radians = 0;
        r.getValue(axis, radians);
        return radians;
    };
    const struct Case {
        const char *editor;
        std::function<KeyValueEditorDlg *()> make;
        MwInterpolator *ip;
        std::function<void()> loadKey;   // the key as the editor opens on it
        int edit;                        // where the user types, 0 for none
        const char *typed;
        std::function<void()> behindItsBack;   // a key value changed elsewhere
        std::function<bool()> keyHolds;  // what the key holds after the keys
    } cases[] = {
        {"Scalar", [] { return new ScalarEditorDlg; }, scalar,
         [&] { scalar->keyValue.set1Value(0, 2.0f); }, 10160, "7.5", nullptr,
         [&] { return scalar->keyValue[0] == 7.5f && scalar->value_changed.getValue() == 7.5f; }},
        {"Orientation", [] { return new OrientationEditorDlg; }, orientation,
         [&] { orientation->keyValue.set1Value(0, SbRotation(SbVec3f(0, 0, 1), 0.5f)); }, 34090, "45", nullptr,
         [&] { return std::fabs(angleOf(orientation->keyValue[0]) - float(M_PI / 4)) < 1e-4f; }},
        {"Color", [] { return new ColorKeyEditorDlg; }, color,
         [&] { color->keyValue.set1Value(0, SbColor(0.2f, 0.4f, 0.6f)); }, 0, "",
         [&] { color->keyValue.set1Value(0, SbColor(1, 1, 0)); },
         [&] { return color->keyValue[0] == SbColor(0.2f, 0.4f, 0.6f) &&
                      color->value_changed.getValue() == SbColor(0.2f, 0.4f, 0.6f); }},
    };
    for (const Case &c : cases) {
        for (const int key : {int(Qt::Key_Return), int(Qt::Key_Escape)}) {
            SCOPED_TRACE(std::string(c.editor) + (key == Qt::Key_Return ? " Enter" : " Escape"));
            c.loadKey();
            std::unique_ptr<KeyValueEditorDlg> dlg(c.make());
            ASSERT_TRUE(dlg->Create());
            dlg->SetInterpolator(c.ip);
            dlg->show();
            int hidden = 0;
            QObject::connect(dlg.get(), &KeyValueEditorDlg::hideRequested, [&] { hidden++; });
            QWidget *target = dlg.get();
            if (c.edit) {
                auto *edit = control<QLineEdit>(dlg.get(), c.edit);
                ASSERT_TRUE(edit);
                typeInto(edit, QString::fromLatin1(c.typed));
                EXPECT_EQ(edit->text(), QString::fromLatin1(c.typed));
                target = edit;
            }
            if (c.behindItsBack)
                c.behindItsBack();
            c.ip->valuesChanged = 0;
            c.ip->keysChanged = 0;
            press(target, key);
            EXPECT_TRUE(dlg->isVisible());
            EXPECT_EQ(hidden, 0);
            EXPECT_TRUE(c.keyHolds());
            if (c.edit) {
                EXPECT_EQ(control<QLineEdit>(dlg.get(), c.edit)->text(), QString::fromLatin1(c.typed));
            }
        }
    }
    for (MwInterpolator *ip : {static_cast<MwInterpolator *>(scalar), static_cast<MwInterpolator *>(orientation),
                               static_cast<MwInterpolator *>(color)})
        ip->unref();
}

// A button press, a move and a release of the mouse's left button on `w`,
// at points of its own.
void drag(QWidget *w, QPoint from, QPoint to)
{
    const auto send = [w](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// In each editor a changed key goes back to the value it was loaded with on
// Reset, and the window's close box hides the editor as Hide does, leaving
// the key as it is.
TEST(KeyValueEditors, ResetGivesBackTheLoadedKeyAndTheCloseBoxHides)
{
    auto *scalar = interpolator<MwScalarInterpolator>();
    auto *orientation = interpolator<MwOrientationInterpolator>();
    auto *color = interpolator<MwColorInterpolator>();
    const SbRotation turned(SbVec3f(0, 0, 1), 0.5f);
    const SbColor loaded(0.2f, 0.4f, 0.6f);
    const struct Case {
        const char *editor;
        std::function<KeyValueEditorDlg *()> make;
        MwInterpolator *ip;
        std::function<void()> loadKey;
        std::function<void(KeyValueEditorDlg *)> change;   // as the user changes the value
        std::function<bool()> isLoaded;                    // the key holds the loaded value
    } cases[] = {
        {"Scalar", [] { return new ScalarEditorDlg; }, scalar, [&] { scalar->keyValue.set1Value(0, 2.0f); },
         [](KeyValueEditorDlg *d) { control<QLineEdit>(d, 10160)->setText(QStringLiteral("7.5")); },
         [&] { return scalar->keyValue[0] == 2.0f && scalar->value_changed.getValue() == 2.0f; }},
        {"Orientation", [] { return new OrientationEditorDlg; }, orientation,
         [&] { orientation->keyValue.set1Value(0, turned); },
         [](KeyValueEditorDlg *d) { control<QLineEdit>(d, 34090)->setText(QStringLiteral("90")); },
         [&] { return orientation->keyValue[0].equals(turned, 1e-5f); }},
        {"Color", [] { return new ColorKeyEditorDlg; }, color, [&] { color->keyValue.set1Value(0, loaded); },
         [](KeyValueEditorDlg *d) {
             // Pressed at the wheel's centre (white), released half way out:
             // the colour follows the pointer, a hue that is not white.
             auto *c = static_cast<ColorKeyEditorDlg *>(d);
             drag(control<QWidget>(d, 1020), c->centre(), c->centre() + QPoint(c->radius() / 2, 0));
             EXPECT_NE(c->newColor().GetColor(), SbColor(1, 1, 1));
         },
         [&] { return color->keyValue[0] == loaded && color->value_changed.getValue() == loaded; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.editor);
        c.loadKey();
        std::unique_ptr<KeyValueEditorDlg> dlg(c.make());
        ASSERT_TRUE(dlg->Create());
        dlg->SetInterpolator(c.ip);
        dlg->show();
        c.change(dlg.get());
        EXPECT_FALSE(c.isLoaded());
        control<QAbstractButton>(dlg.get(), 10320)->click();
        EXPECT_TRUE(c.isLoaded());

        c.change(dlg.get());
        int hidden = 0;
        QObject::connect(dlg.get(), &KeyValueEditorDlg::hideRequested, [&] { hidden++; });
        dlg->close();
        EXPECT_EQ(hidden, 1);
        EXPECT_FALSE(c.isLoaded());
    }
    for (MwInterpolator *ip : {static_cast<MwInterpolator *>(scalar), static_cast<MwInterpolator *>(orientation),
                               static_cast<MwInterpolator *>(color)})
        ip->unref();
}

// Between two keys there is no current key: every control of the key value
// is disabled, in each editor, and typing there changes no key; at a key
// they take input again.
TEST(KeyValueEditors, ValueControlsAreDisabledBetweenKeys)
{
    auto *position = interpolator<MwPositionInterpolator>();
    auto *orientation = interpolator<MwOrientationInterpolator>();
    auto *scalar = interpolator<MwScalarInterpolator>();
    auto *color = interpolator<MwColorInterpolator>();
    const struct Case {
        const char *editor;
        std::function<KeyValueEditorDlg *()> make;
        MwInterpolator *ip;
        std::vector<int> controls;   // of the value; the edit, when there is one, first
        std::function<SbString()> keys;
    } cases[] = {
        {"Position", [] { return new PositionEditorDlg; }, position, {1442, 1443, 1444, 1441},
         [&] { SbString s; position->keyValue.get(s); return s; }},
        {"Orientation", [] { return new OrientationEditorDlg; }, orientation, {34090, 3409, 3406, 3410, 10150},
         [&] { SbString s; orientation->keyValue.get(s); return s; }},
        {"Scalar", [] { return new ScalarEditorDlg; }, scalar, {10160, 10170},
         [&] { SbString s; scalar->keyValue.get(s); return s; }},
        {"Color", [] { return new ColorKeyEditorDlg; }, color, {1020, 600, 601, 602, 603},
         [&] { SbString s; color->keyValue.get(s); return s; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.editor);
        std::unique_ptr<KeyValueEditorDlg> dlg(c.make());
        ASSERT_TRUE(dlg->Create());
        dlg->SetInterpolator(c.ip);
        dlg->show();
        c.ip->setCurrentTime(0.5f);
        dlg->Refresh();
        for (int id : c.controls) {
            QWidget *w = control<QWidget>(dlg.get(), id);
            ASSERT_TRUE(w) << id;
            EXPECT_FALSE(w->isEnabled()) << id;
        }
        const SbString before = c.keys();
        for (QLineEdit *edit : dlg->findChildren<QLineEdit *>())
            if (edit->objectName() != QStringLiteral("3411"))   // the Position Editor's step
                typeInto(edit, QStringLiteral("0.5"));
        EXPECT_EQ(c.keys(), before);

        c.ip->setCurrentTime(1.0f);
        dlg->Refresh();
        for (int id : c.controls)
            EXPECT_TRUE(control<QWidget>(dlg.get(), id)->isEnabled()) << id;
        dlg->hide();
    }
    for (MwInterpolator *ip : {static_cast<MwInterpolator *>(position), static_cast<MwInterpolator *>(orientation),
                               static_cast<MwInterpolator *>(scalar), static_cast<MwInterpolator *>(color)})
        ip->unref();
}

}  // namespace
