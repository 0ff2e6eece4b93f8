/*
 * Edits the fields of VRML nodes from their rows in the object tree. An Edit method reads the
 * current value into a FieldEditRequest with its limits, runs the dialog, and then either flags
 * the world as modified or puts the old value back. A row stands for a whole field or for one
 * element of a multi-value field, told apart by IsElement. The node-valued rows at the end change
 * two things in step, the scene graph field and the row's child items, and then refresh the
 * instances of an enclosing PROTO. Their order of steps matters, because removing a node or an
 * item can destroy it.
 */
#include "tree/FieldItems.h"

#include <Inventor/SbTime.h>
#include <Inventor/fields/SoMFColor.h>
#include <Inventor/fields/SoMFFloat.h>
#include <Inventor/fields/SoMFInt32.h>
#include <Inventor/fields/SoMFNode.h>
#include <Inventor/fields/SoMFRotation.h>
#include <Inventor/fields/SoMFString.h>
#include <Inventor/fields/SoMFVec2f.h>
#include <Inventor/fields/SoMFVec3f.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFColor.h>
#include <Inventor/fields/SoSFFloat.h>
#include <Inventor/fields/SoSFInt32.h>
#include <Inventor/fields/SoSFNode.h>
#include <Inventor/fields/SoSFRotation.h>
#include <Inventor/fields/SoSFString.h>
#include <Inventor/fields/SoSFTime.h>
#include <Inventor/fields/SoSFVec2f.h>
#include <Inventor/fields/SoSFVec3f.h>
#include <Inventor/nodes/SoGroup.h>

#include "core/MwProto.h"
#include "core/MwProtoInstance.h"
#include "core/MwRuntime.h"
#include "nodes/MwAppearance.h"
#include "nodes/MwShape.h"
#include "dialogs/FieldEditors.h"
#include "tree/TreeHost.h"
#include "tree/TreeView.h"

namespace {

// A float field set to pi compares equal to this bound. The double value of pi is slightly smaller
// and would leave such a field just outside its own range.
constexpr double kPi = 3.1415927f;   // the single-precision value

// Matches derived types as well, since isOfType follows inheritance. A null node and a name that
// no type is registered for both give false, so callers need no check of their own.
bool nodeIs(const SoNode *node, const char *vrmlName)
{
    if (!node)
        return false;
    const SoType t = MwRuntime::typeFromVrmlName(vrmlName);
    return !t.isBad() && node->isOfType(t);
}

// The VRML type name of a node, for messages.
QString typeNameOf(const SoNode *node)
{
    if (!node)
        return QString();
    const char *name = MwRuntime::vrmlNameOf(node->getTypeId());
    return QString::fromUtf8(name ? name : node->getTypeId().getName().getString());
}

bool isAny(const QString &name, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        if (name == QLatin1String(n))
            return true;
    return false;
}

// The whole field in Inventor's text form, all values of a multi-value field included. Together
// with setFieldText it lets a field of any type be kept and put back without knowing that type.
QString fieldText(SoField *f)
{
    SbString s;
    f->get(s);
    return QString::fromUtf8(s.getString());
}

void setFieldText(SoField *f, const QString &text) { f->set(text.toUtf8().constData()); }

}  // namespace

// Picks the limits for the number dialog by owner first and field name second. A SpotLight's
// cutOffAngle gets 0 to pi/2, about 1.571, while a field of an owner not named here gets 0 to
// 1000000000. Where the owner is known but the field name is not, a default-built FloatRange is
// returned.
FloatRange SFFloatRange(SoNode *owner, const QString &f, bool element, bool elementOfMFFloat)
{
    auto range = [](double lo, double hi) { return FloatRange{lo, hi, false}; };
    const FloatRange dialogDefault;
    const FloatRange wide = range(0, 1000000000.0);
    // For an element only the owner counts and the field name is not looked at. Material elements
    // stay within 0 to 1, and ElevationGrid elements may be negative because heights can lie below
    // zero.
    if (element) {
        if (!elementOfMFFloat)
            return wide;
        if (nodeIs(owner, "Background"))
            return wide;
        if (nodeIs(owner, "Material"))
            return range(0, 1);
        if (nodeIs(owner, "ElevationGrid"))
            return range(-1000000000.0, 1000000000.0);
        return wide;
    }
    if (nodeIs(owner, "AudioClip"))
        return range(0.01, 1000);
    if (nodeIs(owner, "CylinderSensor")) {
        if (isAny(f, {"diskAngle", "maxAngle", "minAngle"}))
            return range(-kPi, kPi);
        if (f == QLatin1String("offset"))
            return range(-1000000000.0, 1000000000.0);
        return dialogDefault;
    }
    if (nodeIs(owner, "DirectionalLight"))
        return range(0, 1);
    if (nodeIs(owner, "ElevationGrid")) {
        if (f == QLatin1String("creaseAngle"))
            return range(0, 2 * kPi);
        if (isAny(f, {"xSpacing", "zSpacing"}))
            return range(0, 1000000000.0);
        return dialogDefault;
    }
    // The name needs no test here: creaseAngle is the one SFFloat field that VRML gives these two
    // nodes.
    if (nodeIs(owner, "Extrusion") || nodeIs(owner, "IndexedFaceSet"))
        return range(0, 2 * kPi);
    if (nodeIs(owner, "Material"))
        return range(0, 1);
    if (nodeIs(owner, "MovieTexture"))
        return range(0, 1000);
    if (nodeIs(owner, "PointLight")) {
        if (f == QLatin1String("intensity"))
            return range(0, 1);
        if (f == QLatin1String("radius"))
            return range(0, 1000000000.0);
        return dialogDefault;
    }
    if (nodeIs(owner, "Sound")) {
        if (isAny(f, {"intensity", "priority"}))
            return range(0, 1);
        if (isAny(f, {"maxBack", "maxFront", "minBack", "minFront"}))
            return range(0, 1000000000.0);
        return dialogDefault;
    }
    if (nodeIs(owner, "SpotLight")) {
        if (isAny(f, {"ambientIntensity", "intensity"}))
            return range(0, 1);
        if (isAny(f, {"beamWidth", "cutOffAngle"}))
            return range(0, kPi / 2);
        if (f == QLatin1String("radius"))
            return range(0, 1000000000.0);
        return dialogDefault;
    }
    if (nodeIs(owner, "TextureTransform"))
        return range(-kPi, kPi);
    if (nodeIs(owner, "Viewpoint"))
        return range(0, kPi);
    return wide;
}

