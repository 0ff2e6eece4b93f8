/*
 * Joins the time line and field list models to their widgets in one dock window. Create builds the
 * widgets and hands the models callbacks, through which they ask for repaints, button updates and
 * questions to the user. Commands enter by OnCmdMsg and go to the time line, after which
 * refreshButtons brings the controls in line with it. The bar's options are shared with the time
 * line by pointer. The pane's resizing and painting are handled in eventFilter.
 */
#include "keyframe/ui/TimeBar.h"

#include "dialogs/SpinButton.h"
#include "keyframe/ui/AnimationFieldListWidget.h"
#include "keyframe/ui/KeyFrameTimeLineWidget.h"
#include "keyframe/ui/KeyFrameOptionsDlg.h"
#include "keyframe/ui/RepeatButton.h"
#include "platform/AppGlobals.h"
#include "platform/DialogChecks.h"
#include "platform/Profile.h"
#include "platform/Ui.h"
#include "res/Art.h"

#include <QAction>
#include <QCloseEvent>
#include <QHideEvent>
#include <QShowEvent>
#include <QDoubleValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QResizeEvent>
#include <QToolBar>

#include <algorithm>

namespace {

struct BarButton {
    int id;
    const char *tip;
};
// The tool bar's buttons in order; a separator follows 35003, 35008 and 35011.
const BarButton kButtons[] = {
    {KF_ZOOM_OUT, "Zoom Out"},       {KF_ZOOM_IN, "Zoom In"},
    {KF_FIRST_FRAME, "First Frame"}, {KF_PREV_FRAME, "Previous Frame"},
    {KF_PLAY_STOP, "Play/Stop"},     {KF_NEXT_FRAME, "Next Frame"},
    {KF_LAST_FRAME, "Last Frame"},   {KF_RAMP_UP, "Ramp Up"},
    {KF_RAMP_DOWN, "Ramp Down"},     {KF_RAMP_EVEN, "Ramp Even"},
    {KF_CONTINUOUS_PLAY, "Continuous Play"},
};

QRect qrect(const KeyRect &r) { return QRect(r.left, r.top, r.width(), r.height()); }

// The bar's client: it asks for the docked height, so that the bar docks
// with room for its rows the first time it is shown.
class TimeBarPane : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override
    {
        return QSize(TimeBarGeometry::MinLayoutWidth, TimeBarGeometry::DockedHeight);
    }
    QSize minimumSizeHint() const override
    {
        // The tool bar, the time line, one row and the time labels.
        return QSize(0, TimeBarGeometry::ToolBarHeight + 23 + 17 + TimeBarGeometry::FontHeight + 14);
    }
};

}  // namespace

// Gives an empty string for ids without a tool bar button, such as the two scroll commands.
QString TimeBar::toolTipText(int id)
{
    for (const BarButton &b : kButtons)
        if (b.id == id)
            return QString::fromLatin1(b.tip);
    return QString();
}

// Only the options are ready after construction; the widgets come with Create. Methods that can
// run earlier therefore test their pointers.
TimeBar::TimeBar()
{
    setWindowTitle(QStringLiteral("Time Bar"));
    setAllowedAreas(Qt::BottomDockWidgetArea);
    readProfile();
}

TimeBar::~TimeBar()
{
    // The widgets go before the models they show, and the models stop
    // calling them first.
    m_timeLine.rangeChanged = nullptr;
    m_timeLine.repaint = nullptr;
    m_timeLine.barChanged = nullptr;
    m_fieldList.repaint = nullptr;
    // Deleting the pane deletes its children too, among them both model widgets, the tool bar and
    // the duration controls.
    delete m_pane;
    m_pane = nullptr;
    m_timeLine.SetAnimationGroup(nullptr, 0);
}

void TimeBar::readProfile()
{
    using namespace KeyFrameProfile;
    Profile &p = Profile::app();
    const QString s = QString::fromLatin1(Section);
    auto get = [&](const char *key, int def) { return p.getInt(s, QString::fromLatin1(key), def); };
    // The duration in force starts out equal to the default one; applyOptions later changes only
    // the default.
    m_options.defaultDuration = m_options.duration = static_cast<float>(get(DefaultDuration, 1));
    m_options.increaseKeepsTimes = get(IncreaseDuration, 1);
    m_options.decreaseTruncates = get(DecreaseDuration, 1);
    m_options.warnClip = get(WarnClipFrame, 0);
    m_options.warnDelete = get(WarnDeleteFrame, 0);
    m_options.durationIncrement = static_cast<float>(get(DurationIncrement, 10)) * 0.01f;
    // "Snap To Grid" is not read here: snapping is on until the options are confirmed.
}

