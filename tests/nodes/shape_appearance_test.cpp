#include "nodes/MwAppearance.h"
#include "nodes/MwBox.h"
#include "nodes/MwMaterial.h"
#include "nodes/MwShape.h"
#include "nodes/MwSphere.h"
#include "nodes/MwTextureTransform.h"
#include "tests/support/QbTest.h"

#include <Inventor/SbViewportRegion.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/fields/SoSFFloat.h>
#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/nodes/SoSeparator.h>

#include <gtest/gtest.h>

#include <map>

namespace {

// A new node starts with no references, so one is taken here and the caller must give it back with
// unref(). It keeps a node alive after a slot has let go of it.
template <class T>
T *make()
{
    T *n = new T;
    n->ref();
    return n;
}

// Copies the child pointers without taking references, so that one comparison covers number, order
// and identity of the children.
std::vector<SoNode *> childrenOf(SoGroup *g)
{
    std::vector<SoNode *> out;
    for (int i = 0; i < g->getNumChildren(); i++)
        out.push_back(g->getChild(i));
    return out;
}

}  // namespace

TEST(ShapeSlots, NewShapeHoldsThePlaceholderTwiceAndBoundsNothing)
{
    MwShape *shape = make<MwShape>();
    ASSERT_EQ(shape->getNumChildren(), 2);
    // One empty group fills both slots. Comparing exact types rules out a subclass such as a
    // separator.
    EXPECT_EQ(shape->getChild(0), shape->getChild(1));
    EXPECT_EQ(shape->getChild(0)->getTypeId(), SoGroup::getClassTypeId());
    EXPECT_EQ(static_cast<SoGroup *>(shape->getChild(0))->getNumChildren(), 0);
    SoGetBoundingBoxAction bba(SbViewportRegion(100, 100));
    bba.apply(shape);
    EXPECT_TRUE(bba.getBoundingBox().isEmpty());
    shape->unref();
}

TEST(ShapeSlots, AddAndRemoveKeepFieldsAndChildrenInStep)
{
    MwShape *shape = make<MwShape>();
    MwAppearance *app = make<MwAppearance>();
    MwBox *box = make<MwBox>();
    MwMaterial *mat = make<MwMaterial>();

    shape->addNode(app);
    shape->addNode(box);
    // The slot follows from the node's type: the appearance becomes child 0, the geometry child 1,
    // and both placeholders are gone.
    EXPECT_EQ(childrenOf(shape), (std::vector<SoNode *>{app, box}));
    EXPECT_EQ(shape->appearance.getValue(), app);
    EXPECT_EQ(shape->geometry.getValue(), box);

    shape->addNode(mat);   // not a slot's type
    EXPECT_EQ(childrenOf(shape), (std::vector<SoNode *>{app, box}));

    MwBox *other = make<MwBox>();
    shape->removeNode(other);   // not the current geometry
    // A node of the right type is not enough: removeNode() empties the geometry slot only for the
    // very node it holds. The material slot of an Appearance behaves differently, as tested
    // further down.
    EXPECT_EQ(shape->geometry.getValue(), box);

    shape->removeNode(box);
    // The placeholder returns to the emptied slot, so the positions of the two slots do not shift.
    EXPECT_EQ(childrenOf(shape), (std::vector<SoNode *>{app, shape->getPlaceholder()}));
    EXPECT_EQ(shape->geometry.getValue(), nullptr);
    EXPECT_EQ(shape->appearance.getValue(), app);

    // Through the dispatch, as the key framer and undo use it.
    MwRuntime::addChild(shape, other);
    EXPECT_EQ(shape->getChild(1), other);
    MwRuntime::clearNodeReferences(shape);
    // Clearing drops the placeholders as well, so code that runs after it cannot count on two
    // children.
    EXPECT_EQ(shape->getNumChildren(), 0);
    EXPECT_EQ(shape->appearance.getValue(), nullptr);

    for (SoNode *n : std::vector<SoNode *>{shape, app, box, mat, other})
        n->unref();
}

// The same two nodes given to addNode() leave two children, but these setters leave the
// placeholder behind as child 2. Positions 0 and 1 are right either way; the number of children is
// not a sign of how many slots are filled.
TEST(ShapeSlots, SetAppearanceThenGeometryLeavesAThirdChild)
{
    MwShape *shape = make<MwShape>();
    MwAppearance *app = make<MwAppearance>();
    MwBox *box = make<MwBox>();
    shape->setAppearance(app);
    shape->setGeometry(box);
    EXPECT_EQ(childrenOf(shape), (std::vector<SoNode *>{app, box, shape->getPlaceholder()}));
    shape->unref();
    app->unref();
    box->unref();
}