// --- FieldItem ------------------------------------------------------------------------------

FieldItem::FieldItem(SoNode *owner, const QString &name, int code, bool isLeaf)
{
    // The node kept here is the one that has the field, not a node the field may hold. OwnerIs and
    // the owner passed to the dialogs therefore ask about the field's owner.
    sharesNode = true;
    node = owner;
    fieldName = name;
    label = name;
    typeCode = code;
    leaf = isLeaf;
}

bool FieldItem::OwnerIs(const char *vrmlName) const { return nodeIs(node, vrmlName); }

// Does nothing for an item that is not in a view, or whose view has no host, so items can be
// changed before they are shown.
void FieldItem::MarkModified()
{
    if (treeView && treeView->host())
        treeView->host()->SetModifiedFlag();
}

// True means OK and false means Cancel. The dialog gets the field itself and may write to it while
// open, which is why callers take the old value before this call.
static bool runDialog(FieldEditRequest &r) { return FieldEditors::get().Run(r); }

// For an element this is the whole multi-value field, so whoever uses the result needs
// elementIndex as well to reach the one value.
SoField *ElementFieldItem::EditedField() const
{
    if (IsElement())
        return elementField;
    return GetField();
}

// Text of just the one element, or of the whole field for a row that is not an element.
// restoreValue makes the same distinction, so the two must be changed together.
QString ElementFieldItem::savedValue() const
{
    SoField *f = EditedField();
    if (!f)
        return QString();
    if (IsElement()) {
        SbString s;
        elementField->get1(elementIndex, s);
        return QString::fromUtf8(s.getString());
    }
    return fieldText(f);
}

void ElementFieldItem::restoreValue(const QString &text)
{
    if (IsElement()) {
        // The field may have become shorter since the value was saved. An element that is gone is
        // left alone instead of being written past the end.
        if (elementIndex < elementField->getNum())
            elementField->set1(elementIndex, text.toUtf8().constData());
        return;
    }
    if (SoField *f = GetField())
        setFieldText(f, text);
}

// Fills in what the element types share; the caller adds title, values and limits. An elementIndex
// of -1 tells the dialog that the field is edited as a whole.
FieldEditRequest ElementFieldItem::request(FieldEditRequest::Kind kind, SoField *f) const
{
    FieldEditRequest r;
    r.kind = kind;
    r.owner = node;
    r.field = f;
    r.elementIndex = IsElement() ? elementIndex : -1;
    return r;
}

// The old value must be taken before the dialog opens. Kept as text, it serves every value type,
// so the derived items do not need a Cancel path each. OK and Cancel both return 0.
short ElementFieldItem::runRestoring(FieldEditRequest &r)
{
    const QString old = savedValue();
    if (runDialog(r))
        MarkModified();
    else
        restoreValue(old);
    return 0;
}

// Hands the field to the host for animation. With useElement set, an element's row passes the
// multi-value field that contains it, without the index; otherwise the field is looked up by name.
// A hidden row or a missing field gives 1.
short ElementFieldItem::keyFrame(bool showEditor, bool useElement)
{
    if (!visible)
        return 1;
    SoField *f = useElement && IsElement() ? elementField : GetField();
    if (!f)
        return 1;
    if (treeView && treeView->host())
        treeView->host()->AnimateField(f, showEditor);
    return 0;
}

// --- single values --------------------------------------------------------------------------

SFBoolItem::SFBoolItem(SoNode *owner, const QString &name) : FieldItem(owner, name, TypeSFBool) {}

// The choice is not copied from the request after OK: what the dialog left in the field stands.
// Only Cancel writes here, with the value read before the dialog ran.
short SFBoolItem::Edit()
{
    if (!visible)
        return 1;
    SoField *f = GetField();
    if (!f || !f->isOfType(SoSFBool::getClassTypeId()))
        return 0;
    auto *b = static_cast<SoSFBool *>(f);
    const SbBool old = b->getValue();
    FieldEditRequest r;
    r.kind = FieldEditRequest::Boolean;
    r.owner = node;
    r.field = f;
    r.choice = old ? 1 : 0;
    if (runDialog(r)) {
        // In VRML set_bind is the event that binds a Viewpoint, Background, Fog or NavigationInfo,
        // so OK on such a field also asks the host to bind the owner.
        if (fieldName.contains(QLatin1String("set_bind")) && treeView && treeView->host())
            treeView->host()->BindNode(node);
        MarkModified();
    } else {
        b->setValue(old);
    }
    return 0;
}

SFColorItem::SFColorItem(SoNode *owner, const QString &name) : ElementFieldItem(owner, name, TypeSFColor) {}

