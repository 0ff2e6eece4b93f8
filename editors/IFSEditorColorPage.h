// The "Color" page as the shape-editor sheets use it: its tools become modes
// of the sheet's editing window (sub-mode 1), the new colour is the window's
// paint colour and the eyedropper's colour becomes the page's colour.
#pragma once

#include <QPointer>

#include "editors/CPropertyColor.h"

class EditorWindow;

class IFSEditorColorPage : public CPropertyColor {
    Q_OBJECT
public:
    explicit IFSEditorColorPage(QWidget *parent = nullptr);

    void OnInitDialog() override;
    void SetEditorWindow(EditorWindow *window) override;
    EditorWindow *GetEditorWindow() override { return m_window; }
    void ActivateTools() override;

    void OnPaintVertexTool() override;
    void OnPaintFaceTool() override;
    void OnEyedropperTool() override;
    void OnModelTool() override;
    void OnZoomTool() override;
    void OnResetViewerTool() override;
    void OnUndoTool() override;
    void OnRedoTool() override;
    void ApplyColor() override;

    // "&Frame" (1453).
    void OnFrame();
    // The window's eyedropper took a colour.
    void OnColorPicked();

    bool frameShown = true;

private:
    void toolMode(int mode, bool clearHistory);
    // Puts the window in paint mode `mode`; FALSE, with nothing changed,
    // when the user would rather keep the colours that mode paints over.
    bool choosePaintTool(int mode);
    void paintTool(int mode);
    void history(bool undo);
    QPointer<EditorWindow> m_window;
};
