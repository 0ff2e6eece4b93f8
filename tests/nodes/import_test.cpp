// Import: the converter from library scenes (written here as Inventor text)
// to VRML 2.0 nodes, and the filter that reads OBJ, RAW, 3DS and COB files.
#include "core/MwCurrentFolder.h"
#include "core/MwRuntime.h"
#include "nodes/MwAppearance.h"
#include "nodes/MwBackground.h"
#include "nodes/MwCone.h"
#include "nodes/MwCoordinate.h"
#include "nodes/MwCylinder.h"
#include "nodes/MwGroup.h"
#include "nodes/MwImageTexture.h"
#include "nodes/MwImportConverter.h"
#include "nodes/MwImportFilter.h"
#include "nodes/MwIndexedFaceSet.h"
#include "nodes/MwMaterial.h"
#include "nodes/MwPixelTexture.h"
#include "nodes/MwShape.h"
#include "nodes/MwTransform.h"
#include "nodes/MwViewpoint.h"
#include "tests/support/InTempFolder.h"
#include "tests/support/QbTest.h"

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/actions/SoCallbackAction.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/fields/SoMFInt32.h>
#include <Inventor/nodes/SoShape.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTexture2.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <vector>

namespace {

// A library scene from Inventor text; referenced.
SoSeparator *inventor(const std::string &body)
{
    const std::string text = "#Inventor V2.1 ascii\n" + body;
    SoInput in;
    in.setBuffer(text.data(), text.size());
    SoSeparator *root = SoDB::readAll(&in);
    EXPECT_TRUE(root) << body;
    // The caller owns this reference. Text that can't be read is recorded as a failure and comes
    // back as null, so callers still have to assert.
    if (root)
        root->ref();
    return root;
}

// "Group[NavigationInfo,Transform[Shape,Shape]]"
std::string shapeOf(SoNode *n)
{
    if (!n)
        return "null";
    // Nodes without a VRML name are printed under their library type name, so a node left
    // unconverted shows up in the string.
    const char *name = MwRuntime::vrmlNameOf(n->getTypeId());
    std::string s = name ? name : n->getTypeId().getName().getString();
    // Only nodes that are exactly Group or Transform get brackets, even when empty, as in
    // "Transform[]". Any other node prints just its name, so its contents need a check of their
    // own.
    const MwChildren *kids = nullptr;
    if (n->getTypeId() == MwGroup::getClassTypeId())
        kids = &static_cast<MwGroup *>(n)->children;
    else if (n->getTypeId() == MwTransform::getClassTypeId())
        kids = &static_cast<MwTransform *>(n)->children;
    if (kids) {
        s += "[";
        for (int i = 0; i < kids->getNum(); i++)
            s += (i ? "," : "") + shapeOf((*kids)[i]);
        s += "]";
    }
    return s;
}

// Collects the nodes of a type in the order they are first met. Searching all children also
// reaches those that a normal traversal would skip, such as the unchosen ones of a switch.
std::vector<SoNode *> all(SoNode *root, SoType type)
{
    SoSearchAction sa;
    sa.setType(type);
    sa.setInterest(SoSearchAction::ALL);
    sa.setSearchingAll(TRUE);
    sa.apply(root);
    std::vector<SoNode *> out;
    for (int i = 0; i < sa.getPaths().getLength(); i++) {
        SoNode *n = sa.getPaths()[i]->getTail();
        // The search gives one path for each use, so a node shared by two parents comes up twice;
        // it is kept once.
        if (std::find(out.begin(), out.end(), n) == out.end())
            out.push_back(n);
    }
    return out;
}

// The casts are unchecked, so the argument must be a MwShape. A shape without an appearance gives
// null.
MwAppearance *appearanceOf(SoNode *shape) { return static_cast<MwAppearance *>(static_cast<MwShape *>(shape)->appearance.getValue()); }
// The geometry may be of another type, such as a box. Callers that can't be sure compare the type
// id before using a field.
MwIndexedFaceSet *faceSetOf(SoNode *shape) { return static_cast<MwIndexedFaceSet *>(static_cast<MwShape *>(shape)->geometry.getValue()); }

// One triangle with no materialIndex or normals, for cases that need a face set but don't care
// about its shape.
const char *kFaceSet = "Coordinate3 { point [ 0 0 0, 1 0 0, 0 1 0 ] } IndexedFaceSet { coordIndex [ 0, 1, 2, -1 ] }";

// One row of the converter table: the scene text, the expected shapeOf() string and an optional
// closer look at the result. The prepare step gets the library scene before it is converted, for
// values that are set on the nodes instead of in the text.
struct ConverterCase {
    const char *name;
    std::string scene;
    const char *structure;
    std::function<void(SoNode *)> check;
    std::function<void(SoNode *)> prepare = nullptr;   // optional
};

// Runs each scene through the converter, compares the tree's structure first and then the details
// that the structure string can't show.
TEST(ImportConverter, Table)
{
    const ConverterCase cases[] = {
        {"unnamed properties get numbered names", std::string("Separator { Material { } ") + kFaceSet + " }",
         "Group[NavigationInfo,Shape]",
         [](SoNode *r) {
             // Index 0 holds the NavigationInfo that every expected structure starts with, so the
             // first converted node is at 1.
             SoNode *shape = static_cast<MwGroup *>(r)->children[1];
             EXPECT_EQ(appearanceOf(shape)->material.getValue()->getName(), SbName("_mat1"));
             EXPECT_EQ(faceSetOf(shape)->coord.getValue()->getName(), SbName("_coord1"));
             EXPECT_EQ(faceSetOf(shape)->color.getValue(), nullptr);   // materialIndex starts with -1
         }},
        {"one material shared, colours separate",
         "Separator { Material { diffuseColor [ 1 0 0, 0 1 0 ] } Coordinate3 { point [ 0 0 0, 1 0 0, 0 1 0 ] }"
         " IndexedFaceSet { coordIndex [ 0, 1, 2, -1 ] materialIndex [ 0 ] }"
         " IndexedFaceSet { coordIndex [ 0, 2, 1, -1 ] materialIndex [ 1 ] } }",
         "Group[NavigationInfo,Shape,Shape]",
         [](SoNode *r) {
             MwGroup *g = static_cast<MwGroup *>(r);
             SoNode *m1 = appearanceOf(g->children[1])->material.getValue();
             // The same pointer, not just equal values: both shapes use the one material node.
             EXPECT_EQ(m1, appearanceOf(g->children[2])->material.getValue());
             EXPECT_EQ(m1->getName(), SbName("_mat1"));
             // Each face set picks another diffuse colour through its materialIndex, so each needs
             // a colour node of its own.
             SoNode *c1 = faceSetOf(g->children[1])->color.getValue();
             SoNode *c2 = faceSetOf(g->children[2])->color.getValue();
             ASSERT_TRUE(c1 && c2);
             EXPECT_NE(c1, c2);
             // A single Coordinate3 comes before both face sets, so they share one converted node
             // as well.
             EXPECT_EQ(faceSetOf(g->children[1])->coord.getValue(), faceSetOf(g->children[2])->coord.getValue());
         }},
        {"a translation takes the shapes after it",
         "Separator { Translation { translation 1 2 3 } Cube { } Sphere { } }",
         "Group[NavigationInfo,Transform[Shape,Shape]]",
         [](SoNode *r) {
             MwTransform *t = static_cast<MwTransform *>(static_cast<MwGroup *>(r)->children[1]);
             EXPECT_EQ(t->translation.getValue(), SbVec3f(1, 2, 3));
             EXPECT_EQ(t->getNumChildren(), 2);   // in step with the children field
         }},
        {"a translation leaking out of a plain group",
         "Separator { Group { Translation { translation 0 5 0 } } Separator { Cube { } } }",
         "Group[NavigationInfo,Group[Transform[]],Transform[Shape]]",
         [](SoNode *r) {
             // A plain Group doesn't restore the state when it ends, so the translation also moves
             // the cube after it. The cube therefore gets a Transform of its own at index 2,
             // beside the empty one inside the Group. With a Separator instead, as in the next
             // case, nothing leaks.
             MwTransform *t = static_cast<MwTransform *>(static_cast<MwGroup *>(r)->children[2]);
             EXPECT_EQ(t->translation.getValue(), SbVec3f(0, 5, 0));
         }},
        {"a translation kept inside a separator",
         "Separator { Separator { Translation { translation 0 5 0 } } Separator { Cube { } } }",
         "Group[NavigationInfo,Group[Transform[]],Group[Shape]]", nullptr},
        {"background colour from an Info",
         "Separator { DEF BackGroundColor Info { string \"0 0 1\" } DEF other Info { string \"1 0 0\" } }",
         "Group[NavigationInfo,Background]",
         [](SoNode *r) {
             MwBackground *bg = static_cast<MwBackground *>(static_cast<MwGroup *>(r)->children[1]);
             // Checked before the index below, which needs at least one colour.
             ASSERT_GE(bg->skyColor.getNum(), 1);
             // Blue comes from the Info named BackGroundColor. The other Info holds red and must
             // not have any effect.
             EXPECT_EQ(bg->skyColor[0], SbColor(0, 0, 1));
             EXPECT_EQ(bg->getName().getLength(), 0);
         }},
        {"textures: backslashes and pixels",
         std::string("Separator { Separator { DEF T Texture2 { wrapT CLAMP } ") + kFaceSet +
             " } Separator { Texture2 { image 1 1 3 0xff0000 } " + kFaceSet + " } }",
         "Group[NavigationInfo,Group[Shape],Group[Shape]]",
         [](SoNode *r) {
             MwGroup *g = static_cast<MwGroup *>(r);
             // Each inner Separator became a Group, so the shape is one level further down.
             SoNode *t1 = appearanceOf(static_cast<MwGroup *>(g->children[1])->children[0])->texture.getValue();
             ASSERT_TRUE(t1 && t1->getTypeId() == MwImageTexture::getClassTypeId());
             MwImageTexture *img = static_cast<MwImageTexture *>(t1);
             ASSERT_EQ(img->url.getNum(), 1);
             // The url has a forward slash where the library node's filename had a backslash.
             EXPECT_STREQ(img->url[0].getString(), "maps/wood.gif");
             // Only wrapT was set to CLAMP. So repeatT is off, while repeatS stays on because the
             // library's default wrap is to repeat.
             EXPECT_TRUE(img->repeatS.getValue());
             EXPECT_FALSE(img->repeatT.getValue());
             EXPECT_EQ(t1->getName(), SbName("_tex1"));
             SoNode *t2 = appearanceOf(static_cast<MwGroup *>(g->children[2])->children[0])->texture.getValue();
             ASSERT_TRUE(t2 && t2->getTypeId() == MwPixelTexture::getClassTypeId());
             SbVec2s size;
             int nc = 0;
             const unsigned char *px = static_cast<MwPixelTexture *>(t2)->image.getValue(size, nc);
             ASSERT_EQ(nc, 3);
             // The single pixel 0xff0000 has three components with red in the highest byte, so the
             // first byte is 0xff.
             EXPECT_EQ(px[0], 0xff);
             // Image and pixel textures share one count: the image took _tex1, so this one is
             // _tex2.
             EXPECT_EQ(t2->getName(), SbName("_tex2"));
         },
         [](SoNode *scene) {
             // The name in the scene text serves to find this node among all named nodes.
             SoTexture2 *t = static_cast<SoTexture2 *>(SoNode::getByName("T"));
             ASSERT_TRUE(t);
             // With the name removed the texture counts as unnamed, and the check can expect the
             // numbered _tex1.
             t->setName("");
             t->filename.enableNotify(FALSE);   // no image to load
             t->filename.setValue("maps\\wood.gif");
             t->filename.enableNotify(TRUE);
             (void)scene;
         }},
        {"cone and cylinder parts",
         "Separator { Cone { parts SIDES } Cone { parts BOTTOM } Cylinder { parts TOP } Cylinder { parts (SIDES | TOP) } }",
         "Group[NavigationInfo,Shape,Shape,Shape,Shape]",
         [](SoNode *r) {
             MwGroup *g = static_cast<MwGroup *>(r);
             // Indices 1 to 4 follow the order in the scene text: two cones, then two cylinders.
             auto geom = [&](int i) { return static_cast<MwShape *>(g->children[i])->geometry.getValue(); };
             MwCone *c1 = static_cast<MwCone *>(geom(1)), *c2 = static_cast<MwCone *>(geom(2));
             EXPECT_TRUE(c1->side.getValue());
             EXPECT_FALSE(c1->bottom.getValue());
             EXPECT_FALSE(c2->side.getValue());
             EXPECT_TRUE(c2->bottom.getValue());
             MwCylinder *y1 = static_cast<MwCylinder *>(geom(3)), *y2 = static_cast<MwCylinder *>(geom(4));
             // A cylinder with only its TOP part must have the bottom and side switched off, since
             // the fields are separate flags.
             EXPECT_TRUE(y1->top.getValue());
             EXPECT_FALSE(y1->bottom.getValue());
             EXPECT_FALSE(y1->side.getValue());
             EXPECT_TRUE(y2->top.getValue() && y2->bottom.getValue() && y2->side.getValue());
         }},
        {"faces past the points go, normals past their list too",
         "Separator { Coordinate3 { point [ 0 0 0, 1 0 0, 0 1 0 ] } Normal { vector [ 0 0 1 ] }"
         " NormalBinding { value PER_VERTEX_INDEXED }"
         " IndexedFaceSet { coordIndex [ 0, 1, 2, -1, 0, 1, 7, -1, 2, 1, -1 ] normalIndex [ 0, 0, 0, -1, 0, 0, 3, -1, 0, 0, -1 ] }"
         " IndexedFaceSet { coordIndex [ 5, 6, 7, -1 ] } }",
         "Group[NavigationInfo,Shape]",
         [](SoNode *r) {
             MwIndexedFaceSet *fs = faceSetOf(static_cast<MwGroup *>(r)->children[1]);
             // Of three faces only 0 1 2 is left, four entries with its end mark. The second names
             // point 7 of a list of three, and the third has just two corners. The other face set
             // has no valid face at all, so the structure has one Shape and not two.
             ASSERT_EQ(fs->coordIndex.getNum(), 4);
             EXPECT_EQ(fs->coordIndex[2], 2);
             // There is one normal, but normalIndex also names number 3. The result has neither
             // normals nor an index for them.
             EXPECT_EQ(fs->normal.getValue(), nullptr);
             EXPECT_EQ(fs->normalIndex.getNum(), 0);
         }},
        {"camera to viewpoint",
         "Separator { DEF Front PerspectiveCamera { position 0 0 7 heightAngle 0.5 } }",
         "Group[NavigationInfo,Viewpoint]",
         [](SoNode *r) {
             MwViewpoint *v = static_cast<MwViewpoint *>(static_cast<MwGroup *>(r)->children[1]);
             // The camera's heightAngle becomes the fieldOfView, and its DEF name is expected in
             // cameraName.
             EXPECT_FLOAT_EQ(v->fieldOfView.getValue(), 0.5f);
             EXPECT_EQ(v->position.getValue(), SbVec3f(0, 0, 7));
             EXPECT_STREQ(v->cameraName.getValue().getString(), "Front");
         }},
    };
    for (const ConverterCase &c : cases) {
        SCOPED_TRACE(c.name);
        SoSeparator *scene = inventor(c.scene);
        ASSERT_TRUE(scene);
        // Has to run before the conversion, since it changes the library nodes that the converter
        // reads.
        if (c.prepare)
            c.prepare(scene);
        SoNode *result = MwRuntime::importConverter(scene);
        ASSERT_TRUE(result);
        // Takes the test's own reference before the source scene is let go, so the result can be
        // checked on its own.
        result->ref();
        scene->unref();
        // This mismatch doesn't stop the case, and the checks below index into children by
        // position. A wrong structure can thus make them fail too; look at this message first.
        EXPECT_EQ(shapeOf(result), c.structure);
        // The library child list holds the children field's nodes.
        EXPECT_EQ(static_cast<SoGroup *>(result)->getNumChildren(), static_cast<MwGroup *>(result)->children.getNum());
        if (c.check)
            c.check(result);
        result->unref();
    }
}

TEST(ImportConverter, EachImportNumbersItsNamesFromOne)
{
    // The second round must give _mat1 again. A count carried over from the first converter would
    // give _mat2.
    for (int round = 0; round < 2; round++) {
        SoSeparator *scene = inventor(std::string("Separator { Material { } ") + kFaceSet + " }");
        MwImportConverter converter;
        SoNode *result = converter.convert(scene);
        ASSERT_TRUE(result);
        EXPECT_EQ(all(result, MwMaterial::getClassTypeId()).at(0)->getName(), SbName("_mat1"));
        scene->unref();
    }
}

// --- the filter ------------------------------------------------------------------------

class ImportFilter : public qbtest::InTempFolder {
protected:
    // Binary mode keeps zero bytes and line ends as given. The stream is a temporary that closes
    // at the end of its statement, so the file is complete when the path is returned.
    std::string put(const std::string &name, const std::string &bytes)
    {
        std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
        return folder + "/" + name;
    }
};

// A square of four points as one face with four corners. OBJ counts points from 1, so "1 2 3 4"
// uses them all. The material is looked up in tri.mtl, so that file has to exist under this name.
const char *kObj =
    "mtllib tri.mtl\n"
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
    "usemtl red\n"
    "f 1 2 3 4\n";
const char *kMtl = "newmtl red\nKd 1 0 0\n";

// A 3DS file: one object "tri" with one triangle and a green material.
std::string make3ds()
{
    // Low byte first, as 3DS files store numbers: 0x4130 is written as 30 41.
    auto u16 = [](std::string &s, uint16_t v) { s += char(v & 0xff); s += char(v >> 8); };
    auto u32 = [](std::string &s, uint32_t v) { for (int i = 0; i < 4; i++) s += char((v >> (8 * i)) & 0xff); };
    // Copies the bits of the float into an integer of the same size, so that it can go out in the
    // same byte order.
    auto f32 = [&](std::string &s, float f) { uint32_t v; memcpy(&v, &f, 4); u32(s, v); };
    // A chunk is a two-byte id, a four-byte length and the body. The length includes these 6
    // header bytes, so the four-byte version body gives 10. Building from the inside out keeps
    // each outer length right.
    auto chunk = [&](uint16_t id, const std::string &body) {
        std::string s;
        u16(s, id);
        u32(s, static_cast<uint32_t>(6 + body.size()));
        return s + body;
    };
    std::string verts;
    // The count comes first, then three floats for each of the 3 points.
    u16(verts, 3);
    for (float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f})
        f32(verts, v);
    // The zero that ends the name is added as a char, because one inside a literal would be lost
    // in the conversion to a string. After the name come the number of faces using the material,
    // 1, and the index of that face, 0.
    std::string faceMat = std::string("green") + '\0';
    u16(faceMat, 1);
    u16(faceMat, 0);
    std::string faces;
    u16(faces, 1);
    // Three corners and a fourth word of zero, which is not a corner.
    for (uint16_t v : {0, 1, 2, 0})
        u16(faces, v);
    // Nested inside the face chunk after the face list, so the length of the face chunk must cover
    // it too.
    faces += chunk(0x4130, faceMat);
    const std::string mesh = chunk(0x4100, chunk(0x4110, verts) + chunk(0x4120, faces));
    const std::string object = chunk(0x4000, std::string("tri") + '\0' + mesh);
    // The explicit length is needed because the first byte is zero; without it the string would be
    // empty.
    const std::string rgb = chunk(0x0011, std::string("\x00\xff\x00", 3));
    const std::string material = chunk(0xAFFF, chunk(0xA000, std::string("green") + '\0') + chunk(0xA020, rgb));
    std::string version;
    u32(version, 3);
    return chunk(0x4D4D, chunk(0x0002, version) + chunk(0x3D3D, material + object));
}

