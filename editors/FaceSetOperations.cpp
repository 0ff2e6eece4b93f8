/*
 * Carries out the edits on one face set node, without a window. Open takes the node and keeps what
 * Cancel needs: a copy of it and the default flag of each field. The edits that add or remove
 * corners change coordIndex and the per-corner colour, normal and texture lists at the same
 * position, so these stay in step. Selections are kept per page and subMode tells which page is
 * current, but painting reads page 1. Deleting a face and committing a new one save an undo state
 * themselves; painting and dragging leave that to the caller.
 */
#include "editors/FaceSetOperations.h"

#include "nodes/MwColor.h"
#include "nodes/MwCoordinate.h"
#include "nodes/MwIndexedFaceSet.h"

#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/fields/SoField.h>
#include <Inventor/lists/SoFieldList.h>
#include <Inventor/nodes/SoSwitch.h>

#include <cstdio>
#include <cstdlib>

using namespace faceset;

// The header declares this instantiation extern, so its code has to be emitted here for users of
// FaceUndoHistory to link.
template class NodeUndoHistory<MwIndexedFaceSet>;

namespace faceset {

// Counts paths, not parents: a target under a group that is itself used twice counts twice. A null
// root or target gives 0.
int countUses(SoNode *root, SoNode *target)
{
    if (!root || !target)
        return 0;
    SoSearchAction search;
    search.setNode(target);
    search.setInterest(SoSearchAction::ALL);
    // Without this the search passes by the children a switch does not show, and points used there
    // would look unshared.
    search.setSearchingAll(TRUE);
    search.apply(root);
    return search.getPaths().getLength();
}

// Puts the first index of a face in again before its -1, so that a line set draws the closing
// edge: 0 1 2 -1 becomes 0 1 2 0 -1, with three segments. FaceSetScene::BuildEdges makes one edge
// colour for each segment counted here.
int BuildEdges(const SoMFInt32 &coordIndex, SoMFInt32 &edges)
{
    const int32_t *ci = coordIndex.getValues(0);
    const int n = coordIndex.getNum();
    std::vector<int32_t> e;
    // An extra index is added only for an end that follows at least one index, so at most n / 2
    // are added.
    e.reserve(size_t(n) + size_t(n) / 2 + 1);
    int first = -1;
    for (int i = 0; i < n; i++) {
        if (ci[i] == -1) {
            if (first != -1)
                e.push_back(first);
            first = -1;
            // A run of ends stays one end (only the first three places keep
            // doubled ends).
            if (!(e.size() >= 3 && e.back() == -1))
                e.push_back(-1);
        } else {
            if (first == -1)
                first = ci[i];
            e.push_back(ci[i]);
        }
    }
    edges.setNum(int(e.size()));
    if (!e.empty())
        edges.setValues(0, int(e.size()), e.data());
    int segments = 0;
    for (size_t i = 0; i + 1 < e.size();) {
        if (e[i + 1] != -1) {
            segments++;
            i++;
        } else {
            i += 2;
        }
    }
    return segments;
}

// A per-face index list with an entry for every face: an empty one numbers
// the faces in order, a short one is filled with `fill`.
static void padPerFace(SoMFInt32 &list, const SoMFInt32 &coordIndex, int32_t fill)
{
    int faces = faceEnds(coordIndex, false);
    const int n = coordIndex.getNum();
    if (n > 0 && coordIndex[n - 1] != -1)
        faces++;
    const bool empty = isEmpty(list);
    // Clearing makes the loop start at face 0. With three faces an empty list becomes 0 1 2, and a
    // list holding just 5 with fill 7 becomes 5 7 7.
    if (empty)
        list.setNum(0);
    for (int f = list.getNum(); f < faces; f++)
        list.set1Value(f, empty ? f : fill);
}

}  // namespace faceset

FaceSetEditModel::FaceSetEditModel()
{
    m_builderSwitch = new SoSwitch;
    m_builderSwitch->ref();
    m_builder = std::make_unique<NewFaceBuilder>(m_builderSwitch);
}

