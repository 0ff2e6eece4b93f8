#include "editors/IFSPropSheet.h"

#include "kit/SoMfcRenderArea.h"
#include "dialogs/DialogParts.h"
#include "editors/FaceRenderingWindow.h"
#include "editors/IFSEditorColorPage.h"
#include "editors/IFSFacePage.h"
#include "nodes/MwIndexedFaceSet.h"
#include "platform/DialogChecks.h"
#include "platform/Ui.h"

#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

std::function<SoNode *()> IFSPropSheet::activeViewScene;

IFSPropSheet::IFSPropSheet(const QString &caption, MwIndexedFaceSet *node, QWidget *parent, int selectPage,
                           SoNode *activeScene)
    : QDialog(parent), m_node(node), m_selectPage(selectPage), m_activeScene(activeScene)
{
    if (!m_activeScene && activeViewScene)
        m_activeScene = activeViewScene();
    setWindowTitle(caption);
    setObjectName(QStringLiteral("IFSPropSheet"));
    if (m_node)
        m_node->ref();
    m_tabs = new QTabWidget(this);
    m_face = new IFSFacePage;
    m_color = new IFSEditorColorPage;
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    layout->addLayout(buttons);
    addOkCancel(this, buttons);
}

IFSPropSheet::~IFSPropSheet()
{
    DestroyEditor();
}

void IFSPropSheet::OnInitDialog()
{
    if (m_tabs->count() > 0)
        return;
    m_face->OnInitDialog();
    m_color->OnInitDialog();
    const QSize page = dialogUnits(0, 0, 305, 193).size();
    m_face->setFixedSize(page);
    m_color->setFixedSize(page);
    m_tabs->addTab(m_face, QStringLiteral("Edit Face Set"));
    m_tabs->addTab(m_color, QStringLiteral("Color"));

    auto *window = new FaceRenderingWindow;
    if (m_node && window->Create(this, m_node, m_activeScene)) {
        m_window = window;
        m_window->raise();
        m_window->GetRenderArea()->SetAutoRedraw(true);
        m_window->SetMode(4);
        m_face->SetEditorWindow(m_window);
        m_color->SetEditorWindow(m_window);
        // The window holds the node now.
        m_node->unref();
        m_node = nullptr;
    } else {
        delete window;
    }
    m_tabs->setCurrentIndex(std::clamp(m_selectPage, 0, 1));
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int i) {
        if (auto *p = qobject_cast<RenderingPropPage *>(m_tabs->widget(i)))
            p->LayoutEditorWindow();
    });
}

void IFSPropSheet::OnDestroy()
{
    if (!m_window)
        return;
    if (MwIndexedFaceSet *n = m_window->GetNode()) {
        n->ref();
        if (m_node)
            m_node->unref();
        m_node = n;
    }
    m_face->SetEditorWindow(nullptr);
    m_color->SetEditorWindow(nullptr);
    delete m_window;
    m_window = nullptr;
}

void IFSPropSheet::DestroyEditor()
{
    OnDestroy();
    if (m_node) {
        m_node->unref();
        m_node = nullptr;
    }
}

void IFSPropSheet::accept()
{
    m_color->OnOK();
    if (m_window)
        m_window->FinishEditing(m_window->GetNode());
    QDialog::accept();
}

void IFSPropSheet::reject()
{
    m_color->OnCancel();
    if (m_window)
        m_window->Cancel();
    QDialog::reject();
}

int IFSPropSheet::DoModal()
{
    OnInitDialog();
    const int answer = runDialog(this);
    OnDestroy();
    return answer;
}

int editIndexedFaceSet(MwIndexedFaceSet *node, QWidget *parent, SoNode *activeScene)
{
    if (!node)
        return IdCancel;
    node->ref();
    int answer;
    {
        IFSPropSheet sheet(QStringLiteral("Indexed FaceSet Editor"), node, parent, 0, activeScene);
        answer = sheet.DoModal();
    }
    node->unref();
    return answer;
}
