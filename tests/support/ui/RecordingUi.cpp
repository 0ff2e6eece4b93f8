/*
 * Answers UI requests without waiting for a user, logging each one before it takes a reply from a
 * queue, a default or the handler.
 */
#include "tests/support/ui/RecordingUi.h"

#include <QDialog>

RecordingUi::RecordingUi() { UiService::install(this); }

RecordingUi::~RecordingUi()
{
    // Leaves the service alone if another one was installed since.
    if (&UiService::get() == this)
        UiService::install(nullptr);
}

int RecordingUi::messageBox(const QString &text, const QString &caption, MsgIcon icon,
                            int buttons)
{
    messages.push_back(Message{text, caption, icon, buttons});
    if (!answers.empty()) {
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    // IdOk here means the box's first button, so MsgYesNo gives IdYes; another default is returned
    // unchanged.
    if (defaultAnswer == IdOk) {
        switch (buttons) {
        case MsgAbortRetryIgnore: return IdAbort;
        case MsgYesNoCancel:
        case MsgYesNo: return IdYes;
        case MsgRetryCancel: return IdRetry;
        default: return IdOk;
        }
    }
    return defaultAnswer;
}

QString RecordingUi::fileDialog(const FileDialogRequest &request)
{
    fileDialogs.push_back(request);
    if (fileAnswers.empty())
        return QString();
    const QString a = fileAnswers.front();
    fileAnswers.pop_front();
    return a;
}

int RecordingUi::runModal(QDialog *dialog)
{
    modalDialogs << dialog->objectName();
    // Set before the handler runs, so a handler that does not finish the dialog leaves it
    // rejected.
    dialog->setResult(QDialog::Rejected);
    dialog->show();
    if (modalHandler)
        modalHandler(dialog);
    const int r = dialog->result();
    dialog->hide();
    return r;
}
