/*
 * Fills the extrusion editor's pages with controls and carries user input from them to the node
 * and its display. On the two curve pages a tool bar command id is looked up in a shared table,
 * and the matching virtual handler forwards to the page's window. On the scale and style pages a
 * typed text goes to a values object, whose answer is written back to the edits, spins and
 * preview. Those write-backs fire the same Qt signals as typing does, so a showing flag on both
 * pages breaks the loop. OnInitDialog must run before the controls or values objects are used.
 */
#include "editors/ExtrusionPages.h"

#include <Inventor/nodes/SoTransform.h>

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "dialogs/DialogParts.h"
#include "dialogs/NumericEdit.h"
#include "dialogs/SpinButton.h"
#include "editors/EditorMessages.h"
#include "editors/ExtrusionSheet.h"
#include "editors/ExtrusionValues.h"
#include "editors/ExtrusionWindow.h"
#include "editors/RenderingPropPage.h"
#include "nodes/MwExtrusion.h"
#include "platform/DialogChecks.h"
#include "platform/Ui.h"
#include "res/Strings.h"

namespace {

// A page of 210 x 199 dialog units with the sunken black frame the editing
// window covers.
QWidget *placeholder(QWidget *page, int id, const QRect &rect)
{
    // The frame supplies both the id and the pixel rectangle: callers pass its geometry on to the
    // window that goes over it.
    auto *frame = withId(new QFrame(page), id);
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    frame->setGeometry(rect);
    return frame;
}

// The first number counts the groups, then come that many group sizes, then one style per group.
// Here five groups of 2+3+2+2+1 make 10 buttons, which must equal the command range 57397 to
// 57406.
const int kCrossSectionGroups[] = {5, 2, 3, 2, 2, 1, TBSTYLE_CHECKGROUP, TBSTYLE_BUTTON, TBSTYLE_BUTTON,
                                   TBSTYLE_BUTTON, TBSTYLE_BUTTON};
// Six groups of 3+3+3+2+2+1 make 14 buttons, matching commands 57407 to 57420. The first group has
// three mode buttons because this page also offers OnModel.
const int kSpineGroups[] = {6, 3, 3, 3, 2, 2, 1, TBSTYLE_CHECKGROUP, TBSTYLE_BUTTON, TBSTYLE_BUTTON,
                            TBSTYLE_BUTTON, TBSTYLE_BUTTON, TBSTYLE_BUTTON};
// Two groups of 3+1 make the four commands 57393 to 57396.
const int kScaleRotateGroups[] = {2, 3, 1, TBSTYLE_CHECKGROUP, TBSTYLE_BUTTON};

const CPPCrossSection::Layout kCrossSectionLayout{57379, 77, 57397, 57406, 3444, 365, kCrossSectionGroups};

using Handler = void (CPPCrossSection::*)();
// The two curve pages use disjoint id ranges, so one table serves both. A new button needs a row
// here as well as a wider range and a larger group size in its page's layout.
struct Binding {
    int id;
    Handler run;
};
// Through the virtual operations, so that the Spine page's overrides answer.
const Binding kBindings[] = {
    {57397, &CPPCrossSection::OnSelectVertices},  {57398, &CPPCrossSection::OnZoomInOut},
    {57399, &CPPCrossSection::OnCreateTriangle},  {57400, &CPPCrossSection::OnCreateCircle},
    {57401, &CPPCrossSection::OnCreateSquare},    {57402, &CPPCrossSection::OnInsertVertex},
    {57403, &CPPCrossSection::OnRemoveEveryOther}, {57404, &CPPCrossSection::OnResetViewer},
    {57405, &CPPCrossSection::OnRemoveSelected},  {57406, &CPPCrossSection::OnReset},
    {57407, &CPPCrossSection::OnSelectVertices},  {57408, &CPPCrossSection::OnModel},
    {57409, &CPPCrossSection::OnZoomInOut},       {57410, &CPPCrossSection::OnCreateTriangle},
    {57411, &CPPCrossSection::OnCreateCircle},    {57412, &CPPCrossSection::OnCreateSquare},
    {57413, &CPPCrossSection::OnCreateSemicircle}, {57414, &CPPCrossSection::OnCreateLine},
    {57415, &CPPCrossSection::OnConnectEnds},     {57416, &CPPCrossSection::OnInsertVertex},
    {57417, &CPPCrossSection::OnRemoveEveryOther}, {57418, &CPPCrossSection::OnResetViewer},
    {57419, &CPPCrossSection::OnRemoveSelected},  {57420, &CPPCrossSection::OnReset},
};

const QSize kPageSize = dialogUnits(0, 0, 210, 199).size();

}  // namespace

