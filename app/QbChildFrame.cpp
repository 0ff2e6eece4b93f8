#include "app/QbChildFrame.h"

#include <QCloseEvent>
#include <QLabel>

#include "app/QbBuildDoc.h"

QbChildFrame::QbChildFrame(QbBuildDoc *doc) : m_doc(doc)
{
    setAttribute(Qt::WA_DeleteOnClose);
    auto *client = new QLabel(this);
    client->setAlignment(Qt::AlignCenter);
    setWidget(client);
    setWindowTitle(doc && !doc->pathName().isEmpty() ? doc->pathName() : QStringLiteral("VRML"));
    if (doc) {
        doc->childFrame = this;
        doc->keyFrameMode = false;
    }
}

void QbChildFrame::closeEvent(QCloseEvent *event)
{
    if (m_doc && !m_doc->SaveModified()) {
        event->ignore();
        return;
    }
    QbBuildDoc *doc = m_doc.data();
    m_doc = nullptr;
    if (doc) {
        doc->childFrame = nullptr;
        doc->OnCloseDocument();
    }
    QMdiSubWindow::closeEvent(event);
}