bool TimeBar::Create(QMainWindow *parent, int id)
{
    setParent(parent);
    setObjectName(QStringLiteral("TimeBar%1").arg(id));
    m_pane = new TimeBarPane(this);
    // The pane's resize and paint events go through TimeBar::eventFilter, which lays out the
    // children and draws the captions.
    m_pane->installEventFilter(this);
    setWidget(m_pane);

    m_toolBar = new QToolBar(m_pane);
    m_toolBar->setObjectName(QStringLiteral("1000"));
    m_toolBar->setIconSize(QSize(16, 16));
    for (const BarButton &b : kButtons) {
        QAction *a = m_toolBar->addAction(qbCommandIcon(b.id), QString::fromLatin1(b.tip));
        a->setObjectName(QString::number(b.id));
        a->setToolTip(QString::fromLatin1(b.tip));
        a->setCheckable(b.id == KF_CONTINUOUS_PLAY || b.id == KF_PLAY_STOP);
        // The id is captured by value, as the lambda outlives the loop.
        connect(a, &QAction::triggered, this, [this, id = b.id] { OnCmdMsg(id); });
        connect(a, &QAction::hovered, this, [this, id = b.id] { emit statusMessage(toolTipText(id)); });
        m_actions[b.id] = a;
        if (b.id == KF_ZOOM_IN || b.id == KF_LAST_FRAME || b.id == KF_RAMP_EVEN)
            m_toolBar->addSeparator();
    }

    m_leftButton = new RepeatButton(KF_SCROLL_LEFT, 404, 405, m_pane);
    m_rightButton = new RepeatButton(KF_SCROLL_RIGHT, 401, 402, m_pane);
    for (RepeatButton *b : {m_leftButton, m_rightButton})
        connect(b, &RepeatButton::command, this, [this](int cmd) { OnCmdMsg(cmd); });

    // The time line keeps working on m_options itself, so later changes in applyOptions reach it
    // without another call. The field list has its own snapToGrid, which must be set separately.
    m_timeLine.AttachOptions(&m_options);
    m_timeLine.SetFieldList(&m_fieldList);
    m_timeLineWidget = new KeyFrameTimeLineWidget(&m_timeLine, m_pane);
    m_fieldList.SetupRange(m_options.zoomStart, m_options.zoomEnd, m_options.tickCount);
    m_fieldList.snapToGrid = m_options.snapToGrid;
    m_fieldListWidget = new AnimationFieldListWidget(&m_fieldList, m_pane);
    // These callbacks use widgets made in this method, and the destructor clears them before the
    // pane goes.
    m_timeLine.rangeChanged = [this] { redrawScale(); };
    m_timeLine.repaint = [this] {
        m_timeLineWidget->update();
        m_fieldListWidget->update();
    };
    m_timeLine.barChanged = [this] { refreshButtons(); };

    m_durationLabel = new QLabel(QStringLiteral("Duration:"), m_pane);
    m_durationLabel->setObjectName(QStringLiteral("65535"));
    m_durationEdit = new QLineEdit(m_pane);
    m_durationEdit->setObjectName(QStringLiteral("500"));
    m_durationEdit->setValidator(new QDoubleValidator(0.0, 360000.0, 4, m_durationEdit));
    // The field stays disabled until refreshButtons finds the model's durationEnabled set. While
    // it is disabled, OnDurationTextChanged ignores its text.
    m_durationEdit->setEnabled(false);
    connect(m_durationEdit, &QLineEdit::textChanged, this, [this] { OnDurationTextChanged(); });
    m_durationSpin = new SpinButton(m_pane);
    m_durationSpin->Create(QRect(0, 0, 15, 18), m_pane, 1004);
    m_durationSpin->SetBuddy(500, m_pane);
    m_durationSpin->SetRange(1.0f, 36000.0f);
    m_durationSpin->SetBitmapIds(219, 217, 216, 218);
    m_durationSpin->SetStep(m_options.durationIncrement);
    m_durationSpin->decimals = 4;
    m_durationSpin->setEnabled(false);

    // A buttons value of 1 asks with OK and Cancel; any other value only informs with OK.
    m_timeLine.messageBox = [](const std::string &text, int buttons) {
        return showMessage(QString::fromStdString(text), MsgIcon::Exclamation, buttons == 1 ? MsgOkCancel : MsgOk);
    };
    // Answers whether the clipping may go ahead. The suspend count is lowered again after either
    // answer, and being a count it can be raised by several callers at once.
    m_timeLine.confirmClip = [this](const std::string &text) {
        // The panes wait, and the spin's held arrow lets go, while the question is up.
        ViewSuspendCount++;
        m_durationSpin->StopRepeat();
        KeyFrameWarningDlg dlg(this);
        dlg.message = QString::fromStdString(text);
        const bool ok = dlg.DoModal() == IdOk;
        ViewSuspendCount--;
        return ok;
    };
    // The spin gets its value before the text is set, because setting the text of an enabled field
    // leads straight into OnDurationTextChanged.
    m_timeLine.showDuration = [this](float seconds) {
        m_durationSpin->SetValue(seconds);
        m_durationEdit->setText(FloatToText(seconds, 2));
    };

    m_timeLine.SetTimerHold(isVisible());
    // Starts with no animation. This comes after the callbacks and controls are in place, and
    // refreshButtons then shows that state.
    m_timeLine.SetAnimationGroup(nullptr, 0);
    refreshButtons();
    return true;
}

