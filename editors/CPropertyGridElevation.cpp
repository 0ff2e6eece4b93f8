/*
 * Holds an elevation grid's settings as texts and keeps them in step with the fields and the grid
 * window. An edit reaches its handler through textChanged; the handler reads the controls, checks
 * the value and sends the window a request naming what changed. The other way, RefreshFromWindow
 * copies the window's readouts into the members and UpdateData(false) shows them. m_exchanging is
 * raised while the page moves values between members and controls.
 */
#include "editors/CPropertyGridElevation.h"

#include "dialogs/DialogParts.h"
#include "dialogs/SpinButton.h"
#include "editors/EditorMessages.h"
#include "editors/ElevationGridWindow.h"
#include "editors/GridOperations.h"
#include "platform/Ui.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace {

const int kElevationTools[] = {3, 3, 1, 2, TBSTYLE_CHECKGROUP, TBSTYLE_BUTTON, TBSTYLE_BUTTON};

// One number field with its spin button; x and y place the edit in dialog units. The order of the
// table below matters: UpdateData pairs row i with its i-th text, and OnInitDialog treats the
// first five rows differently.
struct Field {
    int edit, spin;
    const char *label;
    int x, y;
    float step;
    int decimals;
    float initial, lo, hi;
};
// x dimension, z dimension, x spacing, z spacing, crease angle, radius, tolerance.
const Field kFields[7] = {
    {33795, 33797, "&x Dimension:", 200, 39, 1.0f, 0, 4.0f, 2.0f, 100000.0f},
    {33799, 33801, "&z Dimension:", 255, 39, 1.0f, 0, 4.0f, 2.0f, 100000.0f},
    {33803, 33805, "x S&pacing:", 200, 69, 0.1f, 3, 1.0f, 0.001f, 100000.0f},
    {33806, 33807, "z Spa&cing:", 255, 69, 0.1f, 3, 1.0f, 0.001f, 100000.0f},
    {33808, 33810, "Crease &Angle:", 200, 111, 0.12f, 2, 0.0f, 0.0f, 3.1415927f},
    {33804, 33812, "&Radius:", 200, 163, 1.0f, 0, 0.0f, 0.0f, 1000.0f},
    {33813, 33814, "&Tolerance:", 255, 163, 0.05f, 2, 0.5f, 0.001f, 1000.0f},
};

std::string text(const QString &s) { return s.toStdString(); }

}  // namespace

CPropertyGridElevation::CPropertyGridElevation(QWidget *parent) : EditorShapePage(356, parent)
{
    setWindowTitle(QStringLiteral("Elevation"));
    // Set in the constructor because OnInitDialog already needs placeholderId.
    undoButtonId = 33783;
    redoButtonId = 33784;
    placeholderId = 33809;
}

// Controls are found by their id written as an object name, "33795" for example. The result is
// null until OnInitDialog has created them.
QLineEdit *CPropertyGridElevation::edit(int id) const { return findChild<QLineEdit *>(QString::number(id)); }

SpinButton *CPropertyGridElevation::spin(int id) const { return findChild<SpinButton *>(QString::number(id)); }

