// "Edit Movement Speed": a whole number 1..10000 in edit 1411 with spin 1008.
// Calling protocol: set speed; DoModal; on IdOk read speed. Position kept in
// the profile section "Move Speed Dlg".
#pragma once

#include <QDialog>

class QLineEdit;
class SpinButton;

class MoveSpeedDlg : public QDialog {
    Q_OBJECT
public:
    explicit MoveSpeedDlg(QWidget *parent = nullptr);

    float speed = 0;

    int DoModal();
    void OnInitDialog();
    void OnChangeSpeed();
    QLineEdit *edit() const { return m_edit; }
    SpinButton *spin() const { return m_spin; }

protected:
    void accept() override;

private:
    QLineEdit *m_edit;
    SpinButton *m_spin;
    bool m_inited = false;
};
