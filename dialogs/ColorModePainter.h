// "Color Mode Painter": the one modeless palette of COLOR mode. It edits the
// paint material (what a click in COLOR mode paints onto a shape) and
// switches the panes between painting (viewer mode 4) and taking a shape's
// material (Aquire, mode 5).
//
// The document's Color command opens it with Open and ends it with Close;
// the painter calls back into the document through PainterDocument.
#pragma once

#include "dialogs/MaterialEditorDlg.h"

class QRadioButton;

// What the painter needs of the document whose Color command opened it.
class PainterDocument {
public:
    virtual ~PainterDocument() = default;
    // The application's paint material.
    virtual MwMaterial *PaintMaterial() = 0;
    // Every pane of the document takes mode 5 while the acquire flag is set, else 4.
    virtual void UpdatePaintMode() = 0;
    // The panes and the document go back to the viewer mode that was on
    // before COLOR mode began.
    virtual void RestorePreviousViewerMode() = 0;
    // Ends the painter (MaterialPainterDlg::Close).
    virtual void CloseColorPainter() = 0;
};

class MaterialPainterDlg : public MaterialDialog {
    Q_OBJECT
public:
    MaterialPainterDlg(PainterDocument *doc, QWidget *parent);
    ~MaterialPainterDlg() override;

    // Shows the single painter for doc over the main window, its mode radio
    // from the acquire flag. An open painter is closed first.
    static MaterialPainterDlg *Open(PainterDocument *doc, QWidget *mainWindow);
    // Ends the painter when there is one: its position is saved, it goes
    // (deleted once control returns to the event loop) and Instance() is nullptr.
    static void Close();
    // The painter, or nullptr.
    static MaterialPainterDlg *Instance() { return s_instance; }
    // 0 Paint, 1 Aquire: read by the document when it sets the panes' mode
    // and when a click in COLOR mode paints or acquires.
    static int acquireFlag;

    // The mode radio index: 0 Paint, 1 Aquire.
    int mode = 0;

    MwMaterial *target() const override;
    void OnInitDialog() override;
    void EditSwatchColor(int swatch) override;
    // Shows the paint material (after Aquire took one from the scene).
    void ShowPaintMaterial() { ShowTargetMaterial(); }
    void OnPaintMode();
    void OnAquireMode();
    // The Close button (8): the title-bar close, then the painter ends.
    void OnCloseButton();
    // Saves the position and hides the window.
    void DestroyWindow();

    PainterDocument *document() const { return m_doc; }
    QRadioButton *modeRadio(int index) const { return m_radio[index]; }

protected:
    // The title bar's close: the viewer mode before COLOR mode comes back and
    // the painter hides (it stays alive until the document ends it).
    void closeEvent(QCloseEvent *event) override;

private:
    void setAcquire(int flag);

    PainterDocument *m_doc;
    QRadioButton *m_radio[2];
    static MaterialPainterDlg *s_instance;
};
