/*
 * Lets the user pick the name of a node for a USE item. The constructor fills the list through
 * CollectNames, which walks the tree backwards from the start item; the caller may preselect a
 * name with SetName and reads the choice with Name.
 */
#include "tree/UseDlg.h"

#include <Inventor/SbName.h>
#include <Inventor/nodes/SoNode.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>

#include "platform/ProfileHelpers.h"
#include "tree/TreeItem.h"
#include "tree/TreeView.h"

UseDlg::UseDlg(TreeView *tree, TreeItem *start, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Edit USE "));
    setObjectName(QStringLiteral("351"));
    auto *layout = new QFormLayout(this);
    m_names = new QComboBox(this);
    m_names->setObjectName(QStringLiteral("1410"));
    m_names->addItems(CollectNames(tree, start));
    // Filling an empty combo box selects its first entry; clearing that makes Name return an empty
    // string until a name is chosen.
    m_names->setCurrentIndex(-1);
    layout->addRow(QStringLiteral("&DEF Name"), m_names);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addRow(buttons);
    RestoreWindowPosition(this, QStringLiteral("USE Dlg"));
}

void UseDlg::accept()
{
    SaveWindowPosition(this, QStringLiteral("Use Dlg"));
    QDialog::accept();
}

QStringList UseDlg::CollectNames(TreeView *tree, TreeItem *start)
{
    QStringList names;
    if (!tree || !start)
        return names;
    TreeItem *stop = start->FindAncestorOfType(TypeProto);
    // Items that contain the start item are skipped, because a USE of its own ancestor would make
    // the scene contain itself.
    for (TreeItem *p = tree->GetPrevItem(start); p && p != stop; p = tree->GetPrevItem(p)) {
        if (p->IsType(TypeUse) || p->sharesNode || p->HasAncestorOfType(TypeProto) || start->IsDescendantOf(p))
            continue;
        SoNode *n = p->GetNode();
        const QString name = n ? QString::fromUtf8(n->getName().getString()) : QString();
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    }
    names.sort();
    return names;
}

void UseDlg::SetName(const QString &name)
{
    const int at = m_names->findText(name, Qt::MatchExactly);
    // An unknown name leaves the selection as it was.
    if (at >= 0)
        m_names->setCurrentIndex(at);
}

// Longer names are cut to their first 80 characters.
QString UseDlg::Name() const { return m_names->currentText().left(80); }
