/*
 * Edits one float, the value a scalar interpolator holds at its current key. Typing reaches
 * OnEdit, which parses the text into value, passes it to the spin button and writes it to the
 * interpolator; a spin step changes the text of the box and so takes the same path. ShowKeyValue
 * goes the other way, from key to box, and OnEdit ignores text changes while m_loading is set.
 */
#include "dialogs/ScalarEditorDlg.h"

#include "dialogs/DialogParts.h"
#include "dialogs/SpinButton.h"
#include "nodes/MwScalarInterpolator.h"
#include "platform/DialogChecks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

ScalarEditorDlg::ScalarEditorDlg(QWidget *parent) : KeyValueEditorDlg(13500, parent)
{
    setWindowTitle(QStringLiteral("Scalar Editor"));
    rangeMin = -100000000;
    rangeMax = 100000000;
    auto *all = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("&Float:"), this);
    m_edit = withId(new QLineEdit(this), 10160);
    m_edit->setMaxLength(15);
    label->setBuddy(m_edit);
    m_spin = withId(new SpinButton(this), 10170);
    m_spin->setFixedSize(16, 20);
    auto *row = new QHBoxLayout;
    row->setSpacing(2);
    row->addWidget(m_edit);
    row->addWidget(m_spin);
    all->addWidget(label);
    all->addLayout(row);
    addResetHide(all, [this] { OnReset(); });
    connect(m_edit, &QLineEdit::textChanged, this, [this] { OnEdit(); });
}

MwScalarInterpolator *ScalarEditorDlg::interpolator() const
{
    // The cast is not checked at run time, so m_interpolator must be of the class that
    // interpolatorType() reports and newInterpolator() creates.
    return static_cast<MwScalarInterpolator *>(m_interpolator);
}

SoType ScalarEditorDlg::interpolatorType() const { return MwScalarInterpolator::getClassTypeId(); }

MwInterpolator *ScalarEditorDlg::newInterpolator() const { return new MwScalarInterpolator; }

bool ScalarEditorDlg::OnInitDialog()
{
    setQuietly(m_edit, FloatToText(value, 4));
    resetValue = value;
    const QString name = fieldName();
    if (name == QLatin1String("shininess") || name == QLatin1String("transparency") ||
        name == QLatin1String("ambientIntensity")) {
        rangeMin = 0;
        rangeMax = 1;
    }
    // setUp copies the bounds, so the range has to be narrowed before this call. For "shininess"
    // at 0.95, an up step would give 1.05, is capped at 1 and shows as "1.00".
    m_spin->setUp(10160, this, 0.1f, 2, value, static_cast<float>(rangeMin), static_cast<float>(rangeMax));
    m_ready = true;
    return true;
}

void ScalarEditorDlg::enableValueControls(bool on)
{
    m_edit->setEnabled(on);
    m_spin->setEnabled(on);
}

void ScalarEditorDlg::ShowKeyValue()
{
    if (!hasCurrentValue())
        return;
    const Loading loading(this);
    value = resetValue = interpolator()->keyValue[m_interpolator->currentKey];
    // A value outside the range leaves the field as it was.
    if (value >= static_cast<float>(rangeMin) && value <= static_cast<float>(rangeMax))
        setQuietly(m_edit, FloatToText(value, 4));
}

void ScalarEditorDlg::ReportOutOfRange(QLineEdit *edit, QString &text, bool aboveMax)
{
    reportRange(edit, text, static_cast<float>(rangeMin), static_cast<float>(rangeMax), aboveMax);
}

void ScalarEditorDlg::OnEdit()
{
    if (m_loading)
        return;
    value = typedNumber(m_edit, m_edit->text(), rangeMin, rangeMax);
    // A step from 0.123 shows "0.22"; this brings the spin's stored 0.223 to the number parsed
    // from that text.
    m_spin->SetValue(value);
    write();
}

void ScalarEditorDlg::write()
{
    if (!canWrite())
        return;
    interpolator()->setCurrentKeyValue(value);
    keyValueWritten();
}

void ScalarEditorDlg::OnReset()
{
    // Goes back to the value last loaded from a key, or to the one present at opening if none was
    // loaded.
    value = resetValue;
    setQuietly(m_edit, FloatToText(value, 4));
    write();
}
