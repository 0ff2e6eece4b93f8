// "Rendering Mode": the still (combo box 1266) and in-motion (1268) draw
// styles of one pane's viewer. Every choice takes effect at once; the caller
// puts the former styles back when the dialog is cancelled.
#pragma once

#include <QDialog>

class QComboBox;
class QbBuildViewer;

class RenderingModeDlg : public QDialog {
    Q_OBJECT
public:
    RenderingModeDlg(QbBuildViewer *viewer, QWidget *parent = nullptr);

    int motionIndex = -1;   // combo box 1268
    int stillIndex = -1;    // combo box 1266

    int DoModal();
    void OnInitDialog();
    // The draw style of an entry of a list (which 0 still, 1 in motion), or
    // -1; the entry of a style, or -1 when the list lacks it.
    static int StyleAt(int which, int index);
    static int IndexOf(int which, int style);
    static const QStringList &Entries(int which);
    QComboBox *stillBox() const { return m_still; }
    QComboBox *motionBox() const { return m_motion; }

private:
    void UpdateData();
    void onSelChange(int which);

    QbBuildViewer *m_viewer;
    QComboBox *m_still;
    QComboBox *m_motion;
};
