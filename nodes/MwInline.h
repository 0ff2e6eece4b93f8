#pragma once

#include "core/MwNodeClass.h"

#include <Inventor/fields/SoMFString.h>
#include <Inventor/nodes/SoWWWInline.h>

#include <string>

class SoFieldSensor;
class SoSensor;

// The VRML Inline: reads the world its first url names whenever url changes
// and keeps it in alternateRep. The world is shown only in test mode;
// otherwise the node draws its bounding box.
//
// url         ""
// bboxCenter  0 0 0
// bboxSize    -1 -1 -1
class MwInline : public MwNode<MwInline, SoWWWInline> {
public:
    MwInline();
    static void initClass(const char *privateName, const char *vrmlName);

    SoMFString url;

    SbBool readInstance(SoInput *in, unsigned short flags) override;
    void write(SoWriteAction *action) override;

protected:
    ~MwInline() override;
    void addBoundingBoxChild(SbVec3f center, SbVec3f size) override;
    void copyContents(const SoFieldContainer *from, SbBool copyConnections) override;

private:
    static void urlChangedCB(void *data, SoSensor *);
    static void bboxChangedCB(void *data, SoSensor *);
    static void testModeChangedCB(void *data, SoSensor *);
    void readWorld();

    // The folder of the world the node was read from: relative urls set
    // later are still found there.
    std::string baseFolder;
    SoGroup *emptyGroup = nullptr;
    SoField *testMode = nullptr;
    SoFieldSensor *urlSensor = nullptr;
    SoFieldSensor *bboxSizeSensor = nullptr;
    SoFieldSensor *bboxCenterSensor = nullptr;
    SoFieldSensor *testModeSensor = nullptr;
};
