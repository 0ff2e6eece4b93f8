// The IndexedFaceSet editor's operations on real face set nodes, without
// widgets.
#include <gtest/gtest.h>

#include <Inventor/SoPath.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/nodes/SoIndexedLineSet.h>
#include <Inventor/nodes/SoNormal.h>
#include <Inventor/nodes/SoTextureCoordinate2.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSwitch.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "editors/FaceSetOperations.h"
#include "nodes/MwColor.h"
#include "nodes/MwCoordinate.h"
#include "nodes/MwIndexedFaceSet.h"
#include "tests/support/QbTest.h"

namespace {

using Ints = std::vector<int32_t>;

// The caller owns one reference to the returned node; Session gives it back in its destructor.
MwIndexedFaceSet *readFaceSet(const std::string &body)
{
    SoNode *n = qbtest::parseOne("IndexedFaceSet { " + body + " }");
    EXPECT_TRUE(n && n->isOfType(MwIndexedFaceSet::getClassTypeId()));
    return static_cast<MwIndexedFaceSet *>(n);
}

// Copies the field into a vector, which compares in one expression and does not change when the
// field is edited later.
Ints ints(const SoMFInt32 &f)
{
    return Ints(f.getValues(0), f.getValues(0) + f.getNum());
}

int points(const MwIndexedFaceSet *n)
{
    return faceset::pointCount(n);
}

// A missing colour node gives -1, which keeps it apart from a node with an empty colour list.
int colors(const MwIndexedFaceSet *n)
{
    MwColor *c = faceset::colorNode(n);
    return c ? c->color.getNum() : -1;
}

// Two unit squares side by side sharing the edge 1-2; kTwoSquares with
// colours per face.
#define SQUARES                                                                  \
    "coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0, 2 0 0, 2 1 0 ] } " \
    "coordIndex [ 0 1 2 3 -1 1 4 5 2 -1 ]"
// Names no colour binding, so a test can append the one it needs.
const char *kSquares = SQUARES;
const char *kTwoSquares = SQUARES " colorPerVertex FALSE";

// The colour the editor adds on opening; the paint slot starts out with it.
const SbColor kGrey(0.801f, 0.801f, 0.801f);

// The first face set of a parsed world.
MwIndexedFaceSet *firstFaceSet(SoSeparator *scene)
{
    SoSearchAction find;
    find.setType(MwIndexedFaceSet::getClassTypeId());
    find.apply(scene);
    EXPECT_TRUE(find.getPath());
    // The path belongs to the search action and ends with it. The node is returned without a new
    // reference, so it lives as long as the scene.
    return find.getPath() ? static_cast<MwIndexedFaceSet *>(find.getPath()->getTail()) : nullptr;
}
const SbColor kRed(1, 0, 0);

// An open editor on a face set read from text, in its own scene.
struct Session {
    // The node is put into the scene before Open, which receives both, and its text is taken
    // before that because opening can already change points and colours.
    explicit Session(const std::string &body)
    {
        scene = new SoSeparator;
        scene->ref();
        node = readFaceSet(body);
        scene->addChild(node);
        opened = qbtest::write(node);
        model.Open(node, scene);
    }
    // The node has two references, one from reading and one from its parent; the first unref
    // returns the former, and releasing the scene ends the latter.
    ~Session()
    {
        node->unref();
        scene->unref();
    }
    SoSeparator *scene;
    MwIndexedFaceSet *node;
    std::string opened;   // the node as written before the editor took it
    FaceSetEditModel model;
};

}  // namespace

// Opening gives an uncoloured set one grey and an index list to match the binding: ten entries
// following coordIndex per vertex, or two entries for the two faces. Finishing without painting
// must leave no trace of either.
TEST(FaceSetOpen, UncolouredSetGainsOneGreyAndLosesItAtOk)
{
    for (bool perVertex : {false, true}) {
        Session s(std::string(kSquares) + (perVertex ? " colorPerVertex TRUE" : " colorPerVertex FALSE"));
        ASSERT_EQ(colors(s.node), 1);
        EXPECT_EQ(faceset::colorNode(s.node)->color[0], kGrey);
        EXPECT_EQ(ints(s.node->colorIndex), perVertex ? Ints({0, 0, 0, 0, -1, 0, 0, 0, 0, -1}) : Ints({0, 0}));
        s.model.FinishEditing(s.node);
        EXPECT_EQ(s.node->color.getValue(), nullptr);
        const std::string text = qbtest::write(s.node);
        // The first "color" in the text must be the start of colorPerVertex itself; a color field
        // or colorIndex written ahead of it would be found earlier.
        EXPECT_EQ(text.find("color"), text.find("colorPerVertex")) << text;
    }
}

