// The face-set and extrusion editors' sheets as the object tree opens them.
// These small dialogs keep the editors' calling protocol (caption, node, modal
// or modeless run, what OK and Cancel leave in the node) until the editors
// themselves replace them; the elevation-grid editor is the real one
// (editors/ElevationGrdPropertySheet.h).
#pragma once

#include <QDialog>

class MwExtrusion;
class MwIndexedFaceSet;
class SoNode;

// Modal; its own OK and Cancel settle the node's values.
class IFSPropSheet : public QDialog {
public:
    IFSPropSheet(const char *caption, MwIndexedFaceSet *node, QWidget *parent, unsigned selectPage);
    ~IFSPropSheet() override;
    int DoModal();

private:
    MwIndexedFaceSet *m_node = nullptr;
    SoNode *m_saved = nullptr;
};

// Modeless; at most one is open. OK keeps the node's values, Cancel puts
// the values back that the sheet loaded. Closing its window ends it and the
// sheet deletes itself.
class CPSExtrusion : public QDialog {
public:
    CPSExtrusion(unsigned captionId, QWidget *parent, unsigned selectPage);
    ~CPSExtrusion() override;
    // Stores the node (referenced while the sheet lives; NULL is ignored)
    // and loads its fields.
    void SetExtrusion(MwExtrusion *node);
    MwExtrusion *GetExtrusion() const { return m_node; }
    // Writes the loaded field values back into the node.
    void StoreFields();
    // Shows the sheet as a modeless window over `parent`.
    void Create(QWidget *parent);
    // Ends the sheet's window: the edited-item pointer is cleared and the
    // sheet deletes itself.
    void DestroyWindow();

    // The open sheet and the Extrusion item it was opened from.
    static CPSExtrusion *openSheet;
    static void *editedItem;

protected:
    void accept() override;
    void reject() override;
    void closeEvent(QCloseEvent *event) override;

private:
    MwExtrusion *m_node = nullptr;
    SoNode *m_saved = nullptr;
    bool m_destroying = false;
};
