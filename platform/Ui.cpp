/*
 * Routes message boxes, file dialogs and modal runs through one replaceable service, and
 * implements that service with Qt's widgets. Callers reach it through UiService::get(), which
 * falls back to the static Qt object while nothing is installed. The Qt side translates both ways:
 * the program's icon, button and filter values into Qt's, and the pressed button or chosen file
 * back into the program's own answer.
 */
#include "platform/Ui.h"

#include <QApplication>
#include <QGuiApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>

#include "platform/DirectoryStack.h"

namespace {
QtUiService g_qtUi;
UiService *g_ui = nullptr;
}

UiService &UiService::get() { return g_ui ? *g_ui : g_qtUi; }

// Only the pointer is kept: the caller owns the service and must install nullptr before destroying
// it.
void UiService::install(UiService *service) { g_ui = service; }

void UiService::setWaitCursor(bool on)
{
    // The cast also gives null when there is no application object at all. Qt keeps override
    // cursors on a stack, so each call with true needs one with false.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    if (on)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

int showMessage(const QString &text, MsgIcon icon, int buttons, const QString &caption)
{
    return UiService::get().messageBox(
        text, caption.isEmpty() ? QStringLiteral("Quorbel Builder 2.0") : caption, icon, buttons);
}

bool fileMatchesFilter(const QString &fileName, const FileFilter &filter)
{
    // Only the last part of the path is matched, so folder names play no role.
    const QString name = QFileInfo(fileName).fileName();
    const QStringList pats = filter.pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &p : pats) {
        // "*.*" means every file here. Taken as a wildcard it would demand a dot and miss a name
        // such as "README".
        if (p.trimmed() == QLatin1String("*.*") || p.trimmed() == QLatin1String("*"))
            return true;
        // The converted expression is anchored at both ends: "*.wrl" matches "a.wrl" but not
        // "a.wrl.bak".
        const QRegularExpression re(
            QRegularExpression::wildcardToRegularExpression(p.trimmed()),
            QRegularExpression::CaseInsensitiveOption);
        if (re.match(name).hasMatch())
            return true;
    }
    return false;
}

// --- Qt ---------------------------------------------------------------------

int QtUiService::messageBox(const QString &text, const QString &caption, MsgIcon icon,
                            int buttons)
{
    QMessageBox box(QApplication::activeWindow());
    box.setText(text);
    box.setWindowTitle(caption);
    switch (icon) {
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Stop: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::None: break;
    }
    // Pairs each Qt button with the answer callers expect. The same list sets up the box and
    // decodes its result, so the two cannot disagree.
    struct B { QMessageBox::StandardButton b; int answer; };
    QVector<B> set;
    switch (buttons) {
    case MsgOkCancel: set = {{QMessageBox::Ok, IdOk}, {QMessageBox::Cancel, IdCancel}}; break;
    case MsgAbortRetryIgnore:
        set = {{QMessageBox::Abort, IdAbort}, {QMessageBox::Retry, IdRetry},
               {QMessageBox::Ignore, IdIgnore}};
        break;
    case MsgYesNoCancel:
        set = {{QMessageBox::Yes, IdYes}, {QMessageBox::No, IdNo},
               {QMessageBox::Cancel, IdCancel}};
        break;
    case MsgYesNo: set = {{QMessageBox::Yes, IdYes}, {QMessageBox::No, IdNo}}; break;
    case MsgRetryCancel: set = {{QMessageBox::Retry, IdRetry}, {QMessageBox::Cancel, IdCancel}}; break;
    // MsgOk and any unknown value get a lone OK button.
    default: set = {{QMessageBox::Ok, IdOk}}; break;
    }
    QMessageBox::StandardButtons all;
    for (const B &b : set)
        all |= b.b;
    box.setStandardButtons(all);
    const int r = box.exec();
    for (const B &b : set)
        if (r == b.b)
            return b.answer;
    // A result that names none of the buttons counts as OK in a one-button box and as Cancel in
    // the others, even in a set without a Cancel button.
    return set.size() == 1 ? IdOk : IdCancel;
}

QString QtUiService::fileDialog(const FileDialogRequest &request)
{
    // Filled in the order of request.filters, so selectedFilter indexes both lists.
    QStringList filters;
    for (const FileFilter &f : request.filters) {
        QString pats = f.pattern;
        // Qt separates patterns by spaces: "*.wrl;*.wrz" becomes "*.wrl *.wrz".
        pats.replace(QLatin1Char(';'), QLatin1Char(' '));
        // The name carries its own pattern text; Qt takes the pattern from the parentheses.
        // Qt takes the patterns from the last parentheses; the details stay hidden.
        filters << QStringLiteral("%1 (%2)").arg(f.name, pats);
    }
    QFileDialog dlg(QApplication::activeWindow(), request.title,
                    request.folder.isEmpty() ? CurrentFolder::get() : request.folder);
    dlg.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dlg.setNameFilters(filters);
    // Qt's option is the negative one, hence the inversion.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setOption(QFileDialog::HideNameFilterDetails, true);
    // Without QDir::CaseSensitive in the filter, "*.RAW" also lists "x.raw".
    if (request.selectedFilter >= 0 && request.selectedFilter < filters.size())
        dlg.selectNameFilter(filters[request.selectedFilter]);
    // Qt adds this suffix to a typed name that has none.
    if (!request.defaultExt.isEmpty())
        dlg.setDefaultSuffix(request.defaultExt);
    if (!request.fileName.isEmpty())
        dlg.selectFile(request.fileName);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().first();
}

int QtUiService::runModal(QDialog *dialog) { return dialog->exec(); }

