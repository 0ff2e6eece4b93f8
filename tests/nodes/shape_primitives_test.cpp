/*
 * Builds or reads box, cone, cylinder and sphere nodes and checks what the library makes of them:
 * bounds, parts masks, scale and pick points. Nodes read from text must be right at once, while
 * changes to a live box or cylinder are checked after qbtest::drainSensors has let the pending
 * sensors run. The tests share no state, and each releases its node at the end.
 */
#include "nodes/MwBox.h"
#include "nodes/MwCone.h"
#include "nodes/MwCylinder.h"
#include "nodes/MwSphere.h"
#include "tests/support/QbTest.h"

#include <Inventor/SbViewportRegion.h>
#include <Inventor/SoPickedPoint.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/actions/SoRayPickAction.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSphere.h>

#include <gtest/gtest.h>

TEST(Box, SizeDrivesTheLibraryCube)
{
    MwBox *box = new MwBox;
    box->ref();
    EXPECT_EQ(box->width.getValue(), 2.0f);
    EXPECT_EQ(box->depth.getValue(), 2.0f);
    box->size.setValue(1, 2, 3);
    // The library's width, height and depth follow size through a sensor, so they are compared
    // only once the queue has run.
    qbtest::drainSensors();
    EXPECT_EQ(box->width.getValue(), 1.0f);
    EXPECT_EQ(box->height.getValue(), 2.0f);
    EXPECT_EQ(box->depth.getValue(), 3.0f);
    box->unref();
}

TEST(Box, ReadBoxBoundsWithItsSizeAtOnce)
{
    SoNode *n = qbtest::parseOne("Box { size 1 2 3 }");
    ASSERT_NE(n, nullptr);
    SoGetBoundingBoxAction bba(SbViewportRegion(100, 100));
    bba.apply(n);
    float x, y, z;
    bba.getBoundingBox().getSize(x, y, z);
    EXPECT_FLOAT_EQ(x, 1);
    EXPECT_FLOAT_EQ(y, 2);
    EXPECT_FLOAT_EQ(z, 3);
    EXPECT_NE(qbtest::write(n).find("size 1 2 3"), std::string::npos);
    n->unref();
}

TEST(ConeAndCylinder, PartsFollowTheFlags)
{
    struct Case {
        const char *text;
        int parts;
    } cases[] = {
        {"Cylinder { top FALSE }", SoCylinder::SIDES | SoCylinder::BOTTOM},
        {"Cylinder { side FALSE bottom FALSE }", SoCylinder::TOP},
        {"Cylinder { }", SoCylinder::ALL},
        {"Cone { side FALSE }", SoCone::BOTTOM},
        {"Cone { side FALSE bottom FALSE }", 0},
        {"Cone { }", SoCone::ALL},
    };
    for (const Case &c : cases) {
        SoNode *n = qbtest::parseOne(c.text);
        ASSERT_NE(n, nullptr) << c.text;
        // The cone and the cylinder each declare their own parts field, so it is fetched by name
        // to let one loop serve both.
        const SoSFBitMask *parts = static_cast<const SoSFBitMask *>(n->getField("parts"));
        EXPECT_EQ(parts->getValue(), c.parts) << c.text;
        n->unref();
    }

    // Later changes arrive through the sensors.
    MwCylinder *cyl = new MwCylinder;
    cyl->ref();
    cyl->top = FALSE;
    qbtest::drainSensors();
    EXPECT_EQ(cyl->parts.getValue(), SoCylinder::SIDES | SoCylinder::BOTTOM);
    cyl->unref();
}

TEST(Cone, ScaleOfTheUnitCone)
{
    MwCone *cone = new MwCone;
    cone->ref();
    float r, h;
    cone->getScale(r, h);
    EXPECT_EQ(r, 1.0f);
    EXPECT_EQ(h, 1.0f);
    // The unit cone has radius 1 and height 2, so height 4 gives h = 4 / 2 = 2, while bottomRadius
    // 0.5 is the factor r itself. No drain is needed before getScale.
    cone->height = 4.0f;
    cone->bottomRadius = 0.5f;
    cone->getScale(r, h);
    EXPECT_EQ(r, 0.5f);
    EXPECT_EQ(h, 2.0f);
    EXPECT_NE(qbtest::write(cone).find("height 4"), std::string::npos);
    cone->unref();
}

TEST(Sphere, ReadSphereBoundsAndPicksAsTheLibrarySphere)
{
    SoSeparator *root = qbtest::parse("Sphere { radius 3 }");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getChild(0)->getTypeId(), MwSphere::getClassTypeId());
    SoGetBoundingBoxAction bba(SbViewportRegion(100, 100));
    bba.apply(root);
    float x, y, z;
    bba.getBoundingBox().getSize(x, y, z);
    EXPECT_FLOAT_EQ(x, 6);
    EXPECT_FLOAT_EQ(y, 6);

    SoRayPickAction pick(SbViewportRegion(100, 100));
    // The ray starts outside the sphere at z = 10 and runs towards -z, so the nearest hit on
    // radius 3 is at z = 3.
    pick.setRay(SbVec3f(0, 0, 10), SbVec3f(0, 0, -1));
    pick.apply(root);
    SoPickedPoint *pp = pick.getPickedPoint();
    ASSERT_NE(pp, nullptr);
    EXPECT_NEAR(pp->getPoint()[2], 3.0f, 1e-4);
    root->unref();
}
