// What the ElevationGrid and face-set editors' scenes share, without the
// widget: the window's viewport and the perspective camera that looks
// through it, the current tool, whether the scene is built, and how the scene
// tells its window that something changed.
#pragma once

#include <Inventor/SbColor.h>
#include <Inventor/SbLinear.h>
#include <Inventor/SbViewportRegion.h>

#include <functional>

class SoBaseColor;
class SoPerspectiveCamera;
class SoSeparator;

class EditorScene {
public:
    // What the scene tells its window.
    enum Event { UndoRedoChanged, UndoRedoDisabled, ColorPicked, CursorChanged, RedrawNeeded };

    EditorScene() = default;
    EditorScene(const EditorScene &) = delete;
    EditorScene &operator=(const EditorScene &) = delete;

    std::function<void(Event)> notify;

    bool built() const { return m_built; }
    void SetViewport(const SbViewportRegion &viewport);
    const SbViewportRegion &viewport() const { return m_viewport; }
    int mode() const { return m_mode; }
    SoPerspectiveCamera *camera() const { return m_camera; }
    float maxCameraDistance() const { return m_maxCameraDistance; }

protected:
    void changed(Event e)
    {
        if (notify)
            notify(e);
    }
    // The light models and the two lights over the left and right shoulder.
    static void addLights(SoSeparator *root);
    // The camera of a reset view: three units in front of the origin.
    void resetCamera();
    // The cursor resource of a paint, eyedropper, model or zoom tool (0 the
    // arrow); `pressed` while a button is held.
    int toolCursor(bool pressed) const;
    // The yellow of a marker not marked.
    static const SbColor kMarker;
    // Every one of `n` markers back to that yellow; without `force`
    // nothing changes while there are more colours than markers.
    static void resetMarkerColours(SoBaseColor *colours, int n, bool force);

    bool m_built = false;
    int m_mode = 0;
    SbViewportRegion m_viewport;
    SoPerspectiveCamera *m_camera = nullptr;
    float m_maxCameraDistance = 0.0f;
};
