/*
 * Lets the user edit a script's interface entries, url text and two flags, working on public
 * fields that the caller fills before DoModal. OnInitDialog loads those fields into the controls.
 * Browse and Edit Script Text change urlText at once, while the flags are read back from their
 * check boxes in accept. After Cancel the flag fields are therefore unchanged, but urlText may
 * already differ.
 */
#include "dialogs/ScriptEditorDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/DialogParts.h"
#include "platform/DialogChecks.h"
#include "platform/DirectoryStack.h"
#include "dialogs/EditScriptDlg.h"

namespace {
// Upper limit, in QChar units, on the text taken over from the script editor.
const int kMaxUrl = 65535;
}

const char *const ScriptEditorDlg::kScriptFilter =
    "JavaScript Files (*.js)|*.js|VRML Script Files (*.vs)|*.vs||";

ScriptEditorDlg::ScriptEditorDlg(QWidget *parent)
    : InterfaceEntryDlg(parent, {1515, 1516, 1517, 1518, 1519, 1520, 1521, "Set Default &Value", true}, -1, -1,
                        QStringLiteral(" "))
{
    setObjectName(QStringLiteral("398"));
    setWindowTitle(QStringLiteral("Script Editor"));
    m_urlBox = withId(new QPlainTextEdit(this), 1525);
    // Read-only, so the text changes just through the two buttons, which set urlText themselves.
    // That is why UpdateScriptData(true) does not read this box.
    m_urlBox->setReadOnly(true);
    m_urlBox->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_urlBox->setFixedHeight(3 * m_urlBox->fontMetrics().lineSpacing() + 12);
    auto *browse = withId(new QPushButton(QStringLiteral("&Browse..."), this), 1527);
    auto *editText = withId(new QPushButton(QStringLiteral("&Edit Script Text"), this), 1526);
    // Push buttons in a QDialog are auto-default unless told otherwise; switching that off keeps
    // Enter from opening a file dialog or the script editor.
    for (QPushButton *b : {browse, editText})
        b->setAutoDefault(false);
    m_directOutput = withId(new QCheckBox(QStringLiteral("Direct &Output"), this), 1523);
    m_mustEvaluate = withId(new QCheckBox(QStringLiteral("&Must Evaluate"), this), 1524);

    auto *layout = new QVBoxLayout(this);
    auto *urlRow = new QGridLayout;
    auto *urlLabel = new QLabel(QStringLiteral("&URL:"), this);
    urlLabel->setBuddy(m_urlBox);
    urlRow->addWidget(urlLabel, 0, 0, Qt::AlignTop);
    urlRow->addWidget(m_urlBox, 0, 1, 2, 1);
    urlRow->addWidget(browse, 0, 2);
    urlRow->addWidget(editText, 1, 2);
    urlRow->setColumnStretch(1, 1);
    layout->addLayout(urlRow);
    auto *flags = new QHBoxLayout;
    flags->addWidget(m_directOutput);
    flags->addWidget(m_mustEvaluate);
    flags->addStretch(1);
    layout->addLayout(flags);
    layout->addLayout(EntryControls());
    addOkCancel(this, layout);

    connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(editText, &QPushButton::clicked, this, [this] { OnEditScriptText(); });
}

int ScriptEditorDlg::DoModal()
{
    // The controls are filled here and not in the constructor, because the caller sets the fields
    // between construction and this call.
    OnInitDialog();
    return runDialog(this);
}

void ScriptEditorDlg::OnInitDialog()
{
    UpdateScriptData(false);
    InitEntries();
    NormaliseScriptText();
    // Shows the text again now that NormaliseScriptText has changed it.
    UpdateScriptData(false);
}

// With save true, copies the check boxes into the flag fields; with false, copies the fields into
// the controls. A flag counts as set when it is above 0, so the initial -1 shows as unchecked and
// comes back as 0 after OK.
void ScriptEditorDlg::UpdateScriptData(bool save)
{
    if (save) {
        directOutput = m_directOutput->isChecked() ? 1 : 0;
        mustEvaluate = m_mustEvaluate->isChecked() ? 1 : 0;
        return;
    }
    m_urlBox->setPlainText(urlText);
    m_directOutput->setChecked(directOutput > 0);
    m_mustEvaluate->setChecked(mustEvaluate > 0);
}

void ScriptEditorDlg::NormaliseScriptText()
{
    // Line breaks stay line feeds here; tabs become four blanks.
    urlText.remove(QLatin1Char('\r'));
    // With the carriage returns gone, "a\r\n\tb" ends up as "a\n    b".
    urlText.replace(QLatin1Char('\t'), QStringLiteral("    "));
}

void ScriptEditorDlg::OnEditScriptText()
{
    EditScriptDlg dlg(this);
    dlg.text = urlText;
    if (dlg.DoModal() == IdOk)
        urlText = dlg.text.left(kMaxUrl);
    UpdateScriptData(false);
}

void ScriptEditorDlg::OnBrowse()
{
    FileDialogRequest request;
    request.filters = filtersFromPairs(QLatin1String(kScriptFilter));
    request.fileMustExist = true;
    const QString chosen = UiService::get().fileDialog(request);
    if (chosen.isEmpty())
        return;
    // The chosen path replaces the whole url text, including a script typed in earlier. A
    // cancelled file dialog returns above and leaves the text alone.
    urlText = MakeRelativePath(CurrentFolder::get(), chosen);
    m_urlBox->setPlainText(urlText);
}

void ScriptEditorDlg::accept()
{
    // Both reads must come before QDialog::accept ends the dialog, since the caller looks at the
    // fields once DoModal returns.
    UpdateEntryData(true);
    UpdateScriptData(true);
    QDialog::accept();
}
