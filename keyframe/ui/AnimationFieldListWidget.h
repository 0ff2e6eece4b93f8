// Paints the field list model: a label column and one track per row with
// its keys; a vertical scroll bar; the row context menu ("&Delete\tDel").
#pragma once

#include <QFontMetrics>
#include <QWidget>
#include <vector>

class AnimationFieldList;
class QLabel;
class QMenu;
class QScrollBar;

class AnimationFieldListWidget : public QWidget {
    Q_OBJECT
public:
    AnimationFieldListWidget(AnimationFieldList *model, QWidget *parent = nullptr);
    AnimationFieldList *model() const { return m_model; }
    QScrollBar *scrollBar() const { return m_scroll; }
    const std::vector<QLabel *> &labels() const { return m_labels; }
    QMenu *rowMenu() const { return m_menu; }
    // Brings the labels and the scroll bar in line with the model.
    void refresh();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    // A label under the pointer widens to show its whole text.
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    AnimationFieldList *m_model;
    QScrollBar *m_scroll;
    QMenu *m_menu;
    std::vector<QLabel *> m_labels;
    bool m_refreshing = false;
    int m_hoverLabel = -1;
    void restoreLabel(int i);
    // Label i's text: whole while widened, otherwise cut in the node name so
    // that the field name always shows.
    void showLabelText(int i, bool whole);
public:
    // `label` ("node field") fitted into `width` pixels: a node name too long
    // is shortened in its middle, the field name is kept whole.
    static QString fittedLabel(const QFontMetrics &metrics, const QString &label, int width);
};
