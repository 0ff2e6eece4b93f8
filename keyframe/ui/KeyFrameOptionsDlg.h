// The key framer's "Options" dialog (17400) and the confirmation (416) that a
// duration change asks before it clips frames; the profile keys they use.
#pragma once

#include "keyframe/KeyFrameTypes.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QRadioButton;
class QCheckBox;
class QSpinBox;
class SpinButton;
class TimeBar;

class KeyFrameOptionsDlg : public QDialog {
    Q_OBJECT
public:
    explicit KeyFrameOptionsDlg(QWidget *parent = nullptr);

    // The seven profile keys into the members, and the members back.
    void ReadProfile();
    void WriteProfile() const;
    // Sets the controls up from the members and runs the dialog; IdOk or IdCancel.
    int DoModal();
    void OnInitDialog();

    int warnClip = 0;
    int warnDelete = 0;
    int snapToGrid = 0;
    int defaultDuration = 1;
    float increment = 0.1f;
    int truncate = 1;
    int keepTimes = 1;
    static constexpr int LargestDuration = 360000;
    static constexpr float SmallestIncrement = 0.01f;
    static constexpr float LargestIncrement = 10.0f;

    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void OnDurationChange();
    void CheckIncrement();
    void setRadio(int keep, int trunc);

    bool m_inited = false;
    QRadioButton *m_keep, *m_spread, *m_truncate, *m_squeeze;
    QCheckBox *m_warnClip, *m_warnDelete, *m_snap;
    QLineEdit *m_duration, *m_increment;
    QSpinBox *m_upDown;
    SpinButton *m_incrementSpin;
};

class KeyFrameWarningDlg : public QDialog {
    Q_OBJECT
public:
    explicit KeyFrameWarningDlg(QWidget *parent = nullptr);
    int DoModal();
    QString message;

private:
    QLabel *m_text;
};

// The KeyFrame Options command: the dialog on the profile's values; OK
// writes them and hands them to the Time Bar (the current duration stays).
void RunKeyFrameOptions(TimeBar *bar);
