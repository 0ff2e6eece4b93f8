/*
 * Turns typed texts and check box clicks into field values of an Extrusion node, and can put
 * earlier values back. ExtrusionFieldCopy snapshots the fields together with their default flags.
 * ExtrusionScaleRotate works on one selected spine point: each change goes into the node at once,
 * is remembered as typed, and is written once more when the selection moves on. ExtrusionStyles
 * keeps its own set of values and writes them as a group, so it has to be reloaded after the node
 * changes elsewhere. Both editing classes hold a reference on the node for their lifetime.
 */
#include "editors/ExtrusionValues.h"

#include "editors/ExtrusionFieldValues.h"
#include "nodes/MwExtrusion.h"
#include "platform/DialogChecks.h"

#include <algorithm>
#include <array>

namespace {

const double kToDegrees = 57.29577951308232;
const double kToRadians = 0.017453292519943295;
const int kTypedChars = 14;   // what the page reads of a scale or rotation edit

SbRotation turnAboutY(float degrees)
{
    return SbRotation(SbVec3f(0, 1, 0), float(degrees * kToRadians));
}

// The five booleans and the crease angle in one go.
void writeStyles(MwExtrusion *node, bool beginCap, bool endCap, bool ccw, bool convex, bool solid,
                 float creaseAngle)
{
    node->beginCap = beginCap;
    node->endCap = endCap;
    node->ccw = ccw;
    node->convex = convex;
    node->solid = solid;
    node->creaseAngle = creaseAngle;
}

// The ten fields in one order, for their default flags: scale and
// orientation are the eighth and ninth.
const int kScaleAndOrientation = (1 << 7) | (1 << 8);
std::array<SoField *, 10> tenFields(MwExtrusion *n)
{
    return {&n->beginCap, &n->endCap,       &n->ccw,   &n->convex,      &n->solid,
            &n->creaseAngle, &n->crossSection, &n->scale, &n->orientation, &n->spine};
}

// Fields of `which` that were defaults become defaults again.
void restoreDefaults(MwExtrusion *node, unsigned defaults, unsigned which)
{
    // Bit i stands for entry i of tenFields. With kScaleAndOrientation, which is 128 + 256 = 384,
    // the loop touches entries 7 and 8 alone, so reordering the array means changing that mask
    // too.
    const std::array<SoField *, 10> fields = tenFields(node);
    for (size_t i = 0; i < fields.size(); i++)
        if (which & (1u << i))
            fields[i]->setDefault((defaults >> i) & 1u);
}

float angleOf(const SbRotation &r)
{
    SbVec3f axis;
    float radians = 0;
    r.getValue(axis, radians);
    return radians;
}

} // namespace

// ---------------------------------------------------------------- field copy

ExtrusionFieldCopy::ExtrusionFieldCopy(MwExtrusion *node)
    : beginCap(node->beginCap.getValue()), endCap(node->endCap.getValue()),
      ccw(node->ccw.getValue()), convex(node->convex.getValue()), solid(node->solid.getValue()),
      creaseAngle(node->creaseAngle.getValue()),
      crossSection(extrusionValuesOf<MwMFVec2f, SbVec2f>(node->crossSection)),
      scale(extrusionValuesOf<MwMFVec2f, SbVec2f>(node->scale)),
      orientation(extrusionValuesOf<MwMFRotation, SbRotation>(node->orientation)),
      spine(extrusionValuesOf<MwMFVec3f, SbVec3f>(node->spine))
{
    // A node where just solid (entry 4) and creaseAngle (entry 5) hold their defaults gives 16 +
    // 32 = 48.
    const std::array<SoField *, 10> fields = tenFields(node);
    for (size_t i = 0; i < fields.size(); i++)
        if (fields[i]->isDefault())
            defaults |= 1u << i;
}

void ExtrusionFieldCopy::restore(MwExtrusion *node) const
{
    writeStyles(node, beginCap, endCap, ccw, convex, solid, creaseAngle);
    setExtrusionValues(node->crossSection, crossSection);
    setExtrusionValues(node->spine, spine);
    restoreScaleAndOrientation(node);
    // The flags come last, because assigning a value to an Inventor field clears its default flag.
    restoreDefaults(node, defaults, ~0u);
}

void ExtrusionFieldCopy::restoreScaleAndOrientation(MwExtrusion *node) const
{
    setExtrusionValues(node->orientation, orientation);
    setExtrusionValues(node->scale, scale);
    restoreDefaults(node, defaults, kScaleAndOrientation);
}

// ---------------------------------------------------------------- scale and rotation

ExtrusionScaleRotate::ExtrusionScaleRotate(MwExtrusion *node, const ExtrusionFieldCopy *opened)
    : m_node(node), m_opened(opened)
{
    m_node->ref();
    Load();
}