TEST_F(ImportFilter, GeometryFilesBecomeShapesWithTheirMaterials)
{
    // Written before any model is read, since the OBJ file refers to it by name.
    put("tri.mtl", kMtl);
    // One file for each of three formats, two of them with unusual letter case in the extension.
    // The square is expected as 2 triangles and the others as 1. Black in the diffuse column means
    // that the colour is not checked.
    struct Case {
        std::string file;
        SbColor diffuse;
        int faces;
    } cases[] = {
        {put("quad.OBJ", kObj), SbColor(1, 0, 0), 2},
        {put("tri.3ds", make3ds()), SbColor(0, 1, 0), 1},
        {put("tri.Raw", "0 0 0 1 0 0 0 1 0\n"), SbColor(0, 0, 0), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        SoNode *world = MwRuntime::readFile(c.file.c_str(), TRUE);
        ASSERT_TRUE(world);
        world->ref();
        std::vector<SoNode *> shapes = all(world, MwShape::getClassTypeId());
        ASSERT_EQ(shapes.size(), 1u);
        MwIndexedFaceSet *fs = faceSetOf(shapes[0]);
        // Makes sure of the type before the fields are read, because faceSetOf() casts without
        // looking.
        ASSERT_TRUE(fs && fs->getTypeId() == MwIndexedFaceSet::getClassTypeId());
        int triangles = 0;
        // A negative index ends a face, so counting them counts the faces: 0 1 2 -1 0 2 3 -1 would
        // give 2.
        for (int i = 0; i < fs->coordIndex.getNum(); i++)
            triangles += fs->coordIndex[i] < 0;
        EXPECT_EQ(triangles, c.faces);
        ASSERT_TRUE(fs->coord.getValue());
        // A lower bound only, so a reader may share points between triangles or repeat them.
        EXPECT_GE(static_cast<MwCoordinate *>(fs->coord.getValue())->point.getNum(), 3);
        MwMaterial *mat = static_cast<MwMaterial *>(appearanceOf(shapes[0])->material.getValue());
        ASSERT_TRUE(mat);
        // The RAW text holds only coordinates, so there is no colour to expect for it, though a
        // material node must still be there.
        if (c.diffuse != SbColor(0, 0, 0)) {
            EXPECT_TRUE(mat->diffuseColor[0].equals(c.diffuse, 1e-3f));
        }
        // The world is written as VRML 2.0 nodes.
        const std::string out = qbtest::write(world);
        EXPECT_NE(out.find("NavigationInfo"), std::string::npos);
        EXPECT_NE(out.find("IndexedFaceSet"), std::string::npos);
        world->unref();
    }
}

TEST_F(ImportFilter, ClaimsOnlyItsFourExtensions)
{
    // Letter case must not matter in the extension.
    for (const char *name : {"a.obj", "B.OBJ", "c.3DS", "d.raw", "e.Cob"})
        EXPECT_TRUE(MwImportFilter::claims(name)) << name;
    // A bare "obj" has no dot and so no extension, and in "a.obj.wrl" only the last one counts.
    for (const char *name : {"a.wrl", "a.wrz", "a.wrl.gz", "a.x3d", "a.ply", "a.stl", "obj", "a.obj.wrl"})
        EXPECT_FALSE(MwImportFilter::claims(name)) << name;
    // A world named like nothing the filter reads goes to the VRML reader.
    const std::string wrl = put("plain.x3d", "#VRML V2.0 utf8\nShape { geometry Box { } }\n");
    // The filter turns the file down by its name although the contents are a good world; readFile
    // then reads the same file as VRML.
    EXPECT_EQ(MwImportFilter::read(wrl.c_str()), nullptr);
    SoNode *world = MwRuntime::readFile(wrl.c_str(), TRUE);
    ASSERT_TRUE(world);
    world->ref();
    EXPECT_EQ(all(world, MwShape::getClassTypeId()).size(), 1u);
    world->unref();
}

// Model files from anyone: whatever a damaged or hostile file holds, the
// import either refuses it with a message or gives a world whose every face
// names points that exist and whose points are numbers.
TEST_F(ImportFilter, MalformedModelsAreRefusedOrMadeSafe)
{
    std::string badFaces = make3ds();
    // One face with the corners 0, 1 and 2 as little-endian words, after its count of 1. The
    // length is given because the bytes include zeros.
    const std::string face = std::string("\x01\x00\x00\x00\x01\x00\x02\x00", 8);
    // The last corner becomes 9 where only points 0 to 2 exist. The replacement is just as long,
    // so all chunk lengths remain right and only the index is bad.
    badFaces.replace(badFaces.find(face), face.size(), std::string("\x01\x00\x00\x00\x01\x00\x09\x00", 8));
    std::string shortVerts = make3ds();
    // The two bytes found are the id 0x4110 of the points chunk. Six bytes on, past the header, is
    // the low byte of the count, which goes from 3 to 0x40.
    shortVerts[shortVerts.find(std::string("\x10\x41", 2)) + 6] = '\x40';   // 64 points in a chunk of 3
    std::string manyNumbers;
    // Puts 3000 numbers on a single line, for readers that might work with a line or number list
    // of fixed size.
    for (int i = 0; i < 3000; i++)
        manyNumbers += "1 ";
    // The file name does double duty: its extension picks the format, and a refusal has to mention
    // it in the message.
    const struct {
        const char *name, *file;
        std::string bytes;
    } cases[] = {
        {"not-a-number points", "nan.raw", "nan nan nan 1 0 0 0 1 0\n0 0 0 1 0 0 0 1 0\n"},
        {"infinite points", "inf.raw", "inf 0 0 1 0 0 0 1 0\n1e39 -1e39 0 1 0 0 0 1 0\n"},
        {"one point three times", "same.raw", "0 0 0 0 0 0 0 0 0\n"},
        {"too few numbers", "short.raw", "0 0 0 1 0 0\n1 2\n"},
        {"numbers between shapes", "odd.raw", "0 0 0 1 0 0 0 1 0 1 1 0 5\n0 0 0 1 0 0 0 1 0 1 1 1 1 1 1\n"},
        {"a line of thousands of numbers", "long.raw", manyNumbers + "\n"},
        {"names only", "names.raw", "a\nb\n\nc\n"},
        {"nothing", "empty.raw", ""},
        {"binary", "binary.raw", std::string("\0\xff\x01\n\x7f 0 0\0 1 2 3 4 5 6 7 8 9\n", 24)},
        {"faces before points", "nopoints.obj", "f 1 2 3\n"},
        {"a face past the points", "past.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 99\n"},
        {"relative indices before the start", "relative.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf -5 -6 -7\n"},
        {"normals and texture points past their lists", "nt.obj",
         "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nvt 0 0\nf 1/9/9 2/9/9 3/9/9\n"},
        {"not-a-number normals", "nann.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn nan nan nan\nf 1//1 2//1 3//1\n"},
        {"a face past the points (3DS)", "faces.3ds", badFaces},
        {"fewer points than counted (3DS)", "points.3ds", shortVerts},
        {"a cut-off file (3DS)", "cut.3ds", make3ds().substr(0, 40)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a message from an earlier case could pass for the one expected now.
        qbtest::clearMessages();
        const std::string path = put(c.file, c.bytes);
        SoNode *world = MwRuntime::readFile(path.c_str(), TRUE);
        if (!world) {
            // Refused: the user is told, naming the file.
            bool told = false;
            for (const MwMessage &m : qbtest::messages())
                told = told || m.text.find(c.file) != std::string::npos;
            EXPECT_TRUE(told);
            // A refusal with a message is a full pass, and there is no world left to look at.
            continue;
        }
        world->ref();
        // A world without any shapes is accepted too; the rules below apply to the shapes that are
        // there.
        for (SoNode *shape : all(world, MwShape::getClassTypeId())) {
            MwIndexedFaceSet *fs = faceSetOf(shape);
            ASSERT_TRUE(fs && fs->getTypeId() == MwIndexedFaceSet::getClassTypeId());
            ASSERT_TRUE(fs->coord.getValue());
            const MwCoordinate *coord = static_cast<MwCoordinate *>(fs->coord.getValue());
            const int points = coord->point.getNum();
            // A shape that was let through must have points, so an empty one is a failure even if
            // its index list is empty as well.
            EXPECT_GT(points, 0);
            for (int i = 0; i < points; i++)
                for (int k = 0; k < 3; k++)
                    EXPECT_TRUE(std::isfinite(coord->point[i][k])) << i;
            // With three points the allowed values are -1, which ends a face, and 0 to 2.
            for (int i = 0; i < fs->coordIndex.getNum(); i++)
                EXPECT_TRUE(fs->coordIndex[i] >= -1 && fs->coordIndex[i] < points) << fs->coordIndex[i];
            // An index list for normals or texture points is either empty, or runs entry for entry
            // beside coordIndex. A shorter one could be read past its end.
            for (SoField *f : {static_cast<SoField *>(&fs->normalIndex), static_cast<SoField *>(&fs->texCoordIndex)})
                EXPECT_TRUE(static_cast<SoMFInt32 *>(f)->getNum() == 0 ||
                            static_cast<SoMFInt32 *>(f)->getNum() == fs->coordIndex.getNum());
        }
        // What the scene library makes of its faces, and a save.
        int triangles = 0;
        // Makes the library break every shape into triangles, which follows all the indices. The
        // count is not compared with anything; getting through the traversal is what matters.
        SoCallbackAction ca;
        // A lambda without captures can serve as the plain function pointer the library takes, so
        // the counter travels as the user data pointer.
        ca.addTriangleCallback(SoShape::getClassTypeId(),
                               [](void *n, SoCallbackAction *, const SoPrimitiveVertex *, const SoPrimitiveVertex *,
                                  const SoPrimitiveVertex *) { ++*static_cast<int *>(n); },
                               &triangles);
        ca.apply(world);
        EXPECT_FALSE(qbtest::write(world).empty());
        world->unref();
    }
}

TEST_F(ImportFilter, DamagedFileGivesNothingAndALogLine)
{
    // A point with only two coordinates, a face naming points that don't exist, and control bytes:
    // nothing here makes a usable shape.
    const std::string bad = put("bad.obj", "v 0 0\nf 1 2 9 x\n\x01\x02garbage\n");
    EXPECT_EQ(MwImportFilter::read(bad.c_str()), nullptr);
    // Null alone isn't enough: the error log in the test's folder must name the file that was
    // refused.
    EXPECT_NE(qbtest::readFile(folder + "/error.log").find("bad.obj"), std::string::npos);
}

}  // namespace
