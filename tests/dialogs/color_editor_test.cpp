// The colour editor: its colour value, the wheel's geometry and image, the
// slider rows and their typed numbers, and the writes into the field.
#include <Inventor/fields/SoMFColor.h>
#include <Inventor/fields/SoSFColor.h>
#include <Inventor/SoDB.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/sensors/SoSensorManager.h>
#include <QCoreApplication>
#include <QPushButton>
#include <gtest/gtest.h>

#include <algorithm>

#include "kit/SoMfcColorEditor.h"
#include "kit/SoMfcFullSlider.h"
#include "platform/Ui.h"
#include "tests/support/ui/RecordingUi.h"
#include "tests/dialogs/world_fixture.h"

namespace {
const QString kInvalid = QStringLiteral("Please enter a valid value");

// Rows by display mode: 0 red .. 5 value.
SoMfcFullSlider *valueRow(SoMfcColorEditor &e) { return e.row(5); }

// Runs the pending Qt events. The tests call it after moving a slider or committing an edit,
// before they read the field or the other rows.
void settle() { QCoreApplication::processEvents(); }
}  // namespace

TEST(ColorValue, NormalisedAndIntensity)
{
    SoMfcColorValue black;
    // Normalising scales the largest component to 1, and black has none to scale by, so white is
    // the agreed answer. Intensity is that largest component: for (0.2, 0.4, 0.1) it is 0.4, and
    // red becomes 0.2 / 0.4 = 0.5.
    EXPECT_EQ(black.GetNormalized(), SbColor(1, 1, 1));
    EXPECT_EQ(black.GetIntensity(), 0.0f);
    SoMfcColorValue c;
    c.SetRGB(0.2f, 0.4f, 0.1f);
    EXPECT_EQ(c.GetIntensity(), 0.4f);
    EXPECT_NEAR(c.GetNormalized()[0], 0.5f, 1e-6);
    EXPECT_EQ(c.GetNormalized()[1], 1.0f);
    c.SetColorRef(0x00FF8000u);   // 0x00BBGGRR
    EXPECT_EQ(c.GetColorRef(), 0x00FF8000u);
    int r, g, b;
    c.GetRGB(r, g, b);
    EXPECT_EQ(r, 0x00);
    EXPECT_EQ(g, 0x80);
    EXPECT_EQ(b, 0xFF);
}

// Adds a recorder for messages and modal dialogs to the world fixture. Each test gets a new one,
// so messages don't carry over. A test that calls DoModal sets ui.modalHandler first; the handler
// plays the user while the dialog is open.
class ColorEditor : public WorldTest {
protected:
    RecordingUi ui;
};

TEST_F(ColorEditor, BlackStartsAtTheCentre)
{
    SoMfcColorEditor e;
    e.OnInitDialog();
    EXPECT_EQ(e.windowTitle(), QStringLiteral("Color Editor"));
    EXPECT_EQ(e.currentColor().GetNormalized(), SbColor(1, 1, 1));
    // Black normalises to white, which has no saturation, so the marker sits in the middle of the
    // wheel.
    EXPECT_EQ(e.marker(), e.centre());
    EXPECT_FALSE(valueRow(e)->isHidden());
    EXPECT_EQ(valueRow(e)->edit()->text(), QStringLiteral("0.00"));
    // Points and colours are parallel lists, handed together to renderWheel, so their sizes must
    // stay equal.
    EXPECT_EQ(e.wheelPoints().size(), 166);
    EXPECT_EQ(e.wheelColors().size(), 166);
    EXPECT_EQ(e.radius(), 92);
}

