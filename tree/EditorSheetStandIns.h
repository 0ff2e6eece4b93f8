// The extrusion editor's sheet as the object tree opens it. This small
// dialog keeps the editor's calling protocol (caption, node, modeless run,
// what OK and Cancel leave in the node) until the editor itself replaces it;
// the elevation-grid and face-set editors are the real ones (editors/).
#pragma once

#include <QDialog>

class MwExtrusion;
class SoNode;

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
