/*
 * Fills in the file dialog filters for opening and saving worlds, and makes the document and the
 * child frame that shows it. Both filter builders work from the template's own extension and the
 * same two resource strings, so an edit to those strings reaches Open and compressed Save alike.
 */
#include "app/QbBuildDocTemplate.h"

#include "app/QbBuildApp.h"
#include "app/QbBuildDoc.h"
#include "app/QbChildFrame.h"
#include "app/QbMainFrame.h"
#include "res/Strings.h"

QbBuildDocTemplate::QbBuildDocTemplate() : DocTemplate(qbString(StrDocTemplate)) {}

void QbBuildDocTemplate::BuildOpenFilter(FileDialogRequest &request) const
{
    const QString ext = GetDocString(FilterExt).toLower();    // ".wrl"
    // Drops the leading dot: ".wrl" gives "wrl".
    request.defaultExt = ext.mid(1);
    request.filters.clear();
    // Compressed worlds are worlds too: the first filter lists them with the
    // plain ones.
    request.filters.push_back(FileFilter{GetDocString(FilterName),
                                         QStringLiteral("*%1;*%1.gz;*.wrz").arg(ext)});
    const QStringList patterns = qbString(StrExtraPatterns).split(QLatin1Char('\n'));
    const QStringList names = qbString(StrExtraNames).split(QLatin1Char('\n'));
    // Patterns and names pair up by line; the loop stops at the shorter list, so an entry without
    // its partner is left out.
    for (int i = 0; i < patterns.size() && i < names.size(); ++i)
        request.filters.push_back(FileFilter{names[i], patterns[i]});
    request.filters.push_back(FileFilter{qbString(StrAllFilter), QStringLiteral("*.*")});
    request.selectedFilter = 0;
}

void QbBuildDocTemplate::BuildSaveFilter(FileDialogRequest &request, bool gzip) const
{
    const QString ext = GetDocString(FilterExt).toLower();    // ".wrl"
    request.filters.clear();
    if (gzip) {
        // The compressed forms, as File Open names them.
        const QStringList patterns = qbString(StrExtraPatterns).split(QLatin1Char('\n'));
        const QStringList names = qbString(StrExtraNames).split(QLatin1Char('\n'));
        // Takes the first two pairs only, so the order of lines in both strings decides what a
        // compressed save offers.
        for (int i = 0; i < 2 && i < patterns.size() && i < names.size(); ++i)
            request.filters.push_back(FileFilter{names[i], patterns[i]});
        request.defaultExt = QStringLiteral("wrl.gz");
    } else {
        request.filters.push_back(FileFilter{GetDocString(FilterName), QStringLiteral("*") + ext});
        request.defaultExt = ext.mid(1);
    }
    request.filters.push_back(FileFilter{qbString(StrAllFilter), QStringLiteral("*.*")});
    request.selectedFilter = 0;
}

Document *QbBuildDocTemplate::CreateNewDocument() { return new QbBuildDoc; }

void QbBuildDocTemplate::CreateNewFrame(Document *doc)
{
    QbBuildApp *app = QbBuildApp::instance();
    if (!app || !app->mainFrame())
        return;
    // The cast is unchecked: doc must be a QbBuildDoc, as CreateNewDocument makes.
    auto *frame = new QbChildFrame(static_cast<QbBuildDoc *>(doc));
    app->mainFrame()->addChildFrame(frame);
}