TEST(FaceSetOpen, FourthGreyGoesAtOkUnlessStrictRemoval)
{
    const std::string body = std::string(kTwoSquares) +
                             " color Color { color [ 1 0 0, 0 1 0, 0 0 1 ] } colorIndex [ 0 2 ] colorPerVertex FALSE";
    // The empty string stands for a variable that is not set at all.
    for (const char *strict : {"", "yes", "Yes", "no"}) {
        if (*strict)
            setenv("STRICT_COLOR_REMOVAL", strict, 1);
        else
            unsetenv("STRICT_COLOR_REMOVAL");
        // Opened after the variable is set, so the setting is in place for opening as well as for
        // finishing.
        Session s(body);
        ASSERT_EQ(colors(s.node), 4) << strict;
        EXPECT_EQ(faceset::colorNode(s.node)->color[3], kGrey);
        s.model.FinishEditing(s.node);
        // Either case of the first letter turns strict removal on.
        const bool keep = strict[0] == 'y' || strict[0] == 'Y';
        // Without strict removal the unreferenced green goes too.
        EXPECT_EQ(colors(s.node), keep ? 4 : 2) << strict;
        // Blue is colour 2 at first. When the unused green and grey go, it becomes colour 1 and
        // the second face's index has to follow, turning {0, 2} into {0, 1}.
        EXPECT_EQ(ints(s.node->colorIndex), keep ? Ints({0, 2}) : Ints({0, 1})) << strict;
    }
    // The environment belongs to the whole process, so later tests would otherwise run with the
    // last value.
    unsetenv("STRICT_COLOR_REMOVAL");
}

// Runs through edits of points, faces, shape, binding and paint, with one undo in between, because
// Cancel has to go back to the opened state and not to the latest undo entry.
TEST(FaceSetOpen, CancelAfterEditsShapesAndUndoRestoresTheNode)
{
    const std::string body = std::string(kTwoSquares) +
                             " color Color { color [ 1 0 0, 0 1 0 ] } colorIndex [ 1 0 ] creaseAngle 0.5"
                             " texCoord TextureCoordinate { point [ 0 0, 1 0, 1 1 ] }";
    Session s(body);
    s.model.SplitEdgeAt(1, 2, SbVec3f(1, 0.5f, 0));
    s.model.selectedFace[0] = 1;
    s.model.DeleteSelectedFace();
    s.model.Undo();
    s.model.ApplyPrimitive(4);
    // The selections are arrays: the face deletion above reads slot 0, while painting with subMode
    // 1 reads slot 1.
    s.model.subMode = 1;
    s.model.SetPaintBinding(1);
    s.model.paintColor = kRed;
    s.model.selectedVertex[1] = 0;
    s.model.PaintOrPick(1);
    s.model.Cancel();
    // The whole text is compared, so fields like creaseAngle and texCoord are covered as well.
    EXPECT_EQ(qbtest::write(s.node), s.opened);
}

// Two points cannot form a face, so opening puts a square of four in their place. Cancel must
// bring back both the points and the old index list.
TEST(FaceSetOpen, TwoPointsGetTheSquareAndCancelRestoresThem)
{
    Session s("coord Coordinate { point [ 0 0 0, 5 5 5 ] } coordIndex [ 0 1 -1 ]");
    EXPECT_EQ(points(s.node), 4);
    EXPECT_EQ(ints(s.node->coordIndex), Ints({0, 1, 2, 3, -1}));
    s.model.Cancel();
    EXPECT_EQ(points(s.node), 2);
    EXPECT_EQ(ints(s.node->coordIndex), Ints({0, 1, -1}));
}

TEST(FaceSetOpen, SharedPointsOfTwoGetTheirOwnNodeForTheSquare)
{
    SoSeparator *scene = qbtest::parse(
        "#VRML V2.0 utf8\n"
        "Shape { geometry IndexedFaceSet { coord DEF P Coordinate { point [ 0 0 0, 5 5 5 ] } coordIndex [ 0 1 -1 ] } }\n"
        "Shape { geometry IndexedLineSet { coord USE P coordIndex [ 0 1 -1 ] } }\n");
    ASSERT_TRUE(scene);
    MwIndexedFaceSet *node = firstFaceSet(scene);
    ASSERT_TRUE(node);
    // Remembered for comparing identities: the line set uses this same node, so the square must
    // not be written into it.
    SoNode *shared = node->coord.getValue();
    {
        // The inner scope ends the model before the scene, and the nodes in it, are released.
        FaceSetEditModel model;
        ASSERT_TRUE(model.Open(node, scene));
        EXPECT_NE(node->coord.getValue(), shared);
        EXPECT_EQ(points(node), 4);
        EXPECT_EQ(static_cast<MwCoordinate *>(shared)->point.getNum(), 2);
        model.Cancel();
        // The same node has to return, not an equal copy, or the two shapes would no longer share
        // their points.
        EXPECT_EQ(node->coord.getValue(), shared);
        EXPECT_EQ(points(node), 2);
    }
    scene->unref();
}