void CPropertyGridElevation::OnInitDialog()
{
    auto *placeholder = withId(new QLabel(this), placeholderId);
    placeholder->setFrameStyle(QFrame::Box | QFrame::Plain);
    placeholder->setGeometry(dialogUnits(5, 25, 185, 160));
    auto group = [this](const char *title, int x, int y, int w, int h) {
        auto *g = new QGroupBox(QLatin1String(title), this);
        g->setGeometry(dialogUnits(x, y, w, h));
        // Sent to the back so that the box does not cover the controls placed inside it.
        g->lower();
    };
    group("Size", 195, 20, 105, 67);
    group("Properties", 195, 90, 105, 44);
    group("Stretch Parameters", 195, 141, 105, 44);
    for (const Field &f : kFields) {
        auto *label = new QLabel(QLatin1String(f.label), this);
        // The first field sits at (200, 39), so its label goes to (200, 29) and its spin button to
        // (230, 39).
        label->setGeometry(dialogUnits(f.x, f.y - 10, 50, 9));
        auto *e = withId(new QLineEdit(this), f.edit);
        e->setGeometry(dialogUnits(f.x, f.y, 30, 14));
        label->setBuddy(e);
        auto *s = new SpinButton(this);
        s->Create(dialogUnits(f.x + 30, f.y, 11, 14), this, f.spin);
    }
    auto *solidBox = withId(new QCheckBox(QStringLiteral("&Solid"), this), 33811);
    solidBox->setGeometry(dialogUnits(255, 111, 40, 14));
    auto *frameBox = withId(new QCheckBox(QStringLiteral("&Frame"), this), 1454);
    frameBox->setGeometry(dialogUnits(160, 14, 35, 10));

    m_toolBar.SetButtonRange(33779, 33784, kElevationTools);
    m_toolBar.Create(kEditorToolBarStyle, QRect(8, 10, 200 - 8, 35 - 10), this, 3442);
    m_toolBar.CheckOnly(33780, TBSTATE_ENABLED);
    // State 0 is neither enabled nor checked: there is nothing to undo or redo yet.
    m_toolBar.SetState(33783, 0);
    m_toolBar.SetState(33784, 0);
    connect(&m_toolBar, &EditorToolBarCtrl::command, this, &CPropertyGridElevation::OnCommand);

    m_exchanging = true;
    for (int i = 0; i < 7; i++) {
        const Field &f = kFields[i];
        spin(f.spin)->setUp(f.edit, this, f.step, f.decimals, f.initial, f.lo, f.hi);
        // Only the first five fields start from the table. Radius and tolerance get their texts
        // from the members in the UpdateData(false) call below.
        if (i < 5)
            spin(f.spin)->ShowValue(f.initial);
    }
    // Read back from the edits so that the members hold the text exactly as the spin buttons
    // formatted it.
    xDimension = edit(33795)->text();
    zDimension = edit(33799)->text();
    xSpacing = edit(33803)->text();
    zSpacing = edit(33806)->text();
    creaseAngle = edit(33808)->text();
    m_exchanging = false;
    UpdateData(false);

    // Connected last, so filling the fields above sends no requests. The boxes use clicked, which
    // setChecked does not emit, so UpdateData cannot set off their handlers.
    connect(edit(33795), &QLineEdit::textChanged, this, &CPropertyGridElevation::OnXDimensionChanged);
    connect(edit(33799), &QLineEdit::textChanged, this, &CPropertyGridElevation::OnZDimensionChanged);
    connect(edit(33803), &QLineEdit::textChanged, this, &CPropertyGridElevation::OnXSpacingChanged);
    connect(edit(33806), &QLineEdit::textChanged, this, &CPropertyGridElevation::OnZSpacingChanged);
    connect(edit(33808), &QLineEdit::textChanged, this, &CPropertyGridElevation::OnCreaseAngleChanged);
    connect(edit(33804), &QLineEdit::textChanged, this, &CPropertyGridElevation::OnStretchChanged);
    connect(edit(33813), &QLineEdit::textChanged, this, &CPropertyGridElevation::OnStretchChanged);
    connect(solidBox, &QCheckBox::clicked, this, &CPropertyGridElevation::OnSolidClicked);
    connect(frameBox, &QCheckBox::clicked, this, &CPropertyGridElevation::OnFrameClicked);
    initialised = true;
}

// Moves all values in one direction: controls to members when `read` is true, members to controls
// otherwise. An edit that does not exist is skipped and its member keeps its value, but a missing
// check box reads as off.
void CPropertyGridElevation::UpdateData(bool read)
{
    QString *texts[7] = {&xDimension, &zDimension, &xSpacing, &zSpacing, &creaseAngle, &radius, &tolerance};
    auto *solidBox = findChild<QCheckBox *>(QStringLiteral("33811"));
    auto *frameBox = findChild<QCheckBox *>(QStringLiteral("1454"));
    // setText emits textChanged at once, so the flag must be up before the first field is written.
    m_exchanging = true;
    for (int i = 0; i < 7; i++) {
        QLineEdit *e = edit(kFields[i].edit);
        if (!e)
            continue;
        // Fields that already show the right text are not written, which leaves the cursor where
        // the user is typing.
        if (read)
            *texts[i] = e->text();
        else if (e->text() != *texts[i])
            e->setText(*texts[i]);
    }
    if (read) {
        solid = solidBox && solidBox->isChecked();
        frameShown = frameBox && frameBox->isChecked();
    } else {
        if (solidBox)
            solidBox->setChecked(solid);
        if (frameBox)
            frameBox->setChecked(frameShown);
    }
    m_exchanging = false;
}