// --- Cross Section and Spine ------------------------------------------------------------------

CPPCrossSection::CPPCrossSection(CPSExtrusion *sheet)
    : CPPCrossSection(sheet, kCrossSectionLayout, qbString(57361))
{
}

// The layout is kept by reference, not copied, so it must outlive the page; both callers pass
// constants of namespace scope. Controls are left to OnInitDialog, because makeWindow is virtual
// and a call from this constructor would not reach the Spine override.
CPPCrossSection::CPPCrossSection(CPSExtrusion *sheet, const Layout &layout, const QString &caption)
    : QWidget(nullptr), m_sheet(sheet), m_layout(layout)
{
    setWindowTitle(caption);
    setMinimumSize(kPageSize);
    connect(&m_toolBar, &EditorToolBarCtrl::command, this, &CPPCrossSection::OnCommand);
}

CPPCrossSection::~CPPCrossSection() = default;

MwExtrusion *CPPCrossSection::GetExtrusion() const { return m_sheet->GetExtrusion(); }

ExtrusionWindow *CPPCrossSection::makeWindow() { return new CrossSectionWindow; }

// Puts the window over its frame first and the tool bar after it. The node is given to the window
// before Create, so the window already has it when it comes up.
void CPPCrossSection::OnInitDialog()
{
    const QRect rect = dialogUnits(7, 33, 185, 153);
    QWidget *frame = placeholder(this, m_layout.placeholderId, rect);
    if (!m_window)
        m_window = makeWindow();
    m_window->SetExtrusion(GetExtrusion());
    m_window->Create(frame->geometry(), this, m_layout.windowId);
    // Frame and window share the same rectangle and parent, so the window has to be on top to be
    // seen and to get the mouse.
    m_window->raise();
    m_window->show();

    m_toolBar.SetButtonRange(m_layout.firstCommand, m_layout.lastCommand, m_layout.groups);
    // The layout stores the bar's right edge, so the width is that edge less the left margin: 365
    // gives 357 pixels from x = 8.
    m_toolBar.Create(kEditorToolBarStyle, QRect(8, 10, m_layout.toolBarRight - 8, 25), this, m_layout.toolBarId);
    // The first command is OnSelectVertices on both curve pages, so the bar starts out showing the
    // select mode as the active one.
    m_toolBar.CheckOnly(m_layout.firstCommand, TBSTATE_ENABLED);
}

// An id that has no row in the table is ignored.
void CPPCrossSection::OnCommand(int id)
{
    for (const Binding &b : kBindings)
        if (b.id == id) {
            (this->*b.run)();
            return;
        }
}

// Waits until the window has a built scene; before that there is no display to refresh. The node
// is replaced before the rebuild, so the redraw reads the new curve.
void CPPCrossSection::OnExtrusionAttached()
{
    if (!m_window || !m_window->scene() || !m_window->scene()->built())
        return;
    m_window->SetExtrusion(GetExtrusion());
    m_window->RebuildDisplay();
}

// Generates handlers that forward to one window method and do nothing while the window is still
// null, as it is before OnInitDialog. The Spine page needs its own lines only for what it
// overrides; the other commands run the inherited bodies on the window its makeWindow supplied.
#define QB_WINDOW_COMMAND(Page, Name, Call) \
    void Page::Name()                       \
    {                                       \
        if (m_window)                       \
            m_window->Call();               \
    }
QB_WINDOW_COMMAND(CPPCrossSection, OnReset, UndoChanges)
QB_WINDOW_COMMAND(CPPCrossSection, OnCreateCircle, MakeDefaultCircle)
QB_WINDOW_COMMAND(CPPCrossSection, OnCreateTriangle, MakeTriangle)
QB_WINDOW_COMMAND(CPPCrossSection, OnCreateSquare, MakeSquare)
QB_WINDOW_COMMAND(CPPCrossSection, OnConnectEnds, ConnectEnds)
QB_WINDOW_COMMAND(CPPCrossSection, OnInsertVertex, InsertVertex)
QB_WINDOW_COMMAND(CPPCrossSection, OnRemoveEveryOther, RemoveEveryOtherVertex)
QB_WINDOW_COMMAND(CPPCrossSection, OnSelectVertices, SetSelectMode)
QB_WINDOW_COMMAND(CPPCrossSection, OnModel, SetModelMode)
QB_WINDOW_COMMAND(CPPCrossSection, OnZoomInOut, SetZoomMode)
QB_WINDOW_COMMAND(CPPCrossSection, OnRemoveSelected, DeleteCurrentPoint)
QB_WINDOW_COMMAND(CPPCrossSection, OnResetViewer, ViewAll)
QB_WINDOW_COMMAND(CPPSpine, OnResetViewer, ViewAll)
QB_WINDOW_COMMAND(CPPSpine, OnCreateSemicircle, MakeDefaultSemicircle)
QB_WINDOW_COMMAND(CPPSpine, OnCreateLine, MakeLine)
#undef QB_WINDOW_COMMAND