// The shapes are applied one after another to one node, so each must fully replace the points,
// faces, colours and ccw flag of the one before, whether that was larger or smaller.
TEST(FaceSetPrimitives, ShapeToolsGiveTheirPointsFacesAndOneGrey)
{
    struct Case {
        int type;
        int points, faces;
        bool ccw;
    };
    const Case cases[] = {{0, 3, 1, true},   {1, 17, 1, true},  {2, 4, 1, true},    {3, 18, 18, true},
                          {6, 34, 19, false}, {4, 8, 6, false}, {5, 114, 128, true}};
    Session s(kTwoSquares);
    // The one undo entry here is made by the test; the count at the end shows that applying a
    // shape adds none by itself.
    s.model.SaveUndoState();
    for (const Case &c : cases) {
        ASSERT_TRUE(s.model.ApplyPrimitive(c.type));
        EXPECT_EQ(points(s.node), c.points) << c.type;
        EXPECT_EQ(faceset::faceEnds(s.node->coordIndex, false), c.faces) << c.type;
        EXPECT_EQ(s.node->ccw.getValue(), c.ccw) << c.type;
        // The largest index being the last point shows that no face points past the list and that
        // the last point is in use.
        EXPECT_EQ(faceset::largest(s.node->coordIndex), c.points - 1) << c.type;
        EXPECT_EQ(colors(s.node), 1) << c.type;
        EXPECT_FALSE(s.node->colorPerVertex.getValue());
        // One entry per face, all naming the single grey at index 0.
        EXPECT_EQ(ints(s.node->colorIndex), Ints(c.faces, 0)) << c.type;
        EXPECT_EQ(s.model.selectedVertex[0], c.points - 1);
    }
    // The table runs through types 0 to 6, so 7 is the first number without a shape and is
    // refused.
    EXPECT_FALSE(s.model.ApplyPrimitive(7));
    // The history made before the tools is still the only entry.
    EXPECT_EQ(s.model.undoCount(), 1);
}

TEST(FaceSetPrimitives, CircleAndConeIndices)
{
    PrimitiveFactory f;
    MwIndexedFaceSet *circle = f.MakeCircle();
    // A newly made node starts without a reference; taking one here lets the unref below delete
    // it.
    circle->ref();
    Ints ring;
    for (int k = 0; k < 17; k++)
        ring.push_back(k);
    ring.push_back(-1);
    EXPECT_EQ(ints(circle->coordIndex), ring);
    circle->unref();

    MwIndexedFaceSet *cone = f.MakeCone();
    cone->ref();
    // The base takes the first 18 entries, 17 corners and the end mark, so the first side face
    // starts at position 18.
    const Ints ci = ints(cone->coordIndex);
    // Side faces after the base: (k, apex, k + 1), the last closing on 0.
    EXPECT_EQ(Ints(ci.begin() + 18, ci.begin() + 22), Ints({0, 17, 1, -1}));
    // The last side face joins corner 16 to corner 0; going on to k + 1 = 17 would name the apex
    // twice.
    EXPECT_EQ(Ints(ci.end() - 4, ci.end()), Ints({16, 17, 0, -1}));
    EXPECT_EQ(static_cast<MwCoordinate *>(cone->coord.getValue())->point[17], SbVec3f(0, 1, 0));
    cone->unref();

    MwIndexedFaceSet *sphere = f.MakeSphere();
    sphere->ref();
    const SoMFVec3f &p = static_cast<MwCoordinate *>(sphere->coord.getValue())->point;
    EXPECT_EQ(p[0], SbVec3f(0, 1, 0));
    EXPECT_EQ(p[113], SbVec3f(0, -1, 0));
    EXPECT_EQ(p[1][2], 0.0f);
    EXPECT_LT(p[1][0], 0.0f);   // the ring radius is negated
    sphere->unref();
}

