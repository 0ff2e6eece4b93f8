// The key framer's time axis as a model: the frames that the channels of the
// current animation group share, the current frame and the selection, the
// visible (zoomed) range, the cursor mark, navigation and playback. The
// widget paints it; the Time Bar reads the button states from it.
#pragma once

#include "keyframe/KeyFrameTypes.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class AnimationChannel;
class AnimationFieldList;
class AnimationGroup;
class SoFieldSensor;
class SoSensor;
struct FieldListEvent;

// What the time line asks of the view that hosts the key framer.
class KeyFrameTimeLineHost {
public:
    virtual ~KeyFrameTimeLineHost() = default;
    virtual void SelectChannelKey(AnimationChannel *channel, short frame) = 0;
    virtual void RemoveChannel(AnimationChannel *channel) = 0;
    virtual void SetModifiedFlag() = 0;
};

class KeyFrameTimeLine {
public:
    KeyFrameTimeLine();
    ~KeyFrameTimeLine();
    KeyFrameTimeLine(const KeyFrameTimeLine &) = delete;
    KeyFrameTimeLine &operator=(const KeyFrameTimeLine &) = delete;

    // The options block (the Time Bar's); the visible range, the ticks,
    // snapping and looping start afresh.
    void AttachOptions(KeyFrameOptions *options);
    // The field list; its notifications come here.
    void SetFieldList(AnimationFieldList *list);
    void SetHost(KeyFrameTimeLineHost *h) { host = h; }
    KeyFrameTimeLineHost *GetHost() const { return host; }

    void SetAnimationGroup(AnimationGroup *group, int frame);
    void SetAnimationGroupAt(AnimationGroup *group, float fraction);
    AnimationGroup *GetAnimationGroup() const { return group; }
    bool AddFrame(float t, bool fromRow);
    int FindInsertIndex(float t);
    void SelectFrame(int index, unsigned flags, bool notifyList);
    void SelectFramesInRange();
    bool CanZoomIn() const;

    float TimeToX(float t) const;
    float XToTime(float x) const;
    float SnapXToTick(float x) const;
    void MoveCursorToTime(float t);
    void MoveCursorToX(int x);
    void ScrollZoom(int kind, bool notify);
    enum { ScrollRight = 0, ScrollLeft = 1, ScrollHome = 2, ScrollEnd = 3 };

    // Window events (client coordinates).
    void OnSize(int cx, int cy);
    void OnLButtonDown(int x, int y, unsigned flags);
    void OnMouseMove(int x, int y, unsigned flags = 0);
    void OnLButtonUp(int x = 0, unsigned flags = 0);
    // The Delete key in key-frame mode: deletes the selected frames.
    void OnDeleteKey();

    // While on (the Time Bar is shown) the group's timer runs only when
    // played; off, it is let go and runs by its own fields.
    void SetTimerHold(bool on);

    // A Time Bar command; false when the time line does not handle it.
    bool OnCommand(int id);

    // Editing (each marks the document modified and records an undo entry,
    // unless it says otherwise).
    void RampUp();
    void RampDown();
    void RampEven();
    void CopyCurrentFrame();
    // Undone as a frame added at the cursor.
    void Paste();
    void DeleteSelectedFrames();
    void Cut();
    // The duration field's text changed to `value` seconds.
    void OnDurationChange(float value);
    void Undo();
    bool CanUndo() const;
    bool editBufferFull = false;
    KeyFrameKey editBuffer;

    void MoveCurrentFrame(float t);
    bool IsShiftRefused(float t) const;
    void ShiftFrames(float t, bool reverse);
    // Fractions of the duration in force turned into fractions of `seconds`.
    void RescaleFrameTimes(float seconds);
    int FindFrameIndex(float t) const;
    void PopUndoEntry();

