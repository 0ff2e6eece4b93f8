/*
 * Ties a derived editor's controls to the current key of one interpolator, on which it holds a
 * reference. Data flows two ways. A value the user writes ends in keyValueWritten, which sends it
 * and clears the change flags. A change made elsewhere leaves a flag set until PollChanges, run
 * after each paint, sends the current key and reloads the controls. Loading and the signal
 * blockers keep the second path from being taken for the first.
 */
#include "dialogs/KeyValueEditorDlg.h"

#include "dialogs/DialogParts.h"
#include "nodes/MwInterpolator.h"
#include "platform/DialogChecks.h"

#include <Inventor/fields/SoMField.h>

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSignalBlocker>

KeyValueEditorDlg::KeyValueEditorDlg(int templateNumber, QWidget *parent) : QDialog(parent)
{
    setObjectName(QString::number(templateNumber));
    setModal(false);
    // A tool window: it stays above the window it belongs to while the user
    // works in the panes and on the time line.
    setWindowFlag(Qt::Tool);
}

KeyValueEditorDlg::~KeyValueEditorDlg()
{
    if (m_interpolator)
        m_interpolator->unref();
}

bool KeyValueEditorDlg::Create()
{
    // Dropped first, so canWrite refuses every write until the flag is set again. An interpolator
    // handed over before Create is kept; a new one is made only when none is held.
    m_ready = false;
    if (!m_interpolator) {
        m_interpolator = newInterpolator();
        m_interpolator->ref();
    }
    return OnInitDialog();
}

void KeyValueEditorDlg::SetInterpolator(SoNode *node)
{
    if (node && !node->isOfType(interpolatorType()))
        return;
    // The new node is referenced before the old one is released, so passing the node already held
    // raises its count and lowers it again without reaching zero. Null passes the type test: it
    // lets go of the held node and leaves the controls as they are.
    MwInterpolator *previous = m_interpolator;
    m_interpolator = static_cast<MwInterpolator *>(node);
    if (m_interpolator) {
        m_interpolator->ref();
        ShowKeyValue();
        showKeyState();
    }
    if (previous)
        previous->unref();
}

void KeyValueEditorDlg::Refresh()
{
    if (!m_interpolator)
        return;
    ShowKeyValue();
    showKeyState();
}

void KeyValueEditorDlg::ReportOutOfRange(QLineEdit *, QString &, bool) {}

bool KeyValueEditorDlg::hasCurrentValue() const
{
    if (!m_interpolator)
        return false;
    const auto *values = static_cast<const SoMField *>(m_interpolator->getField("keyValue"));
    // With three values the keys 0 to 2 qualify; -1 or 3 means that there is nothing to show or
    // write.
    const int k = m_interpolator->currentKey;
    return values && k >= 0 && k < values->getNum();
}

void KeyValueEditorDlg::sendCurrentValue()
{
    if (hasCurrentValue())
        m_interpolator->setCurrentKey(m_interpolator->currentKey);
}

void KeyValueEditorDlg::keyValueWritten()
{
    sendCurrentValue();
    // Cleared after the send, so a flag raised by the send itself is gone too and the next paint
    // finds nothing to reload.
    if (m_interpolator)
        m_interpolator->keysChanged = m_interpolator->valuesChanged = 0;
}

void KeyValueEditorDlg::PollChanges()
{
    if (!m_interpolator)
        return;
    // One reload serves both flags, so a key change takes a pending value change with it. They are
    // cleared before the reload, so a paint that it causes does not start another.
    if (m_interpolator->keysChanged) {
        m_interpolator->keysChanged = 0;
        m_interpolator->valuesChanged = 0;
    } else if (m_interpolator->valuesChanged) {
        m_interpolator->valuesChanged = 0;
    } else {
        return;
    }
    sendCurrentValue();
    ShowKeyValue();
    showKeyState();
}

