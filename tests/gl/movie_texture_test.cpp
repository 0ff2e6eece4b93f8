// A movie texture's frames on screen: a tick only takes the frame, the next
// draw uploads it into the texture object.
#include "core/MwRuntime.h"
#include "media/CMediaGraph.h"
#include "nodes/MwMovieTexture.h"
#include "tests/media/MediaTestUtil.h"
#include "tests/support/QbTest.h"
#include "tests/support/gl/QbGl.h"
#include "tests/support/HangGuard.h"

#include <Inventor/SoDB.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoSeparator.h>

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

SoSFBool *testModeField() { return static_cast<SoSFBool *>(SoDB::getGlobalField(SbName("MwTestMode"))); }

void setNow(double t)
{
    // Setting the field only schedules the work that depends on it; draining the sensors carries
    // it out before setNow returns.
    MwRuntime::realTimeField->setValue(SbTime(t));
    qbtest::drainSensors();
}

// The centre texel of a texture object, as 0xRRGGBB.
uint32_t centreTexel(unsigned name)
{
    // This is called between draws, so the context has to be made current first.
    qbgl::makeCurrent();
    glBindTexture(GL_TEXTURE_2D, name);
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    // The 4 spare bytes keep the read of three bytes below in bounds even when the texture has no
    // size.
    std::vector<unsigned char> rgb(size_t(w * h * 3) + 4);
    // The default alignment of 4 would pad rows whose length is not a multiple of 4, and the
    // offset below counts on packed rows.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    const unsigned char *p = rgb.data() + size_t((h / 2) * w + w / 2) * 3;
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

}  // namespace

TEST(MovieTextureGl, FramesReachTheTextureAtTheFollowingDraw)
{
    ASSERT_TRUE(qbgl::available());
    // An interval of zero stops the library's own clock updates, so time moves only through
    // setNow.
    SoDB::setRealTimeInterval(SbTime::zero());
    const std::string dir = qbtest::makeTempFolder();
    mediatest::MovieSpec spec;
    spec.frames = 25;
    spec.colours = {0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF, 0x00FF00};   // blue, then green
    ASSERT_TRUE(mediatest::writeMovie(dir + "/m.nut", spec));

    SoNode *n = qbtest::parseOne("MovieTexture { url \"" + dir + "/m.nut\" startTime 1 }");
    ASSERT_TRUE(n && n->isOfType(MwMovieTexture::getClassTypeId()));
    auto *movie = static_cast<MwMovieTexture *>(n);
    int runMode = 5;
    // The node is given the address of a local variable, which must outlive the node's use of it.
    movie->documentMode = &runMode;
    SoSeparator *scene = new SoSeparator;
    SoLightModel *model = new SoLightModel;
    model->model = SoLightModel::BASE_COLOR;
    scene->addChild(model);
    SoMaterial *white = new SoMaterial;
    // The texture is multiplied with the material's colour, so white and no lighting let the
    // frame's colours through unchanged.
    white->diffuseColor.setValue(1, 1, 1);
    scene->addChild(white);
    scene->addChild(movie);
    scene->addChild(new SoCube);
    SoSeparator *root = qbgl::withCameraAndLight(scene);

    // Already past startTime 1 when test mode goes on; the tick at 2.01 must then find the movie
    // active.
    double now = 2;
    setNow(now);
    testModeField()->setValue(TRUE);
    qbtest::drainSensors();
    setNow(now += 0.01);
    ASSERT_TRUE(movie->isActive.getValue());

    // Advances the clock by 0.01 per poll until the centre texel of the image field has the
    // colour. It never draws, so the texture object is not uploaded by waiting.
    auto waitFrame = [&](unsigned colour) {
        const auto shows = [&] {
            SbVec2s size;
            int nc = 0;
            const unsigned char *p = movie->image.getValue(size, nc);
            if (!p || size[0] <= 0)
                return false;
            const unsigned char *c = p + size_t((size[1] / 2) * size[0] + size[0] / 2) * 3;
            return (uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2]) == colour;
        };
        return qbtest::pollUntil(shows, 5, [&] { setNow(now += 0.01); });
    };
    ASSERT_TRUE(waitFrame(0x0000FF));
    QImage first = qbgl::render(root);
    EXPECT_GT(qbgl::countPixels(first, QColor(0, 0, 255), 40), 500);
    const unsigned name = movie->getTextureName();
    // Zero is never the name of a generated texture object.
    ASSERT_NE(name, 0u);
    EXPECT_EQ(centreTexel(name), 0x0000FFu);

    // A tick takes the green frame but leaves the texture object alone.
    ASSERT_TRUE(waitFrame(0x00FF00));
    EXPECT_EQ(centreTexel(name), 0x0000FFu);
    QImage second = qbgl::render(root);
    // The new frame must go into the same object, not into a new one.
    EXPECT_EQ(movie->getTextureName(), name);
    EXPECT_EQ(centreTexel(name), 0x00FF00u);
    EXPECT_GT(qbgl::countPixels(second, QColor(0, 255, 0), 40), 500);

    // Test mode is global and is switched off while the movie still exists.
    testModeField()->setValue(FALSE);
    qbtest::drainSensors();
    root->unref();
    n->unref();
    std::error_code ec;
    // With an error code the removal reports failure without throwing.
    std::filesystem::remove_all(dir, ec);
}