TEST(FaceSetCut, DeletingFacesAndTheirPoints)
{
    {
        Session s("coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0 ] } coordIndex [ 0 1 2 -1 ]");
        s.model.selectedFace[0] = 0;
        // The only face cannot be deleted, and a refused deletion must not leave an undo entry.
        EXPECT_FALSE(s.model.DeleteSelectedFace());
        EXPECT_EQ(ints(s.node->coordIndex), Ints({0, 1, 2, -1}));
        EXPECT_EQ(s.model.undoCount(), 0);
    }
    {
        Session s(kTwoSquares);
        s.model.selectedFace[0] = 0;
        ASSERT_TRUE(s.model.DeleteSelectedFace());
        // Points 0 and 3 were the first face's alone.
        EXPECT_EQ(ints(s.node->coordIndex), Ints({0, 2, 3, 1, -1}));
        // Points 1, 2, 4 and 5 remain and are renumbered 0, 1, 2 and 3, which turns the face 1 4 5
        // 2 into 0 2 3 1.
        EXPECT_EQ(points(s.node), 4);
        EXPECT_EQ(ints(s.node->colorIndex), Ints({0}));
        // The selected face is gone, so its number must not pass on to the face that moved into
        // its place.
        EXPECT_EQ(s.model.selectedFace[0], -1);
        EXPECT_TRUE(s.model.Undo());
        EXPECT_EQ(ints(s.node->coordIndex), Ints({0, 1, 2, 3, -1, 1, 4, 5, 2, -1}));
        // The deletion made a single entry, which the undo above has used up.
        EXPECT_FALSE(s.model.Undo());
    }
}

TEST(FaceSetCut, SharedPointsStayAndTexCoordIndexKeepsItsCorners)
{
    // The second user of the points sits under a Switch that shows no choice, so a search of
    // visible nodes alone would miss it and take the points as the face set's own.
    SoSeparator *scene = qbtest::parse(
        "#VRML V2.0 utf8\n"
        "Shape { geometry IndexedFaceSet { coord DEF P Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0, 2 0 0, 2 1 0 ] }"
        " coordIndex [ 0 1 2 3 -1 1 4 5 2 -1 ]"
        " texCoord TextureCoordinate { point [ 0 0, 1 0, 1 1, 0 1 ] } texCoordIndex [ 0 1 2 3 -1 3 2 1 0 -1 ] } }\n"
        "Switch { whichChoice -1 choice Shape { geometry IndexedLineSet { coord USE P coordIndex [ 0 1 -1 ] } } }\n");
    ASSERT_TRUE(scene);
    MwIndexedFaceSet *node = firstFaceSet(scene);
    ASSERT_TRUE(node);
    {
        FaceSetEditModel model;
        ASSERT_TRUE(model.Open(node, scene));
        EXPECT_FALSE(model.pointsOwn());   // the hidden choice counts
        model.selectedFace[0] = 0;
        ASSERT_TRUE(model.DeleteSelectedFace());
        EXPECT_EQ(points(node), 6);
        // The line set still refers to these points by number, so all six stay and the remaining
        // face keeps 1 4 5 2.
        EXPECT_EQ(ints(node->coordIndex), Ints({1, 4, 5, 2, -1}));
        // The texture indices lose the deleted face's run of five entries, and the other face
        // keeps its corners in order.
        EXPECT_EQ(ints(node->texCoordIndex), Ints({3, 2, 1, 0, -1}));
    }
    scene->unref();
}

// The new point must enter each face that uses the edge, in whichever direction the face runs
// along it. The edge from a face's last corner back to its first is not written out, so there the
// point goes just before the end mark.
TEST(FaceSetSplit, ClosingAndSharedEdgesGetTheNewPoint)
{
    struct Case {
        const char *coordIndex;
        int a, b;
        Ints want;   // 9 is the new point
    };
    // In the third case the edge 1-2 is an inner one of the first face but the closing one of 1 4
    // 5 2, so 9 stands between 1 and 2 there and after 2 here.
    const Case cases[] = {
        {"0 1 2 3 -1", 3, 0, {0, 1, 2, 3, 9, -1}},
        {"0 1 2 3 -1", 0, 3, {0, 1, 2, 3, 9, -1}},
        {"0 1 2 3 -1 1 4 5 2 -1", 1, 2, {0, 1, 9, 2, 3, -1, 1, 4, 5, 2, 9, -1}},
        // The second user of the edge sits at the end of a longer list.
        {"1 2 6 -1 0 3 7 -1 4 5 8 -1 3 4 8 -1 0 6 7 -1 2 5 1 -1", 2, 1,
         {1, 9, 2, 6, -1, 0, 3, 7, -1, 4, 5, 8, -1, 3, 4, 8, -1, 0, 6, 7, -1, 2, 5, 1, 9, -1}},
    };
    for (const Case &c : cases) {
        // Nine points are given, numbered 0 to 8, so the new one becomes 9 in all cases, even
        // where some are not used by a face.
        Session s(std::string("coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0, 2 0 0, 2 1 0, 3 0 0, 3 1 0, "
                              "4 0 0 ] } colorPerVertex TRUE coordIndex [ ") +
                  c.coordIndex + " ]");
        s.model.SplitEdgeAt(c.a, c.b, SbVec3f(9, 9, 9));
        EXPECT_EQ(ints(s.node->coordIndex), c.want) << c.coordIndex;
        // With colours per vertex the two lists run side by side, so each corner added to one
        // needs an entry in the other.
        EXPECT_EQ(s.node->colorIndex.getNum(), s.node->coordIndex.getNum());
        EXPECT_EQ(s.model.selectedVertex[0], 9);
        EXPECT_EQ(static_cast<MwCoordinate *>(s.node->coord.getValue())->point[9], SbVec3f(9, 9, 9));
    }
}

