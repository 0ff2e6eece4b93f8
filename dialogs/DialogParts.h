// Small pieces the dialogs are built from.
#pragma once

#include <QString>

class QBoxLayout;
class QDialog;
class QLineEdit;
class QPushButton;
class QWidget;

// OK (objectName "1", default) and Cancel ("2") wired to accept and reject,
// appended to layout.
void addOkCancel(QDialog *dialog, QBoxLayout *layout);
// A widget's control id as its objectName.
template <class W> W *withId(W *w, int id)
{
    w->setObjectName(QString::number(id));
    return w;
}