namespace {
const CPPCrossSection::Layout kSpineLayout{57378, 80, 57407, 57420, 3446, 370, kSpineGroups};
}

CPPSpine::CPPSpine(CPSExtrusion *sheet) : CPPCrossSection(sheet, kSpineLayout, qbString(57362)) {}

ExtrusionWindow *CPPSpine::makeWindow() { return new SpineWindow; }

// --- Scale/Rotate -----------------------------------------------------------------------------

namespace {

// A row's index is also the index into m_edits and m_spins and the number passed to onEdited: 0 is
// x, 1 is y and 2 is the rotation. Reordering the rows would send texts to the wrong value.
// Positions are in dialog units; lo and hi bound the spin.
struct ScaleEdit {
    int edit, spin;
    const char *label;
    int labelY, editY;
    float lo, hi;
};
// x scale, y scale, rotation.
const ScaleEdit kScaleEdits[3] = {
    {57391, 57380, "&x Axis:", 58, 68, 0, 999},
    {57377, 57390, "&y Axis:", 85, 98, 0, 999},
    {57392, 57389, "R&otation:", 126, 137, -180, 180},
};

QLabel *label(QWidget *page, const char *text, const QRect &rect)
{
    auto *l = new QLabel(QString::fromLatin1(text), page);
    l->setGeometry(rect);
    return l;
}

// A typed text's outcome: its message, the corrected text, and the other
// scale edit's text under Uniform Scale.
void showOutcome(QLineEdit *edit, QLineEdit *other, SpinButton *spin, const ExtrusionEditOutcome &out,
                 bool stopSpin)
{
    // The message comes before the correction, so the user still sees the rejected text while
    // reading it.
    if (!out.message.isEmpty())
        showMessage(out.message);
    // Null means the text stands, while an empty string that is not null would still count as a
    // correction. That is why this tests isNull and not isEmpty.
    if (!out.replacement.isNull()) {
        replaceEditText(edit, out.replacement);
        // A spin still held down would go on stepping away from the corrected value.
        if (stopSpin && spin)
            spin->StopRepeat();
    }
    // This setText fires textChanged for the other edit; onEdited drops it because it holds
    // m_showing during this call.
    if (other && !out.otherScaleText.isNull())
        other->setText(out.otherScaleText);
}

}  // namespace

CPPScaleRotate::CPPScaleRotate(CPSExtrusion *sheet) : QWidget(nullptr), m_sheet(sheet)
{
    setWindowTitle(QStringLiteral("Scale/Rotate"));
    setMinimumSize(dialogUnits(0, 0, 252, 193).size());
    // This page does not derive from CPPCrossSection, so it maps its four ids itself. The handlers
    // use both windows without a null check, which holds because the tool bar is created after
    // them.
    connect(&m_toolBar, &EditorToolBarCtrl::command, this, [this](int id) {
        switch (id) {
        case 57393: OnSelectVertices(); break;
        case 57394: OnModel(); break;
        case 57395: OnZoomInOut(); break;
        case 57396: OnResetViewer(); break;
        }
    });
}

// Defaulted here and not in the header, because the unique_ptr needs the complete
// ExtrusionScaleRotate type to delete it and the header only declares it forward.
CPPScaleRotate::~CPPScaleRotate() = default;

MwExtrusion *CPPScaleRotate::GetExtrusion() const { return m_sheet->GetExtrusion(); }

