/*
 * Draws scene graphs off screen and examines the pixels they leave. One fixture, built at first
 * use, holds the context and surface that all drawing shares. render() makes that context current,
 * draws into a framebuffer object of its own and returns a QImage, which countPixels() and
 * boundsOf() scan by colour. The application object must exist before the first call that reaches
 * the fixture.
 */
#include "tests/support/gl/QbGl.h"

#include <Inventor/SbViewportRegion.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/elements/SoGLCacheContextElement.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoSeparator.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QSurfaceFormat>

#include <GL/gl.h>

#include <cstdlib>
#include <memory>

namespace {

struct Fixture {
    std::unique_ptr<QOffscreenSurface> surface;
    std::unique_ptr<QOpenGLContext> context;
    uint32_t cacheContext = 0;
    bool ok = false;

    Fixture()
    {
        QSurfaceFormat fmt;
        fmt.setRenderableType(QSurfaceFormat::OpenGL);
        fmt.setProfile(QSurfaceFormat::CompatibilityProfile);
        fmt.setDepthBufferSize(24);
        context = std::make_unique<QOpenGLContext>();
        context->setFormat(fmt);
        if (!context->create())
            return;
        surface = std::make_unique<QOffscreenSurface>();
        // Takes the format the context really got, which may differ from the one asked for, so
        // that makeCurrent() finds the two compatible.
        surface->setFormat(context->format());
        surface->create();
        if (!surface->isValid())
            return;
        ok = context->makeCurrent(surface.get());
        cacheContext = SoGLCacheContextElement::getUniqueCacheContext();
    }
};

// Kept for the whole run: the context must not outlive the application
// object, so it is never destroyed at exit.
Fixture &fixture()
{
    static Fixture *f = new Fixture;
    return *f;
}

// Each channel is judged by itself and alpha is ignored: with a tolerance of 8, red 247 matches
// 255 and red 246 does not.
bool near(QRgb p, const QColor &c, int tol)
{
    return std::abs(qRed(p) - c.red()) <= tol && std::abs(qGreen(p) - c.green()) <= tol &&
           std::abs(qBlue(p) - c.blue()) <= tol;
}

}  // namespace

bool qbgl::available() { return fixture().ok; }

bool qbgl::makeCurrent()
{
    Fixture &f = fixture();
    return f.ok && f.context->makeCurrent(f.surface.get());
}

QImage qbgl::render(SoNode *root, int w, int h, QColor background, void (*before)(SoGLRenderAction *),
                    void (*after)(SoGLRenderAction *))
{
    if (!makeCurrent())
        return QImage();
    QOpenGLFramebufferObjectFormat ff;
    // Qt's framebuffer objects have no depth buffer by default; without one, hidden surfaces would
    // be drawn over nearer ones.
    ff.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    QOpenGLFramebufferObject fbo(w, h, ff);
    fbo.bind();
    glViewport(0, 0, w, h);
    glClearColor(background.redF(), background.greenF(), background.blueF(), 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SoGLRenderAction ra(SbViewportRegion(w, h));
    // Every picture uses the same GL context, so they share one cache context id too.
    ra.setCacheContext(fixture().cacheContext);
    ra.setTransparencyType(SoGLRenderAction::BLEND);
    if (before)
        before(&ra);
    ra.apply(root);
    if (after)
        after(&ra);
    glFinish();
    QImage image = fbo.toImage();
    fbo.release();
    return image;
}

SoSeparator *qbgl::withCameraAndLight(SoNode *scene, int w, int h)
{
    SoSeparator *root = new SoSeparator;
    root->ref();
    SoPerspectiveCamera *camera = new SoPerspectiveCamera;
    root->addChild(camera);
    root->addChild(new SoDirectionalLight);
    root->addChild(scene);
    // Runs after the scene is added, because the camera is fitted to what `root` holds. Pass
    // render() the same size, or the aspect ratio will differ.
    camera->viewAll(root, SbViewportRegion(w, h));
    return root;
}

int qbgl::countPixels(const QImage &image, QColor colour, int tolerance)
{
    int n = 0;
    for (int y = 0; y < image.height(); y++)
        for (int x = 0; x < image.width(); x++)
            if (near(image.pixel(x, y), colour, tolerance))
                n++;
    return n;
}

// Uniting with a null rectangle gives the other one, so the first match starts the box. Matches at
// (2,3) and (5,4) give x 2, y 3, width 4, height 2; no match gives a null rectangle.
QRect qbgl::boundsOf(const QImage &image, QColor colour, int tolerance)
{
    QRect r;
    for (int y = 0; y < image.height(); y++)
        for (int x = 0; x < image.width(); x++)
            if (near(image.pixel(x, y), colour, tolerance))
                r = r.united(QRect(x, y, 1, 1));
    return r;
}
