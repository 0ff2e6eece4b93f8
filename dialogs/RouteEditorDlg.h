// "Route Editor": connects one ROUTE. It offers the named nodes that come
// before the route in the world (the scene below `root`), the events the chosen nodes can send or
// receive, shows the statement as text and on OK gives the route its four
// names and connects it.
#pragma once

#include <Inventor/lists/SbPList.h>

#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class MwRoute;
class SoNode;

class RouteEditorDlg : public QDialog {
public:
    RouteEditorDlg(QWidget *parent, MwRoute *route, SoNode *root);

    // The user chose an entry of a node box or of an event list.
    void OnSelChangeFromNode();
    void OnSelChangeToNode();
    void OnSelChangeFromField();
    void OnSelChangeToField();

    // Gives the route the chosen names and connects it; false when a name
    // is missing or the connection is refused, and then the route keeps
    // its old names and its old connection.
    bool ApplyRoute();

    QComboBox *FromNodeBox() const { return m_fromNodeBox; }
    QComboBox *ToNodeBox() const { return m_toNodeBox; }
    QListWidget *FromFieldList() const { return m_fromFieldList; }
    QListWidget *ToFieldList() const { return m_toFieldList; }
    QLineEdit *RouteEdit() const { return m_routeEdit; }
    QPushButton *ApplyButton() const { return m_apply; }
    SoNode *FromNode() const { return m_fromNode; }
    SoNode *ToNode() const { return m_toNode; }

    // OK closes only when the route connects; otherwise a message says so.
    void accept() override;

private:
    void CollectRouteNodes(SoNode *root, SoNode *route);
    void InitDialog();
    // Shared by the FROM and TO sides.
    SoNode *ChooseNode(QComboBox *box, QListWidget *list, bool from, QString &nodeName, QString &fieldName);
    void UpdateRouteText();

    QString m_fromNodeName, m_toNodeName, m_fromFieldName, m_toFieldName, m_routeText;
    SbPList m_nodes;
    QComboBox *m_fromNodeBox = nullptr;
    QComboBox *m_toNodeBox = nullptr;
    QListWidget *m_fromFieldList = nullptr;
    QListWidget *m_toFieldList = nullptr;
    QLineEdit *m_routeEdit = nullptr;
    QPushButton *m_apply = nullptr;
    MwRoute *m_route = nullptr;
    SoNode *m_root = nullptr;
    SoNode *m_fromNode = nullptr;
    SoNode *m_toNode = nullptr;
};
