/*
 * Lays out the face-set page and links its controls to the editing window: toolbar commands become
 * modes, primitives or history steps, and the node's properties travel as one FaceSetProperties.
 * The page's fields hold the current values. UpdateData moves them between fields and controls,
 * RefreshFromWindow reloads them after a shape, an undo or a redo, and sendProperties passes them
 * to the window. ForceShowFaces notes the switch in savedShowFaces before turning the faces on for
 * the Cut tool, and RestoreShowFaces copies that value back when another tool is chosen.
 */
#include "editors/IFSFacePage.h"

#include "dialogs/DialogParts.h"
#include "dialogs/SpinButton.h"
#include "editors/EditorMessages.h"
#include "editors/FaceRenderingWindow.h"
#include "editors/GridOperations.h"
#include "platform/Ui.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// Groups of 4, 3, 4, 1 and 2 buttons; the first group's tools exclude each
// other.
const int kFaceTools[] = {5, 4, 3, 4, 1, 2, TBSTYLE_CHECKGROUP, TBSTYLE_BUTTON, TBSTYLE_BUTTON, TBSTYLE_BUTTON,
                          TBSTYLE_BUTTON};
// The ids from kSelect to kRedo have to stay consecutive and in button order, as the toolbar is
// given only the first and the last of them.
constexpr int kSelect = 33761, kModel = 33762, kZoom = 33763, kCut = 33764;
constexpr int kFirstShape = 33765, kLastShape = 33771;
constexpr int kReset = 33772, kUndo = 33773, kRedo = 33774;
constexpr int kConvex = 33775, kCcw = 33776, kSolid = 33777, kShowFaces = 33778, kCrease = 33779;
constexpr int kCreateNewFaces = 1512, kSpin = 1506;
// ActivateTools compares a button's whole state with this value, so a checked but disabled button
// does not count as the current tool.
constexpr unsigned char kChecked = TBSTATE_CHECKED | TBSTATE_ENABLED;

}  // namespace

IFSFacePage::IFSFacePage(QWidget *parent) : EditorShapePage(365, parent)
{
    setWindowTitle(QStringLiteral("Edit Face Set"));
    placeholderId = 1507;
    undoButtonId = kUndo;
    redoButtonId = kRedo;
}

QLineEdit *IFSFacePage::creaseEdit() const { return findChild<QLineEdit *>(QString::number(kCrease)); }

SpinButton *IFSFacePage::spin() const { return findChild<SpinButton *>(QString::number(kSpin)); }

void IFSFacePage::OnInitDialog()
{
    auto *placeholder = withId(new QLabel(this), placeholderId);
    placeholder->setFrameStyle(QFrame::Box | QFrame::Plain);
    placeholder->setGeometry(dialogUnits(5, 25, 185, 160));
    auto box = [this](const char *text, int id, int x, int y, int w) {
        auto *b = withId(new QCheckBox(QLatin1String(text), this), id);
        b->setGeometry(dialogUnits(x, y, w, 12));
        return b;
    };
    QCheckBox *show = box("Show &Faces", kShowFaces, 195, 28, 100);
    QCheckBox *create = box("&Create New Faces", kCreateNewFaces, 195, 42, 100);
    auto *group = new QGroupBox(QStringLiteral("Node Properties"), this);
    group->setGeometry(dialogUnits(195, 60, 105, 90));
    // The group box and the controls inside its rectangle are siblings, so it is lowered to stay
    // behind them.
    group->lower();
    QCheckBox *convexBox = box("Con&vex", kConvex, 200, 72, 90);
    QCheckBox *ccwBox = box("Counter Clock&wise", kCcw, 200, 86, 95);
    QCheckBox *solidBox = box("&Solid", kSolid, 200, 100, 90);
    auto *label = new QLabel(QStringLiteral("Crease &Angle:"), this);
    label->setGeometry(dialogUnits(200, 116, 60, 9));
    auto *edit = withId(new QLineEdit(this), kCrease);
    edit->setGeometry(dialogUnits(200, 127, 35, 14));
    label->setBuddy(edit);
    auto *s = new SpinButton(this);
    s->Create(dialogUnits(235, 127, 11, 14).adjusted(3, 0, 4, 0), this, kSpin);

    // 33761 to 33774 are 14 ids, which matches the group sizes 4 + 3 + 4 + 1 + 2 in kFaceTools. A
    // new button means changing both.
    m_toolBar.SetButtonRange(kSelect, kRedo, kFaceTools);
    m_toolBar.Create(kEditorToolBarStyle, QRect(8, 10, 365 - 8, 35 - 10), this, 391);
    m_toolBar.CheckOnly(kModel, TBSTATE_ENABLED);
    m_toolBar.SetState(kUndo, 0);
    m_toolBar.SetState(kRedo, 0);
    connect(&m_toolBar, &EditorToolBarCtrl::command, this, &IFSFacePage::OnCommand);

    m_exchanging = true;
    s->setUp(kCrease, this, 0.12f, 2, 0.0f, 0.0f, 3.1415927f);
    s->ShowValue(0.0f);
    // Taking the text as the spin button wrote it makes field and control equal, so the UpdateData
    // below has no reason to rewrite the edit.
    creaseAngle = edit->text();
    m_exchanging = false;
    UpdateData(false);

    // Connected after the first values are in, so filling the edit does not reach
    // OnCreaseAngleChanged.
    connect(edit, &QLineEdit::textChanged, this, &IFSFacePage::OnCreaseAngleChanged);
    for (QCheckBox *b : {convexBox, ccwBox, solidBox})
        connect(b, &QCheckBox::clicked, this, &IFSFacePage::OnPropertyClicked);
    connect(show, &QCheckBox::clicked, this, &IFSFacePage::OnShowFacesClicked);
    connect(create, &QCheckBox::clicked, this, &IFSFacePage::OnCreateNewFacesClicked);
    initialised = true;
}

