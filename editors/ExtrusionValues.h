// The value rules of the Extrusion editor's pages, on the node and without
// widgets: the copy of the ten fields the sheet restores on Cancel, the
// Scale/Rotate page's scale and rotation of one spine point, and the Styles
// page's booleans and crease angle. Texts typed into the edits come in as
// they stand; corrections and messages go back to the page.
#pragma once

#include <Inventor/SbRotation.h>
#include <Inventor/SbVec2f.h>
#include <Inventor/SbVec3f.h>

#include <QString>

#include <vector>

class MwExtrusion;

// The ten fields of a node as they were when the sheet opened.
struct ExtrusionFieldCopy {
    explicit ExtrusionFieldCopy(MwExtrusion *node);
    // Restores all ten fields.
    void restore(MwExtrusion *node) const;
    // Restores only scale and orientation.
    void restoreScaleAndOrientation(MwExtrusion *node) const;

    bool beginCap, endCap, ccw, convex, solid;
    float creaseAngle;
    std::vector<SbVec2f> crossSection, scale;
    std::vector<SbRotation> orientation;
    std::vector<SbVec3f> spine;
    // Which fields held their defaults (restored as such, so not written).
    unsigned defaults = 0;
};

// What a typed text led to: a message to show (empty: none) and the text that
// replaces the edit's (null: the text stays).
struct ExtrusionEditOutcome {
    QString message;
    QString replacement;
    // With Uniform Scale on, the other scale edit's new text.
    QString otherScaleText;
};

class ExtrusionScaleRotate {
public:
    ExtrusionScaleRotate(MwExtrusion *node, const ExtrusionFieldCopy *opened);
    ~ExtrusionScaleRotate();
    ExtrusionScaleRotate(const ExtrusionScaleRotate &) = delete;
    ExtrusionScaleRotate &operator=(const ExtrusionScaleRotate &) = delete;

    // The selected point's scale and angle (degrees) into the page's values;
    // a spine point past a short list takes its last value, and a value for
    // no spine point is left as it is.
    void Load();
    ExtrusionEditOutcome XChanged(const QString &text);
    ExtrusionEditOutcome YChanged(const QString &text);
    ExtrusionEditOutcome RotationChanged(const QString &text);
    void SetUniform(bool on) { uniform = on; }
    bool yEditEnabled() const { return controlsEnabled && !uniform; }
    // The values typed for the previous point go into it, then `index` is
    // selected; a point left without typing keeps its values.
    void SelectSpinePoint(int index, bool enable);
    // Scale and orientation of every point as the sheet found them.
    void Reset();

    void SetScale(float x, float y);
    void SetOrientation(const SbRotation &r);

    int selected = 0;
    bool uniform = false;
    bool controlsEnabled = true;
    bool resetEnabled = false;
    float xScale = 1, yScale = 1, angle = 0;
    // What the preview window's transform shows.
    SbVec3f previewScale{1, 1, 0};
    SbRotation previewRotation;

private:
    ExtrusionEditOutcome scaleChanged(const QString &text, bool isX);
    void commitEdits();
    template <class Field, class Value>
    bool fitToSpine(Field &field, const Value &fallback) const;

    MwExtrusion *m_node;
    const ExtrusionFieldCopy *m_opened;
    bool m_scaleTyped = false;
    bool m_rotationTyped = false;
};

class ExtrusionStyles {
public:
    enum Flag { CounterClockwise, Convex, EndCap, Solid, StartCap };

    explicit ExtrusionStyles(MwExtrusion *node);
    ~ExtrusionStyles();
    ExtrusionStyles(const ExtrusionStyles &) = delete;
    ExtrusionStyles &operator=(const ExtrusionStyles &) = delete;

    void LoadFromNode();
    // All five booleans and the crease angle into the node.
    void StoreToNode();
    // A check box click: the flag as shown, then everything into the node.
    // Convex only shows the node's value and is never changed.
    void SetFlag(Flag flag, bool on);
    // The crease edit's text changed: clamped silently to 0..3.14 (the text
    // to show comes back, null when it stays), then into the node.
    QString CreaseChanged(const QString &text);
    // Only the crease angle returns to its value when the sheet opened.
    void ResetCrease(float opened);

    bool ccw = true, convex = true, endCap = true, solid = true, beginCap = true;
    float creaseAngle = 0;
    bool resetEnabled = false;

private:
    MwExtrusion *m_node;
};
