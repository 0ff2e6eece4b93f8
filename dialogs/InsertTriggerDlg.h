// "Insert Trigger": the kind of sensor (radio buttons 10490 "&Proximity
// Sensor", 10510 "&Touch Sensor", 10520 "&Visibility Sensor") and the node to
// attach it to (sorted list 10530).
// Calling protocol: set names (the key framer's list of nodes that can take a
// sensor); DoModal; on IdOk read kind (0 proximity, 1 touch, 2 visibility) and
// nodeName.
#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;
class QRadioButton;

class InsertTriggerDlg : public QDialog {
    Q_OBJECT
public:
    explicit InsertTriggerDlg(QWidget *parent = nullptr);

    int kind = 1;
    QStringList names;
    QString nodeName;

    int DoModal();
    void OnInitDialog();
    void OnKind(int kind);
    void OnSelChange();
    QListWidget *list() const { return m_list; }
    QRadioButton *radio(int kind) const { return m_radio[kind]; }

protected:
    void accept() override;

private:
    QListWidget *m_list;
    QRadioButton *m_radio[3];
};