// Order matters: the values are loaded before the spins take their starting numbers, and the edits
// are connected near the end, so nothing written during the setup is taken for typing.
void CPPScaleRotate::OnInitDialog()
{
    m_values = std::make_unique<ExtrusionScaleRotate>(GetExtrusion(), &m_sheet->copies());
    auto *group = new QGroupBox(QStringLiteral("Scale and Rotation"), this);
    group->setGeometry(dialogUnits(150, 27, 87, 162));
    m_uniform = withId(new QCheckBox(QStringLiteral("&Uniform Scale"), this), 57371);
    m_uniform->setGeometry(dialogUnits(166, 40, 65, 13));
    for (int i = 0; i < 3; i++) {
        const ScaleEdit &e = kScaleEdits[i];
        QLabel *l = label(this, e.label, dialogUnits(166, e.labelY, 48, 10));
        m_edits[i] = withId(new QLineEdit(this), e.edit);
        m_edits[i]->setGeometry(dialogUnits(166, e.editY, 47, 14));
        // The buddy makes the label's mnemonic move the focus to the edit.
        l->setBuddy(m_edits[i]);
    }
    m_reset = withId(new QPushButton(QStringLiteral("&Reset"), this), 57370);
    m_reset->setGeometry(dialogUnits(166, 160, 45, 13));
    label(this, "Cross Section", dialogUnits(11, 104, 44, 8));
    label(this, "Spine", dialogUnits(11, 19, 44, 8));
    QWidget *upper = placeholder(this, 57383, dialogUnits(11, 27, 126, 76));
    QWidget *lower = placeholder(this, 57385, dialogUnits(11, 112, 126, 76));

    m_values->Load();
    m_reset->setEnabled(false);
    const float initial[3] = {m_values->xScale, m_values->yScale, m_values->angle};
    for (int i = 0; i < 3; i++) {
        const ScaleEdit &e = kScaleEdits[i];
        const QRect r = m_edits[i]->geometry();
        m_spins[i] = new SpinButton(this);
        // QRect::right() is left + width - 1, so adding 2 leaves one free pixel. An edit from 100
        // with width 50 ends at 149, and its spin starts at 151.
        m_spins[i]->Create(QRect(r.right() + 2, r.top(), 16, r.height()), this, e.spin);
        m_spins[i]->setUp(e.edit, this, 0.1f, 2, initial[i], e.lo, e.hi);
    }

    m_select = new SpineSelectWindow;
    m_select->SetExtrusion(GetExtrusion());
    m_select->Create(upper->geometry(), this, 75);
    m_preview = new CrossSectionPreviewWindow;
    m_preview->SetExtrusion(GetExtrusion());
    m_preview->Create(lower->geometry(), this, 74);
    m_select->show();
    m_preview->show();
    // The scene reports a click on a spine point through this signal, so the edits switch to that
    // point with the controls enabled.
    connect(m_select, &ExtrusionWindow::spinePointSelected, this,
            [this](int index) { SelectSpinePoint(index, true); });

    m_toolBar.SetButtonRange(57393, 57396, kScaleRotateGroups);
    m_toolBar.Create(kEditorToolBarStyle, QRect(8, 6, 365 - 8, 25), this, 3445);
    m_toolBar.CheckOnly(57393, TBSTATE_ENABLED);

    for (int i = 0; i < 3; i++)
        connect(m_edits[i], &QLineEdit::textChanged, this, [this, i](const QString &t) { onEdited(i, t); });
    // With a uniform scale y follows x, so the values object decides whether the y edit and its
    // spin stay usable.
    connect(m_uniform, &QCheckBox::toggled, this, [this](bool on) {
        m_values->SetUniform(on);
        m_edits[1]->setEnabled(m_values->yEditEnabled());
        m_spins[1]->setEnabled(m_values->yEditEnabled());
    });
    // The reset changes the values object; Load then reads the result back before the edits and
    // the preview show it.
    connect(m_reset, &QPushButton::clicked, this, [this] {
        ResetScaleAndRotation();
        m_values->Load();
        showValues();
    });
    showValues();
}

// Runs for a typed text as well as for one set by code. The flag stays up until the end, so
// corrections and spin updates made here do not come back as new edits.
void CPPScaleRotate::onEdited(int which, const QString &text)
{
    if (m_showing)
        return;
    m_showing = true;
    ExtrusionEditOutcome out;
    if (which == 0)
        out = m_values->XChanged(text);
    else if (which == 1)
        out = m_values->YChanged(text);
    else
        out = m_values->RotationChanged(text);
    // A rotation's correction selects the whole text and leaves its spin going.
    showOutcome(m_edits[which], which == 0 ? m_edits[1] : nullptr, m_spins[which], out, which != 2);
    if (which == 2 && !out.replacement.isNull())
        m_edits[2]->selectAll();
    const float values[3] = {m_values->xScale, m_values->yScale, m_values->angle};
    // The spin gets the value the page now holds, not the raw text, so its next step starts from
    // there.
    m_spins[which]->SetValue(values[which]);
    // An x edit under a uniform scale also changes y, so the y spin has to follow. A y edit has no
    // such effect on x.
    if (which == 0 && m_values->uniform)
        m_spins[1]->SetValue(m_values->yScale);
    m_reset->setEnabled(m_values->resetEnabled);
    showPreview();
    m_showing = false;
}