FaceSetEditModel::~FaceSetEditModel()
{
    // The history, the builder and the keepers let go before the nodes they were given are
    // released. The field pointers in m_defaults point into the nodes of m_defaultOwners and must
    // not be used once those are released.
    m_history.reset();
    m_builder.reset();
    m_builderSwitch->unref();
    m_keepers.Retarget(nullptr);
    if (m_openedCoord)
        m_openedCoord->unref();
    for (SoNode *n : m_defaultOwners)
        n->unref();
    if (m_backup)
        m_backup->unref();
    if (m_node)
        m_node->unref();
}

MwCoordinate *FaceSetEditModel::pointSource() const
{
    return coordNode(m_node);
}

bool FaceSetEditModel::Open(MwIndexedFaceSet *node, SoNode *activeScene)
{
    if (!node || m_node)
        return false;
    m_node = node;
    m_node->ref();
    m_backup = new MwIndexedFaceSet;
    m_backup->ref();
    m_backup->copyFrom(m_node);
    m_openedCoord = m_node->coord.getValue();
    if (m_openedCoord)
        m_openedCoord->ref();
    // The flags are read before the Square or the paint slot can write to the fields. Each owner
    // is referenced, so the pointers in m_defaults stay valid even when the node is given another
    // coord node later.
    for (SoNode *owner : {static_cast<SoNode *>(m_node), m_node->coord.getValue(), m_node->color.getValue(),
                          m_node->normal.getValue(), m_node->texCoord.getValue()}) {
        if (!owner)
            continue;
        owner->ref();
        m_defaultOwners.push_back(owner);
        SoFieldList fields;
        for (int i = 0; i < owner->getFields(fields); i++)
            m_defaults.emplace_back(fields[i], fields[i]->isDefault());
    }
    m_history = std::make_unique<FaceUndoHistory>(m_node);
    m_keepers.Retarget(m_node);
    if (pointCount(m_node) < 3) {
        // The Square writes into the node's points: points that another
        // shape shows stay with it, and this node gets its own.
        if (m_openedCoord && countUses(activeScene, m_openedCoord) >= 2)
            m_node->coord.setValue(new MwCoordinate);
        if (!ApplyPrimitive(2))
            return false;
    }
    // Counted after the Square, which may have brought a new coord node. Without a scene the uses
    // cannot be counted, and the points are then treated as shared, so that DeleteSelectedFace
    // leaves them in place.
    m_pointsOwn = activeScene && countUses(activeScene, m_node->coord.getValue()) < 2;
    AttachNode();
    return true;
}

void FaceSetEditModel::AttachNode()
{
    m_keepers.Retarget(m_node);
    m_keepers.colors().AddPaintSlot();
    m_node->forceRebuild();
    m_keepers.Retarget(m_node);
}

// Without points the marks are cleared but the selection stays as it was.
void FaceSetEditModel::SelectLastPoint()
{
    m_marks.Clear();
    const int n = pointCount(m_node);
    if (n > 0) {
        m_marks.Add(n - 1);
        selectedVertex[subMode] = n - 1;
        vertexIsPoint[subMode] = true;
    }
}

bool FaceSetEditModel::ApplyPrimitive(int type)
{
    MwIndexedFaceSet *shape = m_node ? m_builder->GetFactory().Make(type) : nullptr;
    if (!shape)
        return false;
    shape->ref();
    selectedVertex[subMode] = pointCount(shape) - 1;
    vertexIsPoint[subMode] = true;
    selectedFace[subMode] = -1;
    m_node->copyFrom(shape);
    AttachNode();
    shape->unref();
    m_builder->Clear();
    SelectLastPoint();
    return true;
}

// Must run before entries are inserted or deleted at a coordIndex position, so that the per-corner
// lists have an entry there too.
void FaceSetEditModel::padPerVertexLists()
{
    const int slot = m_keepers.colors().paintSlot;
    if (m_node->colorPerVertex.getValue() && colorNode(m_node))
        padPerVertex(m_node->colorIndex, m_node->coordIndex, slot);
    if (m_node->normal.getValue() && m_node->normalPerVertex.getValue())
        padPerVertex(m_node->normalIndex, m_node->coordIndex, 0);
}