void IFSFacePage::UpdateData(bool read)
{
    struct Box {
        int id;
        bool *value;
    };
    const Box boxes[] = {{kConvex, &convex}, {kCcw, &ccw}, {kSolid, &solid}, {kShowFaces, &showFaces},
                         {kCreateNewFaces, &createNewFaces}};
    // The flag is cleared at the end whatever it was before, so a caller that needs it for longer
    // has to raise it again after this call.
    m_exchanging = true;
    if (QLineEdit *e = creaseEdit()) {
        if (read)
            creaseAngle = e->text();
        else if (e->text() != creaseAngle)
            e->setText(creaseAngle);
    }
    for (const Box &b : boxes)
        if (auto *c = findChild<QCheckBox *>(QString::number(b.id))) {
            if (read)
                *b.value = c->isChecked();
            else
                c->setChecked(*b.value);
        }
    m_exchanging = false;
}

void IFSFacePage::SetEditorWindow(EditorWindow *window)
{
    // m_window is still the previous window here, because the base class is handed the new one
    // only at the end.
    if (m_window)
        disconnect(m_window, nullptr, this, nullptr);
    // The reply is acted on only while this page is the window's current one; the test is made
    // when the signal arrives, not when it is connected.
    if (auto *faces = qobject_cast<FaceRenderingWindow *>(window))
        connect(faces, &FaceRenderingWindow::windowPlacedReply, this, [this] {
            if (m_window && m_window->page() == this)
                OnWindowPlacedReply();
        });
    EditorShapePage::SetEditorWindow(window);
}

void IFSFacePage::ActivateTools()
{
    if (!m_window)
        return;
    m_window->SetSubMode(0);
    int mode;
    if (m_toolBar.GetState(kSelect) == kChecked)
        mode = 4;
    else if (m_toolBar.GetState(kModel) == kChecked)
        mode = 5;
    else if (m_toolBar.GetState(kZoom) == kChecked)
        mode = 6;
    else {
        // None of the other three tools is on, so the page takes it as Cut. This has to come
        // before the ShowFaces call below, because it can change showFaces from false to true.
        ForceShowFaces();
        mode = 7;
    }
    m_window->SetMode(mode);
    disableEmptyHistory();
    m_window->ShowFaces(showFaces);
}

void IFSFacePage::RefreshFromWindow()
{
    if (!m_window)
        return;
    const FaceSetProperties p = m_window->GetProperties();
    creaseAngle = QString::fromStdString(p.creaseAngle);
    convex = p.convex;
    ccw = p.ccw;
    solid = p.solid;
    // The field shows the node's own text, while the spin button needs a number, hence the
    // conversion.
    if (SpinButton *s = spin())
        s->SetValue(float(gridops::textToFloat(p.creaseAngle)));
    UpdateData(false);
}

