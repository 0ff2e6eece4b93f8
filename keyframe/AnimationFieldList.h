// The Time Bar's field list as a model: one row per channel of the current
// animation group, with the channel's keys, the selection, vertical scrolling
// and the label texts. The widget paints it and passes the mouse on.
#pragma once

#include "keyframe/KeyFrameTypes.h"

#include <functional>
#include <string>
#include <vector>

class AnimationChannel;

struct FieldListRow {
    KeyRect track;                 // unscrolled client coordinates
    std::vector<KeyFrameKey> keys; // ascending time
    std::string label;             // "<node> <field>", or " "
    AnimationChannel *channel = nullptr;
};

// What the field list tells the time line. Values, not pointers into the
// list's own arrays: the arrays may change before the time line reads them.
struct FieldListEvent {
    enum Kind { KeyAdded = 0, KeyClicked = 1, RangeSelected = 2, KeyDoubleClicked = 3, RowDeleted = 4 };
    Kind kind;
    int row;
    AnimationChannel *channel;   // the row's channel
    float time;    // the key's time; the range's first end
    float time2;   // the range's second end
};

// Scroll codes of the vertical scroll bar.
enum FieldListScroll { SB_LINE_UP, SB_LINE_DOWN, SB_PAGE_UP, SB_PAGE_DOWN, SB_THUMB_POSITION,
                       SB_THUMB_TRACK, SB_TO_TOP, SB_TO_BOTTOM };

class AnimationFieldList {
public:
    static constexpr int LabelColumn = 150;
    static constexpr int LabelHeight = 17;

    void SetupRange(float start, float end, float ticks);
    void SetVisibleRange(float start, float end);
    void SetTimeLineRect(const KeyRect &r);
    void AddRow(AnimationChannel *channel);
    void RemoveAllRows();
    void AddKeyColumn(float t);
    void SelectKeyColumn(float t, unsigned flags);
    void SelectKeyRange(float a, float b);
    void SelectKeyAt(float t);
    void ClearKeySelection();
    bool HasKeyAt(float t) const;
    void Relayout();
    void RemoveKeyColumn(float t);
    bool RemoveRowKey(float t, int row);
    int RowInsertIndex(int row, float t) const;

    // Editing of the time line (each also sets the interpolators' keys).
    // Moves whole key columns at once: every key whose time is a `from`
    // time takes the matching `to` time, so that one move never catches a
    // key that an earlier one of the same batch has just moved.
    void RetimeKeyColumns(const std::vector<float> &from, const std::vector<float> &to);
    void RetimeKeyColumn(float oldT, float newT) { RetimeKeyColumns({oldT}, {newT}); }
    void MoveKeyColumn(float newT, float oldT);
    void ShiftKeys(float newT, float oldT, bool reverse);
    void ScaleKeyTimes(float newDuration, float oldDuration);
    void CutSelectedKeys(KeyFrameUndoEntry &entry);
    void ClipKeys(KeyFrameUndoEntry &entry);
    void RestoreKeys(const KeyFrameUndoEntry &entry, bool selected);
    void CopyKeyColumn(float t);
    void PasteKeyColumn(float t);
    int bufferCount() const { return static_cast<int>(copyBuffer.size()); }
    // Every row's key times, and the same put back (rows and interpolators).
    void SaveKeyTimes(std::vector<KeyFrameSnapshot> &rowsOut) const;
    void RestoreKeyTimes(const std::vector<KeyFrameSnapshot> &saved);

    // A key value of a channel's interpolator, by the channel's kind.
    static KeyFrameValue ReadKeyValue(AnimationChannel *channel, int index);
    static void WriteKeyValue(AnimationChannel *channel, int index, const KeyFrameValue &value);

    // Window events (client coordinates).
    void OnSize(int cx, int cy);
    void OnVScroll(int code, int position);
    void OnLButtonDown(int x, int y, unsigned flags);
    void OnLButtonDblClk(int x, int y);
    // True when the row context menu is to be shown (the pointer is over a label).
    bool OnRButtonDown(int x, int y);
    void OnDeleteRow();

    // Computes the empty key rectangles of the rows (the paint does the same).
    void LayoutKeys();
    float TimeAtX(int x, bool snap) const;

    int rowCount() const { return static_cast<int>(rows.size()); }
    int rowHeight() const { return trackBottom - trackTop; }
    const FieldListRow &row(int i) const { return rows[i]; }
    FieldListRow &row(int i) { return rows[i]; }
    // The text of label window i: the row it shows, empty below the last row.
    std::string labelText(int i) const;
    KeyRect labelRect(int i) const;

    // The vertical scroll bar.
    struct Scroll {
        bool enabled = false;
        int min = 0, max = 0, page = 0, pos = 0;
    };
    const Scroll &scrollBar() const { return scroll; }

    std::function<void(const FieldListEvent &)> notify;   // to the time line
    std::function<void()> repaint;

    int trackLeft = 0, trackTop = 0, trackRight = 0, trackBottom = 16;
    int clientWidth = 0, clientHeight = 0;
    float zoomStart = 0.0f, zoomEnd = 1.0f, tickCount = 50.0f;
    int firstRow = 0;
    int labelCount = 0;
    int contextRow = -1;
    int snapToGrid = 1;
    float rangeStart = 0.0f, rangeEnd = 0.0f;
    int rangeRow = 0;   // row + 1 of a pending Shift range start

private:
    void RecomputeRowRects();
    void UpdateScrollBar();
    int RowAtY(int y) const;
    void post(const FieldListEvent &e) { if (notify) notify(e); }
    void redraw() { if (repaint) repaint(); }
    static void editKeys(AnimationChannel *channel);
    // Records and removes the keys of every row that `take` chooses.
    template <class Take>
    void cutKeys(KeyFrameUndoEntry &entry, Take take);

    std::vector<FieldListRow> rows;
    Scroll scroll;
    std::vector<KeyFrameKey> copyBuffer;   // one entry per row; time -1 where none
};