// Appends the position as point k and puts k into the edge a-b wherever a face has it, in either
// direction, so that neighbouring faces stay joined. Splitting 1-2 with k = 4 turns 0 1 2 -1 2 1 3
// -1 into 0 1 4 2 -1 2 4 1 3 -1.
void FaceSetEditModel::SplitEdgeAt(int a, int b, const SbVec3f &position)
{
    MwCoordinate *c = pointSource();
    if (!c)
        return;
    const int k = c->point.getNum();
    c->point.set1Value(k, position);
    padPerVertexLists();
    SoMFInt32 &ci = m_node->coordIndex;
    const bool colors = m_node->colorPerVertex.getValue();
    const bool normals = m_node->normal.getValue() && m_node->normalPerVertex.getValue();
    const bool texCoords = m_node->texCoord.getValue() && m_node->texCoordIndex.getNum() > 2;
    const int slot = m_keepers.colors().paintSlot;
    // The start of the face being walked. A closing edge is not written out in the list, so it is
    // recognised by the last index together with this one: splitting 2-0 in 0 1 2 -1 with k = 3
    // gives 0 1 2 3 -1.
    int first = ci.getNum() > 0 ? ci[0] : -1;
    // The bound follows the list as it grows, so that a face at the end of
    // the list is reached after earlier insertions.
    for (int i = 0; i < ci.getNum() - 1; i++) {
        const int32_t here = ci[i], next = ci[i + 1];
        if (here == -1) {
            if (i + 1 < ci.getNum() - 1)
                first = next;
            continue;
        }
        const bool inner = (here == a && next == b) || (here == b && next == a);
        const bool closing = next == -1 && (here == a || here == b) && (first == a || first == b);
        if (!inner && !closing)
            continue;
        // The next step of the loop lands on k, which is neither a nor b, so the same edge is not
        // split again.
        insertAt(ci, i + 1, k);
        if (colors)
            insertAt(m_node->colorIndex, i + 1, slot);
        if (normals)
            insertAt(m_node->normalIndex, i + 1, 0);
        if (texCoords)
            insertAt(m_node->texCoordIndex, i + 1, 0);
    }
    selectedVertex[subMode] = k;
    vertexIsPoint[subMode] = true;
    m_node->forceRebuild();
}

bool FaceSetEditModel::DeleteSelectedFace()
{
    const int f = selectedFace[subMode];
    if (f < 0 || !m_node)
        return false;
    SoMFInt32 &ci = m_node->coordIndex;
    // The position where the face starts. For face 1 of 0 1 2 -1 0 2 3 -1 the walk below stops
    // behind the first end, at p = 4.
    int p = 0;
    if (f == 0) {
        int i = 0;
        while (i < ci.getNum() && ci[i] != -1)
            i++;
        while (i < ci.getNum() && ci[i] == -1)
            i++;
        if (i >= ci.getNum())
            return false;   // the only face stays
    } else {
        int ends = 0;
        while (p < ci.getNum() && ends < f)
            if (ci[p++] == -1)
                ends++;
        if (ends < f)
            return false;
    }
    // Saved after the checks, so that a refused deletion leaves the history alone, and before the
    // padding, so that the snapshot holds the lists as they were.
    SaveUndoState();
    padPerVertexLists();
    const bool colors = m_node->colorPerVertex.getValue();
    const bool normals = m_node->normal.getValue() && m_node->normalPerVertex.getValue();
    // Texture coordinates are given per corner: keep them with their corners.
    const bool texCoords = !isEmpty(m_node->texCoordIndex);
    MwCoordinate *points = m_pointsOwn ? pointSource() : nullptr;
    auto dropEntry = [&]() {
        deleteAt(ci, p);
        if (colors)
            deleteAt(m_node->colorIndex, p);
        if (normals)
            deleteAt(m_node->normalIndex, p);
        if (texCoords)
            deleteAt(m_node->texCoordIndex, p);
    };
    // The position p stays put and the entries slide down to it. Deleting face 0 of 0 1 2 -1 0 2 3
    // -1 drops 0, which the other face still uses; drops 1, now unused, so point 1 goes and higher
    // indices sink by one; then drops the old 2, now 1, and the end. That leaves 0 1 2 -1.
    while (p < ci.getNum() && ci[p] != -1) {
        const int32_t v = ci[p];
        dropEntry();
        if (!points || v < 0 || v >= points->point.getNum())
            continue;
        bool used = false;
        const int32_t *e = ci.getValues(0);
        for (int i = 0; i < ci.getNum() && !used; i++)
            used = e[i] == v;
        if (used)
            continue;
        points->point.deleteValues(v, 1);
        int32_t *w = ci.startEditing();
        for (int i = 0; i < ci.getNum(); i++)
            if (w[i] > v)
                w[i]--;
        ci.finishEditing();
    }
    if (p < ci.getNum() && ci[p] == -1)
        dropEntry();
    // A list that is not per vertex goes by face, so the entry to drop is at the face number f and
    // not at p.
    if (!colors)
        deleteAt(m_node->colorIndex, f);
    if (!normals)
        deleteAt(m_node->normalIndex, f);
    selectedFace[subMode] = -1;
    SelectLastPoint();
    m_node->forceRebuild();
    return true;
}

