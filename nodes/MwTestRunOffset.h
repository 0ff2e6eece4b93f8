// The `offset` of a drag sensor across a test-mode run: a drag changes it,
// and when the mode ends it goes back to its value (and its default flag,
// so a default stays unwritten) from when the mode began, as the routes put
// back what they changed.
#pragma once

class SoField;
class SoFieldSensor;
class SoSensor;

class MwTestRunOffset {
public:
    explicit MwTestRunOffset(SoField &offset);
    ~MwTestRunOffset();
    MwTestRunOffset(const MwTestRunOffset &) = delete;
    MwTestRunOffset &operator=(const MwTestRunOffset &) = delete;

private:
    static void testModeChangedCB(void *data, SoSensor *sensor);

    SoField &offset;
    SoField *before = nullptr;   // a field of the same type holding the value
    SoFieldSensor *testModeSensor = nullptr;
    bool wasDefault = true;
    bool started = false;        // seen to start since this was made
};