TEST_F(ColorEditor, WheelGeometry)
{
    SoMfcColorEditor e;
    e.OnInitDialog();
    const QPoint c = e.centre();
    const int R = e.radius();
    EXPECT_TRUE(e.IsInWheel(c + QPoint(R, 0)));   // on the rim
    EXPECT_FALSE(e.IsInWheel(c + QPoint(R + 1, 0)));
    EXPECT_FALSE(e.IsInWheel(c + QPoint(66, 66)));   // 93.3 away
    // Hue is a fraction of a full turn, from 0 up to 1, and saturation is the distance from the
    // centre divided by the radius.
    struct Case { QPoint offset; float hue; };
    // y grows downward: a quarter turn clockwise on screen is straight down.
    for (const Case &k : {Case{QPoint(R, 0), 0.0f}, Case{QPoint(0, R), 0.25f},
                          Case{QPoint(-R, 0), 0.5f}, Case{QPoint(0, -R), 0.75f}}) {
        float hue, sat;
        e.PointToHueSat(c + k.offset, hue, sat);
        EXPECT_NEAR(hue, k.hue, 1e-6) << k.offset.x() << "," << k.offset.y();
        EXPECT_NEAR(sat, 1.0f, 1e-6);
    }
    // The drawn wheel agrees: red to the right, yellow-green below, white in
    // the middle, the grey background in the corner.
    const QImage img = SoMfcColorEditor::wheelBitmap;
    ASSERT_EQ(img.size(), QSize(200, 200));
    // Sampled 4 pixels inside the rim, clear of its edge. Saturation there is 88 / 92, about 0.96,
    // so a little white remains and the limits leave room for it.
    const QColor right = img.pixelColor(c + QPoint(R - 4, 0));
    EXPECT_GT(right.red(), 240);
    EXPECT_LT(right.green(), 40);
    const QColor below = img.pixelColor(c + QPoint(0, R - 4));
    EXPECT_GT(below.green(), 240);
    EXPECT_LT(below.blue(), 40);
    // A quarter turn of hue lies halfway between yellow and green, so red is at about half, 128,
    // with a wide margin for the drawing.
    EXPECT_NEAR(below.red(), 128, 30);
    const QColor middle = img.pixelColor(c);
    EXPECT_GT(std::min({middle.red(), middle.green(), middle.blue()}), 245);
    EXPECT_EQ(img.pixelColor(2, 2), QColor(192, 192, 192));
}

TEST_F(ColorEditor, ClickInTheWheelSetsHueAndSaturation)
{
    SoSFColor f;   // a bare field starts with no value of its own
    f.setValue(0, 0, 0);
    // White has value 1, so a click shows up in the field. With black, value 0 would turn every
    // hue and saturation into black again.
    f.setValue(1, 1, 1);
    SoMaterial *owner = new SoMaterial;
    // The test holds its own reference, as an Inventor node is deleted when its count drops back
    // to zero. The inner block makes sure the editor is destroyed before that reference is given
    // up.
    owner->ref();
    {
        SoMfcColorEditor e(nullptr, QStringLiteral("Edit Color"), f.getValue());
        e.Attach(&f, owner);
        e.OnInitDialog();
        // Half the radius straight down: 46 of 92 pixels gives saturation 0.5, and the downward
        // direction gives hue 0.25. The value stays at 1.
        const QPoint p = e.centre() + QPoint(0, e.radius() / 2);
        e.OnWheelPress(p);
        EXPECT_EQ(e.marker(), p);
        float h, s, v;
        f.getValue().getHSVValue(h, s, v);
        EXPECT_NEAR(h, 0.25f, 1e-5);
        EXPECT_NEAR(s, 0.5f, 1e-2);
        EXPECT_NEAR(v, 1.0f, 1e-6);
        e.OnWheelRelease();
        e.OnWheelMove(e.centre() + QPoint(e.radius() + 5, 0));   // outside: nothing
        EXPECT_EQ(e.marker(), p);
    }
    owner->unref();
}

TEST_F(ColorEditor, DisplayModesShowTheirRowsAndFitTheDialog)
{
    SoMfcColorEditor e;
    e.OnInitDialog();
    auto shown = [&] {
        QVector<int> rows;
        // isHidden() tells whether a row itself was hidden. isVisible() would be false for every
        // row here, because the dialog is not on screen.
        for (int i = 0; i < 6; ++i)
            if (!e.row(i)->isHidden())
                rows << i;
        return rows;
    };
    // Height with only the value row. The last case returns to that mode, so the check after the
    // loop shows that growing and shrinking leave no difference behind.
    const int valueHeight = e.height();
    EXPECT_EQ(shown(), QVector<int>({5}));
    // Each radio button's id with the rows it shows: 1039 all six, 1031 red to blue, 1036 the same
    // plus value, 1033 hue to value, 1029 value alone.
    struct Case { int radio; QVector<int> rows; };
    for (const Case &c : {Case{1039, {0, 1, 2, 3, 4, 5}}, Case{1031, {0, 1, 2}},
                          Case{1036, {0, 1, 2, 5}}, Case{1033, {3, 4, 5}}, Case{1029, {5}}}) {
        e.OnDisplayMode(c.radio);
        EXPECT_EQ(shown(), c.rows) << c.radio;
        // The buttons keep their distance from the bottom edge.
        EXPECT_EQ(e.height() - e.okButton()->y(), e.height() - e.cancelButton()->y());
        EXPECT_EQ(e.height() - e.okButton()->y(), 38) << c.radio;
        if (c.radio == 1039) {
            EXPECT_GT(e.height(), valueHeight);
            // Three rows lie between them, so each row takes 30 pixels.
            EXPECT_EQ(e.row(3)->y(), e.row(0)->y() + 90);   // rows stack in order
        }
    }
    EXPECT_EQ(e.height(), valueHeight);
}

