// The key framer's control bar, docked at the bottom of the main frame: a
// tool bar with the time line's commands and the duration field, the repeat
// buttons around the time line, the field list and the time labels. It owns
// the options block and hands every command to the time line first.
#pragma once

#include "keyframe/AnimationFieldList.h"
#include "keyframe/KeyFrameTimeLine.h"
#include "keyframe/TimeBarLayout.h"

#include <QDockWidget>
#include <map>

class AnimationFieldListWidget;
class KeyFrameTimeLineWidget;
class QAction;
class QLabel;
class QLineEdit;
class QMainWindow;
class QToolBar;
class RepeatButton;
class SpinButton;

class TimeBar : public QDockWidget {
    Q_OBJECT
public:
    TimeBar();
    ~TimeBar() override;
    // Creates the bar's windows in the main frame (hidden until key-frame mode).
    bool Create(QMainWindow *parent, int id);

    // Offers a command to the time line; false when it does not take it.
    // The Edit commands are taken only while the bar is shown.
    bool OnCmdMsg(int id);
    // The state of a command the time line takes; false for others.
    bool OnUpdateCmd(int id, bool &enabled) const;
    // Confirmed options: the block, snapping and the duration spin's step
    // (the current duration stays).
    void applyOptions(int defaultDuration, int keepTimes, int truncate, int warnClip, int warnDelete,
                      int snapToGrid, float increment);
    // The tip of a tool-bar command (35002 to 35012); empty for others.
    static QString toolTipText(int id);

    KeyFrameOptions &options() { return m_options; }
    KeyFrameTimeLine &timeLine() { return m_timeLine; }
    AnimationFieldList &fieldList() { return m_fieldList; }
    KeyFrameTimeLineWidget *timeLineWidget() const { return m_timeLineWidget; }
    AnimationFieldListWidget *fieldListWidget() const { return m_fieldListWidget; }
    QToolBar *toolBar() const { return m_toolBar; }
    QAction *action(int id) const;
    RepeatButton *leftButton() const { return m_leftButton; }
    RepeatButton *rightButton() const { return m_rightButton; }
    QLineEdit *durationEdit() const { return m_durationEdit; }
    SpinButton *durationSpin() const { return m_durationSpin; }
    const TimeBarLayout &layoutRects() const { return m_layout; }
    // The time labels as last drawn.
    const std::vector<TimeBarGeometry::ScaleLabel> &scaleLabels() const { return m_labels; }

    // Lays the bar's children out for its content size (nothing below 520 pixels).
    void relayout();
    // Brings the tool bar, the repeat buttons and the duration field in line
    // with the time line's button states.
    void refreshButtons();

signals:
    // A tool tip was shown: the main frame puts it in its status bar.
    void statusMessage(const QString &text);
    // The user closed the bar (its close box): key-frame mode ends.
    void closedByUser();
    // The program hid the bar (key-frame mode ended, or the Time Bar command).
    void hidden();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void readProfile();
    void redrawScale();
    void OnDurationTextChanged();
    static bool isEditCommand(int id);

    KeyFrameOptions m_options;
    AnimationFieldList m_fieldList;
    KeyFrameTimeLine m_timeLine;
    TimeBarLayout m_layout;
    std::vector<TimeBarGeometry::ScaleLabel> m_labels;
    QWidget *m_pane = nullptr;
    QToolBar *m_toolBar = nullptr;
    std::map<int, QAction *> m_actions;
    RepeatButton *m_leftButton = nullptr;
    RepeatButton *m_rightButton = nullptr;
    KeyFrameTimeLineWidget *m_timeLineWidget = nullptr;
    AnimationFieldListWidget *m_fieldListWidget = nullptr;
    QLabel *m_durationLabel = nullptr;
    QLineEdit *m_durationEdit = nullptr;
    SpinButton *m_durationSpin = nullptr;
    bool m_typingDuration = false;
};
