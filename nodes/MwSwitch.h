#pragma once

#include "core/MwNodeClass.h"

#include <Inventor/fields/SoSFInt32.h>
#include <Inventor/nodes/SoSwitch.h>

class SoFieldSensor;
class SoSensor;

// The VRML Switch. The library switch's whichChild follows whichChoice
// (through a sensor, from the delay queue); the library child list follows
// choice.
//
// whichChoice  -1
// choice       []
class MwSwitch : public MwNode<MwSwitch, SoSwitch> {
public:
    MwSwitch();
    static void initClass();

    SoSFInt32 whichChoice;
    MwChildren choice;

    void addChild(SoNode *node) override;
    void insertChild(SoNode *node, int index) override;
    void removeChild(int index) override;
    using SoSwitch::removeChild;
    void removeAllChildren() override;
    void syncChildren();
    MwSwitch *duplicate() const;

    SbBool readInstance(SoInput *in, unsigned short flags) override;
    void write(SoWriteAction *action) override;

protected:
    ~MwSwitch() override;

private:
    static void choiceChangedCB(void *data, SoSensor *);
    static void whichChoiceChangedCB(void *data, SoSensor *);
    void rebuildLibraryChildren();
    void setBoth(int value);

    SoFieldSensor *choiceSensor = nullptr;
    SoFieldSensor *whichChoiceSensor = nullptr;
};