ExtrusionScaleRotate::~ExtrusionScaleRotate()
{
    m_node->unref();
}

void ExtrusionScaleRotate::Load()
{
    // A negative selection means no point: the shown values and the typed flags stay as they are.
    if (selected < 0)
        return;
    // A list shorter than the spine repeats its last value along it.
    const int points = m_node->spine.getNum();
    const int orientations = m_node->orientation.getNum(), scales = m_node->scale.getNum();
    // Maps a spine point to the list entry that applies to it, or to -1 for none. With 5 spine
    // points and 2 scales, points 0 and 1 use their own entries, points 2 to 4 use entry 1, and
    // point 5 gives -1.
    auto entry = [points](int count, int at) { return at < count ? at : at < points ? count - 1 : -1; };
    if (orientations > 0 && entry(orientations, selected) >= 0) {
        const SbRotation r = m_node->orientation[entry(orientations, selected)];
        previewRotation = SbRotation(SbVec3f(0, 0, -1), angleOf(r));
        angle = float(angleOf(r) * kToDegrees);
    }
    if (scales > 0 && entry(scales, selected) >= 0) {
        const SbVec2f s = m_node->scale[entry(scales, selected)];
        xScale = s[0];
        yScale = s[1];
        previewScale.setValue(xScale, yScale, 0);
    }
    // Values read from the node do not count as typed, so leaving the point does not write them
    // back.
    m_scaleTyped = m_rotationTyped = false;
}

// The selected point's value is about to be set: a list shorter than the
// spine grows to one value per point, each new one a copy of the last (so
// the other points keep what they showed). FALSE when the selection is no
// spine point.
template <class Field, class Value>
bool ExtrusionScaleRotate::fitToSpine(Field &field, const Value &fallback) const
{
    const int n = m_node->spine.getNum();
    // Point 0 is accepted even with an empty spine; then the list gets at least its first value.
    if (selected < 0 || selected >= std::max(n, 1))
        return false;
    if (field.getNum() == 0)
        field.set1Value(0, fallback);
    // A copy, not a reference, since set1Value may move the field's storage as it grows. With 4
    // spine points, the scales (1,1), (2,2) become (1,1), (2,2), (2,2), (2,2).
    const Value last = field[field.getNum() - 1];
    for (int i = field.getNum(); i < n; i++)
        field.set1Value(i, last);
    return true;
}

void ExtrusionScaleRotate::SetScale(float x, float y)
{
    // The preview follows the values even when the selection is no spine point and the node stays
    // untouched.
    previewScale.setValue(x, y, 0);
    if (!fitToSpine(m_node->scale, SbVec2f(1, 1)))
        return;
    const int c = m_node->scale.getNum();
    // On a closed spine the first and last points coincide, so their scales are kept equal. After
    // fitToSpine the list is at least as long as the spine, so this holds just when both have the
    // same length. With 5 points and point 4 equal to point 0, editing either end writes entries 0
    // and 4. The length test also keeps the spine index in range.
    const bool closed = c > 1 && c - 1 < m_node->spine.getNum() &&
                        m_node->spine[c - 1] == m_node->spine[0];
    if (closed && (selected == 0 || selected == c - 1)) {
        m_node->scale.set1Value(0, SbVec2f(x, y));
        m_node->scale.set1Value(c - 1, SbVec2f(x, y));
    } else {
        m_node->scale.set1Value(selected, SbVec2f(x, y));   // one past the end appends
    }
}

void ExtrusionScaleRotate::SetOrientation(const SbRotation &r)
{
    // Here the preview changes only once the selection is accepted, and the value goes to the
    // selected point alone.
    if (!fitToSpine(m_node->orientation, SbRotation(SbVec3f(0, 0, 1), 0)))
        return;
    previewRotation = SbRotation(SbVec3f(0, 0, -1), angleOf(r));
    m_node->orientation.set1Value(selected, r);
}

ExtrusionEditOutcome ExtrusionScaleRotate::scaleChanged(const QString &text, bool isX)
{
    ExtrusionEditOutcome out;
    resetEnabled = true;
    const double v = textToDouble(text, kTypedChars);
    if (v < 0) {
        out.message = QStringLiteral("Please enter a value greater than zero");
        out.replacement = FloatToText(0, 2);
    } else if (v > 100) {
        out.message = QStringLiteral("Please enter a value less than 100");
        out.replacement = FloatToText(100, 2);
    }
    // A corrected text is parsed again, so the node gets the same number the edit will show.
    // Typing 150 yields a message, the text for 100, and a scale of 100.
    const float typed = float(textToDouble(out.replacement.isNull() ? text : out.replacement,
                                           kTypedChars));
    if (isX) {
        xScale = typed;
        if (uniform)
            yScale = xScale;
    } else {
        // With uniform scaling the Y text is ignored and X decides. If X is 2, typing 3 into X
        // stores (3, 3), while typing 3 into Y leaves (2, 2).
        yScale = uniform ? xScale : typed;
    }
    SetScale(xScale, yScale);
    m_scaleTyped = true;
    if (isX && uniform)
        out.otherScaleText = FloatToText(yScale, 2);
    return out;
}

