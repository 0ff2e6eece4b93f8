/*
 * Holds an extrusion node together with a referenced copy of its fields while a modeless dialog is
 * up. SetExtrusion takes both, Create shows the window, and OK, Cancel and the close button all
 * end in DestroyWindow, which drops the node and queues the object's deletion. Cancel copies the
 * saved fields back first, while the node is still held. The static pointers openSheet and
 * editedItem are reset on each of these ways out.
 */
#include "tree/EditorSheetStandIns.h"

#include <Inventor/fields/SoMFColor.h>
#include <Inventor/fields/SoSFNode.h>
#include <Inventor/nodes/SoNode.h>

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include "core/MwRuntime.h"
#include "nodes/MwExtrusion.h"
#include "platform/Ui.h"
#include "tree/TreeItem.h"

CPSExtrusion *CPSExtrusion::openSheet = nullptr;
void *CPSExtrusion::editedItem = nullptr;

namespace {

void buildSheet(QDialog *dialog, const QString &caption, const char *objectName)
{
    dialog->setWindowTitle(caption);
    dialog->setObjectName(QLatin1String(objectName));
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(new QLabel(QStringLiteral("The pages of this editor are not available yet."), dialog));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
}

// The copy comes back with a reference of its own, which the caller must drop; null in gives null
// out.
SoNode *copyOf(SoNode *node)
{
    SoNode *copy = node ? MwRuntime::copyNode(node) : nullptr;
    if (copy)
        copy->ref();
    return copy;
}

void restoreFrom(SoNode *node, SoNode *saved)
{
    if (node && saved)
        node->copyFieldValues(saved, FALSE);
}

}  // namespace

// --- extrusion ----------------------------------------------------------------------------------

CPSExtrusion::CPSExtrusion(unsigned, QWidget *parent, unsigned) : QDialog(parent)
{
    buildSheet(this, QStringLiteral("Extrusion Editor"), "ExtrusionEditor");
    setModal(false);
}

CPSExtrusion::~CPSExtrusion()
{
    if (openSheet == this)
        openSheet = nullptr;
    if (m_saved)
        m_saved->unref();
    if (m_node)
        m_node->unref();
}

void CPSExtrusion::SetExtrusion(MwExtrusion *node)
{
    if (!node)
        return;
    // Referenced before the old one is released: setting the same node again could otherwise
    // destroy it in between.
    node->ref();
    if (m_node)
        m_node->unref();
    m_node = node;
    if (m_saved)
        m_saved->unref();
    m_saved = copyOf(m_node);
}

void CPSExtrusion::StoreFields() { restoreFrom(m_node, m_saved); }

void CPSExtrusion::Create(QWidget *parent)
{
    if (parent)
        setParent(parent, windowFlags() | Qt::Dialog);
    show();
    raise();
    activateWindow();
}

void CPSExtrusion::DestroyWindow()
{
    // A second call, for instance from a close event after OK, must not release the node or queue
    // the deletion again.
    if (m_destroying)
        return;
    m_destroying = true;
    if (openSheet == this)
        openSheet = nullptr;
    editedItem = nullptr;
    hide();
    // The node goes with the window; the sheet object follows on the event loop.
    if (m_node)
        m_node->unref();
    m_node = nullptr;
    deleteLater();
}

void CPSExtrusion::accept()
{
    openSheet = nullptr;
    editedItem = nullptr;
    QDialog::accept();
    DestroyWindow();
}

void CPSExtrusion::reject()
{
    // Must come before DestroyWindow, which sets m_node to null and would leave restoreFrom
    // nothing to write to.
    StoreFields();
    openSheet = nullptr;
    editedItem = nullptr;
    QDialog::reject();
    DestroyWindow();
}

void CPSExtrusion::closeEvent(QCloseEvent *event)
{
    openSheet = nullptr;
    event->accept();
    DestroyWindow();
}