TEST_F(ColorEditor, RowsDriveTheColour)
{
    auto *f = static_cast<SoSFColor *>(field("F", "color"));
    SoMfcColorEditor e(nullptr, QString(), f->getValue());
    e.Attach(f, node("F"));
    e.OnInitDialog();
    e.OnDisplayMode(1039);
    EXPECT_EQ(e.row(1)->edit()->text(), QStringLiteral("0.40"));
    EXPECT_EQ(e.row(5)->edit()->text(), QStringLiteral("0.60"));
    // Slider positions run in hundredths, so 80 means 0.8. Red is now the largest component, which
    // is why the value row moves from 0.60 to 0.80.
    e.row(0)->OnHScroll(80);   // red
    settle();
    EXPECT_NEAR(f->getValue()[0], 0.8f, 1e-6);
    EXPECT_EQ(e.row(5)->edit()->text(), QStringLiteral("0.80"));   // value follows
    // Setting the value scales all the components: from 0.8 to 0.4 is a half, so green goes from
    // 0.4 to 0.2 as well.
    e.row(5)->OnHScroll(40);   // value
    settle();
    EXPECT_NEAR(f->getValue()[0], 0.4f, 1e-5);
    EXPECT_NEAR(f->getValue()[1], 0.2f, 1e-5);
    // The value ramp ends at the normalised colour.
    EXPECT_EQ(e.row(5)->track()->stops().last(), e.currentColor().GetNormalizedColorRef());
}

TEST_F(ColorEditor, TypedNumbers)
{
    SoMfcColorEditor e;
    e.OnInitDialog();
    SoMfcFullSlider *row = valueRow(e);
    SoMfcFloatEdit *edit = row->edit();
    struct Case { const char *typed; bool refused; const char *after; float value; };
    // The cases build on each other: the value stays 0.5 through the refused texts until ".25" is
    // accepted. A number above 1 is replaced by the last good text, while the other refused texts
    // stay in the edit to be amended.
    const Case cases[] = {
        {"0.5", false, "0.50", 0.5f}, {"1.5", true, "0.50", 0.5f}, {"-0.2", true, "-0.2", 0.5f},
        {"0,3", true, "0,3", 0.5f},   {"x", true, "x", 0.5f},      {".25", false, "0.25", 0.25f},
    };
    for (const Case &c : cases) {
        ui.messages.clear();
        edit->editing = true;   // as the focus coming in does
        edit->setText(QLatin1String(c.typed));
        // Leaving the edit and committing it both run for each case, yet a refused text must bring
        // up one message, not two.
        edit->leave();
        row->CommitEdit();
        settle();
        EXPECT_EQ(ui.messages.size(), c.refused ? 1 : 0) << c.typed;
        if (c.refused) {
            EXPECT_EQ(ui.messages[0].text, kInvalid);
        }
        EXPECT_EQ(edit->text(), QLatin1String(c.after)) << c.typed;
        EXPECT_EQ(row->value(), c.value) << c.typed;
        // The slider follows the accepted value, not the typed text: after "x" it still stands at
        // 50.
        EXPECT_EQ(row->track()->value(), int(c.value * 100)) << c.typed;
    }
    EXPECT_NEAR(e.currentColor().GetIntensity(), 0.25f, 1e-6);
}