void IFSFacePage::ForceShowFaces()
{
    savedShowFaces = showFaces;
    if (auto *b = findChild<QCheckBox *>(QString::number(kShowFaces))) {
        m_exchanging = true;
        b->setChecked(true);
        // Disabled so that the user cannot hide the faces while the Cut tool needs them.
        b->setEnabled(false);
        m_exchanging = false;
    }
    if (!showFaces && m_window) {
        showFaces = true;
        m_window->ShowFaces(true);
    }
}

void IFSFacePage::RestoreShowFaces()
{
    // With showFaces false before Cut, ForceShowFaces saves false and shows the faces; here
    // showFaces goes from true back to false and the window is told to hide them. When nothing
    // changes, the window is not called.
    const bool was = showFaces;
    showFaces = savedShowFaces;
    if (auto *b = findChild<QCheckBox *>(QString::number(kShowFaces)))
        b->setEnabled(true);
    UpdateData(false);
    if (showFaces != was && m_window)
        m_window->ShowFaces(showFaces);
    savedShowFaces = showFaces;
}

void IFSFacePage::OnCommand(int id)
{
    if (!m_window)
        return;
    if (id >= kFirstShape && id <= kLastShape) {
        // 33765 gives primitive 0 and 33771 gives primitive 6. The properties are read again
        // afterwards, since a new shape may bring other values.
        m_window->ApplyPrimitive(id - kFirstShape);
        RefreshFromWindow();
        return;
    }
    switch (id) {
    case kSelect:
        // Select starts with an empty history, whereas Model, Zoom and Cut keep the steps already
        // there.
        RestoreShowFaces();
        m_window->SetMode(4);
        m_window->ClearUndoRedo();
        m_window->PostUndoRedoDisabled();
        break;
    case kModel:
    case kZoom:
        RestoreShowFaces();
        m_window->SetMode(id == kModel ? 5 : 6);
        break;
    case kCut:
        ForceShowFaces();
        m_window->SetMode(7);
        break;
    case kReset:
        m_window->ResetViewer();
        break;
    case kUndo:
    case kRedo:
        stepHistory(id == kUndo);
        // The restored copy of the node may hold other properties than the page shows.
        RefreshFromWindow();
        break;
    default:
        break;
    }
}

void IFSFacePage::sendProperties(const QString &crease)
{
    if (!m_window)
        return;
    // All four properties go out together, whichever control changed.
    FaceSetProperties p;
    p.creaseAngle = crease.toStdString();
    p.convex = convex;
    p.ccw = ccw;
    p.solid = solid;
    m_window->SetProperties(p);
}

void IFSFacePage::OnPropertyClicked()
{
    if (!readControls())
        return;
    // A check box click passes "-1" in the angle's place; only an edit of the angle sends
    // creaseAngle itself.
    sendProperties(QStringLiteral("-1"));
}

void IFSFacePage::OnCreaseAngleChanged()
{
    if (!readControls())
        return;
    // The wait cursor lasts until the handler returns, so it covers the property change too.
    WaitCursor wait;
    // Runs before sending, so what goes out is the text creaseAngle holds after the check.
    checkCreaseAngle(creaseAngle, spin());
    sendProperties(creaseAngle);
}

void IFSFacePage::OnShowFacesClicked()
{
    if (!readControls())
        return;
    if (m_window)
        m_window->ShowFaces(showFaces);
    // Keeps the saved value equal to the user's choice, because RestoreShowFaces also runs on
    // changes between Select, Model and Zoom and would otherwise bring back an old setting.
    savedShowFaces = showFaces;
}

void IFSFacePage::OnCreateNewFacesClicked()
{
    if (!readControls())
        return;
    if (m_window)
        m_window->SetCreateNewFaces(createNewFaces);
}

void IFSFacePage::OnWindowPlacedReply()
{
    // State 0 lacks TBSTATE_ENABLED, so buttons 33765 to 33771 take no clicks.
    for (int id = kFirstShape; id <= kLastShape; id++)
        m_toolBar.SetState(id, 0);
}
