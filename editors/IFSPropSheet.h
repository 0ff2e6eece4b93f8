// The modal "Indexed FaceSet Editor": the pages "Edit Face Set" and "Color"
// sharing one editing window that edits the face set in place. OK and Cancel
// only (no Apply). OK finishes the node's lists (colours cleaned, colour,
// normal and texture-coordinate lists completed); Cancel puts the node back
// exactly as it was opened.
//
// The object tree's IndexedFaceSet item runs it modally:
//   IFSPropSheet sheet("Indexed FaceSet Editor", node, nullptr, 0);
//   int answer = sheet.DoModal();   // IdOk or IdCancel
// which searches the scene that `activeViewScene` gives (the program sets it
// at start-up to the scene of the active view) for other users of the
// node's points. The caller marks its document modified on IdOk and redraws
// its views.
#pragma once

#include <functional>

#include "editors/EditorPropertySheet.h"

class FaceRenderingWindow;
class IFSFacePage;
class MwIndexedFaceSet;

class IFSPropSheet : public EditorPropertySheet {
    Q_OBJECT
public:
    IFSPropSheet(const QString &caption, MwIndexedFaceSet *node, QWidget *parent = nullptr, int selectPage = 0,
                 SoNode *activeScene = nullptr);
    ~IFSPropSheet() override;

    // Takes the node back from the window, deletes the window and lets go of
    // the node.
    void DestroyEditor();

    MwIndexedFaceSet *node() const;
    FaceRenderingWindow *window() const;
    IFSFacePage *facePage() const;

    // The scene of the application's active view, or nullptr; used when the
    // sheet is given no scene.
    static std::function<SoNode *()> activeViewScene;

protected:
    EditorWindow *createWindow(SoNode *node) override;
    SoNode *windowNode() const override;
    void finishEditing() override;
    void cancelEditing() override;

private:
    SoNode *m_activeScene;
};
