// Proximity and visibility sensors act during drawing, so they must run on
// every frame even under a separator that caches its drawing.
#include "nodes/MwProximitySensor.h"
#include "nodes/MwVisibilitySensor.h"
#include "tests/support/gl/QbGl.h"

#include <Inventor/SoDB.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoSeparator.h>

#include <gtest/gtest.h>

TEST(SensorRender, SensorsRunUnderACachedSeparator)
{
    ASSERT_TRUE(qbgl::available());
    auto *testMode = static_cast<SoSFBool *>(SoDB::getGlobalField("MwTestMode"));
    for (SoType type : {MwProximitySensor::getClassTypeId(), MwVisibilitySensor::getClassTypeId()}) {
        auto *root = new SoSeparator;
        root->ref();
        auto *camera = new SoPerspectiveCamera;
        camera->position.setValue(0, 0, 1);
        root->addChild(camera);
        auto *cached = new SoSeparator;
        cached->renderCaching = SoSeparator::ON;
        cached->addChild(new SoCube);
        SoNode *sensor = static_cast<SoNode *>(type.createInstance());
        static_cast<SoSFVec3f *>(sensor->getField("size"))->setValue(4, 4, 4);
        cached->addChild(sensor);
        root->addChild(cached);

        // Frames outside test mode let the separator build its cache; the
        // switch to test mode does not touch the scene.
        for (int i = 0; i < 3; i++)
            qbgl::render(root);
        testMode->setValue(TRUE);
        qbgl::render(root);
        EXPECT_TRUE(static_cast<SoSFBool *>(sensor->getField("isActive"))->getValue())
            << type.getName().getString();
        testMode->setValue(FALSE);
        root->unref();
    }
}