void FaceSetEditModel::SetPaintBinding(int mode)
{
    if (!m_node || !colorNode(m_node) || (mode != 1 && mode != 2))
        return;
    const bool perVertex = mode == 1;
    if (m_node->colorPerVertex.getValue() == perVertex)
        return;
    selectedVertex[subMode] = -1;
    selectedFace[subMode] = -1;
    m_node->colorPerVertex = perVertex;
    if (perVertex)
        m_keepers.ConvertColorsToPerVertex(false);
    else
        m_keepers.ConvertColorsToPerFace(false);
}

bool FaceSetEditModel::PaintBindingReplacesColors(int mode) const
{
    if (!m_node || !colorNode(m_node) || (mode != 1 && mode != 2))
        return false;
    return m_node->colorPerVertex.getValue() != (mode == 1) && !m_keepers.colors().ShowsOnlyPaintSlot();
}

bool FaceSetEditModel::PaintOrPick(int mode)
{
    MwColor *colorList = colorNode(m_node);
    if (!colorList)
        return false;
    SoMFInt32 &ci = m_node->coordIndex;
    SoMFInt32 &index = m_node->colorIndex;
    const bool perVertex = m_node->colorPerVertex.getValue();
    const int slot = m_keepers.colors().paintSlot;
    // The corners (positions in colorIndex) or the face to work on.
    std::vector<int> targets;
    if (perVertex) {
        // The selection of page 1 is used here whatever subMode says.
        const int v = selectedVertex[1];
        if (v < 0)
            return false;
        // Each target needs an entry before it can be written or read, so the list is padded even
        // when a colour is only taken.
        padPerVertex(index, ci, slot);
        if (vertexIsPoint[1]) {
            // A marker: every corner of that point.
            for (int i = 0; i < ci.getNum(); i++)
                if (ci[i] == v)
                    targets.push_back(i);
        } else if (v < ci.getNum() && ci[v] != -1) {
            targets.push_back(v);
        }
    } else {
        const int f = selectedFace[1];
        if (f < 0)
            return false;
        padPerFace(index, ci, slot);
        if (f < index.getNum())
            targets.push_back(f);
    }
    if (targets.empty())
        return false;
    if (mode == 1 || mode == 2) {
        MwMFColor &colors = colorList->color;
        // A new colour is appended instead of overwriting an entry, which other corners or faces
        // may use. With two colours in the list a new one makes n 3 and the targets get index 2;
        // painting on with the same colour finds it last in the list and adds nothing.
        int n = colors.getNum();
        if (n == 0 || !(colors[n - 1] == paintColor))
            colors.set1Value(n++, paintColor);
        for (int t : targets)
            index.set1Value(t, n - 1);
        m_node->forceRebuild();
        return false;
    }
    // A point may have corners of different colours; its first corner in coordIndex decides.
    paintColor = m_keepers.colors().ColorAt(targets.front());
    return true;
}