TEST(FaceSetPaint, StrokesReuseAColourAndAChangeAppendsOne)
{
    Session s(kTwoSquares);
    s.model.subMode = 1;
    s.model.SetPaintBinding(2);   // already per face: nothing changes
    s.model.paintColor = kRed;
    // Face 0 is painted twice: the first stroke appends red at index 1, and the later ones have to
    // find it there.
    for (int face : {0, 1, 0}) {
        s.model.selectedFace[1] = face;
        s.model.PaintOrPick(2);
    }
    EXPECT_EQ(colors(s.node), 2);   // the grey slot and red
    EXPECT_EQ(ints(s.node->colorIndex), Ints({1, 1}));
    s.model.paintColor = SbColor(0, 0, 1);
    // Face 0 is still selected from the loop. Blue is appended as index 2 instead of replacing
    // red, because face 1 goes on using that.
    s.model.PaintOrPick(2);
    EXPECT_EQ(colors(s.node), 3);
    EXPECT_EQ(ints(s.node->colorIndex), Ints({2, 1}));
    // The eyedropper takes face 1's red.
    s.model.selectedFace[1] = 1;
    EXPECT_TRUE(s.model.PaintOrPick(3));
    EXPECT_EQ(s.model.paintColor, kRed);
}

TEST(FaceSetPaint, PaintFaceOnPerVertexColoursPaintsEveryFaceInTheSlot)
{
    Session s(std::string(kSquares) +
              " colorPerVertex TRUE color Color { color [ 1 0 0, 0 1 0 ] } colorIndex [ 0 1 0 1 -1 1 1 0 0 -1 ]");
    s.model.subMode = 1;
    s.model.SetPaintBinding(2);
    EXPECT_FALSE(s.node->colorPerVertex.getValue());
    // The set's own two colours are 0 and 1, so the editor's grey is 2. The old corner colours
    // have no counterpart per face, and both faces take that slot.
    EXPECT_EQ(ints(s.node->colorIndex), Ints({2, 2}));
}

// A change of binding paints the whole set in the paint slot's colour: it is
// asked about only when that paints over colours the set shows, and Undo
// gives every corner its colour back.
TEST(FaceSetPaint, BindingChangeReplacesShownColoursAndUndoGivesThemBack)
{
    const std::string perVertex = std::string(kSquares) +
                                  " colorPerVertex TRUE color Color { color [ 1 0 0, 0 1 0 ] } "
                                  "colorIndex [ 0 1 0 1 -1 1 1 0 0 -1 ]";
    const std::string perFace = std::string(kTwoSquares) + " color Color { color [ 1 0 0, 0 1 0 ] } colorIndex [ 0 1 ]";
    const struct {
        std::string body;
        int mode;
        bool replaces;
    } cases[] = {
        {perVertex, 2, true},
        {perVertex, 1, false},                                // no change of binding
        {kSquares, 2, false},                                 // only the editor's grey
        {perFace, 1, true},
        {std::string(kTwoSquares) + " color Color { color [ 1 0 0 ] } colorIndex [ 0 0 ]", 2, false},
    };
    for (const auto &c : cases) {
        Session s(c.body);
        s.model.subMode = 1;
        // This asks without changing anything. The last case shows that red on both faces is no
        // obstacle when the binding already is per face.
        EXPECT_EQ(s.model.PaintBindingReplacesColors(c.mode), c.replaces) << c.body << " mode " << c.mode;
    }

    Session s(perVertex);
    s.model.subMode = 1;
    // Held by reference across the undo, so it answers for the restored node in the comparison at
    // the end.
    const FaceColorKeeper &keeper = s.model.keepers().colors();
    std::vector<SbColor> shown;
    // Colours are kept here and not indices, since the same index could name another colour if the
    // colour list came back different.
    for (int i = 0; i < s.node->coordIndex.getNum(); i++)
        shown.push_back(keeper.ColorAt(i));
    s.model.SaveUndoState();
    s.model.SetPaintBinding(2);
    ASSERT_FALSE(s.node->colorPerVertex.getValue());
    ASSERT_TRUE(s.model.Undo());
    EXPECT_TRUE(s.node->colorPerVertex.getValue());
    EXPECT_EQ(ints(s.node->colorIndex), Ints({0, 1, 0, 1, -1, 1, 1, 0, 0, -1}));
    for (int i = 0; i < s.node->coordIndex.getNum(); i++)
        EXPECT_EQ(keeper.ColorAt(i), shown[size_t(i)]) << "corner " << i;
}