// Passes a typed duration to the time line. While m_typingDuration is set, a refreshButtons call
// coming back from the model updates only the spin and leaves the text under the caret alone.
void TimeBar::OnDurationTextChanged()
{
    if (!m_durationEdit->isEnabled())
        return;
    // The field keeps what was typed; the spin steps on from the duration in force.
    m_typingDuration = true;
    m_timeLine.OnDurationChange(static_cast<float>(textToDouble(m_durationEdit->text())));
    // Must come before the refreshButtons call below: that one then finds spin and model equal and
    // does not show the value anew over the typed text.
    m_durationSpin->SetValue(m_timeLine.durationValue);
    m_typingDuration = false;
    refreshButtons();
}

bool TimeBar::isEditCommand(int id)
{
    return id == KF_EDIT_COPY || id == KF_EDIT_CUT || id == KF_EDIT_PASTE || id == KF_EDIT_UNDO ||
           id == KF_EDIT_DELETE;
}

// False means that the command is not this bar's at the moment, and enabled is left untouched.
// That goes for Edit commands while the bar is hidden, and for ids without a tool bar button,
// which includes the scroll commands.
bool TimeBar::OnUpdateCmd(int id, bool &enabled) const
{
    if (isEditCommand(id) && !isVisible())
        return false;
    if (!isEditCommand(id) && !m_actions.count(id))
        return false;
    enabled = m_timeLine.isEnabled(id);
    return true;
}

// The duration in force is left alone. The call also works before Create, when there is no spin
// yet.
void TimeBar::applyOptions(int defaultDuration, int keepTimes, int truncate, int warnClip, int warnDelete,
                           int snapToGrid, float increment)
{
    m_options.defaultDuration = static_cast<float>(defaultDuration);
    m_options.increaseKeepsTimes = keepTimes;
    m_options.decreaseTruncates = truncate;
    m_options.warnClip = warnClip;
    m_options.warnDelete = warnDelete;
    m_options.snapToGrid = snapToGrid;
    m_fieldList.snapToGrid = snapToGrid;
    m_options.durationIncrement = increment;
    if (m_durationSpin)
        m_durationSpin->SetStep(increment);
}

