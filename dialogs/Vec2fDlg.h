// "Edit Vector2": boxes 3413 (x) and 3414 (y), each with a spin button (3407,
// 3412; step 0.1, 1 decimal) over the opener's ranges xMin..xMax and
// yMin..yMax. Typing does not move a spin's own value.
#pragma once

#include "dialogs/FieldValueDlg.h"

class SpinButton;

class Vec2fDlg : public FieldValueDlg {
    Q_OBJECT
public:
    explicit Vec2fDlg(QWidget *parent = nullptr);

    float x = 0, y = 0;
    float xMin = -1e8f, xMax = 1e8f, yMin = -1e8f, yMax = 1e8f;

    void OnInitDialog() override;
    void ReportOutOfRange(QLineEdit *box, QString &text, bool aboveMaximum) override;
    void OnChangeBox(int component);

    QLineEdit *box(int component) const { return m_box[component]; }
    SpinButton *spin(int component) const { return m_spin[component]; }

protected:
    void accept() override;

private:
    void writeField();
    QLineEdit *m_box[2];
    SpinButton *m_spin[2];
    bool m_inited = false;
};