TEST(ShapeSlots, ReadShapeSyncsChildrenAndWritesItsGeometryOnly)
{
    SoNode *n = qbtest::parseOne("Shape { geometry Sphere { radius 3 } }");
    ASSERT_NE(n, nullptr);
    ASSERT_EQ(n->getTypeId(), MwShape::getClassTypeId());
    MwShape *shape = static_cast<MwShape *>(n);
    ASSERT_EQ(shape->getNumChildren(), 2);
    // No appearance was given, so its slot holds the placeholder and the geometry still lands at
    // position 1.
    EXPECT_EQ(shape->getChild(0), shape->getPlaceholder());
    EXPECT_EQ(shape->getChild(1), shape->geometry.getValue());
    EXPECT_EQ(shape->getChild(1)->getTypeId(), MwSphere::getClassTypeId());

    const std::string text = qbtest::write(shape);
    EXPECT_NE(text.find("Shape {"), std::string::npos);
    EXPECT_NE(text.find("geometry Sphere {"), std::string::npos);
    EXPECT_NE(text.find("radius 3"), std::string::npos);
    // The placeholder in the appearance slot must not be written as if it were an appearance.
    EXPECT_EQ(text.find("appearance"), std::string::npos);
    // Writing leaves the children as they were.
    EXPECT_EQ(shape->getChild(1), shape->geometry.getValue());
    n->unref();
}

TEST(ShapeSlots, ReadShapesAndAppearancesKeepStandInsOfTheirOwn)
{
    // Stand-ins that one node of a read lets go of are taken by the next:
    // each empty slot must still hold a stand-in of its own, in its first state.
    SoNode *n = qbtest::parseOne(
        "Group { children [ Shape { appearance Appearance { material Material { } } geometry Box { } }"
        " Shape { } Shape { geometry Box { } } Shape { appearance Appearance { } }"
        " Shape { appearance Appearance { material Material { } } }"
        " Shape { appearance Appearance { texture PixelTexture { } } } Shape { } ] }");
    ASSERT_NE(n, nullptr);
    SoGroup *group = static_cast<SoGroup *>(n);
    ASSERT_EQ(group->getNumChildren(), 7);
    std::map<SoNode *, SoNode *> holder;   // stand-in -> the node whose slot holds it
    auto own = [&holder](SoNode *standIn, SoNode *node) {
        auto it = holder.emplace(standIn, node).first;
        return it->second == node;
    };
    int placeholders = 0, lightModels = 0;
    for (int i = 0; i < group->getNumChildren(); i++) {
        ASSERT_EQ(group->getChild(i)->getTypeId(), MwShape::getClassTypeId());
        MwShape *shape = static_cast<MwShape *>(group->getChild(i));
        ASSERT_EQ(shape->getNumChildren(), 2);
        // The order here must match the child positions: appearance 0, geometry 1.
        SoSFNode *fields[2] = {&shape->appearance, &shape->geometry};
        for (int slot = 0; slot < 2; slot++) {
            SoNode *child = shape->getChild(slot);
            if (fields[slot]->getValue()) {
                EXPECT_EQ(child, fields[slot]->getValue());
                continue;
            }
            placeholders++;
            ASSERT_EQ(child->getTypeId(), SoGroup::getClassTypeId()) << "shape " << i;
            EXPECT_EQ(static_cast<SoGroup *>(child)->getNumChildren(), 0);
            EXPECT_TRUE(own(child, shape)) << "shape " << i << " shares its placeholder";
        }
        auto *app = static_cast<MwAppearance *>(shape->appearance.getValue());
        // An appearance without a material must hold a light model as child 0, still set to base
        // colour even if another node used it earlier in the read.
        if (app && !app->material.getValue()) {
            lightModels++;
            SoNode *model = app->getChild(0);
            ASSERT_EQ(model->getTypeId(), SoLightModel::getClassTypeId()) << "shape " << i;
            EXPECT_EQ(static_cast<SoLightModel *>(model)->model.getValue(), SoLightModel::BASE_COLOR);
            EXPECT_TRUE(own(model, app)) << "shape " << i << " shares its light model";
        }
    }
    // Empty slots from the first shape to the last: 0, 2, 1, 1, 1, 1, 2, which makes 8. The two
    // appearances without a material are in the fourth and the sixth shape.
    EXPECT_EQ(placeholders, 8);
    EXPECT_EQ(lightModels, 2);
    n->unref();
}