// Handles both colour field types by hand instead of through runRestoring, because the item may
// sit on an MFColor without being marked as an element. The old colour is kept as an SbColor and
// goes back without a detour through text.
short SFColorItem::Edit()
{
    if (!visible)
        return 1;
    SoField *f = IsElement() ? elementField : GetField();
    if (!f)
        return 1;
    FieldEditRequest r;
    r.kind = FieldEditRequest::Color;
    r.title = QStringLiteral("Edit Color");
    r.owner = node;
    r.field = f;
    SbColor old(0, 0, 0);
    if (f->isOfType(SoMFColor::getClassTypeId())) {
        auto *mf = static_cast<SoMFColor *>(f);
        // Without an element the first colour is edited. The check below then also refuses an
        // empty field, as 0 >= 0, before the index is used to read from it.
        r.elementIndex = IsElement() ? elementIndex : 0;
        if (r.elementIndex >= mf->getNum())
            return 1;
        old = (*mf)[r.elementIndex];
    } else if (f->isOfType(SoSFColor::getClassTypeId())) {
        old = static_cast<SoSFColor *>(f)->getValue();
    } else {
        return 1;
    }
    old.getValue(r.values[0], r.values[1], r.values[2]);
    if (runDialog(r)) {
        MarkModified();
    } else if (f->isOfType(SoMFColor::getClassTypeId())) {
        static_cast<SoMFColor *>(f)->set1Value(r.elementIndex, old);
    } else {
        static_cast<SoSFColor *>(f)->setValue(old);
    }
    return 0;
}

// Looks the field up once and passes it on, so that the other constructor can tell a multi-value
// field from a single one.
SFFloatItem::SFFloatItem(SoNode *owner, const QString &name) : SFFloatItem(owner, name, FieldOf(owner, name)) {}

SFFloatItem::SFFloatItem(SoNode *owner, const QString &name, SoField *field)
    : ElementFieldItem(owner, name, TypeSFFloat)
{
    // A row made on an MFFloat starts out as its element 0; MFFloatItem::AddFieldItems sets the
    // real index afterwards. With a null or single-value field the row keeps addressing the field
    // by name.
    if (field)
        if (field->isOfType(SoMFFloat::getClassTypeId())) {
            elementField = static_cast<SoMField *>(field);
            elementIndex = 0;
        }
}

short SFFloatItem::Edit()
{
    if (!visible)
        return 1;
    SoField *f = EditedField();
    float value = 0;
    if (!f || !readValue<SoSFFloat, SoMFFloat>(f, value))
        return 1;
    FieldEditRequest r = request(FieldEditRequest::Number, f);
    r.title = QStringLiteral("Edit SFFloat");
    r.numberMode = FieldEditRequest::FloatMode;
    r.value = value;
    // The last argument separates elements of an MFFloat from elements of other fields. An
    // ElevationGrid height thus gets -1000000000 to 1000000000, while an element of a non-float
    // field would get the range starting at 0.
    const FloatRange range = SFFloatRange(node, fieldName, IsElement(), f->isOfType(SoMFFloat::getClassTypeId()));
    r.step = 0.1;
    r.decimals = 2;
    r.min = range.min;
    r.max = range.max;
    return runRestoring(r);
}

SFImageItem::SFImageItem(SoNode *owner, const QString &name) : FieldItem(owner, name, TypeSFImage) {}

SFInt32Item::SFInt32Item(SoNode *owner, const QString &name) : ElementFieldItem(owner, name, TypeSFInt32) {}

short SFInt32Item::Edit()
{
    if (!visible)
        return 1;
    SoField *f = EditedField();
    if (!f)
        return 1;
    FieldEditRequest r = request(FieldEditRequest::Number, f);
    r.title = QStringLiteral("Edit SFInt32");
    r.numberMode = FieldEditRequest::IntegerMode;
    int32_t value = 0;
    if (readValue<SoSFInt32, SoMFInt32>(f, value)) {
        r.value = value;
        // A grid needs at least 2 points along a side to have a surface, hence the lower limit for
        // ElevationGrid. A Switch goes down to -3, which is Inventor's value for showing all
        // children. Other owners keep the limits a new request starts with.
        if (IsElement())
            r.step = 1, r.decimals = 0, r.min = 0, r.max = 1000000000.0;
        else if (OwnerIs("ElevationGrid"))
            r.step = 1, r.decimals = 0, r.min = 2, r.max = 1000000000.0;
        else if (OwnerIs("Switch"))
            r.step = 1, r.decimals = 0, r.min = -3, r.max = 1000000000.0;
    } else if (IsElement() && elementIndex < elementField->getNum()) {
        // An element of a field of another type.
        SbString text;
        elementField->get1(elementIndex, text);
        r.value = QString::fromUtf8(text.getString()).toDouble();
        r.step = 0.1, r.decimals = 2, r.min = 0, r.max = 1000000000.0;
    } else {
        return 1;
    }
    runRestoring(r);
    return 1;
}

SFRotationItem::SFRotationItem(SoNode *owner, const QString &name)
    : ElementFieldItem(owner, name, TypeSFRotation) {}

short SFRotationItem::Edit()
{
    if (!visible)
        return 1;
    SoField *f = EditedField();
    SbRotation rot;
    if (!f || !readValue<SoSFRotation, SoMFRotation>(f, rot))
        return 1;
    FieldEditRequest r = request(FieldEditRequest::Rotation, f);
    SbVec3f axis;
    float angle = 0;
    // SbRotation stores a quaternion, so the axis comes back with length 1: a field written as 0 0
    // 2 1.57 is shown as 0 0 1 1.57. The angle is in radians and takes the fourth place.
    rot.getValue(axis, angle);
    r.values[0] = axis[0], r.values[1] = axis[1], r.values[2] = axis[2], r.values[3] = angle;
    return runRestoring(r);
}

SFTimeItem::SFTimeItem(SoNode *owner, const QString &name) : FieldItem(owner, name, TypeSFTime) {}