TEST(FaceSetPaint, MarkerHitPaintsThatPointsCornersWithinTheList)
{
    // Per-vertex colours from a file with a short colorIndex: it is brought
    // to the structure of coordIndex before anything is written.
    Session s(std::string(kSquares) +
              " colorPerVertex TRUE color Color { color [ 0 1 0, 0 0 1 ] } colorIndex [ 1 1 1 ]");
    s.model.subMode = 1;
    s.model.paintColor = kRed;
    s.model.selectedVertex[1] = 2;   // point 2, a corner of both faces
    // Tells how selectedVertex[1] is read: as a point number when true, as a position in
    // coordIndex when false.
    s.model.vertexIsPoint[1] = true;
    s.model.PaintOrPick(1);
    // The three entries given are filled up with the grey slot 2 and an end mark at position 4.
    // Red becomes colour 3 and goes to positions 2 and 8, the two places where coordIndex names
    // point 2.
    EXPECT_EQ(ints(s.node->colorIndex), Ints({1, 1, 3, 2, -1, 2, 2, 2, 3, -1}));
    EXPECT_EQ(faceset::colorNode(s.node)->color[3], kRed);
    // A corner position past the end of the list paints nothing.
    s.model.vertexIsPoint[1] = false;
    // The list has ten entries, so a write at 40 would lengthen it and break its match with
    // coordIndex.
    s.model.selectedVertex[1] = 40;
    s.model.PaintOrPick(1);
    EXPECT_EQ(s.node->colorIndex.getNum(), 10);
}

TEST(FaceSetFinish, CleanUpOfColours)
{
    struct Case {
        const char *fields;
        Ints wantIndex;
        int wantColors;
    };
    // In the first case the second red merges into the first, turning {0, 2} into {0, 0}, and the
    // unused green is dropped. In the others colorIndex stays at its default, a single -1, and in
    // the last one two faces leave 2 + 1 = 3 of five colours.
    const Case cases[] = {
        // Equal colours with indices merge into the first.
        {"color Color { color [ 1 0 0, 0 1 0, 1 0 0 ] } colorIndex [ 0 2 ]", {0, 0}, 1},
        // Without indices the place is the tie: nothing merges.
        {"color Color { color [ 1 0 0, 1 0 0, 0 1 0 ] }", {-1}, 3},
        // Per-face colours without indices are cut to ends + 1.
        {"color Color { color [ 1 0 0, 0 1 0, 0 0 1, 1 1 0, 0 1 1 ] }", {-1}, 3},
    };
    for (const Case &c : cases) {
        Session s(std::string(kTwoSquares) + " " + c.fields);
        s.model.FinishEditing(s.node);
        EXPECT_EQ(ints(s.node->colorIndex), c.wantIndex) << c.fields;
        EXPECT_EQ(colors(s.node), c.wantColors) << c.fields;
    }
}