QString KeyValueEditorDlg::fieldName() const
{
    SoFieldContainer *node = field ? field->getContainer() : nullptr;
    SbName name;
    if (!node || !node->getFieldName(field, name))
        return QString();
    return QString::fromLatin1(name.getString());
}

void KeyValueEditorDlg::setQuietly(QLineEdit *edit, const QString &text)
{
    const QSignalBlocker quiet(edit);
    edit->setText(text);
}

void KeyValueEditorDlg::OnHide()
{
    OnHiding();
    emit hideRequested();
}

void KeyValueEditorDlg::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    // Nothing notifies the editor here: a change made elsewhere appears at the next repaint, or
    // when PollChanges is called directly.
    PollChanges();
}

void KeyValueEditorDlg::closeEvent(QCloseEvent *event)
{
    // The close box hides the editor as its Hide button does.
    event->ignore();
    OnHide();
}

void KeyValueEditorDlg::keyPressEvent(QKeyEvent *event)
{
    // Enter is the editor's OK as Escape is its Cancel, although no button
    // is the default one.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The Enter key of the number pad carries KeypadModifier; without masking it out, that key
    // would not count as plain Enter. Shift+Enter still goes to QDialog.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (enter && mods == Qt::NoModifier) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

QSlider *KeyValueEditorDlg::addAxisTrackBar(QBoxLayout *layout, int id, const std::function<void(int)> &onMove)
{
    auto *label = new QLabel(QStringLiteral("&Adjust axis values:"), this);
    auto *slider = withId(new QSlider(Qt::Horizontal, this), id);
    slider->setTickPosition(QSlider::TicksBelow);
    label->setBuddy(slider);
    layout->addWidget(label);
    layout->addWidget(slider);
    connect(slider, &QSlider::valueChanged, this, onMove);
    return slider;
}

void KeyValueEditorDlg::addResetHide(QBoxLayout *layout, const std::function<void()> &onReset)
{
    auto *row = new QHBoxLayout;
    auto *reset = withId(new QPushButton(QStringLiteral("&Reset"), this), 10320);
    auto *hide = withId(new QPushButton(QStringLiteral("&Hide"), this), 10330);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter on a focused one
    // would click it.
    reset->setAutoDefault(false);
    hide->setAutoDefault(false);
    row->addWidget(reset);
    row->addWidget(hide);
    layout->addLayout(row);
    connect(reset, &QPushButton::clicked, this, onReset);
    connect(hide, &QPushButton::clicked, this, [this] { OnHide(); });
}

// The text is a copy, so only the edit and the result show a correction. With bounds 0 and 1, a
// typed 2.5 comes back as 1 once an override has put the bound in; the base ReportOutOfRange
// changes nothing, and 2.5 would be returned.
float KeyValueEditorDlg::typedNumber(QLineEdit *edit, QString text, double lo, double hi)
{
    text = text.left(15);
    const double v = textToDouble(text);
    if (v < lo)
        ReportOutOfRange(edit, text, false);
    else if (v > hi)
        ReportOutOfRange(edit, text, true);
    return static_cast<float>(textToDouble(text));
}

void KeyValueEditorDlg::reportRange(QLineEdit *edit, QString &text, float lo, float hi, bool aboveMax)
{
    const QSignalBlocker quiet(edit);
    text = refuseOutOfRange(edit, lo, 1, hi, 1, aboveMax);
}

void KeyValueEditorDlg::setUpTrackBar(QSlider *slider, int minimum, int maximum, int position)
{
    // The range goes in before the position because a slider clamps its value: a new one ends at
    // 99, so 150 set first would be cut to 99. Both calls can emit valueChanged, hence one blocker
    // over both.
    const QSignalBlocker quiet(slider);
    slider->setRange(minimum, maximum);
    slider->setValue(position);
    slider->setSingleStep(1);
    slider->setPageStep(10);
    slider->setTickInterval(10);
}
