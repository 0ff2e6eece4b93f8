// The 24-pixel strip across the top of every scene pane: the pane's name in
// the caption colour and four image buttons (the main pane's Viewpoints, the
// others' Switch View; Rendering Mode; Headlight; Reset Viewer), with tool
// tips and status-line prompts.
#pragma once

#include <QAbstractButton>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QbBuildView;

// A button that draws one of two shared pictures: the down one while it is
// pressed or latched, else the up one.
class ImageButton : public QAbstractButton {
    Q_OBJECT
public:
    ImageButton(int tag, const QPixmap &up, const QPixmap &down, QWidget *parent);
    void SetLatched(bool on);
    bool latched() const { return m_latched; }
    // The picture drawn now: TRUE for the down one.
    bool showsDown() const { return isDown() || m_latched; }
    int tag() const { return m_tag; }
    QSize sizeHint() const override { return QSize(24, 21); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    int m_tag;
    QPixmap m_up, m_down;
    bool m_latched = false;
};

class PaneBar : public QWidget {
    Q_OBJECT
public:
    // The bar of a pane kind (0 main, 1 top/bottom, 2 right/left, 3
    // front/back), made over the view with the control id 24551 + kind.
    PaneBar(QbBuildView *view, int kind);

    // Buttons 1 (Viewpoints or Switch View), 2 (Headlight), 3 (Rendering
    // Mode), 4 (Reset Viewer), as created.
    ImageButton *button(int n) const { return n >= 1 && n <= 4 ? m_buttons[n - 1] : nullptr; }
    QString caption() const { return m_caption; }
    bool side() const { return m_side; }
    int kind() const { return m_kind; }

    // The bar across the view's width, 24 high; FALSE without a view.
    bool FitToView();
    // Fits the bar and, when wider than 100 pixels, puts the buttons at the
    // right end.
    void Layout();
    // The Headlight button shows the viewer's headlight state.
    void Refresh();

    void ToggleHeadlight();
    void ShowRenderingMode();
    void SwitchView();
    void ResetViewer();
    // What a button does when clicked (its command id).
    void OnCommand(int id);

    // The status-line prompt and the tip of a control id: the parts before
    // and after the first line break of its string; empty for id 0.
    static QString StatusText(int id);
    static QString TipText(int id);
    // The two captions of a pane kind ("Top"/"Bottom", ...; "Main" twice).
    static QString CaptionOf(int kind, bool side);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void showPrompt(int id);

    QPointer<QbBuildView> m_view;
    int m_kind;
    QString m_caption;
    bool m_side = false;
    ImageButton *m_buttons[4] = {nullptr, nullptr, nullptr, nullptr};
    friend class ImageButton;
};