void FaceSetEditModel::MoveSelection(const SbVec3f &target)
{
    MwCoordinate *c = pointSource();
    if (!c)
        return;
    NewFaceBuilder &outline = *m_builder;
    // While an outline is being drawn its current point moves. The marked vertices move along when
    // that point is also a vertex of the face set, and the outline's own copy is written too, so
    // that both stay together.
    if (outline.pointCount() > 0) {
        const int cur = outline.currentPoint();
        if (outline.isExisting(cur))
            m_marks.MoveTo(c, target);
        if (cur >= 0)
            outline.points()->point.set1Value(cur, target);
    } else {
        m_marks.MoveTo(c, target);
    }
}

void FaceSetEditModel::FinishEditing(MwIndexedFaceSet *node)
{
    m_keepers.Retarget(node);
    FaceColorKeeper &colors = m_keepers.colors();
    colors.CleanColors();
    MwColor *c = colorNode(node);
    if (c && c->color.getNum() == 1 && colors.ColorAt(0) == kFaceGrey)
        colors.DropColors();
    m_keepers.FixAll();
}

void FaceSetEditModel::Cancel()
{
    if (!m_node)
        return;
    // Comes before the copy, so that the node has its opened coord node again even if the Square
    // gave it a new one.
    if (m_node->coord.getValue() != m_openedCoord)
        m_node->coord.setValue(m_openedCoord);
    m_node->copyFrom(m_backup);
    // Has to come last, because writing a field clears its default flag.
    for (const auto &f : m_defaults)
        f.first->setDefault(f.second);
}

FaceSetProperties FaceSetEditModel::GetProperties() const
{
    FaceSetProperties out;
    if (!m_node)
        return out;
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", double(m_node->creaseAngle.getValue()));
    out.creaseAngle = text;
    out.solid = m_node->solid.getValue();
    out.convex = m_node->convex.getValue();
    out.ccw = m_node->ccw.getValue();
    return out;
}

void FaceSetEditModel::SetProperties(const FaceSetProperties &in)
{
    if (!m_node)
        return;
    // The text -1 leaves the angle unchanged. Text that is not a number is read as 0.
    if (in.creaseAngle != "-1")
        m_node->creaseAngle = float(std::atof(in.creaseAngle.c_str()));
    m_node->solid = in.solid;
    m_node->convex = in.convex;
    m_node->ccw = in.ccw;
    m_node->forceRebuild();
}

void FaceSetEditModel::SetCreateNewFaces(bool on)
{
    m_createNewFaces = on;
    if (m_builder->pointCount() > 0) {
        m_builder->Clear();
        if (!on)
            SelectLastPoint();
    }
    ClearUndoRedo();
}

void FaceSetEditModel::CommitNewFace()
{
    // The outline is left as it is after the commit; the caller clears it.
    SaveUndoState();
    m_builder->Commit(m_node, m_keepers.colors().paintSlot);
    m_node->forceRebuild();
}

void FaceSetEditModel::SaveUndoState()
{
    if (m_history)
        m_history->SaveUndoState();
}

void FaceSetEditModel::RestoreState(MwIndexedFaceSet *snapshot)
{
    m_node->copyFrom(snapshot);
    m_keepers.Retarget(m_node);
    AttachNode();
    const int v = selectedVertex[subMode];
    if (v == -1 || v >= pointCount(m_node))
        SelectLastPoint();
}

bool FaceSetEditModel::Undo()
{
    return restoreFrom(m_history ? m_history->TakeUndo() : nullptr);
}

bool FaceSetEditModel::Redo()
{
    return restoreFrom(m_history ? m_history->TakeRedo() : nullptr);
}

// Takes over the reference that comes with the snapshot and gives it up after the copy. Null means
// there was nothing to restore.
bool FaceSetEditModel::restoreFrom(MwIndexedFaceSet *snapshot)
{
    if (!snapshot)
        return false;
    RestoreState(snapshot);
    snapshot->unref();
    return true;
}

void FaceSetEditModel::ClearUndoRedo()
{
    if (m_history)
        m_history->Clear();
}

int FaceSetEditModel::undoCount() const
{
    return m_history ? m_history->undoCount() : 0;
}

int FaceSetEditModel::redoCount() const
{
    return m_history ? m_history->redoCount() : 0;
}
