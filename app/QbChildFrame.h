// The MDI child frame of one world.
#pragma once

#include <QMdiSubWindow>
#include <QPointer>

class QbBuildDoc;

class QbChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit QbChildFrame(QbBuildDoc *doc);
    QbBuildDoc *document() const { return m_doc; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QPointer<QbBuildDoc> m_doc;
};
