// The tests' double of the UI service: records every message box, file
// dialog and modal run the program asks for and answers at once.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <deque>
#include <functional>

#include "platform/Ui.h"

// Records every request and answers from queues (or defaults).
class RecordingUi : public UiService {
public:
    struct Message {
        QString text, caption;
        MsgIcon icon;
        int buttons;
    };

    RecordingUi();                 // installs itself
    ~RecordingUi() override;       // puts the Qt implementation back

    int messageBox(const QString &text, const QString &caption, MsgIcon icon,
                   int buttons) override;
    QString fileDialog(const FileDialogRequest &request) override;
    int runModal(QDialog *dialog) override;

    QVector<Message> messages;
    QVector<FileDialogRequest> fileDialogs;
    QStringList modalDialogs;              // objectName of each dialog run

    std::deque<int> answers;               // next message-box answers
    int defaultAnswer = IdOk;              // when the queue is empty (IdOk, or the first button)
    std::deque<QString> fileAnswers;       // next file-dialog answers ("" = cancel)
    // Drives a modal dialog (click controls, accept or reject); without one the
    // dialog is rejected.
    std::function<void(QDialog *)> modalHandler;
};
