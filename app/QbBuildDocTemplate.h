// The template of the editor's documents: a document, its child frame and its
// views, and the File Open filter list.
#pragma once

#include "platform/DocManager.h"
#include "platform/Ui.h"

class QbBuildDocTemplate : public DocTemplate {
public:
    QbBuildDocTemplate();
    // Fills the filters (the template's own first, the further formats, then
    // "All Files (*.*)"), the default extension and the selected filter (0).
    void BuildOpenFilter(FileDialogRequest &request) const;
    // Fills the filters of a save dialog: the template's own (or, for
    // `gzip`, the two compressed forms), then "All Files (*.*)", the
    // default extension and the selected filter (0).
    void BuildSaveFilter(FileDialogRequest &request, bool gzip) const;

protected:
    Document *CreateNewDocument() override;
    void CreateNewFrame(Document *doc) override;
};