// Time rows have no elements and derive from FieldItem directly, so the request is built here and
// the Cancel path works on the typed value instead of on text.
short SFTimeItem::Edit()
{
    if (!visible)
        return 1;
    SoField *f = GetField();
    if (!f || !f->isOfType(SoSFTime::getClassTypeId()))
        return 1;
    auto *t = static_cast<SoSFTime *>(f);
    // The old time is kept as it was: putting back the shown number would
    // round it to single precision.
    const SbTime old = t->getValue();
    FieldEditRequest r;
    r.kind = FieldEditRequest::Number;
    r.title = QStringLiteral("Edit SFTime");
    r.numberMode = FieldEditRequest::TimeMode;
    r.owner = node;
    r.field = f;
    r.value = old.getValue();
    r.step = 0.1, r.decimals = 2, r.min = -1, r.max = 1000000000.0;
    // A TimeSensor's cycle must last: VRML wants a cycleInterval above 0.
    if (OwnerIs("TimeSensor") && fieldName == QLatin1String("cycleInterval"))
        r.min = 0.01;
    if (runDialog(r))
        MarkModified();
    else
        t->setValue(old);
    return 0;
}

SFVec2fItem::SFVec2fItem(SoNode *owner, const QString &name) : ElementFieldItem(owner, name, TypeSFVec2f) {}

short SFVec2fItem::Edit()
{
    if (!visible)
        return 1;
    SoField *f = EditedField();
    SbVec2f v;
    if (!f || !readValue<SoSFVec2f, SoMFVec2f>(f, v))
        return 1;
    FieldEditRequest r = request(FieldEditRequest::Vec2f, f);
    r.values[0] = v[0], r.values[1] = v[1];
    // Lower and upper limit alternate, axis by axis, and come from the item's own members, so
    // whoever creates the row can narrow them.
    r.limits[0] = xMin, r.limits[1] = xMax, r.limits[2] = yMin, r.limits[3] = yMax;
    return runRestoring(r);
}

SFVec3fItem::SFVec3fItem(SoNode *owner, const QString &name) : ElementFieldItem(owner, name, TypeSFVec3f) {}

short SFVec3fItem::Edit()
{
    if (!visible)
        return 1;
    SoField *f = EditedField();
    SbVec3f v;
    if (!f || !readValue<SoSFVec3f, SoMFVec3f>(f, v))
        return 0;
    FieldEditRequest r = request(FieldEditRequest::Vec3f, f);
    r.values[0] = v[0], r.values[1] = v[1], r.values[2] = v[2];
    // A local copy, so that the special case below does not change the item's own limits. Places
    // 0, 2 and 4 are the lower limits of x, y and z; the upper ones stay as they are.
    float limits[6] = {xMin, xMax, yMin, yMax, zMin, zMax};
    // VRML wants every side of a Box longer than 0.
    if (OwnerIs("Box") && fieldName == QLatin1String("size"))
        limits[0] = limits[2] = limits[4] = 0.001f;
    std::copy(limits, limits + 6, r.limits);
    return runRestoring(r);
}

namespace {

// The position in this table is the number exchanged with the dialog in r.choice, so reordering
// the names would change what a choice means.
const char *const kNavTypes[] = {"EXAMINE", "FLY", "NONE", "WALK"};

// The file filter of a url field by its owner ("Name|patterns|...||").
QString urlFilter(SoNode *owner)
{
    if (nodeIs(owner, "Anchor") || nodeIs(owner, "Inline"))
        return QStringLiteral("WRL Files (*.wrl)|*.wrl|HTML Files (*.htm;*.html)|*.htm;*.html||");
    if (nodeIs(owner, "Background") || nodeIs(owner, "ImageTexture"))
        return QStringLiteral("All Image Files (*.jpg;*.gif)|*.jpg;*.gif|JPEG Files (*.jpg)|*.jpg|GIF Files (*.gif)|*.gif||");
    if (nodeIs(owner, "AudioClip"))
        return QStringLiteral("All Audio Files (*.wav;*.mid;*.midi)|*.wav;*.mid;*.midi|WAVE Files (*.wav)|*.wav|"
                              "MIDI Files (*.mid;*.midi)|*.mid;*.midi||");
    if (nodeIs(owner, "Script"))
        return QStringLiteral("All Script Files (*.vs *.js)|*.vs;*.js|VRML Script Files (*.vs)|*.vs|"
                              "JavaScript Files (*.js)|*.js||");
    if (nodeIs(owner, "MovieTexture"))
        return QStringLiteral("All Movie Files (*.avi;*.mpg)|*.avi;*.mpg|AVI Files (*.avi)|*.avi|MPEG Files (*.mpg)|*.mpg||");
    // Owners without a list of their own get a null string as the filter.
    return QString();
}

}  // namespace

SFStringItem::SFStringItem(SoNode *owner, const QString &name) : ElementFieldItem(owner, name, TypeSFString) {}

