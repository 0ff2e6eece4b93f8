/*
 * Takes a snapshot of guarded pointers to a manager's documents, then hands them out one by one,
 * checking each against the manager's current list.
 */
#include "app/SoMfcDocEnum.h"

#include "app/QbBuildApp.h"
#include "platform/DocManager.h"

SoMfcDocEnum::SoMfcDocEnum(const DocManager *manager) : m_manager(manager)
{
    if (!m_manager)
        if (QbBuildApp *app = QbBuildApp::instance())
            m_manager = &app->docManager;
    Rewind();
}

void SoMfcDocEnum::Rewind()
{
    m_docs.clear();
    m_next = 0;
    // Without a manager the snapshot stays empty, so GetNextDoc returns nullptr before it would
    // use m_manager.
    if (!m_manager)
        return;
    for (Document *d : m_manager->documents())
        m_docs << d;
}

Document *SoMfcDocEnum::GetNextDoc()
{
    while (m_next < m_docs.size()) {
        Document *d = m_docs[m_next++].data();
        if (d && m_manager->documents().contains(d))
            return d;
    }
    return nullptr;
}
