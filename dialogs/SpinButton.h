// The program's own spin control: an upper and a lower half drawn from the
// shared images 219/217 (up normal/pressed) and 216/218 (down normal/pressed).
// It holds a float with a range, a step and a count of decimals, steps while a
// half is held (every 100 ms) and writes the value as text into its buddy edit
// box.
//
// Typical set-up beside an edit box with objectName "1457" in `dialog`:
//   spin->setUp(1457, dialog, step, decimals, value, min, max);
// Owners that parse typed text pass the number to SetValue so the next step
// starts from it, and call StopRepeat when they refuse a typed value.
#pragma once

#include <QRect>
#include <QWidget>

class QTimer;
class QLineEdit;

class SpinButton : public QWidget {
    Q_OBJECT
public:
    explicit SpinButton(QWidget *parent = nullptr);
    ~SpinButton() override;

    // Places the control over rect in its parent and splits it into halves.
    bool Create(const QRect &rect, QWidget *parent, int id);
    // The buddy is the child of buddyParent whose objectName is editId.
    void SetBuddy(int editId, QWidget *buddyParent);
    void SetBitmapIds(int upNormal, int upPressed, int downNormal, int downPressed);
    // Upper half = (left-1, top-1, right, top+(h+1)/2), lower half =
    // (left-1, top+(h+1)/2-1, right, bottom): they share one pixel row.
    void SetButtonRects(const QRect &rect);
    // Stores the bounds; the value is not clamped and nothing is drawn.
    void SetRange(float minimum, float maximum);
    void SetStep(float step);
    // Stores the value; the buddy is not touched.
    void SetValue(float value);
    float GetValue() const { return m_value; }
    // Writes value, clamped to the range, into the buddy; the stored value stays.
    void ShowValue(float value);
    // Ends a press: flags cleared, halves redrawn as released, repeat stopped.
    void StopRepeat();
    // One step of the held half (the timer's work).
    void Step();

    // The whole set-up the field dialogs do for an edit box and its spin.
    void setUp(int editId, QWidget *dialog, float step, int decimals, float value, float minimum,
               float maximum);

    // Text of a value by a count of decimals: 0 "%ld" (truncated), 1..5 that
    // many places, any other count six.
    static QString formatValue(float value, int decimals);

    short decimals = 2;

    float minimum() const { return m_min; }
    float maximum() const { return m_max; }
    float step() const { return m_step; }
    bool upPressed() const { return m_upPressed; }
    bool downPressed() const { return m_downPressed; }
    bool captured() const { return m_captured; }
    bool repeating() const;
    QRect upperRect() const { return m_upper; }
    QRect lowerRect() const { return m_lower; }
    QLineEdit *buddy() const;

signals:
    // After every step, with the new value.
    void stepped(float value);

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void endPress();

    QRect m_upper, m_lower;
    bool m_upPressed = false;
    bool m_downPressed = false;
    int m_bitmaps[4] = {0, 0, 0, 0};
    float m_min = 0.0f;
    float m_max = 100.0f;
    float m_step = 1.0f;
    float m_value = 0.0f;
    int m_buddyId = 0;
    bool m_captured = false;
    QWidget *m_buddyParent = nullptr;
    QTimer *m_timer;
};