// Works in two halves. A row for an element of an MFString picks its dialog by what the strings
// mean: navigation type, plain text or URL. Any other row must be on an SFString, where the owner
// and field name decide between fixed choices and free text.
short SFStringItem::Edit()
{
    if (!visible)
        return 1;
    if (IsElement() && elementField->isOfType(SoMFString::getClassTypeId())
        && elementIndex < elementField->getNum()) {
        auto *mf = static_cast<SoMFString *>(elementField);
        const QString value = QString::fromUtf8((*mf)[elementIndex].getString());
        // The parent's field name is asked because an element row made by
        // MFStringItem::AddFieldItems carries the string itself as its fieldName. Background
        // counts as a whole, since all its string lists are URLs in VRML.
        const bool urlLike = (parent && parent->fieldName == QLatin1String("url")) || OwnerIs("Background");
        FieldEditRequest r;
        r.owner = node;
        r.field = mf;
        r.elementIndex = elementIndex;
        // The row displays the string, so its text in the control has to follow a change. A row
        // not yet put into the control has no handle and is skipped.
        auto show = [this](const QString &text) {
            if (treeView && treeView->control() && treeHandle)
                treeView->control()->SetItemText(treeHandle, text);
        };
        if (!urlLike && OwnerIs("NavigationInfo")) {
            r.kind = FieldEditRequest::NavType;
            const QString upper = value.toUpper();
            // A value outside the table leaves choice 0. A field holding "ANY" therefore opens
            // with EXAMINE selected, and OK then writes EXAMINE.
            r.choice = 0;
            for (int i = 0; i < 4; i++)
                if (upper == QLatin1String(kNavTypes[i]))
                    r.choice = i;
            // The choice is checked again because it comes back from the dialog and is used as an
            // index into a table of 4 names.
            if (runDialog(r) && r.choice >= 0 && r.choice < 4) {
                mf->set1Value(elementIndex, kNavTypes[r.choice]);
                show(QLatin1String(kNavTypes[r.choice]));
                MarkModified();
            }
        } else if (!urlLike) {
            r.kind = FieldEditRequest::String;
            r.text = value;
            if (runDialog(r)) {
                mf->set1Value(elementIndex, r.text.toUtf8().constData());
                show(r.text);
                MarkModified();
            } else {
                // The plain text branch writes the old string back on Cancel; the navigation and
                // URL branches write to the field only after OK.
                mf->set1Value(elementIndex, value.toUtf8().constData());
            }
        } else {
            r.kind = FieldEditRequest::Url;
            r.text = value;
            r.filter = urlFilter(node);
            if (runDialog(r)) {
                mf->set1Value(elementIndex, r.text.toUtf8().constData());
                show(r.text);
                MarkModified();
            }
        }
        return 0;
    }
    SoField *f = GetField();
    if (!f || !f->isOfType(SoSFString::getClassTypeId()))
        return 1;
    auto *s = static_cast<SoSFString *>(f);
    const SbString old = s->getValue();
    const QString value = QString::fromUtf8(old.getString());
    FieldEditRequest r;
    r.owner = node;
    r.field = f;
    if (OwnerIs("Fog")) {
        r.kind = FieldEditRequest::FogType;
        // The comparison ignores case, and whatever is not LINEAR counts as choice 0.
        r.choice = value.toUpper() == QLatin1String("LINEAR") ? 1 : 0;
    } else if (OwnerIs("FontStyle")) {
        if (fieldName == QLatin1String("family")) {
            r.kind = FieldEditRequest::FontFamily;
            const QStringList names{"SANS", "SERIF", "TYPEWRITER"};
            // An unknown name gives -1 from indexOf, which max turns into 0, so "Arial" would open
            // with SANS selected. "serif" is raised to upper case first and gives 1.
            r.choice = std::max(0, int(names.indexOf(value.toUpper())));
        } else if (fieldName == QLatin1String("style")) {
            r.kind = FieldEditRequest::TextStyle;
            const QStringList names{"BOLD", "BOLDITALIC", "ITALIC", "PLAIN"};
            r.choice = std::max(0, int(names.indexOf(value.toUpper())));
        } else {
            // Other string fields of a FontStyle, such as language, have no dialog, and their
            // value stays as it is.
            return 0;
        }
    } else {
        r.kind = FieldEditRequest::String;
        r.text = value;
    }
    if (runDialog(r)) {
        // Only free text is copied from the request. For the choice dialogs, what they left in the
        // field is kept.
        if (r.kind == FieldEditRequest::String)
            s->setValue(r.text.toUtf8().constData());
        MarkModified();
    } else {
        s->setValue(old);
    }
    return 0;
}

// --- multiple values ------------------------------------------------------------------------

MFValueItem::MFValueItem(SoNode *owner, const QString &name, int code, int elemCode)
    : FieldItem(owner, name, code), elementCode(elemCode) {}

// Keeps the whole field as text, so Cancel restores the number of values along with the values.
// After OK the afterEdit hook lets a derived class bring its child rows up to date; after Cancel
// it is not called, as the old content is back.
short MFValueItem::Edit()
{
    if (!visible)
        return 1;
    SoField *f = GetField();
    if (!f)
        return 1;
    const QString old = fieldText(f);
    FieldEditRequest r;
    r.kind = FieldEditRequest::MFField;
    r.owner = node;
    r.field = f;
    if (runDialog(r)) {
        MarkModified();
        afterEdit();
    } else {
        setFieldText(f, old);
    }
    return 0;
}

// Only rows of the element type belong under this field. Null or a row of another type is dropped
// without a message and is not attached anywhere.
void MFValueItem::AddChildItem(TreeItem *item)
{
    if (item && item->IsType(elementCode))
        AddChild(item);
}

void MFValueItem::InsertChildItem(TreeItem *item, int index)
{
    if (item && item->IsType(elementCode))
        InsertChild(item, index);
}

// Unlike the base version, a row of another type is not dropped but passed on to NodeItem.
void MFVec2fItem::AddChildItem(TreeItem *item)
{
    if (item && item->IsType(elementCode))
        AddChild(item);
    else
        NodeItem::AddChildItem(item);
}

void MFColorItem::afterEdit() {}

void MFFloatItem::afterEdit() {}

// Only a NavigationInfo shows its floats as separate rows. They are its avatarSize values, whose
// order VRML fixes as collision distance, avatar height and step height, so the names below go by
// index.
void MFFloatItem::AddFieldItems()
{
    if (!OwnerIs("NavigationInfo"))
        return;
    SoField *f = GetField();
    if (!f || !f->isOfType(SoMFFloat::getClassTypeId()))
        return;
    auto *mf = static_cast<SoMFFloat *>(f);
    static const char *const kNames[] = {"Collide Distance", "Avatar Height", "Step Height"};
    for (int i = 0; i < mf->getNum(); i++) {
        // Each row points into this same field instead of holding a copy, so an edit in the row
        // reaches the node directly. The constructor leaves the index at 0, hence the assignment
        // below.
        auto *e = new SFFloatItem(node, fieldName);
        e->elementField = mf;
        e->elementIndex = i;
        // Values beyond the three named ones show their index: the fourth is labelled [3].
        e->label = i < 3 ? QLatin1String(kNames[i]) : QStringLiteral("[%1]").arg(i);
        AppendChild(e);
    }
}