TEST_F(ColorEditor, OkWaitsForAMendedNumberAndEnterCommits)
{
    SoSFColor f;   // a bare field starts with no value of its own
    f.setValue(0, 0, 0);
    SoMaterial *owner = new SoMaterial;
    owner->ref();
    {
        SoMfcColorEditor e;
        e.Attach(&f, owner);
        // Runs while DoModal has the dialog open, so accept() is tried here in three states:
        // refused number, number still being typed, number finished.
        ui.modalHandler = [&](QDialog *d) {
            SoMfcFloatEdit *edit = valueRow(e)->edit();
            edit->editing = true;
            edit->setText(QStringLiteral("-"));
            edit->leave();
            e.accept();
            // The result reads Rejected until an accept succeeds, so here it means that the dialog
            // hasn't closed.
            EXPECT_EQ(d->result(), QDialog::Rejected);   // still open
            EXPECT_TRUE(edit->editing);
            // Enter while typing: applied, still open.
            edit->setText(QStringLiteral("0.7"));
            e.accept();
            settle();
            EXPECT_EQ(d->result(), QDialog::Rejected);
            EXPECT_NEAR(f.getValue()[0], 0.7f, 1e-6);
            // Once the edit is left it is no longer being typed in, so the next accept closes the
            // dialog instead of only applying the number.
            edit->leave();
            e.accept();
        };
        EXPECT_EQ(e.DoModal(), IdOk);
        // A black field given value 0.7 becomes grey, so blue must match the red checked above.
        EXPECT_NEAR(f.getValue()[2], 0.7f, 1e-6);
    }
    owner->unref();
}

TEST_F(ColorEditor, CancelWritesTheInitialColourBack)
{
    auto *f = static_cast<SoMFColor *>(field("C", "color"));
    // A second field that receives the same writes at the same index. It starts with both colours
    // so that entry 1 exists.
    SoMFColor mirror;
    mirror.setValues(0, 2, (*f).getValues(0));
    // The colour passed in is the one Cancel brings back, so it must be read from the entry that
    // is attached, here index 1.
    SoMfcColorEditor e(nullptr, QString(), (*f)[1]);
    e.Attach(f, 1, node("C"), &mirror);
    ui.modalHandler = [&](QDialog *d) {
        e.OnDisplayMode(1031);
        e.row(0)->OnHScroll(30);
        settle();
        e.row(2)->OnHScroll(90);
        settle();
        // The entry was green (0, 1, 0); the two sliders add red 0.3 and blue 0.9. Both fields
        // change while the dialog is still open.
        EXPECT_TRUE((*f)[1].equals(SbColor(0.3f, 1, 0.9f), 1e-6f));
        EXPECT_TRUE(mirror[1].equals(SbColor(0.3f, 1, 0.9f), 1e-6f));
        d->reject();
    };
    EXPECT_EQ(e.DoModal(), IdCancel);
    EXPECT_EQ((*f)[1], SbColor(0, 1, 0));
    EXPECT_EQ(mirror[1], SbColor(0, 1, 0));
    // The neighbouring entry keeps its red throughout.
    EXPECT_EQ((*f)[0], SbColor(1, 0, 0));
}

TEST_F(ColorEditor, FollowsChangesMadeElsewhere)
{
    auto *f = static_cast<SoSFColor *>(field("F", "color"));
    SoMfcColorEditor e(nullptr, QString(), f->getValue());
    e.Attach(f, node("F"));
    e.OnInitDialog();
    std::vector<SbColor> written;
    // Collects the colours the editor reports, so that the number of reports can be counted as
    // well as their content.
    e.callbacks.push_back([&](const SbColor &c) { written.push_back(c); });
    f->setValue(0, 0, 0.5f);   // an undo, say

    // Inventor holds delayed sensors in a queue until it is processed. The test does this by hand,
    // as no main loop runs.
    SoDB::getSensorManager()->processDelayQueue(TRUE);
    EXPECT_EQ(e.currentColor().GetColor(), SbColor(0, 0, 0.5f));
    EXPECT_EQ(valueRow(e)->edit()->text(), QStringLiteral("0.50"));
    ASSERT_EQ(written.size(), 1u);
    SoDB::getSensorManager()->processDelayQueue(TRUE);   // its own write changes nothing
    EXPECT_EQ(written.size(), 1u);
}

