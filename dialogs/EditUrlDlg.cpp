/*
 * Edits a url as one line of text and can fill it from a file dialog. OnBrowse changes just the
 * box; text is handed to exchangeText in accept, so a browsed file is lost on Cancel. The folder
 * of the last chosen file is static and outlives the dialog, even a cancelled one.
 */
#include "dialogs/EditUrlDlg.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/DialogParts.h"
#include "platform/DialogChecks.h"
#include "platform/DirectoryStack.h"

QString EditUrlDlg::lastBrowseFolder;

EditUrlDlg::EditUrlDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("394"));
    setWindowTitle(QStringLiteral("Edit URL"));
    m_edit = withId(new QLineEdit(this), 1411);
    m_edit->setMinimumWidth(300);
    auto *browse = withId(new QPushButton(QStringLiteral("Browse"), this), 1509);
    connect(browse, &QPushButton::clicked, this, &EditUrlDlg::OnBrowse);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("URL:"), this));
    row->addWidget(m_edit, 1);
    row->addWidget(browse);
    auto *all = new QVBoxLayout(this);
    all->addLayout(row);
    addOkCancel(this, all);
}

int EditUrlDlg::DoModal()
{
    OnInitDialog();
    return runDialog(this);
}

void EditUrlDlg::OnInitDialog() { m_edit->setText(text); }

void EditUrlDlg::OnBrowse()
{
    // The folder of the url in the box (a bare name lies in the current
    // folder, the world's), else the folder of the last file chosen.
    QString folder = lastBrowseFolder;
    QString url = m_edit->text();
    // Works on a copy, so the box keeps its backslashes while the split below needs to look for
    // one separator.
    url.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const int slash = url.lastIndexOf(QLatin1Char('/'));
    // "../img/x.gif" is cut after its last slash to "../img/", which is then resolved and cleaned
    // into the start folder.
    if (slash >= 0)
        folder = QDir::cleanPath(CurrentFolder::resolve(url.left(slash + 1)));
    else if (!url.isEmpty())
        folder = CurrentFolder::get();
    FileDialogRequest request;
    request.filters = filtersFromPairs(filter);
    request.folder = folder;
    request.fileMustExist = true;
    request.overwritePrompt = true;
    const QString chosen = UiService::get().fileDialog(request);
    // An empty result leaves both the box and the remembered folder unchanged.
    if (chosen.isEmpty())
        return;
    lastBrowseFolder = QFileInfo(chosen).absolutePath();
    m_edit->setText(MakeRelativePath(CurrentFolder::get(), chosen));
}

void EditUrlDlg::accept()
{
    if (exchangeText(m_edit, 80, text))
        QDialog::accept();
}