// Makes one row per string, except under a Script, whose strings get no rows of their own. An
// empty field gives no rows.
void MFStringItem::AddFieldItems()
{
    if (parent && parent->IsType(TypeScript))
        return;
    SoField *f = GetField();
    if (!f || !f->isOfType(SoMFString::getClassTypeId()))
        return;
    auto *mf = static_cast<SoMFString *>(f);
    for (int i = 0; i < mf->getNum(); i++) {
        const QString value = QString::fromUtf8((*mf)[i].getString());
        // The string is passed as the name and so becomes the row's label. This is why
        // SFStringItem::Edit must ask the parent for the real field name.
        auto *e = new SFStringItem(node, value);
        e->elementField = mf;
        e->elementIndex = i;
        AppendChild(e);
    }
}

// A FontStyle's justify holds up to two fixed words and gets its own dialog; its other string
// lists are not edited here. Every other owner uses the general dialog for multiple values.
short MFStringItem::Edit()
{
    if (!OwnerIs("FontStyle"))
        return MFValueItem::Edit();
    if (!visible)
        return 1;
    if (fieldName != QLatin1String("justify"))
        return 0;
    SoField *f = GetField();
    if (!f || !f->isOfType(SoMFString::getClassTypeId()))
        return 1;
    auto *mf = static_cast<SoMFString *>(f);
    // The whole old value goes back on Cancel: same values, same count.
    const QString old = fieldText(f);
    const QStringList names{"BEGIN", "END", "FIRST", "MIDDLE"};
    FieldEditRequest r;
    r.kind = FieldEditRequest::Justify;
    r.owner = node;
    r.field = f;
    // The first string gives the main direction, the second the one across it. A missing or
    // unknown word counts as 0, so a field with only "MIDDLE" opens with choices 3 and 0.
    r.choice = mf->getNum() > 0 ? std::max(0, int(names.indexOf(QString::fromUtf8((*mf)[0].getString())))) : 0;
    r.choice2 = mf->getNum() > 1 ? std::max(0, int(names.indexOf(QString::fromUtf8((*mf)[1].getString())))) : 0;
    if (runDialog(r))
        MarkModified();
    else
        setFieldText(f, old);
    return 0;
}

// The rows carry an index and the string they were made from, both of which an edit can make
// stale. They are therefore thrown away and made anew; without this a row could point past the end
// of a shortened field.
void MFStringItem::afterEdit()
{
    DeleteAllChildren();
    AddFieldItems();
}

// --- node-valued fields -----------------------------------------------------------------------

// A node field of a node inside a PROTO body changed: every instance draws
// a copy of the body, so each takes a new copy. Their own field values stay.
static void bodyNodesChanged(TreeItem *fieldItem)
{
    // A field outside any PROTO body has no such ancestor, and the function ends without effect.
    // That lets the node rows below call it after every change.
    TreeItem *body = fieldItem->FindAncestorOfType(TypeProtoBody);
    SoNode *proto = body ? body->GetNode() : nullptr;
    if (!proto || !proto->isOfType(MwProto::getClassTypeId()))
        return;
    static_cast<MwProto *>(proto)->rebuildInstanceBodies();
}

SFNodeItem::SFNodeItem(SoNode *owner, const QString &name) : FieldItem(owner, name, TypeSFNode, false) {}

// Tells whether the field may hold the item's node, which must not be null. For listed owners the
// field name selects the types, and an unlisted name falls back to the owner's whole set or, for
// Shape, to the geometry types. Owners not listed accept everything.
bool SFNodeItem::Accepts(const TreeItem *item) const
{
    auto any = [item](std::initializer_list<int> codes) {
        // A USE or a PROTO instance stands for a node of any type.
        if (item->IsType(TypeUse) || item->IsType(TypeProtoInstance))
            return true;
        for (int c : codes)
            if (item->IsType(c))
                return true;
        return false;
    };
    const QString &f = fieldName;
    if (OwnerIs("Appearance")) {
        if (f == QLatin1String("material"))
            return any({TypeMaterial});
        if (f == QLatin1String("texture"))
            return any({TypeImageTexture, TypePixelTexture, TypeMovieTexture});
        if (f == QLatin1String("textureTransform"))
            return any({TypeTextureTransform});
        return any({TypeMaterial, TypeImageTexture, TypePixelTexture, TypeMovieTexture, TypeTextureTransform});
    }
    if (OwnerIs("Collision"))
        return true;
    if (OwnerIs("ElevationGrid") || OwnerIs("IndexedFaceSet") || OwnerIs("IndexedLineSet") || OwnerIs("PointSet")) {
        if (f == QLatin1String("color"))
            return any({TypeColor});
        if (f == QLatin1String("coord"))
            return any({TypeCoordinate});
        if (f == QLatin1String("normal"))
            return any({TypeNormal});
        if (f == QLatin1String("texCoord"))
            return any({TypeTextureCoordinate});
        return any({TypeColor, TypeCoordinate, TypeNormal, TypeTextureCoordinate});
    }
    if (OwnerIs("Shape")) {
        if (f == QLatin1String("appearance"))
            return any({TypeAppearance});
        return any({TypeBox, TypeCone, TypeCylinder, TypeElevationGrid, TypeExtrusion, TypeIndexedFaceSet,
                    TypeIndexedLineSet, TypePointSet, TypeSphere, TypeText});
    }
    if (OwnerIs("Sound"))
        return any({TypeAudioClip, TypeMovieTexture});
    if (OwnerIs("Text"))
        return any({TypeFontStyle});
    return true;
}

