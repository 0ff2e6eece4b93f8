/*
 * Keeps a switch's VRML fields and the library's child list and whichChild in step. Edits go to
 * choice, and a sensor later rebuilds the library children from it; a second sensor carries
 * whichChoice to whichChild. Reading and copying cannot wait for the delay queue, so they call
 * syncChildren, which does both at once.
 */
#include "nodes/MwSwitch.h"

#include "nodes/MwChildList.h"

#include <Inventor/sensors/SoFieldSensor.h>

MwSwitch::MwSwitch()
{
    MW_ADD_FIELD(whichChoice, (-1), MW_EXPOSED_FIELD);
    MW_ADD_EMPTY_FIELD(choice, MW_EXPOSED_FIELD);
    whichChild.setValue(-1);
    // Attached after the defaults are set, so those writes do not trigger the callbacks.
    choiceSensor = new SoFieldSensor(&MwSwitch::choiceChangedCB, this);
    choiceSensor->attach(&choice);
    whichChoiceSensor = new SoFieldSensor(&MwSwitch::whichChoiceChangedCB, this);
    whichChoiceSensor->attach(&whichChoice);
    finishConstruction();
}

MwSwitch::~MwSwitch()
{
    delete choiceSensor;
    delete whichChoiceSensor;
    // The qualified call empties the library's list; the override would write to the fields
    // instead.
    SoGroup::removeAllChildren();
}

void MwSwitch::initClass()
{
    MwNode::initClass("MwSwitch", "Switch");
    const SoType t = getClassTypeId();
    MwRuntime::registerCopy(t, [](SoNode *n) -> SoNode * { return static_cast<MwSwitch *>(n)->duplicate(); });
    MwRuntime::registerAddChild(t, [](SoNode *p, SoNode *c) { static_cast<MwSwitch *>(p)->addChild(c); });
    MwRuntime::registerSyncChildren(t, [](SoNode *n) { static_cast<MwSwitch *>(n)->syncChildren(); });
    MwRuntime::registerClearReferences(t, [](SoNode *n) {
        MwSwitch *s = static_cast<MwSwitch *>(n);
        s->removeAllChildren();
        // The override empties only choice, and the sensor would rebuild later, so the library's
        // references are dropped here directly.
        s->SoGroup::removeAllChildren();
    });
}

// Sets whichChoice and whichChild, leaving fields that already hold the value
// alone (a write of an equal value would wake the sensors again).
void MwSwitch::setBoth(int value)
{
    if (whichChoice.getValue() != value)
        whichChoice.setValue(value);
    if (whichChild.getValue() != value)
        whichChild.setValue(value);
}

void MwSwitch::rebuildLibraryChildren()
{
    MwChildList::rebuild(this, choice);
    if (SoGroup::getNumChildren() == 0)
        setBoth(-1);
}

void MwSwitch::choiceChangedCB(void *data, SoSensor *) { static_cast<MwSwitch *>(data)->rebuildLibraryChildren(); }

void MwSwitch::whichChoiceChangedCB(void *data, SoSensor *)
{
    MwSwitch *s = static_cast<MwSwitch *>(data);
    const int w = s->whichChoice.getValue();
    const int n = s->SoGroup::getNumChildren();
    // An index past the library children leaves whichChild as it was: with 3 children, 3 is
    // ignored, while -1 passes and shows none.
    if (w >= n)
        return;
    if (n > 0) {
        if (s->whichChild.getValue() != w)
            s->whichChild.setValue(w);
    } else {
        s->setBoth(-1);
    }
}

void MwSwitch::addChild(SoNode *node) { choice.set1Value(choice.getNum(), node); }

void MwSwitch::insertChild(SoNode *node, int index)
{
    choice.insertSpace(index, 1);
    choice.set1Value(index, node);
}

void MwSwitch::removeChild(int index)
{
    if (index < 0 || index >= choice.getNum())
        return;
    const int shown = whichChild.getValue();
    // Removing at or below the shown index moves the choice down one. With child 2 shown, removing
    // 0 keeps the same child, now at 1; removing 2 itself selects 1, and removing a shown child 0
    // selects none.
    if (shown >= index)
        whichChoice.setValue(shown - 1);
    choice.deleteValues(index, 1);
    if (SoGroup::getNumChildren() == 0)
        setBoth(-1);
}

void MwSwitch::removeAllChildren()
{
    setBoth(-1);
    choice.deleteValues(0);
}

void MwSwitch::syncChildren()
{
    // Detached so that changes made to choice in here do not schedule a second rebuild.
    choiceSensor->detach();
    MwChildList::takeRouteStatements(this, choice);
    MwChildList::rebuild(this, choice);
    if (SoGroup::getNumChildren() == 0)
        setBoth(-1);
    if (whichChild.getValue() != whichChoice.getValue())
        whichChild.setValue(whichChoice.getValue());
    choiceSensor->attach(&choice);
}

MwSwitch *MwSwitch::duplicate() const
{
    MwSwitch *copy = new MwSwitch;
    MwRuntime::enableNotify(copy, FALSE);
    copyFieldValue(copy->whichChoice, whichChoice);
    for (int i = 0; i < choice.getNum(); i++)
        copy->choice.set1Value(i, MwRuntime::copyNode(choice[i]));
    // Fills the copy's library children and whichChild before it is returned, without relying on
    // its sensors.
    copy->syncChildren();
    MwRuntime::enableNotify(copy, TRUE);
    return copy;
}

SbBool MwSwitch::readInstance(SoInput *in, unsigned short)
{
    // Off while choice fills up. Both outcomes must attach it again: syncChildren does so at its
    // end, and the failure branch does it itself.
    choiceSensor->detach();
    const SbBool ok = MwDataLink::readInstance(in);
    if (ok)
        syncChildren();
    else
        choiceSensor->attach(&choice);
    return ok;
}

void MwSwitch::write(SoWriteAction *action)
{
    // The child shown at this moment is the one written.
    if (SoGroup::getNumChildren() > 0 && whichChoice.getValue() != whichChild.getValue())
        whichChoice.setValue(whichChild.getValue());
    MwChildList::write(this, choice, action);
}