TEST(FaceSetFinish, NewFacesAfterTheCutColoursTakeAnExistingColour)
{
    // One colour for three faces: FixColors fills up with the slot's colour.
    Session s("coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] } coordIndex [ 0 1 2 -1 0 2 3 -1 1 2 3 -1 ] "
              "colorPerVertex FALSE color Color { color [ 1 0 0 ] }");
    // The file's red is colour 0, so the grey added on opening takes index 1.
    EXPECT_EQ(s.model.keepers().colors().paintSlot, 1);
    s.model.FinishEditing(s.node);
    // Ends the test if the count is wrong, because the next line reads the third colour.
    ASSERT_EQ(colors(s.node), 3);
    EXPECT_EQ(faceset::colorNode(s.node)->color[2], kGrey);

    // A short per-face list whose slot the clean-up removed: the third face
    // takes the colour there is.
    Session t("coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] } coordIndex [ 0 1 2 -1 0 2 3 -1 1 2 3 -1 ] "
              "colorPerVertex FALSE color Color { color [ 1 0 0 ] } colorIndex [ 0 0 ]");
    t.model.FinishEditing(t.node);
    EXPECT_EQ(ints(t.node->colorIndex), Ints({0, 0, 0}));
    EXPECT_EQ(colors(t.node), 1);
    EXPECT_EQ(faceset::colorNode(t.node)->color[0], kRed);
}

TEST(FaceSetBuilder, OutlinesCommitIntoTheNode)
{
    Session s(kTwoSquares);
    NewFaceBuilder &b = s.model.builder();
    s.model.SetCreateNewFaces(true);
    // Only new points: all appended in click order plus one face.
    const SbVec3f p[] = {SbVec3f(0, 3, 0), SbVec3f(1, 3, 0), SbVec3f(1, 4, 0)};
    // The second argument is false for a point not yet in the set. The set has six points, so the
    // three clicks become 6, 7 and 8.
    for (const SbVec3f &q : p)
        b.AddPoint(q, false);
    EXPECT_FALSE(b.IsClosingPoint(SbVec3f(5, 5, 5), 0.01f));
    // Closing is tested against the first point of the outline, so a click near it ends the face
    // instead of adding a corner.
    EXPECT_TRUE(b.IsClosingPoint(p[0], 0.01f));
    s.model.CommitNewFace();
    b.Clear();
    EXPECT_EQ(points(s.node), 9);
    EXPECT_EQ(ints(s.node->coordIndex), Ints({0, 1, 2, 3, -1, 1, 4, 5, 2, -1, 6, 7, 8, -1}));
    EXPECT_EQ(static_cast<MwCoordinate *>(s.node->coord.getValue())->point[7], p[1]);
    // The whole outline is undone in one step, not click by click.
    EXPECT_EQ(s.model.undoCount(), 1);

    // With one point nothing closes; the same point only becomes current.
    b.AddPoint(p[0], false);
    b.AddPoint(p[0], false);
    EXPECT_EQ(b.pointCount(), 1);
    EXPECT_FALSE(b.IsClosingPoint(p[0], 0.01f));
    b.Clear();

    // Starting on vertex 4, a click on vertex 5 (sharing an edge with 4)
    // closes the outline, 5 included.
    SoIndexedLineSet *edges = new SoIndexedLineSet;
    edges->ref();
    // Built after the first outline was committed, so the edge list matches the current faces.
    faceset::BuildEdges(s.node->coordIndex, edges->coordIndex);
    b.AddPoint(SbVec3f(2, 0, 0), true);
    b.AddPoint(SbVec3f(3, 0, 0), false);
    // Vertex 4 has edges to 1 and 5 but none to 0, so this click does not close the outline.
    EXPECT_FALSE(b.ClosesAgainstEdge(s.node, edges, 0));
    b.AddPoint(SbVec3f(2, 1, 0), true);
    EXPECT_TRUE(b.ClosesAgainstEdge(s.node, edges, 5));
    s.model.CommitNewFace();
    // The new face starts at 14, after 5 + 5 + 4 entries. Corners 4 and 5 reuse existing points,
    // and just the middle one is appended, as point 9.
    EXPECT_EQ(Ints(s.node->coordIndex.getValues(14), s.node->coordIndex.getValues(0) + s.node->coordIndex.getNum()),
              Ints({4, 9, 5, -1}));
    edges->unref();
}

TEST(FaceSetBuilder, PerVertexCornersTakeTheSlotAndFlagsGrowByFive)
{
    Session s(std::string(kSquares) + " colorPerVertex TRUE");
    NewFaceBuilder &b = s.model.builder();
    for (int i = 0; i < 5; i++)
        b.AddPoint(SbVec3f(float(i), 5, 0), false);
    EXPECT_EQ(b.flagCapacity(), 5);
    // The sixth point no longer fits the five flags, so the capacity goes up by five at once.
    b.AddPoint(SbVec3f(9, 5, 0), false);
    EXPECT_EQ(b.flagCapacity(), 10);
    const int slot = s.model.keepers().colors().paintSlot;
    s.model.CommitNewFace();
    const Ints ci = ints(s.node->colorIndex);
    // The squares take the first ten entries. The six new corners get the paint slot, and the end
    // mark must follow in the colour list too.
    EXPECT_EQ(Ints(ci.begin() + 10, ci.end()), Ints({slot, slot, slot, slot, slot, slot, -1}));
    EXPECT_EQ(s.node->colorIndex.getNum(), s.node->coordIndex.getNum());
}

