// What the IndexedFaceSet editor does to its node, without any widget: the
// node and the copy that Cancel puts back, the selection of each page, edge
// splitting, face deletion, painting, the shape tools, new faces, one level
// of undo and redo, and the finishing of the lists at OK. The editing window
// turns mouse input into these calls and draws the result.
#pragma once

#include <Inventor/SbColor.h>
#include <Inventor/SbVec3f.h>

#include <memory>
#include <vector>

#include "editors/FaceSetKeepers.h"
#include "editors/NodeUndoHistory.h"
#include "editors/NewFaceBuilder.h"

class MwCoordinate;
class MwIndexedFaceSet;
class SoMFInt32;
class SoNode;
class SoSwitch;

// One level of undo and one of redo, each a full copy of the face set.
class FaceUndoHistory : public NodeUndoHistory<MwIndexedFaceSet> {
public:
    using NodeUndoHistory::NodeUndoHistory;
};
extern template class NodeUndoHistory<MwIndexedFaceSet>;

namespace faceset {
// How many times `target` occurs under `root`, hidden switch children
// included.
int countUses(SoNode *root, SoNode *target);
// The wire frame of the faces: coordIndex with every face closed on its first
// point. Returns the number of segments.
int BuildEdges(const SoMFInt32 &coordIndex, SoMFInt32 &edges);
}  // namespace faceset

class FaceSetEditModel {
public:
    FaceSetEditModel();
    ~FaceSetEditModel();
    FaceSetEditModel(const FaceSetEditModel &) = delete;
    FaceSetEditModel &operator=(const FaceSetEditModel &) = delete;

    // Takes the node: keeps a copy for Cancel, gives a face set with fewer
    // than three points the Square, counts the uses of its points in
    // `activeScene` (none: the points are not known to be its own) and
    // attaches it. FALSE when the node is missing or the Square fails.
    bool Open(MwIndexedFaceSet *node, SoNode *activeScene);
    MwIndexedFaceSet *GetNode() const { return m_node; }
    MwIndexedFaceSet *GetBackup() const { return m_backup; }
    MwCoordinate *pointSource() const;
    bool pointsOwn() const { return m_pointsOwn; }

    // Re-targets the keepers and gives the node its paint slot.
    void AttachNode();
    bool ApplyPrimitive(int type);
    void SplitEdgeAt(int a, int b, const SbVec3f &position);
    // Deletes the selected face of the current page. FALSE when nothing
    // changed.
    bool DeleteSelectedFace();
    // Paints the selected corner or face (modes 1, 2) or takes its colour
    // into paintColor (any other mode; returns TRUE when it did).
    bool PaintOrPick(int mode);
    // The paint tools' colour binding: mode 1 per vertex, mode 2 per face.
    void SetPaintBinding(int mode);
    // TRUE when SetPaintBinding (mode) would replace colours the face set
    // shows (per-vertex colours by per-face ones or the other way round)
    // with the paint slot's one colour.
    bool PaintBindingReplacesColors(int mode) const;
    // Moves the marked vertices (and the outline's current point) to target.
    void MoveSelection(const SbVec3f &target);
    void FinishEditing(MwIndexedFaceSet *node);
    // Puts the node back as it was opened.
    void Cancel();
    FaceSetProperties GetProperties() const;
    void SetProperties(const FaceSetProperties &in);

    void SetCreateNewFaces(bool on);
    bool createNewFaces() const { return m_createNewFaces; }
    void CommitNewFace();
    NewFaceBuilder &builder() { return *m_builder; }
    SoSwitch *builderSwitch() const { return m_builderSwitch; }

    void SaveUndoState();
    bool Undo();
    bool Redo();
    void ClearUndoRedo();
    int undoCount() const;
    int redoCount() const;

    // Clears the marks and selects (and marks) the last point.
    void SelectLastPoint();
    FaceSetKeepers &keepers() { return m_keepers; }
    MarkedVertexList &marks() { return m_marks; }

    int subMode = 0;
    int selectedFace[2] = {-1, -1};
    // A point index, or a position in coordIndex after a face was picked
    // (vertexIsPoint FALSE).
    int selectedVertex[2] = {-1, -1};
    bool vertexIsPoint[2] = {true, true};
    SbColor paintColor = SbColor(0, 0, 0);

private:
    void RestoreState(MwIndexedFaceSet *snapshot);
    // Restores a snapshot taken off the history and releases it.
    bool restoreFrom(MwIndexedFaceSet *snapshot);
    void padPerVertexLists();
    MwIndexedFaceSet *m_node = nullptr;
    MwIndexedFaceSet *m_backup = nullptr;
    SoNode *m_openedCoord = nullptr;
    // Which fields of the node and its data nodes held their defaults when
    // the node was opened: Cancel puts that back too, so the node is written
    // as it was.
    std::vector<SoNode *> m_defaultOwners;
    std::vector<std::pair<class SoField *, bool>> m_defaults;
    bool m_pointsOwn = false;
    bool m_createNewFaces = false;
    FaceSetKeepers m_keepers;
    MarkedVertexList m_marks;
    SoSwitch *m_builderSwitch = nullptr;
    std::unique_ptr<NewFaceBuilder> m_builder;
    std::unique_ptr<FaceUndoHistory> m_history;
};
