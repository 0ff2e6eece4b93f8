/*
 * Takes a copy of a field's value and default flag when the global field MwTestMode turns on, and
 * restores both from testModeChangedCB when it turns off.
 */
#include "nodes/MwTestRunOffset.h"
#include "nodes/MwSensorSupport.h"

#include <Inventor/SoDB.h>
#include <Inventor/fields/SoField.h>
#include <Inventor/sensors/SoFieldSensor.h>

MwTestRunOffset::MwTestRunOffset(SoField &offset)
    : offset(offset)
{
    before = static_cast<SoField *>(offset.getTypeId().createInstance());
    if (SoField *mode = SoDB::getGlobalField(SbName("MwTestMode")))
        testModeSensor = MwSensorSupport::watchField(*mode, &MwTestRunOffset::testModeChangedCB, this);
}

MwTestRunOffset::~MwTestRunOffset()
{
    delete testModeSensor;
    delete before;
}

void MwTestRunOffset::testModeChangedCB(void *data, SoSensor *)
{
    auto *self = static_cast<MwTestRunOffset *>(data);
    if (!self->before)
        return;
    if (MwSensorSupport::testModeOn()) {
        self->before->copyFrom(self->offset);
        self->wasDefault = self->offset.isDefault();
        self->started = true;
        return;
    }
    // Without a start seen by this object, `before` holds no saved offset. The flag is compared
    // too, because a drag back to an equal value still clears it; setDefault follows copyFrom for
    // the same reason.
    if (self->started && (!self->offset.isSame(*self->before) || self->offset.isDefault() != self->wasDefault)) {
        self->offset.copyFrom(*self->before);
        self->offset.setDefault(self->wasDefault);
    }
    self->started = false;
}
