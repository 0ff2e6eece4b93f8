/*
 * Keeps the OpenGL texture objects of texture nodes and the state their uploads need.
 * MwTextureObjects holds one name per share group and makes it on the first bind. Its release()
 * passes the names to a queue behind a mutex, and flushDeletes() later takes out those of the
 * current group and deletes them.
 */
#include "nodes/MwTextureGL.h"

#include <Inventor/nodes/SoTexture2.h>

#include "nodes/MwDocumentState.h"

#include <Inventor/elements/SoGLCacheContextElement.h>
#include <Inventor/elements/SoGLTextureEnabledElement.h>
#include <Inventor/elements/SoTextureQualityElement.h>
#include <Inventor/misc/SoState.h>

#include <GL/gl.h>

#include <algorithm>
#include <mutex>

std::atomic<bool> MwTextureGL::useTextureObjects{true};

namespace {
std::mutex g_queueLock;
std::vector<std::pair<uint32_t, GLuint>> &deleteQueue()
{
    // The vector is never freed, so nodes destroyed while the program's statics go away still find
    // a live queue.
    static auto *queue = new std::vector<std::pair<uint32_t, GLuint>>;
    return *queue;
}
}  // namespace

void MwTextureGL::checkShareListMode()
{
    if (MwDocumentState::shareListMode.load() == 3)
        useTextureObjects = false;
}

bool MwTextureGL::texturesOff(SoState *state, SoNode *node)
{
    if (SoTextureQualityElement::get(state) > 0.0f)
        return false;
    SoGLTextureEnabledElement::set(state, node, FALSE);
    return true;
}

uint32_t MwTextureGL::contextOf(SoState *state)
{
    return static_cast<uint32_t>(SoGLCacheContextElement::get(state));
}

void MwTextureGL::queueDelete(uint32_t context, unsigned name)
{
    if (!name)
        return;
    std::lock_guard<std::mutex> lock(g_queueLock);
    deleteQueue().emplace_back(context, name);
}

void MwTextureGL::flushDeletes(uint32_t context)
{
    // Names are gathered under the lock but deleted after it is released, so threads that queue
    // names do not wait for OpenGL.
    std::vector<GLuint> names;
    {
        std::lock_guard<std::mutex> lock(g_queueLock);
        auto &queue = deleteQueue();
        if (queue.empty())
            return;
        // Entries of other groups move to the front and stay queued. With (1,5), (2,7), (1,9) and
        // context 1, (2,7) remains while 5 and 9 are deleted.
        auto keep = std::stable_partition(queue.begin(), queue.end(),
                                          [context](const auto &e) { return e.first != context; });
        for (auto it = keep; it != queue.end(); ++it)
            names.push_back(it->second);
        queue.erase(keep, queue.end());
    }
    if (!names.empty())
        glDeleteTextures(static_cast<GLsizei>(names.size()), names.data());
}

int MwTextureGL::roundSide(int side, int largest)
{
    // Halves `largest` until it fits, so `largest` must itself be a power of two. A side of 100
    // goes 256, 128, 64; 300 stays at 256, and 1 comes out as 2.
    int p = largest;
    while (p > 2 && side < p)
        p >>= 1;
    return p;
}

unsigned MwTextureGL::formatOf(int components)
{
    switch (components) {
    case 1: return GL_LUMINANCE;
    case 2: return GL_LUMINANCE_ALPHA;
    case 3: return GL_RGB;
    case 4: return GL_RGBA;
    default: return 0;
    }
}

const unsigned char *MwTextureGL::objectImage(SoTexture2 *texture, SoGLRenderAction *action, SbVec2s &size,
                                              int &components, unsigned &format, unsigned &textureName)
{
    const unsigned char *pixels = texture->image.getValue(size, components);
    format = formatOf(components);
    if (!useTextureObjects || !pixels || size[0] <= 0 || size[1] <= 0 || !format) {
        textureName = 0;
        // The qualified name bypasses virtual dispatch; a subclass whose own GLRender called this
        // function would otherwise recurse.
        texture->SoTexture2::GLRender(action);
        return nullptr;
    }
    return pixels;
}

unsigned MwTextureObjects::find(uint32_t context) const
{
    for (const auto &e : m_names)
        if (e.first == context)
            return e.second;
    return 0;
}

unsigned MwTextureObjects::create(uint32_t context)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    if (name)
        m_names.emplace_back(context, name);
    return name;
}

unsigned MwTextureObjects::bind(uint32_t context, bool &fresh)
{
    GLuint name = find(context);
    // `fresh` tells the caller that the object has no image yet. It is also true when creation
    // fails, so the returned name must be checked first.
    fresh = name == 0;
    if (fresh && (name = create(context)) == 0)
        return 0;
    glBindTexture(GL_TEXTURE_2D, name);
    return name;
}

void MwTextureObjects::release()
{
    // Clearing the list afterwards keeps a second release(), such as the destructor's, from
    // queueing a name twice.
    for (const auto &e : m_names)
        MwTextureGL::queueDelete(e.first, e.second);
    m_names.clear();
}

void MwTextureGL::clampUnlessRepeated(SoTexture2 *texture, bool repeatS, bool repeatT)
{
    if (!repeatS)
        texture->wrapS = SoTexture2::CLAMP;
    if (!repeatT)
        texture->wrapT = SoTexture2::CLAMP;
}

void MwTextureGL::resetPixelTransfer()
{
    // Pixel transfer settings belong to the context and alter texels during an upload, so values
    // left by earlier drawing would change the image.
    glPixelTransferf(GL_RED_SCALE, 1.0f);
    glPixelTransferf(GL_GREEN_SCALE, 1.0f);
    glPixelTransferf(GL_BLUE_SCALE, 1.0f);
    glPixelTransferf(GL_ALPHA_SCALE, 1.0f);
    glPixelTransferf(GL_RED_BIAS, 0.0f);
    glPixelTransferf(GL_GREEN_BIAS, 0.0f);
    glPixelTransferf(GL_BLUE_BIAS, 0.0f);
    glPixelTransferf(GL_ALPHA_BIAS, 0.0f);
}

void MwTextureGL::setNearestWrap(bool repeatS, bool repeatT)
{
    // These parameters are stored in the texture bound at the time, so the node's own object must
    // be bound before the call.
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeatS ? GL_REPEAT : GL_CLAMP);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeatT ? GL_REPEAT : GL_CLAMP);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
}
