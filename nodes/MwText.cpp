/*
 * Draws, measures and picks 3-D text whose look comes from a FontStyle child. The traversal
 * methods go through applyStyle first, which copies spacing and justification into the inherited
 * fields and lets the FontStyle act on the traversal state, or sets a default size. The
 * SoAsciiText method that follows then reads those fields and that state, so the order matters.
 * The constructor registers the fields in one field-data object shared by the instances.
 */
#include "nodes/MwText.h"

#include "nodes/MwFontStyle.h"
#include "nodes/MwShape.h"

#include <Inventor/actions/SoCallbackAction.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/actions/SoRayPickAction.h>
#include <Inventor/elements/SoFontSizeElement.h>
#include <Inventor/misc/SoState.h>

namespace {
// The class's field data: the VRML fields only.
SoFieldData *g_vrmlFields = nullptr;
}  // namespace

// A VRML field of the class with its default (the arguments of setValue),
// under its member's name.
#define MW_ADD_VRML_FIELD(name, value) (name.setValue value, addVrmlField(name, #name, TRUE))

void MwText::initClass(const char *privateName, const char *vrmlName)
{
    // The base call comes first because getClassTypeId() has no valid type to hand to the Shape
    // until the class is registered.
    MwNode::initClass(privateName, vrmlName);
    MwShape::registerGeometryType(getClassTypeId());
}

MwText::MwText()
{
    addVrmlField(string, "string", FALSE);
    MW_ADD_VRML_FIELD(fontStyle, (nullptr));
    MW_ADD_VRML_FIELD(length, (0.0f));
    MW_ADD_VRML_FIELD(maxExtent, (0.0f));
    width.connectFrom(&length);
    finishConstruction();
}

MwText::~MwText() {}

void MwText::addVrmlField(SoField &field, const char *name, SbBool member)
{
    if (!g_vrmlFields)
        g_vrmlFields = new SoFieldData;
    // The field data describes the class, so only the first instance adds entries; a later one
    // would add duplicates.
    if (isFirstInstance())
        g_vrmlFields->addField(this, name, &field);
    // `string` is passed with FALSE because it is inherited, and the base class has already given
    // it its container.
    if (member) {
        field.setContainer(this);
        field.setDefault(TRUE);
    }
    addField(&field, name, MW_EXPOSED_FIELD, TRUE);
    owner = this;
}

const SoFieldData *MwText::getFieldData() const { return g_vrmlFields; }

SoNode *MwText::styleNode() const
{
    SoNode *n = fontStyle.getValue();
    // The exact type is compared, so a subclass of MwFontStyle is ignored as well. The static_cast
    // in applyFontStyle relies on this check.
    return n && n->getTypeId() == MwFontStyle::getClassTypeId() ? n : nullptr;
}

void MwText::applyFontStyle()
{
    MwFontStyle *fs = static_cast<MwFontStyle *>(styleNode());
    if (!fs)
        return;
    // Fields are only set when they change: a set during every traversal
    // would ask for another redraw each frame.
    if (spacing.getValue() != fs->spacing.getValue())
        spacing.setValue(fs->spacing.getValue());
    if (fs->justify.getNum() == 0)
        return;
    const SbString &j = fs->justify[0];
    const bool ltr = fs->leftToRight.getValue();
    // -1 stands for a word not handled here and leaves the justification as it was. Only the first
    // entry counts, and leftToRight swaps the ends: "END" with leftToRight FALSE gives LEFT.
    int value = -1;
    if (j == "BEGIN")
        value = ltr ? SoAsciiText::LEFT : SoAsciiText::RIGHT;
    else if (j == "END")
        value = ltr ? SoAsciiText::RIGHT : SoAsciiText::LEFT;
    else if (j == "MIDDLE")
        value = SoAsciiText::CENTER;
    if (value >= 0 && justification.getValue() != value)
        justification.setValue(value);
}

// Without a FontStyle the text takes VRML's default size of one unit (the
// library's own default is ten).
void MwText::useDefaultSize(SoAction *action)
{
    SoState *state = action->getState();
    // Not each action enables the font size element, and setting one that is not enabled in the
    // state is an error.
    if (state->isElementEnabled(SoFontSizeElement::getClassStackIndex()))
        SoFontSizeElement::set(state, this, 1.0f);
}

template <class Action>
void MwText::applyStyle(Action *action, void (SoNode::*method)(Action *))
{
    if (SoNode *fs = styleNode()) {
        applyFontStyle();
        (fs->*method)(action);
    } else {
        useDefaultSize(action);
    }
}

void MwText::doAction(SoAction *action)
{
    applyStyle<SoAction>(action, &SoNode::doAction);
}

void MwText::GLRender(SoGLRenderAction *action)
{
    applyStyle(action, &SoNode::GLRender);
    SoAsciiText::GLRender(action);
}

void MwText::callback(SoCallbackAction *action)
{
    applyStyle(action, &SoNode::callback);
    SoAsciiText::callback(action);
}

void MwText::getBoundingBox(SoGetBoundingBoxAction *action)
{
    applyStyle(action, &SoNode::getBoundingBox);
    SoAsciiText::getBoundingBox(action);
}

void MwText::pick(SoPickAction *action)
{
    if (SoNode *fs = styleNode()) {
        applyFontStyle();
        fs->pick(action);
    }
}

void MwText::rayPick(SoRayPickAction *action)
{
    // The template argument is spelled out because the action is a SoRayPickAction while doAction
    // takes a SoAction, so deduction would find two different types.
    applyStyle<SoAction>(action, &SoNode::doAction);
    SoAsciiText::rayPick(action);
}
