// An edit box for an unsigned decimal number: digits, one '.', and control
// characters; anything else is refused with a beep.
#pragma once

#include <QLineEdit>

class NumericEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit NumericEdit(QWidget *parent = nullptr);
    ~NumericEdit() override;

    // The text read as a number; 0 for an empty text.
    double GetValue() const;
    // Whether the character would be taken at the current text.
    bool accepts(QChar c) const;

protected:
    void keyPressEvent(QKeyEvent *e) override;
};
