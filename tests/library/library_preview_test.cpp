// The preview scenes of the libraries and what selecting an item puts in them.
#include "tests/library/LibraryFixture.h"

#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoComplexity.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoMaterialBinding.h>
#include <Inventor/nodes/SoOrthographicCamera.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoQuadMesh.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSphere.h>
#include <Inventor/nodes/SoTexture2.h>

#include "library/Library.h"

namespace {

// Checks which nodes the preview scenes hold and what selecting an item swaps into them. A test
// that needs items writes item files and a library file into the base folder, then reads the
// library, builds the scene and selects, in that order. The scenes are checked by child position:
// the node that a selection replaces is child 9 in texture and material scenes and child 4 in
// object scenes. Adding a node before that position in a scene therefore means changing the
// numbers here too.
class LibraryPreviewTest : public LibraryFixture {
protected:
    // Reads the library file `name` of the base folder into `lib` and builds
    // its preview scene.
    template <class Library>
    ::testing::AssertionResult readWithPreview(Library &lib, const char *name)
    {
        // Read takes no path and goes by fileName, so the name is set first. A failed read ends
        // here, before any scene is built.
        lib.fileName = at(name);
        if (!lib.Read())
            return ::testing::AssertionFailure() << name << " was not read";
        lib.BuildPreviewScene();
        return ::testing::AssertionSuccess();
    }
};

// Gives the exact type of each child in order, so comparing two lists checks count, order and
// types at once. An empty group gives an empty list.
std::vector<SoType> childTypes(SoGroup *root)
{
    std::vector<SoType> types;
    for (int i = 0; i < root->getNumChildren(); i++)
        types.push_back(root->getChild(i)->getTypeId());
    return types;
}

TEST_F(LibraryPreviewTest, TextureAndMaterialScenes)
{
    // The nine nodes both scenes start with, children 0 to 8, which is why the node that changes
    // is child 9. Inventor properties act on the siblings after them, so the second light model
    // replaces the first for what follows the quad mesh.
    const std::vector<SoType> checkerboard = {
        SoOrthographicCamera::getClassTypeId(), SoLightModel::getClassTypeId(),       SoBaseColor::getClassTypeId(),
        SoMaterialBinding::getClassTypeId(),    SoCoordinate3::getClassTypeId(),      SoQuadMesh::getClassTypeId(),
        SoLightModel::getClassTypeId(),         SoDirectionalLight::getClassTypeId(), SoDirectionalLight::getClassTypeId(),
    };
    // Works on a copy, so the shared list still has nine entries when the second scene is
    // compared.
    auto with = [&checkerboard](std::initializer_list<SoType> rest) {
        std::vector<SoType> all = checkerboard;
        all.insert(all.end(), rest);
        return all;
    };
    TextureLibrary textures;
    textures.BuildPreviewScene();
    EXPECT_EQ(childTypes(textures.previewRoot),
              with({SoTexture2::getClassTypeId(), SoComplexity::getClassTypeId(), SoMaterial::getClassTypeId(),
                    SoSphere::getClassTypeId()}));
    EXPECT_EQ(textures.GetPreviewNode(), textures.previewRoot->getChild(9));
    MaterialLibrary materials;
    materials.BuildPreviewScene();
    EXPECT_EQ(childTypes(materials.previewRoot),
              with({SoMaterial::getClassTypeId(), SoComplexity::getClassTypeId(), SoSphere::getClassTypeId()}));
    EXPECT_EQ(materials.GetPreviewNode(), materials.previewRoot->getChild(9));
    // Material 9, complexity 10 and sphere 11 follow the shared nodes; in the texture scene an
    // extra node makes the sphere child 12.
    EXPECT_EQ(static_cast<SoSphere *>(materials.previewRoot->getChild(11))->radius.getValue(), 0.85f);
}

TEST_F(LibraryPreviewTest, SelectingATextureItemTexturesTheSphere)
{
    write(at("Texture/wood.wrl"), std::string("#VRML V2.0 utf8\nSeparator { Texture2 { filename \"wood.gif\" } }\n"));
    // Gone comes before Wood both in the file and in the alphabet, so it is item 0 and Wood is
    // item 1.
    write(at("Texture/T.LIB"), LibraryBytes()
                                   .header(2, 200)
                                   .record(102, "Gone", "G", "Texture\\gone.wrl")
                                   .record(102, "Wood", "W", "Texture\\wood.wrl")
                                   .bytes);
    TextureLibrary lib;
    ASSERT_TRUE(readWithPreview(lib, "Texture/T.LIB"));
    // The item with a file goes first, so the later selection has a real texture to replace.
    lib.SelectItem(1);
    SoNode *texture = lib.items.GetAt(1)->getNode();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(lib.previewRoot->getChild(9), texture);
    EXPECT_EQ(lib.GetPreviewNode(), texture);
    EXPECT_EQ(lib.previewRoot->getChild(12)->getTypeId(), SoSphere::getClassTypeId());
    // An item whose file is missing shows an empty texture after the message.
    lib.SelectItem(0);
    // One message in total also shows that selecting Wood raised none.
    EXPECT_EQ(ui.messages.size(), 1);
    SoNode *empty = lib.GetPreviewNode();
    ASSERT_NE(empty, texture);
    EXPECT_EQ(empty->getTypeId(), SoTexture2::getClassTypeId());
    EXPECT_EQ(lib.previewRoot->getChild(9), empty);
    // Nine shared nodes and four more make 13: a selection replaces child 9 and does not insert
    // beside it.
    EXPECT_EQ(lib.previewRoot->getNumChildren(), 13);
}

// The texture Add dialog names an item's image from the base folder with the
// separators the library files use ("Texture\\leaf.tga"), and it may be
// spelt in another case than on disk: the preview still shows the image, and
// a drag still carries a path that finds it.
TEST_F(LibraryPreviewTest, ATextureItemNamedFromTheBaseFolderShowsItsImage)
{
    // A 2 x 2 uncompressed true-colour TGA, all green.
    Bytes tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0};
    // Four pixels of three bytes each follow the header, 12 bytes in total.
    for (int i = 0; i < 4; ++i)
        tga.insert(tga.end(), {0, 255, 0});
    write(at("Texture/leaf.tga"), tga);
    // Four backslashes in this source are two in the file, which VRML reads as one: the name is
    // Texture\LEAF.tga, while the disk has leaf.tga.
    write(at("Texture/leaf.wrl"),
          std::string("#VRML V2.0 utf8\nSeparator { Texture2 { filename \"Texture\\\\LEAF.tga\" } }\n"));
    write(at("Texture/T.LIB"), LibraryBytes().header(1, 200).record(102, "Leaf", "L", "Texture\\leaf.wrl").bytes);
    TextureLibrary lib;
    ASSERT_TRUE(readWithPreview(lib, "Texture/T.LIB"));
    lib.SelectItem(0);
    auto *shown = static_cast<SoTexture2 *>(lib.GetPreviewNode());
    // Confirms the cast above before a field of the node is read.
    ASSERT_TRUE(shown && shown->isOfType(SoTexture2::getClassTypeId()));
    EXPECT_EQ(lib.previewRoot->getChild(9), shown);
    SbVec2s size;
    int components = 0;
    shown->image.getValue(size, components);
    // A texture without a loaded image reports 0 x 0, so 2 x 2 shows that the file was found and
    // decoded.
    EXPECT_EQ(size, SbVec2s(2, 2)) << shown->filename.getValue().getString();
    EXPECT_TRUE(exists(shown->filename.getValue().getString()));
    // The item keeps its name as stored.
    EXPECT_STREQ(static_cast<SoTexture2 *>(lib.items.GetAt(0)->getNode())->filename.getValue().getString(),
                 "Texture\\LEAF.tga");
}

