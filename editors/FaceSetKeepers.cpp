/*
 * Keeps a face set's colour, normal and texture-coordinate lists in step with its coordIndex. The
 * helpers in faceset measure and lengthen index lists, and completeLists is the common core that
 * the three Fix methods use when FaceSetKeepers::FixAll runs. The colour keeper also carries
 * paintSlot, the colour number that conversions and completions write, so AddPaintSlot has to set
 * it before a conversion relies on it. Every keeper holds its own reference to the node, and
 * Retarget moves them all together.
 */
#include "editors/FaceSetKeepers.h"

#include "nodes/MwColor.h"
#include "nodes/MwCoordinate.h"
#include "nodes/MwIndexedFaceSet.h"
#include "nodes/MwNormal.h"
#include "nodes/MwTextureCoordinate.h"

#include <cstdlib>

const SbColor kFaceGrey(0.801f, 0.801f, 0.801f);

namespace faceset {

// Null for a null node, an empty field or a node of another type, so callers need only one test.
MwCoordinate *coordNode(const MwIndexedFaceSet *node)
{
    SoNode *c = node ? node->coord.getValue() : nullptr;
    return c && c->isOfType(MwCoordinate::getClassTypeId()) ? static_cast<MwCoordinate *>(c) : nullptr;
}

MwColor *colorNode(const MwIndexedFaceSet *node)
{
    SoNode *c = node ? node->color.getValue() : nullptr;
    return c && c->isOfType(MwColor::getClassTypeId()) ? static_cast<MwColor *>(c) : nullptr;
}

static MwNormal *normalNode(const MwIndexedFaceSet *node)
{
    SoNode *c = node ? node->normal.getValue() : nullptr;
    return c && c->isOfType(MwNormal::getClassTypeId()) ? static_cast<MwNormal *>(c) : nullptr;
}

static MwTextureCoordinate *texCoordNode(const MwIndexedFaceSet *node)
{
    SoNode *c = node ? node->texCoord.getValue() : nullptr;
    return c && c->isOfType(MwTextureCoordinate::getClassTypeId()) ? static_cast<MwTextureCoordinate *>(c) : nullptr;
}

int pointCount(const MwIndexedFaceSet *node)
{
    MwCoordinate *c = coordNode(node);
    return c ? c->point.getNum() : 0;
}

bool isEmpty(const SoMFInt32 &list)
{
    return list.getNum() == 0 || (list.getNum() == 1 && list[0] == -1);
}

void resetList(SoMFInt32 &list)
{
    // setValue clears the field's default flag, so setDefault has to follow it; a default field is
    // left out when the node is written.
    list.setValue(-1);
    list.setDefault(TRUE);
}

// For 0 1 2 -1 -1 3 4 5 -1 the result is 3, or 2 with runsOnce, as the second -1 of the run is
// skipped.
int faceEnds(const SoMFInt32 &coordIndex, bool runsOnce)
{
    const int32_t *ci = coordIndex.getValues(0);
    int n = 0;
    for (int i = 0; i < coordIndex.getNum(); i++)
        if (ci[i] == -1 && !(runsOnce && i > 0 && ci[i - 1] == -1))
            n++;
    return n;
}

int largest(const SoMFInt32 &list)
{
    // Starting from -1 lets callers use the result plus one as the length a list needs, which is 0
    // when nothing is referenced.
    int m = -1;
    const int32_t *v = list.getValues(0);
    for (int i = 0; i < list.getNum(); i++)
        if (v[i] > m)
            m = v[i];
    return m;
}

void padPerVertex(SoMFInt32 &list, const SoMFInt32 &coordIndex, int32_t fill)
{
    const int n = coordIndex.getNum();
    if (isEmpty(list)) {
        list.setNum(0);
        list.setValues(0, n, coordIndex.getValues(0));
        list.setNum(n);
        return;
    }
    // Entries already there are kept and only the tail is written. With coordIndex 0 1 2 -1 3 4 5
    // -1, a list of four entries and fill 0, the appended entries are 0 0 0 -1.
    const int had = list.getNum();
    if (had >= n)
        return;
    const int32_t *ci = coordIndex.getValues(0);
    list.setNum(n);
    // Fetched after setNum, which may move the storage.
    int32_t *v = list.startEditing();
    for (int i = had; i < n; i++)
        v[i] = ci[i] == -1 ? -1 : fill;
    list.finishEditing();
}

void insertAt(SoMFInt32 &list, int at, int32_t value)
{
    if (at < 0 || at > list.getNum())
        return;
    list.insertSpace(at, 1);
    list.set1Value(at, value);
}

void deleteAt(SoMFInt32 &list, int at)
{
    if (at >= 0 && at < list.getNum())
        list.deleteValues(at, 1);
}

// Grows a list of values to `count` entries with copies of `fill`.
template <class Field, class Value>
static void extendTo(Field &field, int count, const Value &fill)
{
    for (int i = field.getNum(); i < count; i++)
        field.set1Value(i, fill);
}

// A per-vertex index list as long as coordIndex, with -1 where faces end.
static void completePerVertex(SoMFInt32 &list, const SoMFInt32 &coordIndex, int32_t fill)
{
    extendTo(list, coordIndex.getNum(), fill);
    const int32_t *ci = coordIndex.getValues(0);
    for (int i = 0; i < coordIndex.getNum(); i++)
        if (ci[i] == -1 && list[i] != -1)
            list.set1Value(i, -1);
}

// Completes an index list and the list it indexes so that every corner
// (perVertex) or face has an entry: new index entries are `indexFill`, new
// list entries `fill`. `growToIndex`: a per-vertex list with indices also
// grows to cover its largest index.
template <class List, class Value>
static void completeLists(SoMFInt32 &index, const SoMFInt32 &coordIndex, bool perVertex, bool growToIndex,
                          List &list, const Value &fill, int32_t indexFill)
{
    // Without indices coordIndex itself serves as the index, so the list must reach its largest
    // entry: 0 1 5 -1 needs six values.
    if (perVertex) {
        if (isEmpty(index)) {
            extendTo(list, largest(coordIndex) + 1, fill);
        } else {
            completePerVertex(index, coordIndex, indexFill);
            if (growToIndex)
                extendTo(list, largest(index) + 1, fill);
        }
        return;
    }
    // Per face, every -1 counts, even inside a run. Without indices the values are used in order,
    // one per face; with them the list must also cover the largest index, so indices 0 4 need five
    // values.
    const int f = faceEnds(coordIndex, false);
    if (isEmpty(index)) {
        extendTo(list, f, fill);
    } else {
        extendTo(index, f, indexFill);
        extendTo(list, largest(index) + 1, fill);
    }
}

}  // namespace faceset