void CPropertyGridElevation::ActivateTools()
{
    if (!m_window)
        return;
    m_window->SetSubMode(0);
    const unsigned char checked = TBSTATE_CHECKED | TBSTATE_ENABLED;
    // Turns the checked tool into a window mode: 33779 is 4, 33780 is 5, anything else 6.
    // OnCommand uses the same numbers, so change both together.
    int mode = 6;
    if (m_toolBar.GetState(33779) == checked)
        mode = 4;
    else if (m_toolBar.GetState(33780) == checked)
        mode = 5;
    m_window->SetMode(mode);
    disableEmptyHistory();
    m_window->ShowFrame(frameShown);
}

void CPropertyGridElevation::RefreshFromWindow()
{
    if (!m_window)
        return;
    GridChangeRequest r;
    m_window->GetReadouts(r);
    xDimension = QString::fromStdString(r.xDimension);
    zDimension = QString::fromStdString(r.zDimension);
    xSpacing = QString::fromStdString(r.xSpacing);
    zSpacing = QString::fromStdString(r.zSpacing);
    creaseAngle = QString::fromStdString(r.creaseAngle);
    // The spin buttons are created together, so one test covers all five. They get numbers parsed
    // from the same texts, and UpdateData(false) comes last so that the edits end up with the
    // window's own wording.
    if (spin(33797)) {
        spin(33797)->SetValue(float(gridops::textToInt(r.xDimension)));
        spin(33801)->SetValue(float(gridops::textToInt(r.zDimension)));
        spin(33805)->SetValue(float(gridops::textToFloat(r.xSpacing)));
        spin(33807)->SetValue(float(gridops::textToFloat(r.zSpacing)));
        spin(33810)->SetValue(float(gridops::textToFloat(r.creaseAngle)));
    }
    solid = r.solid;
    UpdateData(false);
}

void CPropertyGridElevation::OnCommand(int id)
{
    if (!m_window)
        return;
    switch (id) {
    case 33779:
        m_window->SetMode(4);
        // Entering this mode throws away the undo history, so the window is also told to post that
        // both buttons are disabled.
        m_window->ClearUndoRedo();
        m_window->PostUndoRedoDisabled();
        break;
    case 33780:
        m_window->SetMode(5);
        break;
    case 33781:
        m_window->SetMode(6);
        break;
    case 33782:
        m_window->ResetViewer();
        break;
    case 33783:
    case 33784:
        // Undo and redo work in mode 5, so that tool is switched on first if another is active.
        // The step may change sizes or spacing, so the fields are read again from the window
        // afterwards.
        if (m_toolBar.GetState(33780) != (TBSTATE_CHECKED | TBSTATE_ENABLED)) {
            m_toolBar.SetState(33780, TBSTATE_CHECKED | TBSTATE_ENABLED);
            m_window->SetMode(5);
        }
        stepHistory(id == 33783);
        RefreshFromWindow();
        break;
    default:
        break;
    }
}

// Every request carries the present solid setting. A handler then adds the text of the one field
// that changed, and the rest stay as a new GridChangeRequest has them.
GridChangeRequest CPropertyGridElevation::request() const
{
    GridChangeRequest r;
    r.solid = solid;
    return r;
}

void CPropertyGridElevation::send(const GridChangeRequest &r)
{
    if (m_window)
        m_window->ApplyChanges(r);
}