// Changes the scene only: no row is added and the type is not checked with Accepts. Whatever node
// the field held before is replaced.
void SFNodeItem::AddChildNode(SoNode *child)
{
    SoField *f = GetField();
    if (!f || !f->isOfType(SoSFNode::getClassTypeId()))
        return;
    recordNode(child);
    static_cast<SoSFNode *>(f)->setValue(child);
    bodyNodesChanged(this);
}

void SFNodeItem::AddChildItem(TreeItem *item)
{
    SoField *f = GetField();
    if (!f || !f->isOfType(SoSFNode::getClassTypeId()) || !item)
        return;
    // A node the field cannot hold is refused: it would stand in the tree
    // where the world does not have it.
    if (!Accepts(item)) {
        if (treeView && treeView->host())
            treeView->host()->ShowMessage(QStringLiteral("The %1 field of a %2 cannot hold a %3.")
                                              .arg(fieldName, typeNameOf(node), typeNameOf(item->GetNode())));
        return;
    }
    auto *sf = static_cast<SoSFNode *>(f);
    // Comes after the Accepts test, so a refused item costs nothing. The field holds one node, so
    // the old one and its rows must go before the new row is added.
    if (SoNode *held = sf->getValue())
        RemoveChildNode(held, true);
    AddChild(item);
    SoNode *child = item->GetNode();
    if (OwnerIs("Appearance")) {
        // An Appearance sorts the node into its field through its own addChild, so the field is
        // not set directly here.
        static_cast<MwAppearance *>(node)->addChild(child);
    } else if (OwnerIs("Shape")) {
        // This field takes the node, as when the world is read: a PROTO
        // instance may stand for an appearance as well as a geometry, so the
        // node's type does not tell the field.
        sf->setValue(child);
        // Setting the field bypasses the Shape's own methods for its children, so they are brought
        // in line afterwards.
        static_cast<MwShape *>(node)->syncChildren();
    } else {
        sf->setValue(child);
    }
    bodyNodesChanged(this);
}

// Empties the field whichever node is passed, since it can hold only one; RemoveChildItem even
// passes null. Without a child row nothing is removed. With deleteItems false the rows stay, and
// only the scene changes.
void SFNodeItem::RemoveChildNode(SoNode *, bool deleteItems)
{
    SoField *f = GetField();
    if (!f || !f->isOfType(SoSFNode::getClassTypeId()) || children.empty())
        return;
    auto *sf = static_cast<SoSFNode *>(f);
    TreeItem *first = children.front();
    // A USE only refers to a node that is defined elsewhere and still in place there, so that node
    // must not be forgotten along with this row.
    if (!first->IsType(TypeUse))
        ForgetSubtreeNodes(first);
    if (SoNode *held = sf->getValue()) {
        if (OwnerIs("Shape")) {
            // Out of this field whatever the node's type (see AddChildItem).
            auto *shape = static_cast<MwShape *>(node);
            // The address tells which of the Shape's fields this row edits, because the node's
            // type cannot when it is a PROTO instance.
            if (sf == &shape->appearance) {
                shape->setAppearance(nullptr);
            } else {
                // Geometry is taken out through the Shape. A PROTO instance may not count as
                // geometry and would be missed by that, so the field is cleared in either case.
                if (MwShape::isGeometry(held))
                    shape->removeNode(held);
                sf->setValue(nullptr);
            }
        } else if (OwnerIs("Appearance"))
            static_cast<MwAppearance *>(node)->removeChild(held);
        else
            sf->setValue(nullptr);
    }
    // Emptied, a node's own field holds its default again and is saved as
    // if it had never been filled. A PROTO's declared field, or an
    // instance's, keeps NULL written: its default may be a node.
    if (!sf->getValue() && !node->isOfType(MwProto::getClassTypeId()) &&
        !node->isOfType(MwProtoInstance::getClassTypeId()))
        sf->setDefault(TRUE);
    if (deleteItems)
        DeleteAllChildren();
    bodyNodesChanged(this);
}

int SFNodeItem::RemoveChildItem(TreeItem *item)
{
    // Read before the removal, which deletes the item. A null item gives -1, though the field is
    // emptied all the same.
    const int index = item ? item->GetIndex() : -1;
    RemoveChildNode(nullptr, true);
    return index;
}

// Swaps the node in the scene and leaves the child rows as they are. The old subtree is forgotten
// first, while its row can still be walked, unless that row is a USE.
void SFNodeItem::ReplaceChildNode(SoNode *oldNode, SoNode *newNode)
{
    SoField *f = GetField();
    if (!f || !f->isOfType(SoSFNode::getClassTypeId()))
        return;
    if (!children.empty() && !children.front()->IsType(TypeUse))
        ForgetSubtreeNodes(children.front());
    // The Shape also has the node in its child list. It is replaced there at the same position, so
    // that the list and the field name the same node.
    if (OwnerIs("Shape") && oldNode && newNode) {
        auto *g = static_cast<SoGroup *>(node);
        const int at = g->findChild(oldNode);
        if (at >= 0)
            g->replaceChild(at, newNode);
    }
    static_cast<SoSFNode *>(f)->setValue(newNode);
    bodyNodesChanged(this);
}

MFNodeItem::MFNodeItem(SoNode *owner, const QString &name) : FieldItem(owner, name, TypeMFNode, false) {}

// Null when the field is missing or is no MFNode. ownerInsert and ownerRemove use the result
// unchecked, so their callers have to test it first.
SoMFNode *MFNodeItem::mfield() const
{
    SoField *f = GetField();
    return f && f->isOfType(SoMFNode::getClassTypeId()) ? static_cast<SoMFNode *>(f) : nullptr;
}

// These nodes keep their child nodes as the children of an SoGroup. Changes to them go through the
// group's methods; for other owners the field is written directly. The type test makes the cast to
// SoGroup valid.
bool MFNodeItem::groupingOwner() const
{
    for (const char *n : {"Anchor", "Billboard", "Collision", "Group", "LOD", "Switch", "Transform"})
        if (OwnerIs(n))
            return node->isOfType(SoGroup::getClassTypeId());
    return false;
}