ExtrusionEditOutcome ExtrusionScaleRotate::XChanged(const QString &text)
{
    return scaleChanged(text, true);
}

ExtrusionEditOutcome ExtrusionScaleRotate::YChanged(const QString &text)
{
    return scaleChanged(text, false);
}

ExtrusionEditOutcome ExtrusionScaleRotate::RotationChanged(const QString &text)
{
    ExtrusionEditOutcome out;
    resetEnabled = true;
    const double v = textToDouble(text, kTypedChars);
    if (v > 180 || v < -180) {
        out.message = QStringLiteral("Please Enter a value between -180.0 and 180.0");
        // An angle of 200 becomes 180 and one of -200 becomes -180; the limits themselves pass
        // unchanged.
        out.replacement = FloatToText(v > 180 ? 180.0f : -180.0f, 2);
    }
    angle = float(textToDouble(out.replacement.isNull() ? text : out.replacement, kTypedChars));
    SetOrientation(turnAboutY(angle));
    m_rotationTyped = true;
    return out;
}

void ExtrusionScaleRotate::commitEdits()
{
    if (selected < 0)
        return;
    // Only what was typed goes back: an orientation about another axis is not
    // turned into one about y by merely passing over the point.
    if (m_rotationTyped && angle >= -360 && angle <= 360)
        SetOrientation(turnAboutY(angle));
    // Values outside the range are dropped here, not clamped.
    if (m_scaleTyped && xScale >= 0 && xScale <= 100 && yScale >= 0 && yScale <= 100)
        SetScale(xScale, yScale);
}

void ExtrusionScaleRotate::SelectSpinePoint(int index, bool enable)
{
    // Must run before selected changes, because SetScale and SetOrientation write to the selected
    // point; otherwise the previous point's typed values would land on the new one.
    commitEdits();
    selected = index;
    controlsEnabled = enable;
    if (enable)
        Load();
    else
        selected = 0;
    // Needed besides the clearing in Load, which is skipped when the controls are disabled or the
    // index is negative.
    m_scaleTyped = m_rotationTyped = false;
}

void ExtrusionScaleRotate::Reset()
{
    if (m_opened)
        m_opened->restoreScaleAndOrientation(m_node);
    resetEnabled = false;
    // Reloading also clears the typed flags of the selected point, so moving on does not write the
    // discarded values back.
    Load();
}

// ---------------------------------------------------------------- styles

ExtrusionStyles::ExtrusionStyles(MwExtrusion *node) : m_node(node)
{
    m_node->ref();
    LoadFromNode();
}

ExtrusionStyles::~ExtrusionStyles()
{
    m_node->unref();
}

void ExtrusionStyles::LoadFromNode()
{
    ccw = m_node->ccw.getValue();
    convex = m_node->convex.getValue();
    endCap = m_node->endCap.getValue();
    solid = m_node->solid.getValue();
    beginCap = m_node->beginCap.getValue();
    creaseAngle = m_node->creaseAngle.getValue();
}

void ExtrusionStyles::StoreToNode()
{
    writeStyles(m_node, beginCap, endCap, ccw, convex, solid, creaseAngle);
}

void ExtrusionStyles::SetFlag(Flag flag, bool on)
{
    switch (flag) {
    case CounterClockwise: ccw = on; break;
    case Convex: break;   // shown, never changed
    case EndCap: endCap = on; break;
    case Solid: solid = on; break;
    case StartCap: beginCap = on; break;
    }
    // Writes all six values, even after a Convex click. A field changed elsewhere since the last
    // LoadFromNode is overwritten with the value held here.
    StoreToNode();
}

QString ExtrusionStyles::CreaseChanged(const QString &text)
{
    resetEnabled = true;
    QString shown;
    const double v = textToDouble(text);
    if (v < 0)
        shown = QStringLiteral("0.0");
    else if (v > 3.141)
        shown = QStringLiteral("3.14");
    creaseAngle = float(textToDouble(shown.isNull() ? text : shown));
    // Unlike SetFlag, this writes the one field and leaves the booleans in the node alone.
    m_node->creaseAngle = creaseAngle;
    return shown;
}

void ExtrusionStyles::ResetCrease(float opened)
{
    creaseAngle = opened;
    // The node has to receive the angle before LoadFromNode, which would otherwise read the old
    // one back. That reload also refreshes the booleans from the node.
    m_node->creaseAngle = opened;
    resetEnabled = false;
    LoadFromNode();
}