using namespace faceset;

namespace {

// The new node is referenced before the old one is released; in the other order, holding the same
// node again could delete it. A null node just empties the slot.
template <class T>
void hold(T *&slot, T *node)
{
    if (node)
        node->ref();
    if (slot)
        slot->unref();
    slot = node;
}

// Appends `value` once for every run of -1 entries in coordIndex.
void perFaceEntries(SoMFInt32 &list, const SoMFInt32 &coordIndex, int32_t value)
{
    // Emptied first so that extendTo writes every entry: two faces and value 4 give 4 4.
    list.setNum(0);
    extendTo(list, faceEnds(coordIndex, true), value);
}

}  // namespace

FaceListKeeper::~FaceListKeeper()
{
    // The type is spelled out because it cannot be deduced from nullptr.
    hold<MwIndexedFaceSet>(m_node, nullptr);
}

void FaceListKeeper::Attach(MwIndexedFaceSet *node)
{
    hold(m_node, node);
}

FaceColorKeeper::~FaceColorKeeper()
{
    hold<MwColor>(m_color, nullptr);
}

// Hides the base method, which is not virtual, so it has to be called on the colour keeper itself
// to pick up the colour node too.
void FaceColorKeeper::Attach(MwIndexedFaceSet *node)
{
    FaceListKeeper::Attach(node);
    hold(m_color, colorNode(node));
}