void CPropertyGridElevation::dimensionChanged(bool x)
{
    // Must be a copy taken before readControls, which replaces the member with the typed text; it
    // is needed to go back if the new size is turned down.
    const QString old = x ? xDimension : zDimension;
    if (!readControls())
        return;
    const QString now = x ? xDimension : zDimension;
    SpinButton *mine = spin(x ? 33797 : 33801);
    SpinButton *other = spin(x ? 33801 : 33797);
    const int64_t n = gridops::textToInt(text(now));
    int64_t polygons = 0;
    bool accept = true;
    // The other dimension comes from its spin button's number, not from its text.
    switch (gridops::CheckPolygonCount(n, int64_t(other->GetValue()), &polygons)) {
    case gridops::PolygonCheck::Refuse:
        // A held spin button would otherwise go on stepping behind the message box.
        mine->StopRepeat();
        other->StopRepeat();
        showMessage(QStringLiteral("Sorry, %1 is too many polygons.  %2 is the maximum")
                        .arg(polygons)
                        .arg(gridops::kMaxPolygons),
                    MsgIcon::Stop, MsgOk);
        accept = false;
        break;
    case gridops::PolygonCheck::Ask:
        mine->StopRepeat();
        other->StopRepeat();
        accept = showMessage(QStringLiteral("Generating %1 polygons may take some time.  Continue with operation?")
                                 .arg(polygons),
                             MsgIcon::Question, MsgYesNo) == IdYes;
        break;
    case gridops::PolygonCheck::Accept:
        break;
    }
    // Text, spin button and edit all go back together. If a change from "50" to "5000" is refused
    // or declined, all three show 50 again and nothing is sent.
    if (!accept) {
        (x ? xDimension : zDimension) = old;
        mine->SetValue(float(gridops::textToInt(text(old))));
        UpdateData(false);
        return;
    }
    // Values below 2 are left in the field but not sent, so typing "12" passes through "1" without
    // touching the grid.
    if (n < 2)
        return;
    // Keeps the spin button at the typed number, so the next click steps from there.
    mine->SetValue(float(n));
    // Lasts until the function returns, so it covers the rebuilding done in send().
    WaitCursor wait;
    GridChangeRequest r = request();
    (x ? r.xDimension : r.zDimension) = text(now);
    send(r);
}

void CPropertyGridElevation::spacingChanged(bool x)
{
    if (!readControls())
        return;
    const QString &now = x ? xSpacing : zSpacing;
    const double v = gridops::textToFloat(text(now));
    // Written as a negated test so that a NaN is turned away too. Typing "0.5" starts with "0",
    // which is ignored without a message until the value is large enough.
    if (!(v > 0.001))
        return;
    spin(x ? 33805 : 33807)->SetValue(float(v));
    GridChangeRequest r = request();
    (x ? r.xSpacing : r.zSpacing) = text(now);
    send(r);
}

// There is no early return for small values as in the dimension and spacing handlers, because 0 is
// a valid angle in the field's range of 0 to pi.
void CPropertyGridElevation::OnCreaseAngleChanged()
{
    if (!readControls())
        return;
    checkCreaseAngle(creaseAngle, spin(33810));
    GridChangeRequest r = request();
    r.creaseAngle = text(creaseAngle);
    send(r);
}

// The request already holds the solid state just read, so nothing has to be added.
void CPropertyGridElevation::OnSolidClicked()
{
    if (!readControls())
        return;
    send(request());
}

// The frame belongs to the view and not to the grid, so it goes straight to the window without a
// change request.
void CPropertyGridElevation::OnFrameClicked()
{
    if (!readControls())
        return;
    if (m_window)
        m_window->ShowFrame(frameShown);
}

// Radius and tolerance share this handler because SetStretch takes both at once. They set the
// stretch tool and do not go through ApplyChanges.
void CPropertyGridElevation::OnStretchChanged()
{
    if (!m_window || !readControls())
        return;
    const double t = gridops::textToFloat(text(tolerance));
    // Limited before it is narrowed to int, so a very long number cannot wrap around. The limits
    // lie one step outside the field's range of 0 to 1000: "5000" becomes 1001.
    const int r = int(std::clamp<int64_t>(gridops::textToInt(text(radius)), -1, 1001));
    spin(33814)->SetValue(float(t));
    spin(33812)->SetValue(float(r));
    m_window->SetStretch(float(t), r);
}
