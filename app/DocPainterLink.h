// The Color Mode Painter's view of a document: the application's paint
// material and the document's viewer modes.
#pragma once

#include <QPointer>

#include "dialogs/ColorModePainter.h"

class QbBuildDoc;

class DocPainterLink : public PainterDocument {
public:
    explicit DocPainterLink(QbBuildDoc *doc) : m_doc(doc) {}
    MwMaterial *PaintMaterial() override;
    void UpdatePaintMode() override;
    void RestorePreviousViewerMode() override;
    void CloseColorPainter() override;

    // The application's paint material, or nullptr.
    static MwMaterial *ApplicationPaintMaterial();

private:
    QPointer<QbBuildDoc> m_doc;
};