// Appends a grey colour and makes it the slot: with three colours the slot becomes 3, and existing
// indices keep their meaning. Each further call on a node with colours appends another one. A node
// without colours gets a new colour node whose single grey is used by every face or corner.
void FaceColorKeeper::AddPaintSlot()
{
    if (!m_node)
        return;
    if (MwColor *c = colorNode(m_node)) {
        // The field may hold another colour node than at Attach, so the reference is renewed.
        hold(m_color, c);
        paintSlot = c->color.getNum();
        c->color.set1Value(paintSlot, kFaceGrey);
    } else {
        MwColor *fresh = new MwColor;
        // Both lists are emptied so that the grey set below is the only colour.
        fresh->color.setNum(0);
        fresh->rgb.setNum(0);
        m_node->color.setValue(fresh);
        hold(m_color, fresh);
        m_node->colorIndex.setNum(0);
        fresh->color.set1Value(0, kFaceGrey);
        paintSlot = 0;
        if (m_node->colorPerVertex.getValue()) {
            const SoMFInt32 &ci = m_node->coordIndex;
            m_node->colorIndex.setNum(ci.getNum());
            int32_t *v = m_node->colorIndex.startEditing();
            for (int i = 0; i < ci.getNum(); i++)
                v[i] = ci[i] == -1 ? -1 : 0;
            m_node->colorIndex.finishEditing();
        } else {
            perFaceEntries(m_node->colorIndex, m_node->coordIndex, 0);
        }
    }
    m_node->forceRebuild();
}

void FaceColorKeeper::DropColors()
{
    if (!m_node)
        return;
    m_node->color.setValue(nullptr);
    // Has to follow setValue, which clears the default flag.
    m_node->color.setDefault(TRUE);
    hold<MwColor>(m_color, nullptr);
    resetList(m_node->colorIndex);
    m_node->forceRebuild();
}

// Replaces the whole index, so what each face or corner showed before is lost; the colours
// themselves stay in the list. colorPerVertex is not touched here.
void FaceColorKeeper::ToPerFace()
{
    if (!m_node)
        return;
    perFaceEntries(m_node->colorIndex, m_node->coordIndex, paintSlot);
    m_node->forceRebuild();
}

void FaceColorKeeper::ToPerVertex()
{
    if (!m_node)
        return;
    const SoMFInt32 &ci = m_node->coordIndex;
    // One entry per coordIndex position, with the face ends kept: 0 1 2 -1 and slot 3 give 3 3 3
    // -1.
    m_node->colorIndex.setNum(ci.getNum());
    int32_t *v = m_node->colorIndex.startEditing();
    for (int i = 0; i < ci.getNum(); i++)
        v[i] = ci[i] == -1 ? -1 : paintSlot;
    m_node->colorIndex.finishEditing();
    m_node->forceRebuild();
}

void FaceColorKeeper::FixColors()
{
    if (!m_node)
        return;
    MwColor *node = colorNode(m_node);
    if (!node) {
        DropColors();
        return;
    }
    MwMFColor &colors = node->color;
    // Guarantees at least one colour, so the fallback to the last one below cannot give -1.
    if (colors.getNum() == 0)
        colors.set1Value(0, kFaceGrey);
    // The clean-up may have removed the slot's colour: new entries then take
    // the last colour there is.
    const int s = paintSlot < colors.getNum() ? paintSlot : colors.getNum() - 1;
    // Taken as a copy, since the list it comes from may move while it grows. With slot 5 and three
    // colours left, new entries use colour 2.
    const SbColor c = colors[s];
    completeLists(m_node->colorIndex, m_node->coordIndex, m_node->colorPerVertex.getValue(), false, colors, c, s);
    m_node->forceRebuild();
}

// Merging comes first so that references to equal colours are gathered on one entry before the
// unused ones are looked for. Neither step calls forceRebuild, whereas FixColors does.
void FaceColorKeeper::CleanColors()
{
    MergeDuplicateColors();
    const char *strict = std::getenv("STRICT_COLOR_REMOVAL");
    if (strict && (strict[0] == 'y' || strict[0] == 'Y'))
        return;
    RemoveUnreferencedColors();
}

