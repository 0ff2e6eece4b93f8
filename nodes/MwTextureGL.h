// OpenGL state shared by the texture nodes (image, pixel and movie textures):
// the switch for texture objects, texture-object names per share group, and
// the deletions that wait for a draw with a context current.
//
// Texture names come from glGenTextures in the drawing context, so they never
// collide with the scene library's own textures. Nodes may lose their texture
// objects outside a draw (an image change, a destructor on another thread):
// the names are then queued and deleted at the next draw in their share group.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

class SbVec2s;
class SoGLRenderAction;
class SoNode;
class SoState;
class SoTexture2;

class MwTextureGL {
public:
    // FALSE once texture objects are switched off; the nodes then upload
    // their image on every draw (or draw through the library).
    static std::atomic<bool> useTextureObjects;

    // Called by every texture node's constructor: a display-list sharing
    // mode of 3 switches texture objects off for the rest of the run.
    static void checkShareListMode();
    // After reading: a texture that does not repeat clamps in that direction.
    static void clampUnlessRepeated(SoTexture2 *texture, bool repeatS, bool repeatT);

    // TRUE when the draw asks for no textures (texture quality 0, as the
    // viewer's no-texture styles set it); texturing is then switched off for
    // what follows and the node draws nothing.
    static bool texturesOff(SoState *state, SoNode *node);

    // The share group (the library's cache context) of the draw in `state`.
    static uint32_t contextOf(SoState *state);

    // Queues a texture object for deletion; safe on any thread, no GL call.
    static void queueDelete(uint32_t context, unsigned name);
    // Deletes the queued texture objects of `context`; needs that context
    // current. Texture nodes call it at the start of their draw.
    static void flushDeletes(uint32_t context);

    // A side of an uploaded image: rounded down to a power of two in
    // 2 … `largest` (256 for the world's textures).
    static int roundSide(int side, int largest = 256);
    // The pixel format of an image with `components` (1 to 4), else 0.
    static unsigned formatOf(int components);
    // The image `texture` uploads into its texture object, with its size,
    // components and pixel format; nullptr when texture objects are off or
    // the image is empty or of no format, the library then having drawn it
    // and `textureName` being 0.
    static const unsigned char *objectImage(SoTexture2 *texture, SoGLRenderAction *action, SbVec2s &size,
                                            int &components, unsigned &format, unsigned &textureName);

    // Pixel transfer as an upload wants it: every scale 1, every bias 0.
    static void resetPixelTransfer();
    // The bound texture repeats or clamps in each direction and filters
    // to the nearest texel.
    static void setNearestWrap(bool repeatS, bool repeatT);
};

// The texture objects of one node: one per share group it was drawn in.
class MwTextureObjects {
public:
    MwTextureObjects() = default;
    MwTextureObjects(const MwTextureObjects &) = delete;
    MwTextureObjects &operator=(const MwTextureObjects &) = delete;
    ~MwTextureObjects() { release(); }

    // The name made for `context`, 0 when there is none.
    unsigned find(uint32_t context) const;
    // Makes a new name in `context` (which must be current).
    unsigned create(uint32_t context);
    // Binds the name of `context` as the 2-D texture, made first when there
    // is none (`fresh` then); 0, with nothing bound, when none can be made.
    unsigned bind(uint32_t context, bool &fresh);
    // Queues every object for deletion at the next draw; no GL call.
    void release();

private:
    std::vector<std::pair<uint32_t, unsigned>> m_names;
};