TEST(FaceSetEdges, EveryFaceIsClosedAndRunsOfEndsCollapse)
{
    struct Case {
        Ints coordIndex, edges;
        int segments;
    };
    // A closed face repeats its first corner, so three corners give three segments. In the second
    // case the doubled end mark counts once, and the last run has no end mark and stays open: 3 +
    // 2 = 5. In the third the shared edge counts for both faces, giving 8.
    const Case cases[] = {
        {{0, 1, 2, -1}, {0, 1, 2, 0, -1}, 3},
        {{0, 1, 2, -1, -1, 2, 3, 4}, {0, 1, 2, 0, -1, 2, 3, 4}, 5},
        {{0, 1, 2, 3, -1, 1, 4, 5, 2, -1}, {0, 1, 2, 3, 0, -1, 1, 4, 5, 2, 1, -1}, 8},
    };
    for (const Case &c : cases) {
        SoMFInt32 in, out;
        in.setValues(0, int(c.coordIndex.size()), c.coordIndex.data());
        EXPECT_EQ(faceset::BuildEdges(in, out), c.segments);
        EXPECT_EQ(ints(out), c.edges);
    }
}

TEST(FaceSetMarks, MarkedVerticesMoveWithTheAnchor)
{
    Session s(kTwoSquares);
    MarkedVertexList &m = s.model.marks();
    // Starts from an empty list, whatever opening the model may have marked.
    m.Clear();
    EXPECT_TRUE(m.Add(0));
    EXPECT_TRUE(m.Add(4));
    // A vertex already marked is refused and does not become the anchor again, so the anchor stays
    // point 4.
    EXPECT_FALSE(m.Add(0));
    // The argument is the anchor's target and not an offset. Point 4 goes from (2, 0, 0) to (2, 2,
    // 0), so point 0 moves by the same (0, 2, 0), and the unmarked point 1 stays.
    s.model.MoveSelection(SbVec3f(2, 2, 0));   // the anchor, point 4 at (2 0 0)
    const SoMFVec3f &p = s.model.pointSource()->point;
    EXPECT_EQ(p[4], SbVec3f(2, 2, 0));
    EXPECT_EQ(p[0], SbVec3f(0, 2, 0));
    EXPECT_EQ(p[1], SbVec3f(1, 0, 0));
}

TEST(FaceSetProperties, CreaseTextAndFlags)
{
    Session s(std::string(kTwoSquares) + " creaseAngle 0.5 ccw FALSE");
    FaceSetProperties p = s.model.GetProperties();
    EXPECT_EQ(p.creaseAngle, "0.50");
    EXPECT_FALSE(p.ccw);
    EXPECT_TRUE(p.convex);
    // A negative crease angle is ignored on its own: the node keeps 0.5, while the ccw change in
    // the same call is still applied.
    p.creaseAngle = "-1";
    p.ccw = true;
    s.model.SetProperties(p);
    EXPECT_FLOAT_EQ(s.node->creaseAngle.getValue(), 0.5f);
    EXPECT_TRUE(s.node->ccw.getValue());
    p.creaseAngle = "1.25";
    s.model.SetProperties(p);
    EXPECT_FLOAT_EQ(s.node->creaseAngle.getValue(), 1.25f);
}

TEST(FaceSetFinish, NormalAndTexCoordListsAreCompleted)
{
    Session s(std::string(kTwoSquares) +
              " normalPerVertex FALSE normal Normal { vector [ 0 0 1 ] }"
              " texCoord TextureCoordinate { point [ 0 0 ] } texCoordIndex [ 0 2 2 ]");
    s.model.FinishEditing(s.node);
    // With one normal per face, two faces need two vectors and the file gave one.
    EXPECT_EQ(static_cast<SoNormal *>(s.node->normal.getValue())->vector.getNum(), 2);
    // The three entries given stay, and the rest is filled with 0 and end marks until the list has
    // the structure of coordIndex. Its largest index is 2, so the texture points must grow from
    // one to three.
    EXPECT_EQ(ints(s.node->texCoordIndex), Ints({0, 2, 2, 0, -1, 0, 0, 0, 0, -1}));
    EXPECT_EQ(static_cast<SoTextureCoordinate2 *>(s.node->texCoord.getValue())->point.getNum(), 3);
}
