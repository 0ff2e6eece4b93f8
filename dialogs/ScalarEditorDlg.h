// "Scalar Editor" (13500): the float key value of a scalar interpolator's
// current key.
#pragma once

#include "dialogs/KeyValueEditorDlg.h"

class MwScalarInterpolator;
class SpinButton;

class ScalarEditorDlg : public KeyValueEditorDlg {
    Q_OBJECT
public:
    explicit ScalarEditorDlg(QWidget *parent = nullptr);

    void ShowKeyValue() override;
    void ReportOutOfRange(QLineEdit *edit, QString &text, bool aboveMax) override;
    void OnReset();

    float value = 0.0f;
    // What OnReset returns to. It is set together with value at opening and on each load of a key,
    // but not by typing.
    float resetValue = 0.0f;
    QLineEdit *edit() const { return m_edit; }
    SpinButton *spin() const { return m_spin; }

protected:
    bool OnInitDialog() override;
    SoType interpolatorType() const override;
    MwInterpolator *newInterpolator() const override;
    void enableValueControls(bool on) override;

private:
    MwScalarInterpolator *interpolator() const;
    void OnEdit();
    void write();

    // Both widgets are created in the constructor as children of the dialog, so Qt deletes them
    // with it.
    QLineEdit *m_edit;
    SpinButton *m_spin;
};
