/*
 * Builds a small fixed dialog in its constructor: icon, version text and OK button in one row,
 * each parented to the dialog, which deletes them with itself.
 */
#include "app/AboutBox.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "res/Art.h"

AboutBox::AboutBox(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("100"));
    setWindowTitle(QStringLiteral("About Quorbel Builder"));
    auto *icon = new QLabel(this);
    icon->setPixmap(qbAppIcon().pixmap(32, 32));
    auto *text = new QLabel(QStringLiteral("Quorbel Builder Version 2.0\nVRML 2.0 world editor"), this);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    // Enter presses the default button, so it closes the dialog just as a click does.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *row = new QHBoxLayout;
    row->addWidget(icon);
    row->addWidget(text, 1);
    row->addWidget(ok, 0, Qt::AlignTop);
    setLayout(row);
}
