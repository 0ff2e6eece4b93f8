// Plays the user of the Script Editor and the Prototype Editor: choosing in
// their drop-down lists, filling in an entry, pressing OK.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "dialogs/InterfaceEntryDlg.h"

inline void chooseEntry(QComboBox *box, const QString &text)
{
    const int i = box->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    box->setCurrentIndex(i);
    emit box->activated(i);
}

// Kind, data type and name of one entry, then "&Apply".
inline void applyEntry(InterfaceEntryDlg &dlg, const QString &kind, const QString &type, const QString &name)
{
    chooseEntry(dlg.KindBox(), kind);
    chooseEntry(dlg.DataTypeBox(), type);
    dlg.NameEdit()->setText(name);
    dlg.ApplyButton()->click();
}

inline void pressOk(QDialog *dlg) { dlg->findChild<QPushButton *>(QStringLiteral("1"))->click(); }