// The owner's item hears of every change of its child list.
static void ownerChanged(TreeItem *fieldItem)
{
    // The parent row need not be a node's row, in which case there is no owner to tell.
    if (auto *owner = dynamic_cast<NodeItem *>(fieldItem->parent))
        owner->ChildNodesChanged();
    bodyNodesChanged(fieldItem);
}

void MFNodeItem::ownerInsert(SoNode *child, int index)
{
    SoMFNode *mf = mfield();
    // Any index is brought into range: with 3 nodes in the field, 7 becomes 3 and appends, while
    // -1 becomes 0 and inserts at the front.
    index = std::min(std::max(index, 0), mf->getNum());
    if (groupingOwner()) {
        auto *g = static_cast<SoGroup *>(node);
        if (index >= mf->getNum())
            g->addChild(child);
        else
            g->insertChild(child, index);
    } else {
        // A gap is opened before the node is stored. Inserting at 1 into a field of A and B moves
        // B to place 2; without the gap the new node would overwrite it.
        mf->insertSpace(index, 1);
        mf->set1Value(index, child);
    }
}

// An index out of range is ignored, including the -1 that find returns for a node that is not in
// the field.
void MFNodeItem::ownerRemove(int index)
{
    SoMFNode *mf = mfield();
    if (index < 0 || index >= mf->getNum())
        return;
    if (groupingOwner())
        static_cast<SoGroup *>(node)->removeChild(index);
    else
        mf->deleteValues(index, 1);
}

// Appends to the scene without making a row. A light is appended like any other node here, unlike
// in AddChildItem.
void MFNodeItem::AddChildNode(SoNode *child)
{
    SoMFNode *mf = mfield();
    if (!mf || !child)
        return;
    recordNode(child);
    ownerInsert(child, mf->getNum());
    ownerChanged(this);
}

void MFNodeItem::InsertChildNode(SoNode *child, int index)
{
    if (!mfield() || !child)
        return;
    recordNode(child);
    ownerInsert(child, index);
    ownerChanged(this);
}

static bool isLightNode(SoNode *n) { return n && MwRuntime::isLight(n); }

void MFNodeItem::AddChildItem(TreeItem *item)
{
    SoMFNode *mf = mfield();
    if (!mf || !item || !item->GetNode())
        return;
    // In Inventor a light shines only on what is traversed after it, so it goes in front of its
    // siblings. Each further light lands before the earlier ones.
    if (fieldName == QLatin1String("children") && isLightNode(item->GetNode())) {
        InsertChildItem(item, 0);
        return;
    }
    AddChild(item);
    recordNode(item->GetNode());
    ownerInsert(item->GetNode(), mf->getNum());
    ownerChanged(this);
}

void MFNodeItem::InsertChildItem(TreeItem *item, int index)
{
    if (!mfield() || !item || !item->GetNode())
        return;
    // Lights are moved to the front here too, whatever index was asked for. While the view
    // restores places the given index stands, as it would otherwise not bring back the earlier
    // order.
    if (fieldName == QLatin1String("children") && isLightNode(item->GetNode()) &&
        !(treeView && treeView->restoringPlaces))
        index = 0;
    recordNode(item->GetNode());
    InsertChild(item, index);
    ownerInsert(item->GetNode(), index);
    ownerChanged(this);
}

void MFNodeItem::RemoveChildNode(SoNode *child, bool deleteItem)
{
    SoMFNode *mf = mfield();
    if (!mf || !child)
        return;
    const int i = mf->find(child);
    if (i < 0)
        return;
    // The field may hold the last reference, and the node is still needed for comparison and
    // lookup while it is being removed. The matching unref comes after its row is gone.
    child->ref();
    TreeItem *item = GetChild(i);
    // Normally the row and the node have the same index. Where they differ, the row is searched by
    // node, so that no other node's row is deleted.
    if (item && item->GetNode() != child) {
        item = nullptr;
        for (TreeItem *c : children)
            if (c->GetNode() == child) {
                item = c;
                break;
            }
    }
    if (item && !item->IsType(TypeUse))
        ForgetSubtreeNodes(item);
    // The position is looked up again, since the call before it may have run in between.
    ownerRemove(mf->find(child));
    if (deleteItem && item)
        DeleteChild(item);
    child->unref();
    ownerChanged(this);
}

// Removes by position and only for a USE, as the same node can be in the field several times. With
// children A, B and USE A, searching for the node would find place 0 and take out the original
// instead of place 2. Any other item gives -1 and changes nothing.
int MFNodeItem::RemoveChildItem(TreeItem *item)
{
    SoMFNode *mf = mfield();
    if (!mf || !item || item->parent != this || !item->IsType(TypeUse))
        return -1;
    const int index = item->GetIndex();
    ForgetSubtreeNodes(item);
    ownerRemove(index);
    DeleteChild(item);
    ownerChanged(this);
    return index;
}

// Puts the new node in the old one's place and keeps the row. If the old node is in the field more
// than once, only its first place changes.
void MFNodeItem::ReplaceChildNode(SoNode *oldNode, SoNode *newNode)
{
    SoMFNode *mf = mfield();
    if (!mf || !oldNode || !newNode)
        return;
    const int i = mf->find(oldNode);
    if (i < 0)
        return;
    TreeItem *item = GetChild(i);
    if (item && !item->IsType(TypeUse))
        ForgetSubtreeNodes(item);
    if (groupingOwner())
        static_cast<SoGroup *>(node)->replaceChild(i, newNode);
    // Replacing the child in the group may already have updated the field, so it is written only
    // where it still differs. For owners that are not groups this is the actual replacement.
    if (i < mf->getNum() && (*mf)[i] != newNode)
        mf->set1Value(i, newNode);
    bodyNodesChanged(this);
}
