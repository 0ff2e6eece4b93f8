// The modeless "Extrusion Editor": the pages Cross Section, Spine,
// Scale/Rotate and Styles, each writing its edits into the node at once.
// Cancel puts the ten editable fields back as they were when the sheet
// opened; OK and the close box keep the edits. Only one sheet exists at a
// time: opening another closes the open one, whose edits stay.
//
// Entry point (what the object tree's Extrusion item calls):
//   ExtrusionSheet *sheet = ExtrusionSheet::open(node, mainWindow);
// The sheet deletes itself when it closes.
#pragma once

#include <QDialog>

#include <memory>

class CrossSectionCurve;
class ExtrusionCurve;
class ExtrusionScaleRotate;
class ExtrusionStyles;
class MwExtrusion;
class QAction;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolBar;
class SpineCurve;
struct ExtrusionFieldCopy;

class ExtrusionSheet : public QDialog {
    Q_OBJECT
public:
    enum Page { CrossSectionPage, SpinePage, ScaleRotatePage, StylesPage };

    // Closes the open sheet (keeping its edits) and opens one on `node`
    // beside `parent`; nullptr for no node.
    static ExtrusionSheet *open(MwExtrusion *node, QWidget *parent);
    // The open sheet, or nullptr.
    static ExtrusionSheet *openSheet() { return s_open; }

    ~ExtrusionSheet() override;

    MwExtrusion *GetExtrusion() const { return m_node; }
    const ExtrusionFieldCopy &copies() const { return *m_copy; }
    QTabWidget *tabs() const { return m_tabs; }
    // A page's tool-bar command by its tool tip ("Creates a circle").
    QAction *command(Page page, const QString &toolTip) const;
    QLineEdit *scaleEdit(int axis) const { return m_scaleEdits[axis]; }
    QLineEdit *rotationEdit() const { return m_rotationEdit; }
    QCheckBox *uniformBox() const { return m_uniform; }
    QCheckBox *styleBox(int flag) const { return m_styleBoxes[flag]; }
    QLineEdit *creaseEdit() const { return m_crease; }

public slots:
    void accept() override;   // keeps the edits
    void reject() override;   // restores the ten fields

protected:
    void closeEvent(QCloseEvent *e) override;   // the close box keeps the edits

private:
    ExtrusionSheet(MwExtrusion *node, QWidget *parent);
    QWidget *buildCurvePage(Page page, ExtrusionCurve *curve);
    QWidget *buildScaleRotatePage();
    QWidget *buildStylesPage();
    void showScaleRotate();
    void showStyles();
    void finish(int result);

    static ExtrusionSheet *s_open;

    MwExtrusion *m_node;
    std::unique_ptr<ExtrusionFieldCopy> m_copy;
    std::unique_ptr<CrossSectionCurve> m_crossSection;
    std::unique_ptr<SpineCurve> m_spine;
    std::unique_ptr<ExtrusionScaleRotate> m_scaleRotate;
    std::unique_ptr<ExtrusionStyles> m_styles;
    QTabWidget *m_tabs;
    QToolBar *m_toolBars[2] = {};
    QLineEdit *m_scaleEdits[2] = {};
    QLineEdit *m_rotationEdit = nullptr;
    QCheckBox *m_uniform = nullptr;
    QPushButton *m_scaleReset = nullptr;
    QCheckBox *m_styleBoxes[5] = {};
    QLineEdit *m_crease = nullptr;
    QPushButton *m_creaseReset = nullptr;
    bool m_finished = false;
    bool m_loading = false;
};