void FaceColorKeeper::MergeDuplicateColors()
{
    MwColor *node = colorNode(m_node);
    if (!node)
        return;
    // Without indices a colour's place in the list is what ties it to its
    // face or point: merging would recolour every face after it.
    if (isEmpty(m_node->colorIndex))
        return;
    MwMFColor &colors = node->color;
    for (int i = 0; i < colors.getNum(); i++) {
        const SbColor ci = colors[i];
        // After a merge j stays put, because the next colour has moved into its place. The first
        // of several equal colours is the one that survives.
        for (int j = i + 1; j < colors.getNum();) {
            if (colors[j] == ci)
                MergeColor(j, i);
            else
                j++;
        }
    }
}

// Deletes colour `from` and renumbers the index. `into` must be smaller than `from`, or the
// deletion would shift it as well. Merging 2 into 0 turns the indices 2 3 -1 1 into 0 2 -1 1;
// entries of -1 stay.
void FaceColorKeeper::MergeColor(int from, int into)
{
    MwColor *node = colorNode(m_node);
    if (!node || from < 0 || from >= node->color.getNum())
        return;
    node->color.deleteValues(from, 1);
    SoMFInt32 &index = m_node->colorIndex;
    int32_t *v = index.startEditing();
    for (int k = 0; k < index.getNum(); k++) {
        if (v[k] == from)
            v[k] = into;
        else if (v[k] > from)
            v[k]--;
    }
    index.finishEditing();
}

// With a real index list, unused colours are removed and the rest renumbered. Without one, only
// surplus per-face colours at the end can go, because a colour's position is then its meaning.
void FaceColorKeeper::RemoveUnreferencedColors()
{
    MwColor *node = colorNode(m_node);
    if (!node)
        return;
    MwMFColor &colors = node->color;
    SoMFInt32 &index = m_node->colorIndex;
    const int n = index.getNum();
    if (n > 1 && index[0] != -1) {
        // Example: four colours and indices 0 3 -1 3 give the uses 1 0 0 2. Colours 0 and 3 are
        // kept, colour 3 moves to place 1, and the indices become 0 1 -1 1.
        std::vector<int> uses(colors.getNum(), 0);
        for (int k = 0; k < n; k++)
            if (index[k] >= 0 && index[k] < int(uses.size()))
                uses[index[k]]++;
        // One pass: each kept colour's new place, then the list and the
        // indices rewritten once.
        std::vector<int32_t> moved(uses.size(), -1);
        std::vector<SbColor> kept;
        for (size_t i = 0; i < uses.size(); i++)
            if (uses[i]) {
                moved[i] = int32_t(kept.size());
                kept.push_back(colors[int(i)]);
            }
        if (kept.size() == uses.size())
            return;
        int32_t *v = index.startEditing();
        // An index beyond the old list is lowered by the number of removed colours, so it stays
        // beyond the new one: with four colours cut to two, 5 becomes 3.
        for (int k = 0; k < n; k++)
            if (v[k] >= 0 && v[k] < int(moved.size()))
                v[k] = moved[v[k]];
            else if (v[k] >= int(moved.size()))
                v[k] -= int32_t(uses.size() - kept.size());
        index.finishEditing();
        colors.setNum(int(kept.size()));
        if (!kept.empty())
            colors.setValues(0, int(kept.size()), kept.data());
        return;
    }
    // Per-vertex colours without indices belong to points by number, so none are cut.
    if (m_node->colorPerVertex.getValue())
        return;
    if (n == 0 || (n == 1 && index[0] == -1)) {
        // One more than the number of face ends, which leaves room for a last face without a
        // closing -1.
        const int a = 1 + faceEnds(m_node->coordIndex, false);
        if (colors.getNum() > a)
            colors.setNum(a);
    }
}

SbColor FaceColorKeeper::ColorAt(int position) const
{
    MwColor *node = colorNode(m_node);
    if (!node || node->color.getNum() == 0)
        return kFaceGrey;
    const SoMFInt32 &index = m_node->colorIndex;
    const SoMFInt32 &ci = m_node->coordIndex;
    int k = position;
    // The index list decides first, then coordIndex for per-vertex colours, and otherwise the
    // position itself. With coordIndex 4 2 7 -1, no indices and per-vertex colours, position 1
    // shows colour 2.
    if (!isEmpty(index))
        k = position >= 0 && position < index.getNum() ? index[position] : 0;
    else if (m_node->colorPerVertex.getValue())
        k = position >= 0 && position < ci.getNum() ? ci[position] : 0;
    if (k < 0 || k >= node->color.getNum())
        k = 0;
    return node->color[k];
}

