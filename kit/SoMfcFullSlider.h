// One row of the colour editor: a label, a colour-ramp track (0..100) and a
// numeric field (0.00..1.00). A change made by the user posts the row's id to
// the parent (colorRowChanged, queued).
#pragma once

#include <QLineEdit>
#include <QSlider>
#include <QVector>
#include <QWidget>
#include <cstdint>

class QLabel;
class QPainter;

// A sunken edge around r (dark top and left, light bottom and right).
void drawSunkenEdge(QPainter &p, const QRect &r);

// The numeric field: "%02.2f" text, values 0..1.
class SoMfcFloatEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit SoMfcFloatEdit(QWidget *parent = nullptr);

    // false (nothing changes) outside 0..1.
    bool SetValue(float v);
    // The text as a number when it is made of digits and a point only and lies
    // in 0..1 (shown again in the display format, and kept as lastValue), else -1.
    float GetValue();
    // What leaving the field does: a character other than a digit or '.'
    // shows "Please enter a valid value" and keeps the text (still editing);
    // a number outside 0..1 shows it and puts back the last good value; a
    // good number is shown in the display format.
    void leave();

    bool editing = false;
    float lastValue = 0.0f;

protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
};

// The track: a horizontal ramp through colour stops (0x00BBGGRR), drawn in
// software, with the thumb over it.
class SoMfcColorSlider : public QSlider {
    Q_OBJECT
public:
    explicit SoMfcColorSlider(QWidget *parent = nullptr);

    bool Create(const QRect &rect, QWidget *parent, int id);
    void SetColorRange(uint32_t from, uint32_t to);
    void SetColorStops(const uint32_t *stops, int n);
    const QVector<uint32_t> &stops() const { return m_stops; }
    // The ramp as drawn (channel-sized).
    const QImage &ramp() const;

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void RenderRamp();
    QRect channel() const;
    QVector<uint32_t> m_stops;
    QImage m_ramp;
};

class SoMfcFullSlider;

// Return in a dialog of colour rows: the typed number of the first shown row
// still being edited is applied and TRUE returned (the dialog stays open);
// FALSE when no row is being edited.
bool soMfcCommitTypedRow(SoMfcFullSlider *const *rows, int n);

class SoMfcFullSlider : public QWidget {
    Q_OBJECT
public:
    explicit SoMfcFullSlider(QWidget *parent = nullptr);

    // style bit 0x800000 asks for an etched frame.
    bool Create(const QString &label, const QRect &rect, int style, QWidget *parent, int id);
    // Only a v in 0..1 that differs from the value: shown, no notification.
    void SetValue(float v);
    float value() const { return m_value; }
    // Applies the field's typed value (as leaving the field does).
    void CommitEdit();
    // The track moved to position (0..100).
    void OnHScroll(int position);

    int id() const { return m_id; }
    bool changed = false;
    SoMfcColorSlider *track() const { return m_track; }
    SoMfcFloatEdit *edit() const { return m_edit; }
    QLabel *label() const { return m_label; }

signals:
    // Posted (queued) after a change made by the user.
    void colorRowChanged(int id);

protected:
    void paintEvent(QPaintEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;

private:
    void Notify();
    int m_id = 0;
    SoMfcColorSlider *m_track;
    QLabel *m_label;
    SoMfcFloatEdit *m_edit;
    float m_value = 0.0f;
    bool m_etched = false;
    bool m_setting = false;
};
