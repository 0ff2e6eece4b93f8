// "Viewpoints": every viewpoint of a world by name and description. Go To
// binds the chosen one in every pane; Edit changes its description (the
// "Camera Position Description" dialog), refusing empty and duplicate texts.
//
// The document runs it modally and marks itself modified when `changed` is
// set afterwards.
#pragma once

#include <QDialog>

#include <vector>

class QLineEdit;
class QListWidget;
class SoNode;

// What the dialog asks of the document it edits.
class ViewpointRequests {
public:
    virtual ~ViewpointRequests() = default;
    // The viewpoints to list, in order.
    virtual std::vector<SoNode *> Viewpoints() = 0;
    // Binds the viewpoint chosen by Go To in every pane.
    virtual void BindNode(SoNode *viewpoint) = 0;
};

// "Camera Position Description": one text in edit 1031.
class CameraPosDescDlg : public QDialog {
    Q_OBJECT
public:
    explicit CameraPosDescDlg(QWidget *parent = nullptr);
    // Set before DoModal, read after it.
    QString text;
    int DoModal();
    QLineEdit *edit() const { return m_edit; }

public slots:
    void accept() override;

private:
    QLineEdit *m_edit;
};

class CameraPosDlg : public QDialog {
    Q_OBJECT
public:
    // document lists the viewpoints and binds the one chosen by Go To.
    CameraPosDlg(int ignored, ViewpointRequests *document, QWidget *parent = nullptr);
    ~CameraPosDlg() override;

    int DoModal();
    void OnInitDialog();
    void OnGoTo();
    void OnEdit();

    // A description was changed.
    bool changed = false;
    const std::vector<SoNode *> &viewpoints() const { return m_viewpoints; }
    QListWidget *list() const { return m_list; }

    // The list line of a viewpoint at position index.
    static QString LineText(SoNode *viewpoint, int index);
    static QString Description(SoNode *viewpoint);

public slots:
    void accept() override;
    void reject() override;

private:
    bool isDuplicate(const QString &text) const;

    ViewpointRequests *m_document;
    QListWidget *m_list;
    std::vector<SoNode *> m_viewpoints;   // referenced while the dialog lives
};
