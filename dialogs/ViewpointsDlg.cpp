/*
 * Two modal dialogs: a list of viewpoints, and a small one-line editor for a description. DoModal
 * fills the list from the document before the window opens, and from then on a row number doubles
 * as an index into m_viewpoints, so list and vector must keep the same order. Go To passes the
 * selected node to the document and closes. Edit writes the new description straight into the
 * node, so Close does not take it back.
 */
#include "dialogs/ViewpointsDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/DialogParts.h"
#include "nodes/MwViewpoint.h"
#include "platform/DialogChecks.h"
#include "platform/ProfileHelpers.h"
#include "platform/Ui.h"

namespace {
const char kPositionSection[] = "Camera Pos Dlg";
}

// --- CameraPosDescDlg -------------------------------------------------------------------------

CameraPosDescDlg::CameraPosDescDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("317"));
    setWindowTitle(QStringLiteral("Camera Position Description"));
    auto *all = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("&Description"), this);
    m_edit = withId(new QLineEdit(this), 1031);
    label->setBuddy(m_edit);
    all->addWidget(label);
    all->addWidget(m_edit);
    addOkCancel(this, all);
}

// The text goes into the field here and comes back only through accept(), so after a cancel `text`
// still holds what the caller put there.
int CameraPosDescDlg::DoModal()
{
    m_edit->setText(text);
    m_edit->selectAll();
    return runDialog(this);
}

void CameraPosDescDlg::accept()
{
    text = m_edit->text();
    QDialog::accept();
}

// --- CameraPosDlg -----------------------------------------------------------------------------

CameraPosDlg::CameraPosDlg(int, ViewpointRequests *document, QWidget *parent)
    : QDialog(parent), m_document(document)
{
    setObjectName(QStringLiteral("315"));
    setWindowTitle(QStringLiteral("Viewpoints"));
    auto *all = new QVBoxLayout(this);
    m_list = withId(new QListWidget(this), 1350);
    auto *label = new QLabel(QStringLiteral("Viewpoint &Descriptions"), this);
    label->setBuddy(m_list);
    all->addWidget(label);
    all->addWidget(m_list, 1);
    auto *row = new QHBoxLayout;
    auto *goTo = withId(new QPushButton(QStringLiteral("&Go To"), this), 1);
    auto *close = withId(new QPushButton(QStringLiteral("&Close"), this), 2);
    auto *edit = withId(new QPushButton(QStringLiteral("&Edit"), this), 1000);
    goTo->setDefault(true);
    connect(goTo, &QPushButton::clicked, this, &CameraPosDlg::accept);
    connect(close, &QPushButton::clicked, this, &CameraPosDlg::reject);
    connect(edit, &QPushButton::clicked, this, &CameraPosDlg::OnEdit);
    row->addWidget(goTo);
    row->addWidget(close);
    row->addWidget(edit);
    all->addLayout(row);
}

// Gives back the references taken by the last OnInitDialog.
CameraPosDlg::~CameraPosDlg()
{
    for (SoNode *n : m_viewpoints)
        n->unref();
}

// The cast is unchecked: each node the document lists must really be an MwCamera.
QString CameraPosDlg::Description(SoNode *viewpoint)
{
    return QString::fromUtf8(static_cast<MwCamera *>(viewpoint)->cameraName.getValue().getString());
}

// An unnamed node at index 2 described as "Entry" gives "[ViewPoint_2]  Entry"; one named Top
// gives "[Top]  Entry". OnEdit takes the line apart at the bracket, so the two must agree on this
// format.
QString CameraPosDlg::LineText(SoNode *viewpoint, int index)
{
    const SbName name = viewpoint->getName();
    const QString shown = name.getLength() > 0 ? QString::fromUtf8(name.getString())
                                               : QStringLiteral("ViewPoint_%1").arg(index);
    return QLatin1Char('[') + shown + QStringLiteral("]  ") + Description(viewpoint);
}

void CameraPosDlg::OnInitDialog()
{
    // DoModal can run again on the same object, so the references of the previous run are dropped
    // before the vector is refilled.
    for (SoNode *n : m_viewpoints)
        n->unref();
    m_viewpoints.clear();
    m_list->clear();
    if (m_document)
        m_viewpoints = m_document->Viewpoints();
    // Holding a reference keeps the nodes alive while the list points at them.
    for (SoNode *n : m_viewpoints)
        n->ref();
    for (int i = 0; i < int(m_viewpoints.size()); ++i)
        m_list->addItem(LineText(m_viewpoints[i], i));
    // With an empty list no row is current, and the row checks in OnGoTo and OnEdit turn that into
    // doing nothing.
    if (!m_viewpoints.empty())
        m_list->setCurrentRow(0);
    RestoreWindowPosition(this, QLatin1String(kPositionSection));
}

int CameraPosDlg::DoModal()
{
    OnInitDialog();
    return runDialog(this);
}

void CameraPosDlg::OnGoTo()
{
    const int row = m_list->currentRow();
    if (row < 0 || row >= int(m_viewpoints.size()))
        return;
    SoNode *vp = m_viewpoints[row];
    static_cast<MwViewpoint *>(vp)->set_bind = TRUE;
    if (m_document)
        m_document->BindNode(vp);
}

// Binding comes first, while the selection can still be read. The position is saved on both ways
// out, under the section OnInitDialog restores from.
void CameraPosDlg::accept()
{
    OnGoTo();
    SaveWindowPosition(this, QLatin1String(kPositionSection));
    QDialog::accept();
}

void CameraPosDlg::reject()
{
    SaveWindowPosition(this, QLatin1String(kPositionSection));
    QDialog::reject();
}

// The comparison is exact and case-sensitive, so "Front" and "front" count as different.
bool CameraPosDlg::isDuplicate(const QString &text) const
{
    for (SoNode *n : m_viewpoints)
        if (Description(n) == text)
            return true;
    return false;
}

void CameraPosDlg::OnEdit()
{
    const int row = m_list->currentRow();
    if (row < 0 || row >= int(m_viewpoints.size()))
        return;
    // For "[Top]  Entry" cut is 4, prefix becomes "[Top]" and the rest, without its leading
    // spaces, "Entry".
    const QString line = m_list->item(row)->text();
    const int cut = line.indexOf(QLatin1Char(']'));
    const QString prefix = line.left(cut + 1);
    QString description = line.mid(cut + 1);
    while (description.startsWith(QLatin1Char(' ')))
        description.remove(0, 1);

    CameraPosDescDlg dialog(this);
    // Each pass starts again from the old description, so a refused entry is not kept. Cancel
    // leaves both node and list untouched.
    for (;;) {
        dialog.text = description;
        if (dialog.DoModal() != IdOk)
            return;
        if (dialog.text.isEmpty())
            showMessage(QStringLiteral("You must enter a description."), MsgIcon::Exclamation, MsgOk);
        else if (isDuplicate(dialog.text))
            showMessage(QStringLiteral("You cannot have a duplicate description."), MsgIcon::Exclamation, MsgOk);
        else
            break;
    }
    // takeItem hands the item over to the caller, hence the delete. The vector is not touched, so
    // row still finds the right node, and the line goes back in at the same place.
    delete m_list->takeItem(row);
    static_cast<MwCamera *>(m_viewpoints[row])->cameraName.setValue(dialog.text.toUtf8().constData());
    m_list->insertItem(row, prefix + QStringLiteral("  ") + dialog.text);
    m_list->setCurrentRow(row);
    changed = true;
}