// Shows the loaded values with the flag up; without it each setText would run onEdited and be
// treated as a change by the user.
void CPPScaleRotate::showValues()
{
    m_showing = true;
    const float values[3] = {m_values->xScale, m_values->yScale, m_values->angle};
    for (int i = 0; i < 3; i++) {
        m_edits[i]->setText(FloatToText(values[i], 2));
        m_spins[i]->SetValue(values[i]);
    }
    m_reset->setEnabled(m_values->resetEnabled);
    m_showing = false;
    showPreview();
}

void CPPScaleRotate::showPreview()
{
    // The transform exists once the preview's scene has been built, and values can be shown
    // earlier than that.
    if (!m_preview || !m_preview->scene() || !m_preview->scene()->previewTransform())
        return;
    SoTransform *t = m_preview->scene()->previewTransform();
    t->scaleFactor = m_values->previewScale;
    t->rotation = m_values->previewRotation;
    m_preview->update();
}

// The other pages edit the same node, so both windows and the values are read again whenever this
// page comes to the front. Before OnInitDialog there is nothing to refresh.
void CPPScaleRotate::OnSetActive()
{
    if (!m_values)
        return;
    m_select->RebuildDisplay();
    m_preview->RebuildDisplay();
    m_values->Load();
    showValues();
}

// With enable false the controls go grey and the edits keep their old texts.
void CPPScaleRotate::SelectSpinePoint(int index, bool enable)
{
    m_values->SelectSpinePoint(index, enable);
    EnableControls(enable);
    if (enable)
        showValues();
}

void CPPScaleRotate::EnableControls(bool on)
{
    m_uniform->setEnabled(on);
    for (int i = 0; i < 3; i++) {
        // The y controls (i = 1) need both the page enabled and a scale that is not uniform; x and
        // rotation need just the first.
        const bool enabled = on && (i != 1 || !m_values->uniform);
        m_edits[i]->setEnabled(enabled);
        m_spins[i]->setEnabled(enabled);
    }
}

// Does not touch the edits or the preview; the caller has to load and show the values afterwards,
// as the Reset button's handler does.
void CPPScaleRotate::ResetScaleAndRotation()
{
    m_values->Reset();
    m_reset->setEnabled(false);
    m_select->RebuildDisplay();
}

void CPPScaleRotate::OnSelectVertices()
{
    // The preview ignores the mouse while the spine window is in select or model mode; zooming is
    // the one mode both windows take.
    m_preview->scene()->SetMode(ExtrusionScene::ModeInert);
    m_select->SetSelectMode();
}

void CPPScaleRotate::OnModel()
{
    m_preview->scene()->SetMode(ExtrusionScene::ModeInert);
    m_select->SetModelMode();
}

void CPPScaleRotate::OnZoomInOut()
{
    m_select->SetZoomMode();
    m_preview->SetZoomMode();
}

void CPPScaleRotate::OnResetViewer() { m_select->ViewAll(); }

// --- Styles -----------------------------------------------------------------------------------

namespace {

struct StyleBox {
    int id;
    const char *text;
    int x, y, w;
    ExtrusionStyles::Flag flag;
};
// The row order must match the values array in showValues, which pairs box and value by index.
const StyleBox kStyleBoxes[] = {
    {CPPStyles::StartCap, "&Start Cap", 20, 10, 64, ExtrusionStyles::StartCap},
    {CPPStyles::EndCap, "&End Cap", 20, 28, 64, ExtrusionStyles::EndCap},
    {CPPStyles::Solid, "S&olid", 20, 45, 64, ExtrusionStyles::Solid},
    {CPPStyles::Convex, "&Convex", 92, 10, 64, ExtrusionStyles::Convex},
    {CPPStyles::CounterClockwise, "Co&unter Clockwise", 92, 26, 75, ExtrusionStyles::CounterClockwise},
};

}  // namespace