// Both boxes are centred on the origin, so the length of the camera position is its distance from
// the box. Half the diagonal is about 0.09 for the small box and 69 for the large one, which
// leaves the limits of 1 and 50 plenty of room.
TEST_F(LibraryPreviewTest, SelectingAnObjectRefitsTheCamera)
{
    write(at("Object/small.wrl"), std::string("#VRML V2.0 utf8\nShape { geometry Box { size 0.1 0.1 0.1 } }\n"));
    write(at("Object/large.wrl"), std::string("#VRML V2.0 utf8\nShape { geometry Box { size 80 80 80 } }\n"));
    write(at("Object/O.LIB"), LibraryBytes()
                                  .header(2, 202)
                                  .record(104, "Large", "L", "Object\\large.wrl")
                                  .record(104, "Small", "S", "Object\\small.wrl")
                                  .bytes);
    ObjectLibrary lib;
    ASSERT_TRUE(readWithPreview(lib, "Object/O.LIB"));
    EXPECT_EQ(lib.previewRoot->getNumChildren(), 5);
    // Before any selection a separator holds the place that the item's node takes at child 4.
    EXPECT_EQ(lib.GetPreviewNode()->getTypeId(), SoSeparator::getClassTypeId());
    ASSERT_NE(lib.previewCamera, nullptr);
    EXPECT_EQ(lib.previewRoot->getChild(0), lib.previewCamera);

    lib.SelectItem(1);
    EXPECT_EQ(lib.previewRoot->getChild(4), lib.items.GetAt(1)->getNode());
    const float smallDistance = lib.previewCamera->position.getValue().length();
    lib.SelectItem(0);
    const float largeDistance = lib.previewCamera->position.getValue().length();
    EXPECT_LT(smallDistance, 1.0f);
    EXPECT_GT(largeDistance, 50.0f);
    // The far plane has to lie beyond the centre of the box, or the fitted object would be cut
    // off.
    EXPECT_GT(lib.previewCamera->farDistance.getValue(), largeDistance);
}

// Needs no library file: the scene is built from a library that was never read. The preview node
// is child 6 of 0 to 8, so two nodes follow it.
TEST_F(LibraryPreviewTest, TransformSceneHoldsItsNodeAndTwoTripods)
{
    TransformLibrary lib;
    lib.BuildPreviewScene();
    EXPECT_EQ(lib.previewRoot->getNumChildren(), 9);
    EXPECT_EQ(lib.previewRoot->getChild(6), lib.GetPreviewNode());
    EXPECT_EQ(lib.previewRoot->getChild(0), lib.previewCamera);
}

}  // namespace