TEST(ShapeSlots, DirectFieldChangeReachesTheChildOnlyWhenBoundByIs)
{
    MwShape *shape = make<MwShape>();
    MwBox *first = make<MwBox>();
    MwBox *second = make<MwBox>();
    shape->addNode(first);

    shape->geometry.setValue(second);
    qbtest::drainSensors();
    // Without an IS binding the field and the child now differ: the field holds second, the child
    // is still first.
    EXPECT_EQ(shape->getChild(1), first);

    SoSFNode protoField;   // stands for the PROTO's interface field
    shape->findLinkByName("geometry")->setIsTarget(&protoField);
    // The field still holds second, so it goes back to first here; the next change to second is
    // then a real one that the child has to follow.
    shape->geometry.setValue(first);
    qbtest::drainSensors();
    EXPECT_EQ(shape->getChild(1), first);
    shape->geometry.setValue(second);
    qbtest::drainSensors();
    EXPECT_EQ(shape->getChild(1), second);
    shape->geometry.setValue(nullptr);   // a NULL value leaves the child
    qbtest::drainSensors();
    EXPECT_EQ(shape->getChild(1), second);

    // The link points at a local variable, so it is unbound before that variable goes out of
    // scope.
    shape->findLinkByName("geometry")->setIsTarget(nullptr);
    shape->unref();
    first->unref();
    second->unref();
}

TEST(AppearanceSlots, MaterialSlotFallsBackToABaseColourLightModel)
{
    // The light model is made while the slot has no material (a new one
    // each time).
    auto baseColourModel = [](SoNode *n) {
        // The type is tested before the cast, because child 0 may just as well be a material.
        return n->isOfType(SoLightModel::getClassTypeId()) &&
               static_cast<SoLightModel *>(n)->model.getValue() == SoLightModel::BASE_COLOR;
    };
    MwAppearance *app = make<MwAppearance>();
    EXPECT_TRUE(baseColourModel(app->getChild(0)));

    MwMaterial *current = make<MwMaterial>();
    MwMaterial *other = make<MwMaterial>();
    MwTextureTransform *tt = make<MwTextureTransform>();
    app->addChild(current);
    app->addChild(tt);
    // The material replaces the light model instead of standing beside it, which puts the texture
    // transform at position 1.
    EXPECT_EQ(childrenOf(app), (std::vector<SoNode *>{current, tt}));

    // Any Material clears the material slot, not only the current one.
    app->removeChild(other);
    EXPECT_EQ(app->material.getValue(), nullptr);
    EXPECT_TRUE(baseColourModel(app->getChild(0)));
    EXPECT_EQ(app->textureTransform.getValue(), tt);

    // A field change reaches the children through the sensors.
    app->material.setValue(current);
    qbtest::drainSensors();
    EXPECT_EQ(app->getChild(0), current);
    // Unlike a Shape's bound geometry, where NULL leaves the old child, an emptied material slot
    // takes up a light model again.
    app->material.setValue(nullptr);
    qbtest::drainSensors();
    EXPECT_TRUE(baseColourModel(app->getChild(0)));

    app->unref();
    current->unref();
    other->unref();
    tt->unref();
}

