/*
 * Puts one Extrusion node under edit in a tabbed dialog and decides on the way out whether its
 * fields go back. The static open() makes the sheet, hands it the node and then calls Create,
 * which does nothing without a node. OK, Cancel and the close box all pass through end(), which
 * defers the deletion, while DestroyWindow deletes on the spot. The static openSheet and
 * editedItem outlive a sheet, so a closing one has to let go of them.
 */
#include "editors/ExtrusionSheet.h"

#include <QAction>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "editors/ExtrusionPages.h"
#include "editors/ExtrusionValues.h"
#include "nodes/MwExtrusion.h"
#include "res/Strings.h"

CPSExtrusion *CPSExtrusion::openSheet = nullptr;
void *CPSExtrusion::editedItem = nullptr;

CPSExtrusion *CPSExtrusion::open(MwExtrusion *node, QWidget *parent)
{
    if (!node)
        return nullptr;
    // DestroyWindow also clears editedItem, so a value stored there before this call is lost when
    // a sheet was open.
    if (openSheet)
        openSheet->DestroyWindow();
    auto *sheet = new CPSExtrusion(57363, nullptr, 0);
    openSheet = sheet;
    sheet->SetExtrusion(node);
    sheet->Create(parent);
    return sheet;
}

CPSExtrusion::CPSExtrusion(unsigned captionId, QWidget *parent, unsigned selectPage) : QDialog(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(qbString(int(captionId)));
    setObjectName(QStringLiteral("ExtrusionEditor"));
    m_tabs = new QTabWidget(this);
    m_crossSection = new CPPCrossSection(this);
    m_spine = new CPPSpine(this);
    m_scaleRotate = new CPPScaleRotate(this);
    m_styles = new CPPStyles(this);
    for (QWidget *page : {static_cast<QWidget *>(m_crossSection), static_cast<QWidget *>(m_spine),
                          static_cast<QWidget *>(m_scaleRotate), static_cast<QWidget *>(m_styles)})
        m_tabs->addTab(page, page->windowTitle());
    m_tabs->setCurrentIndex(int(selectPage) < m_tabs->count() ? int(selectPage) : 0);
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int page) {
        // Pages are not set up until Create has run their OnInitDialog, so earlier tab changes
        // must not reach them.
        if (!m_created)
            return;
        if (page == ScaleRotatePage)
            m_scaleRotate->OnSetActive();
        else if (page == StylesPage)
            m_styles->OnSetActive();
    });
    connect(this, &CPSExtrusion::extrusionAttached, m_crossSection, &CPPCrossSection::OnExtrusionAttached);

    // No Apply button.
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CPSExtrusion::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CPSExtrusion::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
}

CPSExtrusion::~CPSExtrusion()
{
    // The item under edit goes with the sheet, unless another sheet has
    // taken over already.
    if (openSheet == this || !openSheet)
        editedItem = nullptr;
    if (openSheet == this)
        openSheet = nullptr;
    // The pages and their windows hold the node; they go first.
    delete m_tabs;
    if (m_node)
        m_node->unref();
}

void CPSExtrusion::SetExtrusion(MwExtrusion *node)
{
    if (!node)
        return;
    // The new node is referenced before the old one is released, so passing the same node again
    // cannot drop its count to zero in between.
    node->ref();
    if (m_node)
        m_node->unref();
    m_node = node;
    LoadFields();
}

void CPSExtrusion::AttachExtrusion(MwExtrusion *node)
{
    if (!node)
        return;
    SetExtrusion(node);
    emit extrusionAttached();
}

void CPSExtrusion::LoadFields()
{
    if (m_node)
        m_copy = std::make_unique<ExtrusionFieldCopy>(m_node);
}

void CPSExtrusion::StoreFields()
{
    if (m_node && m_copy)
        m_copy->restore(m_node);
}

void CPSExtrusion::Create(QWidget *parent)
{
    if (!m_node)
        return;
    // Keeping the Dialog flag makes the sheet stay a window of its own under the new parent.
    // Changing the parent hides a widget, hence the show() further down.
    if (parent)
        setParent(parent, windowFlags() | Qt::Dialog);
    // The pages are initialised once; a later Create merely shows the sheet again.
    if (!m_created) {
        m_created = true;
        m_crossSection->OnInitDialog();
        m_spine->OnInitDialog();
        m_scaleRotate->OnInitDialog();
        m_styles->OnInitDialog();
    }
    show();
    raise();
    activateWindow();
}

void CPSExtrusion::end(int result)
{
    if (m_ended)
        return;
    m_ended = true;
    if (openSheet == this)
        openSheet = nullptr;
    setResult(result);
    // QDialog::done is not called on this path, so the finished signal is emitted here.
    emit finished(result);
    hide();
    // Deferred, because this usually runs inside a button's signal or the close event, with the
    // sheet still on the call stack.
    deleteLater();
}

void CPSExtrusion::DestroyWindow()
{
    if (openSheet == this)
        openSheet = nullptr;
    editedItem = nullptr;
    // Deletes immediately and without a finished signal; the caller must not use the sheet
    // afterwards.
    delete this;
}

void CPSExtrusion::accept()
{
    editedItem = nullptr;
    end(Accepted);
}

void CPSExtrusion::reject()
{
    // A sheet ended by OK lives on until the event loop deletes it; a late cancel must not undo
    // the edits it kept.
    if (!m_ended)
        StoreFields();
    editedItem = nullptr;
    end(Rejected);
}

void CPSExtrusion::closeEvent(QCloseEvent *e)
{
    // The close box ends the sheet as OK does (the dialog's own handling
    // would cancel).
    e->accept();
    end(Accepted);
}

void CPSExtrusion::enterEvent(QEnterEvent *e)
{
    if (isVisible() && !isActiveWindow())
        activateWindow();
    QDialog::enterEvent(e);
}

QAction *CPSExtrusion::command(Page page, const QString &toolTip) const
{
    // The other two pages give nullptr here, as does a tool tip that matches no action exactly.
    CPPCrossSection *p = page == CrossSectionPage ? m_crossSection : page == SpinePage ? m_spine : nullptr;
    if (!p)
        return nullptr;
    for (QAction *a : p->toolBar()->actions())
        if (a->toolTip() == toolTip)
            return a;
    return nullptr;
}