TEST_F(ColorEditor, AttachRefusesWhatNamesNoColour)
{
    SoMFColor f;
    f.setValues(0, 1, std::vector<SbColor>{SbColor(1, 0, 0)}.data());
    SoMaterial *owner = new SoMaterial;
    owner->ref();
    SoMfcColorEditor e;
    // The field holds one colour, so 0 is the only valid index; these are the nearest wrong ones
    // on either side.
    for (int index : {-1, 1}) {
        e.Attach(&f, index, owner);
        EXPECT_FALSE(e.attached()) << index;
    }
    e.Attach(&f, 0, nullptr);
    EXPECT_FALSE(e.attached());
    // The cast selects the single-colour overload, which a plain nullptr could not do by itself.
    e.Attach(static_cast<SoSFColor *>(nullptr), owner);
    EXPECT_FALSE(e.attached());
    e.Attach(&f, 0, owner);
    EXPECT_TRUE(e.attached());
    // A successful Attach also loads the field's colour into the editor, which started out black.
    EXPECT_EQ(e.currentColor().GetColor(), SbColor(1, 0, 0));
    // Detaching comes before unref, so the editor lets go of the owner while the node still
    // exists.
    e.Detach();
    owner->unref();
}

TEST_F(ColorEditor, TheWheelIsDrawnOncePerRun)
{
    SoMfcColorEditor first;
    first.OnInitDialog();
    // The flag is false once the wheel exists, so don't read it as "already drawn".
    EXPECT_FALSE(SoMfcColorEditor::wheelDrawn);
    // A QImage gets a new cache key when its pixels change, so an equal key proves that the second
    // editor neither redrew nor altered the shared image.
    const qint64 key = SoMfcColorEditor::wheelBitmap.cacheKey();
    SoMfcColorEditor second;
    second.OnInitDialog();
    EXPECT_EQ(SoMfcColorEditor::wheelBitmap.cacheKey(), key);
    // WYSIWYG darkens this editor's wheel, not the shared one.
    second.LoadColor(SoMfcColorValue(SbColor(0.5f, 0.25f, 0.25f)));
    second.OnWysiwyg(true);
    EXPECT_EQ(SoMfcColorEditor::wheelBitmap.cacheKey(), key);
    // The last argument is the brightness, here the loaded colour's intensity of 0.5. White in the
    // middle becomes 0.5 * 255, about 128.
    const QImage dark = SoMfcColorEditor::renderWheel(second.wheelPoints(), second.wheelColors(), 0.5f);
    const QColor middle = dark.pixelColor(second.centre());
    EXPECT_NEAR(middle.red(), 128, 3);
    EXPECT_NEAR(middle.blue(), 128, 3);
}

TEST_F(ColorEditor, WysiwygRampsShowTheColourItself)
{
    SoMfcColorEditor e(nullptr, QString(), SbColor(0.5f, 0.25f, 0.0f));   // 0x004080
    e.OnInitDialog();
    e.OnDisplayMode(1039);
    using Stops = QVector<uint32_t>;
    // Stops are written as 0x00BBGGRR, so 0x0000FF is full red. Without WYSIWYG the red ramp
    // ignores the other components.
    EXPECT_EQ(e.row(0)->track()->stops(), Stops({0x000000u, 0x0000FFu}));
    EXPECT_EQ(e.row(4)->track()->stops(), Stops({0xFFFFFFu, 0x0080FFu}));   // to the normalised colour
    e.OnWysiwyg(true);
    // With WYSIWYG each ramp holds the other components at their current values: the red ramp
    // keeps green at 0x40, and the green ramp keeps red at 0x80.
    EXPECT_EQ(e.row(0)->track()->stops(), Stops({0x004000u, 0x0040FFu}));
    EXPECT_EQ(e.row(1)->track()->stops(), Stops({0x000080u, 0x00FF80u}));
    EXPECT_EQ(e.row(4)->track()->stops(), Stops({0xFFFFFFu, 0x004080u}));
    // The hue ramp at the colour's value (c = 127).
    EXPECT_EQ(e.row(3)->track()->stops(),
              Stops({0x7Fu, 0x7F7Fu, 0x7F00u, 0x7F7F00u, 0x7F0000u, 0x7F007Fu, 0x7Fu}));
}