CPPStyles::CPPStyles(CPSExtrusion *sheet) : QWidget(nullptr), m_sheet(sheet)
{
    setWindowTitle(QStringLiteral("Styles"));
    setMinimumSize(dialogUnits(0, 0, 224, 119).size());
}

CPPStyles::~CPPStyles() = default;

// Finds the box by object name, the id in decimal, such as "57374". The result is null when no
// such box has been created.
QCheckBox *CPPStyles::box(int id) const { return findChild<QCheckBox *>(QString::number(id)); }

QLineEdit *CPPStyles::creaseEdit() const { return m_crease; }

void CPPStyles::OnInitDialog()
{
    m_values = std::make_unique<ExtrusionStyles>(m_sheet->GetExtrusion());
    for (const StyleBox &b : kStyleBoxes) {
        auto *box = withId(new QCheckBox(QString::fromLatin1(b.text), this), b.id);
        box->setGeometry(dialogUnits(b.x, b.y, b.w, 15));
        const ExtrusionStyles::Flag flag = b.flag;
        // Setting a box from showValues also fires toggled, so the flag keeps a mere display from
        // writing to the node.
        connect(box, &QCheckBox::toggled, this, [this, flag](bool on) {
            if (!m_showing)
                m_values->SetFlag(flag, on);
        });
    }
    // Draws two separators of 186 units: the one at y = 66 starts at x = 20, the one at y = 108 at
    // x = 13.
    for (int y : {66, 108}) {
        auto *line = new QFrame(this);
        line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
        line->setGeometry(dialogUnits(y == 66 ? 20 : 13, y, 186, 1));
    }
    QLabel *l = label(this, "Crease &Angle:", dialogUnits(32, 81, 44, 12));
    m_crease = withId(new NumericEdit(this), CreaseEdit);
    m_crease->setGeometry(dialogUnits(78, 80, 47, 14));
    l->setBuddy(m_crease);
    m_reset = withId(new QPushButton(QStringLiteral("&Reset"), this), Reset);
    m_reset->setGeometry(dialogUnits(150, 79, 50, 14));
    // Loaded ahead of the spin, which takes the crease angle as its starting value.
    m_values->LoadFromNode();
    m_spin = new SpinButton(this);
    // The left edge moves by 3 pixels and the right edge by 4, so the spin ends up one pixel wider
    // than its dialog units give.
    m_spin->Create(dialogUnits(125, 81, 11, 12).adjusted(3, 0, 4, 0), this, CreaseSpin);
    // The angle is in radians, from 0 to pi.
    m_spin->setUp(CreaseEdit, this, 0.12f, 2, m_values->creaseAngle, 0.0f, 3.1415927f);
    m_reset->setEnabled(false);
    // The Convex box shows the node's value but cannot be changed by the user.
    LockConvex(true);

    connect(m_crease, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (m_showing)
            return;
        m_showing = true;
        // A null result means the typed text stands. Otherwise the spin is stopped and the
        // returned text replaces it, with m_showing keeping that setText from coming back here.
        const QString shown = m_values->CreaseChanged(t);
        if (!shown.isNull()) {
            m_spin->StopRepeat();
            m_crease->setText(shown);
        }
        m_spin->SetValue(m_values->creaseAngle);
        m_reset->setEnabled(true);
        m_showing = false;
    });
    connect(m_reset, &QPushButton::clicked, this, [this] {
        // Goes back to the angle in the sheet's copies. showValues then reloads from the node, so
        // the edit shows what the node really holds.
        m_values->ResetCrease(m_sheet->copies().creaseAngle);
        m_reset->setEnabled(false);
        showValues();
        m_spin->StopRepeat();
        m_spin->SetValue(m_values->creaseAngle);
    });
    showValues();
}

void CPPStyles::OnSetActive()
{
    if (m_values)
        showValues();
}

void CPPStyles::showValues()
{
    // Reading the node first picks up changes made elsewhere since the page was last shown.
    m_values->LoadFromNode();
    const bool values[] = {m_values->beginCap, m_values->endCap, m_values->solid, m_values->convex, m_values->ccw};
    m_showing = true;
    for (int i = 0; i < 5; i++)
        box(kStyleBoxes[i].id)->setChecked(values[i]);
    m_crease->setText(FloatToText(m_values->creaseAngle, 2));
    m_showing = false;
}

void CPPStyles::LockConvex(bool lock)
{
    // There is no box before OnInitDialog, and then the call has no effect.
    if (QCheckBox *b = box(Convex))
        b->setEnabled(!lock);
}
