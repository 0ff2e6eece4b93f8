// The "Edit Face Set" page of the IndexedFaceSet editor: the Select, Model,
// Zoom and Cut tools of the editing window (sub-mode 0), the seven shape
// tools, Reset Viewer, Undo and Redo, the node's convex, ccw, solid and
// crease angle, and the "Show Faces" and "Create New Faces" switches. Its
// handlers ignore the notifications its own reads and writes cause.
#pragma once

#include "editors/EditorShapePage.h"
#include "editors/FaceRenderingWindow.h"

class QLineEdit;
class SpinButton;

class IFSFacePage : public EditorShapePage<FaceRenderingWindow> {
    Q_OBJECT
public:
    explicit IFSFacePage(QWidget *parent = nullptr);

    void OnInitDialog() override;
    void SetEditorWindow(EditorWindow *window) override;
    void ActivateTools() override;
    void RefreshFromWindow() override;

    void OnCommand(int id);
    void OnPropertyClicked();
    void OnCreaseAngleChanged();
    void OnShowFacesClicked();
    void OnCreateNewFacesClicked();
    // The window's points are shared: the shape tools are not offered.
    void OnWindowPlacedReply();
    void ForceShowFaces();
    void RestoreShowFaces();

    QString creaseAngle;
    bool convex = false;
    bool ccw = false;
    bool solid = false;
    bool showFaces = true;
    bool createNewFaces = false;
    bool savedShowFaces = true;

    QLineEdit *creaseEdit() const;
    SpinButton *spin() const;

private:
    void UpdateData(bool read) override;
    void sendProperties(const QString &crease);
};
