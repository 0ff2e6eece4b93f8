/*
 * Builds the closing button row the edit dialogs share: the stretch pushes both buttons to the
 * right, OK answers the Enter key, and each click ends the dialog through accept or reject.
 */
#include "dialogs/DialogParts.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>

void addOkCancel(QDialog *dialog, QBoxLayout *layout)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *ok = withId(new QPushButton(QStringLiteral("OK"), dialog), 1);
    auto *cancel = withId(new QPushButton(QStringLiteral("Cancel"), dialog), 2);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
}
