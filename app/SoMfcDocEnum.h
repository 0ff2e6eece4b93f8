// Walks every open document of the application, each once, in the order
// they were opened. Rewind takes a fresh look at the open documents; a
// document closed during the walk is skipped, never handed out dangling.
#pragma once

#include <QPointer>
#include <QVector>

class DocManager;
class Document;

class SoMfcDocEnum {
public:
    // The application's documents unless another manager is given.
    explicit SoMfcDocEnum(const DocManager *manager = nullptr);
    SoMfcDocEnum(const SoMfcDocEnum &) = default;
    // Takes over the other walk's position.
    SoMfcDocEnum &operator=(const SoMfcDocEnum &) = default;

    void Rewind();
    // The next document, or nullptr at the end.
    Document *GetNextDoc();
    Document *operator()() { return GetNextDoc(); }

private:
    const DocManager *m_manager;
    QVector<QPointer<Document>> m_docs;
    int m_next = 0;
};
