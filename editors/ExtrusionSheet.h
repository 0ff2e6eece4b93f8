// The modeless "Extrusion Editor": the pages Cross Section, Spine,
// Scale/Rotate and Styles, each writing its edits into the node at once.
// Cancel puts the ten editable fields back as they were when the sheet took
// the node; OK and the close box keep the edits. Only one sheet exists at a
// time: opening another destroys the open one, whose edits stay.
//
// Entry point (what the object tree's Extrusion item calls):
//   CPSExtrusion *sheet = CPSExtrusion::open(node, mainWindow);
// The sheet deletes itself when it closes; openSheet names it while open.
#pragma once

#include <QDialog>

#include <memory>

class CPPCrossSection;
class CPPScaleRotate;
class CPPSpine;
class CPPStyles;
class MwExtrusion;
class QAction;
class QTabWidget;
struct ExtrusionFieldCopy;

class CPSExtrusion : public QDialog {
    Q_OBJECT
public:
    enum Page { CrossSectionPage, SpinePage, ScaleRotatePage, StylesPage };

    CPSExtrusion(unsigned captionId, QWidget *parent, unsigned selectPage);
    ~CPSExtrusion() override;

    // Destroys the open sheet (its edits stay) and opens one on `node` beside
    // `parent`; nullptr for no node.
    static CPSExtrusion *open(MwExtrusion *node, QWidget *parent);

    // Stores the node (NULL ignored) and copies its ten fields.
    void SetExtrusion(MwExtrusion *node);
    MwExtrusion *GetExtrusion() const { return m_node; }
    // SetExtrusion, then the pages take the new node.
    void AttachExtrusion(MwExtrusion *node);
    // The node gets back the copied fields.
    void StoreFields();
    // The copies are taken from the node again.
    void LoadFields();
    // Builds the pages on the node and shows the sheet over `parent`.
    void Create(QWidget *parent);
    // Ends the sheet at once, keeping the edits (another Extrusion is edited,
    // or the edited item goes).
    void DestroyWindow();

    const ExtrusionFieldCopy &copies() const { return *m_copy; }
    QTabWidget *tabs() const { return m_tabs; }
    CPPCrossSection *crossSectionPage() const { return m_crossSection; }
    CPPSpine *spinePage() const { return m_spine; }
    CPPScaleRotate *scaleRotatePage() const { return m_scaleRotate; }
    CPPStyles *stylesPage() const { return m_styles; }
    // A curve page's tool-bar command by its tool tip ("Creates a circle").
    QAction *command(Page page, const QString &toolTip) const;

    // The open sheet and the Extrusion tree item it was opened from; the
    // document disables Cut while that item is selected.
    static CPSExtrusion *openSheet;
    static void *editedItem;

signals:
    // The sheet took another node.
    void extrusionAttached();

public slots:
    void accept() override;   // keeps the edits
    void reject() override;   // restores the ten fields

protected:
    void closeEvent(QCloseEvent *e) override;   // the close box keeps the edits
    void enterEvent(QEnterEvent *e) override;   // the mouse over the sheet gives it the keyboard

private:
    void end(int result);

    MwExtrusion *m_node = nullptr;
    std::unique_ptr<ExtrusionFieldCopy> m_copy;
    QTabWidget *m_tabs;
    CPPCrossSection *m_crossSection;
    CPPSpine *m_spine;
    CPPScaleRotate *m_scaleRotate;
    CPPStyles *m_styles;
    bool m_created = false;
    bool m_ended = false;
};