QAction *TimeBar::action(int id) const
{
    auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

// The result tells whether the command is used up. A Copy with nothing to act on gives true while
// the bar is shown, so it goes no further, and false while hidden. Other commands go to the time
// line without a test of isEnabled here.
bool TimeBar::OnCmdMsg(int id)
{
    // While the bar is shown the Edit commands are the time line's, also when
    // they have nothing to act on.
    if (isEditCommand(id) && (!isVisible() || !m_timeLine.isEnabled(id)))
        return isVisible();
    const bool taken = m_timeLine.OnCommand(id);
    if (taken)
        refreshButtons();
    return taken;
}

// Pulls the state of every control from the time line. It runs after commands, after typing and
// whenever the model calls barChanged.
void TimeBar::refreshButtons()
{
    for (auto &[id, a] : m_actions) {
        a->setEnabled(m_timeLine.isEnabled(id));
        if (a->isCheckable())
            a->setChecked(m_timeLine.isChecked(id));
    }
    // The two scroll buttons are made together, so one test covers both; the same holds for the
    // duration edit and its spin below.
    if (m_leftButton) {
        m_leftButton->setEnabled(m_timeLine.isEnabled(KF_SCROLL_LEFT));
        m_rightButton->setEnabled(m_timeLine.isEnabled(KF_SCROLL_RIGHT));
    }
    if (m_durationEdit) {
        m_durationEdit->setEnabled(m_timeLine.durationEnabled);
        m_durationSpin->setEnabled(m_timeLine.durationEnabled);
        if (m_typingDuration) {
            m_durationSpin->SetValue(m_timeLine.durationValue);
        } else if (m_durationSpin->GetValue() != m_timeLine.durationValue) {
            // SetValue goes before ShowValue. If the new text leads back here through
            // OnDurationTextChanged, the spin already matches the model and the round ends.
            m_durationSpin->SetValue(m_timeLine.durationValue);
            m_durationSpin->ShowValue(m_timeLine.durationValue);
        }
    }
    if (m_timeLineWidget)
        m_timeLineWidget->update();
    // A loaded group brings its duration: the time labels follow.
    redrawScale();
}

// Places the children for the pane's present size. Until Create has made the tool bar and the
// label there is nothing to place, and when layout() returns false the former positions stay.
void TimeBar::relayout()
{
    if (!m_pane || !m_toolBar || !m_durationLabel)
        return;
    // Wide enough for every button and for the whole label in this font.
    const int barWidth = std::max(TimeBarGeometry::ToolBarWidth, m_toolBar->sizeHint().width());
    const int labelWidth = std::max(TimeBarGeometry::LabelWidth,
                                    m_durationLabel->fontMetrics().horizontalAdvance(m_durationLabel->text()) + 4);
    if (!TimeBarGeometry::layout(m_pane->width(), m_pane->height(), m_layout, barWidth, labelWidth))
        return;
    m_toolBar->setGeometry(qrect(m_layout.toolBar));
    m_leftButton->setGeometry(qrect(m_layout.leftButton));
    m_timeLineWidget->setGeometry(qrect(m_layout.timeLine));
    m_rightButton->setGeometry(qrect(m_layout.rightButton));
    m_fieldList.SetTimeLineRect(m_layout.timeLine);
    m_fieldListWidget->setGeometry(qrect(m_layout.fieldList));
    m_durationLabel->setGeometry(qrect(m_layout.label));
    m_durationEdit->setGeometry(qrect(m_layout.edit));
    m_durationSpin->setGeometry(qrect(m_layout.spin));
    // The rectangle is in the spin's own coordinates, hence the origin 0,0 and not its place in
    // the pane.
    m_durationSpin->SetButtonRects(QRect(0, 0, m_layout.spin.width(), m_layout.spin.height()));
    redrawScale();
}

// Only computes the time labels and asks for a repaint; eventFilter draws them. It has to follow
// each change of zoom, duration or layout.
void TimeBar::redrawScale()
{
    m_labels = TimeBarGeometry::scaleLabels(m_layout.timeLine, m_options.zoomStart,
                                            m_options.zoomFactor, m_options.duration);
    if (m_pane)
        m_pane->update();
}

void TimeBar::resizeEvent(QResizeEvent *event)
{
    QDockWidget::resizeEvent(event);
    // A floating bar is 65 pixels plus whole rows of 17 high.
    if (isFloating()) {
        // The resize brings another resizeEvent. That one stops when the height is already a
        // fitting one, such as 116, which is 65 plus 3 rows of 17.
        const int h = TimeBarGeometry::floatingHeight(event->size().height());
        if (h != event->size().height())
            resize(event->size().width(), h);
    }
}

// The base class decides first, so closedByUser is not emitted for a close that was refused.
void TimeBar::closeEvent(QCloseEvent *event)
{
    QDockWidget::closeEvent(event);
    if (event->isAccepted())
        emit closedByUser();
}

void TimeBar::showEvent(QShowEvent *event)
{
    QDockWidget::showEvent(event);
    // The shown animation's timer runs only when played.
    if (!event->spontaneous())
        m_timeLine.SetTimerHold(true);
}

void TimeBar::hideEvent(QHideEvent *event)
{
    QDockWidget::hideEvent(event);
    // Spontaneous events come from the window system, for instance when the main window is
    // minimized. They neither change the timer hold nor count as hiding the bar; showEvent makes
    // the same distinction.
    if (!event->spontaneous()) {
        m_timeLine.SetTimerHold(false);
        emit hidden();
    }
}

bool TimeBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_pane)
        return QDockWidget::eventFilter(watched, event);
    // A resize is still passed on to the base class below, while a painted pane returns true and
    // so skips its own paintEvent.
    if (event->type() == QEvent::Resize) {
        relayout();
    } else if (event->type() == QEvent::Paint) {
        QPainter p(m_pane);
        p.fillRect(m_pane->rect(), palette().button());
        QFont bold = font();
        bold.setBold(true);
        p.setFont(bold);
        p.setPen(palette().buttonText().color());
        // drawText takes the baseline, so the font's ascent is added to the top edge wanted. The
        // caption starts 11 pixels from the left.
        p.drawText(QPoint(150 - 139, TimeBarGeometry::ToolBarHeight + 7 + p.fontMetrics().ascent()),
                   QStringLiteral("Animation Fields"));
        // Back to the normal font before the labels are drawn, as the metrics used for their
        // baseline follow the painter's font.
        p.setFont(font());
        for (const TimeBarGeometry::ScaleLabel &l : m_labels)
            p.drawText(QPoint(l.x, m_layout.fieldList.bottom + p.fontMetrics().ascent()),
                       QString::fromStdString(l.text).trimmed());
        return true;
    }
    return QDockWidget::eventFilter(watched, event);
}