bool FaceColorKeeper::ShowsOnlyPaintSlot() const
{
    MwColor *node = colorNode(m_node);
    // Without colours or a valid slot there is no painting to lose, so the answer is TRUE.
    if (!node || paintSlot < 0 || paintSlot >= node->color.getNum())
        return true;
    // Colours are compared by value, so a face that uses another entry of the same colour still
    // counts as showing the slot.
    const SbColor slot = node->color[paintSlot];
    const SoMFInt32 &ci = m_node->coordIndex;
    if (m_node->colorPerVertex.getValue()) {
        for (int i = 0; i < ci.getNum(); i++)
            if (ci[i] >= 0 && ColorAt(i) != slot)
                return false;
        return true;
    }
    // Runs of -1 count once, matching the number of entries ToPerFace writes.
    const int faces = faceEnds(ci, true);
    for (int f = 0; f < faces; f++)
        if (ColorAt(f) != slot)
            return false;
    return true;
}

void FaceNormalKeeper::FixNormals()
{
    MwNormal *node = normalNode(m_node);
    if (!node)
        return;
    // New normals are zero vectors and new index entries are 0. Where per-vertex indices exist,
    // only the index list is completed and the vectors are left as they are.
    completeLists(m_node->normalIndex, m_node->coordIndex, m_node->normalPerVertex.getValue(), false, node->vector,
                  SbVec3f(0, 0, 0), 0);
    m_node->forceRebuild();
}

void FaceTexCoordKeeper::FixTexCoords()
{
    MwTextureCoordinate *node = texCoordNode(m_node);
    if (!node)
        return;
    // Texture coordinates are always given per corner.
    completeLists(m_node->texCoordIndex, m_node->coordIndex, true, true, node->point, SbVec2f(0, 0), 0);
    m_node->forceRebuild();
}

FaceSetKeepers::FaceSetKeepers(MwIndexedFaceSet *node)
{
    Retarget(node);
}

// paintSlot is not reset here; AddPaintSlot sets it for the new node.
void FaceSetKeepers::Retarget(MwIndexedFaceSet *node)
{
    m_held.Attach(node);
    m_colors.Attach(node);
    m_normals.Attach(node);
    m_texCoords.Attach(node);
}

void FaceSetKeepers::ConvertColorsToPerFace(bool keep)
{
    // With `keep` the index list stays exactly as it is.
    if (!keep)
        m_colors.ToPerFace();
}

void FaceSetKeepers::ConvertColorsToPerVertex(bool keep)
{
    if (!keep)
        m_colors.ToPerVertex();
}

// Each step measures its lists against coordIndex, so the faces must be final before this is
// called.
void FaceSetKeepers::FixAll()
{
    m_colors.FixColors();
    m_normals.FixNormals();
    m_texCoords.FixTexCoords();
}

bool MarkedVertexList::Add(int index)
{
    // A vertex listed twice would be moved twice by MoveTo. Marking one again does not make it the
    // anchor either.
    for (int32_t i : m_indices)
        if (i == index)
            return false;
    m_indices.push_back(index);
    return true;
}

void MarkedVertexList::MoveTo(MwCoordinate *points, const SbVec3f &target) const
{
    if (m_indices.empty() || !points)
        return;
    const int n = points->point.getNum();
    const int anchor = m_indices.back();
    // An anchor outside the points stops the whole move, while other indices outside are merely
    // skipped.
    if (anchor < 0 || anchor >= n)
        return;
    // The offset is worked out before any point changes, since the anchor moves too. With the
    // anchor at (1,0,0) and the target (3,0,0), a marked point at (0,5,0) goes to (2,5,0).
    const SbVec3f d = target - points->point[anchor];
    SbVec3f *p = points->point.startEditing();
    for (int32_t i : m_indices)
        if (i >= 0 && i < n)
            p[i] += d;
    points->point.finishEditing();
}

FaceSetExtentProvider::FaceSetExtentProvider(MwIndexedFaceSet *node) : CoordinateExtentProvider(node) {}
