// The library fixture with the default categories written and a queue of
// handlers for the modal dialogs the library runs.
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <deque>
#include <functional>

#include "library/LibraryCategories.h"
#include "tests/library/LibraryFixture.h"

class LibraryUiTest : public LibraryFixture {
protected:
    void SetUp() override
    {
        LibraryFixture::SetUp();
        LibraryCategories().Save();
        ui.modalHandler = [this](QDialog *dialog) {
            if (handlers.empty())
                return;   // rejected
            auto next = std::move(handlers.front());
            handlers.pop_front();
            next(dialog);
        };
    }

    template <class W> static W *control(QWidget *parent, int id)
    {
        return parent->findChild<W *>(QString::number(id));
    }
    static void click(QWidget *parent, int id) { control<QAbstractButton>(parent, id)->click(); }
    // A user's double click on a row: a click, then the second click.
    static void doubleClickRow(QListWidget *list, int row)
    {
        list->doItemsLayout();   // the list lays its rows out when the event loop runs next
        const QPoint at = list->visualItemRect(list->item(row)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    // Fills the item dialog's fields and presses OK.
    static void fillItem(QDialog *d, const QString &description, const QString &defName,
                         const QString &file = QString())
    {
        control<QLineEdit>(d, 1343)->setText(description);
        control<QLineEdit>(d, 1332)->setText(defName);
        if (auto *edit = control<QLineEdit>(d, 1344); edit && !file.isNull())
            edit->setText(file);
        click(d, 1);
    }
    void then(std::function<void(QDialog *)> handler) { handlers.push_back(std::move(handler)); }
    QStringList messageTexts() const
    {
        QStringList texts;
        for (const auto &m : ui.messages)
            texts << m.text;
        return texts;
    }

    std::deque<std::function<void(QDialog *)>> handlers;
};