TEST(AppearanceSlots, EmptySlotsAtTheEndHaveNoChild)
{
    SoNode *n = qbtest::parseOne("Appearance { texture PixelTexture { } }");
    ASSERT_NE(n, nullptr);
    MwAppearance *app = static_cast<MwAppearance *>(n);
    SoNode *texture = app->texture.getValue();
    ASSERT_NE(texture, nullptr);
    // Without this reference, setting the texture field to NULL could destroy the node that a
    // later step puts back.
    texture->ref();   // taken out and put back below
    ASSERT_EQ(app->getNumChildren(), 3);
    EXPECT_TRUE(app->getChild(0)->isOfType(SoLightModel::getClassTypeId()));
    EXPECT_EQ(app->getChild(1), app->getPlaceholder());
    EXPECT_EQ(app->getChild(2), texture);

    MwMaterial *mat = make<MwMaterial>();
    MwTextureTransform *tt = make<MwTextureTransform>();
    // The steps build on each other: each starts from the state the one before has left, so their
    // order matters.
    struct Step {
        SoSFNode *field;
        SoNode *value;
        std::vector<SoNode *> children;   // nullptr: the placeholder
    } steps[] = {
        {&app->material, mat, {mat, nullptr, texture}},
        {&app->textureTransform, tt, {mat, tt, texture}},
        {&app->texture, nullptr, {mat, tt}},
        {&app->textureTransform, nullptr, {mat}},
        {&app->texture, texture, {mat, nullptr, texture}},
        {&app->texture, nullptr, {mat}},
    };
    for (size_t i = 0; i < sizeof steps / sizeof steps[0]; i++) {
        steps[i].field->setValue(steps[i].value);
        qbtest::drainSensors();
        std::vector<SoNode *> expected = steps[i].children;
        // The placeholder is asked for after the drain, in every step anew, because the appearance
        // does not hold one at all times.
        for (SoNode *&e : expected)
            if (!e)
                e = app->getPlaceholder();
        EXPECT_EQ(childrenOf(app), expected) << "step " << i;
    }
    // Removing the texture took two children away: the texture itself and the placeholder that
    // only held the place before it. With just the material left, no placeholder is kept.
    EXPECT_EQ(app->getPlaceholder(), nullptr);
    app->unref();
    texture->unref();
    mat->unref();
    tt->unref();
}

TEST(AppearanceSlots, ReadAppearanceIsWrittenWithItsFieldsOnly)
{
    SoNode *n = qbtest::parseOne(
        "Appearance { material Material { diffuseColor 1 0 0 } textureTransform TextureTransform { } }");
    ASSERT_NE(n, nullptr);
    MwAppearance *app = static_cast<MwAppearance *>(n);
    EXPECT_EQ(app->getChild(0), app->material.getValue());
    EXPECT_EQ(app->getChild(1), app->textureTransform.getValue());
    // Only the texture slot is empty, and as the last one it has no child.
    EXPECT_EQ(app->getNumChildren(), 2);
    const std::string text = qbtest::write(app);
    EXPECT_NE(text.find("material Material {"), std::string::npos);
    EXPECT_NE(text.find("diffuseColor 1 0 0"), std::string::npos);
    EXPECT_EQ(text.find("LightModel"), std::string::npos);
    EXPECT_EQ(app->getChild(0), app->material.getValue());
    n->unref();
}

TEST(Material, AmbientIntensityDrivesTheLibraryAmbientColour)
{
    MwMaterial *m = make<MwMaterial>();
    m->ambientIntensity = 0.5f;
    qbtest::drainSensors();
    // The intensity is used as a grey level: 0.5 gives 0.5 in all three channels.
    EXPECT_EQ(m->ambientColor[0], SbColor(0.5f, 0.5f, 0.5f));
    m->unref();
}

TEST(Material, AmbientColorIsReadButNeverWritten)
{
    SoNode *n = qbtest::parseOne("Material { ambientColor 0.1 0.2 0.3 shininess 0.5 }");
    ASSERT_NE(n, nullptr);
    MwMaterial *m = static_cast<MwMaterial *>(n);
    // A colour given in the text is kept as read and not replaced by a grey from the intensity.
    EXPECT_EQ(m->ambientColor[0], SbColor(0.1f, 0.2f, 0.3f));
    const std::string text = qbtest::write(m);
    EXPECT_EQ(text.find("ambientColor"), std::string::npos);
    // Finding another field shows that the node was written, so the missing ambientColor is not
    // just the result of empty output.
    EXPECT_NE(text.find("shininess 0.5"), std::string::npos);
    n->unref();
}

TEST(TextureTransform, ScaleDrivesTheLibraryScaleFactor)
{
    SoNode *n = qbtest::parseOne("TextureTransform { scale 2 3 }");
    ASSERT_NE(n, nullptr);
    MwTextureTransform *t = static_cast<MwTextureTransform *>(n);
    EXPECT_EQ(t->scaleFactor.getValue(), SbVec2f(2, 3));
    EXPECT_NE(qbtest::write(t).find("scale 2 3"), std::string::npos);
    // No drain is needed here: a connected field brings itself up to date when its value is read.
    t->scale.setValue(4, 5);   // and later changes through the connection
    EXPECT_EQ(t->scaleFactor.getValue(), SbVec2f(4, 5));
    n->unref();
}