    // What the editing asks of the user. A message box with the buttons of
    // MwMessage (0 OK, 1 OK and Cancel) answers 1 for OK, 2 for Cancel;
    // the clipping warning answers true to go on. Without them every
    // question is answered OK.
    std::function<int(const std::string &text, int buttons)> messageBox;
    std::function<bool(const std::string &text)> confirmClip;
    // The duration field is to show `seconds` (a refused change is undone).
    std::function<void(float seconds)> showDuration;
    void HandleFieldListEvent(const FieldListEvent &e);

    // Computes the empty dot rectangles of the visible frames (the paint does the same).
    void LayoutFrames();

    // Button states of the Time Bar (35000 to 35012) and its duration field.
    bool isEnabled(int id) const;
    bool isChecked(int id) const;
    bool durationEnabled = false;
    float durationValue = 0.0f;   // shown by the duration field

    std::function<void()> rangeChanged;   // the scale labels are redrawn
    std::function<void()> repaint;
    std::function<void()> barChanged;     // button states changed

    std::vector<KeyFrameKey> frames;      // ascending, no two times alike
    int currentFrame = 0;
    float selectionLow = 0.0f, selectionHigh = 0.0f;
    KeyRect axis;
    KeyRect cursorMark;
    bool draggingMark = false;
    bool wasPlaying = false;
    std::vector<KeyFrameUndoEntry> undoList;
    KeyFrameOptions *options = nullptr;

private:
    void OnRepeatRight();
    void OnRepeatLeft();
    void OnZoom(bool in);
    void OnFirstFrame();
    void OnLastFrame();
    void OnNextFrame();
    void OnPrevFrame();
    void OnPlayStop();
    void stopPlaying();
    void showCurrentFrame();
    void OnContinuousPlay();
    void UpdateBarButtons();
    void enable(int id, bool on);
    void check(int id, bool on);
    void setKeyEditingAll(bool on);
    void attachSensors();
    void detachSensors();
    void moveCursorToSelection();
    void emptyFrameRects();
    int frameAtX(int x) const;
    void redraw() { if (repaint) repaint(); }
    void ramp(int kind);
    int ask(const std::string &text, int buttons);
    void modified();
    void syncGroupKeys();
    void insertFrameSorted(const KeyFrameKey &key);
    void removeFrame(int index);
    void applyDuration(float seconds);
    // The index of the frame at exactly `t`, -1 when there is none.
    int frameAtTime(float t) const;
    // No frame and no key is selected.
    void clearSelection();
    // The steps of Undo, one a kind of entry.
    void undoAddFrame(const KeyFrameUndoEntry &e);
    void undoRamp(const KeyFrameUndoEntry &e);
    void undoDragFrame(const KeyFrameUndoEntry &e);
    void undoDuration(const KeyFrameUndoEntry &e);
    void undoShiftFrames(const KeyFrameUndoEntry &e);
    void undoAddRowKey(const KeyFrameUndoEntry &e);
    void undoDeleteFrames(const KeyFrameUndoEntry &e);
    // Frames and keys keep their times in seconds under a duration of `seconds`.
    void rescaleFramesAndKeys(float seconds);
    void dragFrameTo(float t);
    void shiftDragTo(int x);
    void endDrags();
    void notifyRange() { if (rangeChanged) rangeChanged(); }
    void notifyBar() { if (barChanged) barChanged(); }
    static void fractionChangedCB(void *data, SoSensor *sensor);
    static void activeChangedCB(void *data, SoSensor *sensor);

    KeyFrameOptions ownOptions;
    AnimationFieldList *fieldList = nullptr;
    AnimationGroup *group = nullptr;
    KeyFrameTimeLineHost *host = nullptr;
    SoFieldSensor *fractionSensor = nullptr;
    SoFieldSensor *activeSensor = nullptr;
    std::map<int, bool> enabled;
    std::map<int, bool> checked;
    float lastInsertTime = 0.0f;
    int lastInsertIndex = 0;
    bool ctrlDrag = false;
    bool shiftDrag = false;
    bool dragRecorded = false;
    bool inDurationChange = false;
    bool timerHeld = true;
    std::vector<AnimationChannel *> undoChannels;   // the rows the undo list was made for
};
