// The editor's panes on a display: a world opened through the application is
// read in the background, attached, and drawn by the main pane with its
// camera; plain and gzip-compressed worlds, and one that does not parse.
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include "kit/SoMfcGLBase.h"
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

#include <QDialog>
#include <QPrinter>

#include "app/PanePrinter.h"
#include "app/QbBuildApp.h"
#include "app/QbBuildDoc.h"
#include "app/QbBuildView.h"
#include "app/QbMainFrame.h"
#include "core/MwGzip.h"
#include "platform/AppGlobals.h"
#include "platform/DirectoryStack.h"
#include "platform/Profile.h"
#include "platform/Ui.h"
#include "res/CommandIds.h"
#include "tests/appgl/AppWindowTest.h"
#include "tests/support/gl/QbGl.h"

#include <Inventor/misc/SoContextHandler.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/sensors/SoNodeSensor.h>

#include <vector>

namespace {

const char kRedBox[] = "#VRML V2.0 utf8\n"
                       "Shape { appearance Appearance { material Material { diffuseColor 1 0 0 emissiveColor 1 0 0 } }"
                       " geometry Box { size 2 2 2 } }\n";

// Reddish pixels: red well above green and blue.
int redPixels(const QImage &image)
{
    int n = 0;
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            if (qRed(p) > 150 && qGreen(p) < 80 && qBlue(p) < 80)
                ++n;
        }
    return n;
}

using qbtest::pump;
using qbtest::pumpUntil;

class PaneRender : public qbtest::AppWindowTest {
protected:
    // Opens the world, waits for the attach and grabs the main pane.
    QImage openAndGrab(const QString &path)
    {
        QbBuildDoc *doc = openWorld(path);
        if (!doc)
            return QImage();
        QbBuildView *main = doc->GetMainView();
        auto *gl = qobject_cast<SoMfcGLWidget *>(main ? main->glWindow() : nullptr);
        if (!gl)
            return QImage();
        pumpUntil([main] { return main->drawCount() > 0; });
        return gl->grabFramebuffer();
    }
};

TEST_F(PaneRender, TheMainPaneDrawsARedBoxFromPlainAndGzipWorlds)
{
    const QString plain = write(QStringLiteral("red.wrl"), kRedBox);
    const QString gz = dir.filePath(QStringLiteral("red2.wrl.gz"));
    QByteArray out = QFile::encodeName(gz);
    ASSERT_EQ(gzip_file(QFile::encodeName(plain).constData(), out.data(), 0), 0);
    ASSERT_TRUE(QFile::copy(gz, dir.filePath(QStringLiteral("red2.wrz"))));
    for (const QString &path : {plain, dir.filePath(QStringLiteral("red2.wrz"))}) {
        const QImage picture = openAndGrab(path);
        ASSERT_FALSE(picture.isNull()) << path.toStdString();
        EXPECT_GT(redPixels(picture), 200) << path.toStdString();
        // The box sits in the middle of the pane.
        const QRgb centre = picture.pixel(picture.width() / 2, picture.height() / 2);
        EXPECT_GT(qRed(centre), 150) << path.toStdString();
    }
    EXPECT_TRUE(ui->messages.isEmpty());
}

// Closing the last world: the scene library frees the GL objects it made for
// the panes once the world's nodes are released (they free their own caches
// as they go, a slice at a time), not in the close's own turn, and it does
// free them.
struct FreedObjects {
    std::vector<uint32_t> contexts;
    bool nodesGoneFirst = true;
    int nodesGone = 0;
    static void freed(uint32_t context, void *data)
    {
        auto *f = static_cast<FreedObjects *>(data);
        f->contexts.push_back(context);
        f->nodesGoneFirst = f->nodesGoneFirst && f->nodesGone == 2;
    }
    static void gone(void *data, SoSensor *) { ++static_cast<FreedObjects *>(data)->nodesGone; }
};

TEST_F(PaneRender, TheLastWorldsGLObjectsAreFreedAfterItsNodesNotInTheClose)
{
    QByteArray text = "#VRML V2.0 utf8\n";
    for (int i = 0; i < 400; i++)
        text += "Transform { translation " + QByteArray::number(i % 20) + " " + QByteArray::number(i / 20) +
                " 0 children Shape { geometry Box { } } }\n";
    QPointer<QbBuildDoc> doc = openWorld(write(QStringLiteral("boxes.wrl"), text));
    ASSERT_TRUE(doc);
    QbBuildView *main = doc->GetMainView();
    ASSERT_TRUE(main);
    // A few frames more: the separators make their caches.
    for (int i = 0; i < 3; i++) {
        const int drawn = main->drawCount();
        main->glWindow()->update();
        ASSERT_TRUE(pumpUntil([&] { return main->drawCount() > drawn; }));
    }

    FreedObjects freed;
    SoNodeSensor first(nullptr, nullptr), last(nullptr, nullptr);
    for (SoNodeSensor *s : {&first, &last})
        s->setDeleteCallback(&FreedObjects::gone, &freed);
    first.attach(doc->root()->getChild(0));
    last.attach(doc->root()->getChild(doc->root()->getNumChildren() - 1));
    SoContextHandler::addContextDestructionCallback(&FreedObjects::freed, &freed);
    QPointer<QWidget> pane = main->glWindow();
    doc->OnCloseDocument();
    // The close's own turn: the window and the document go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(pane.isNull());
    EXPECT_TRUE(doc.isNull());
    EXPECT_TRUE(freed.contexts.empty());
    EXPECT_TRUE(pumpUntil([] { return !SoMfcDoc::ReleasePending(); }));
    SoContextHandler::removeContextDestructionCallback(&FreedObjects::freed, &freed);
    EXPECT_EQ(freed.nodesGone, 2);
    EXPECT_EQ(freed.contexts.size(), 1u);
    EXPECT_TRUE(freed.nodesGoneFirst);
}

TEST_F(PaneRender, AWorldThatDoesNotParseIsAnsweredAndTheProgramGoesOn)
{
    const QString broken = write(QStringLiteral("broken.wrl"), "#VRML V2.0 utf8\nShape { geometry Box { size 1 }\n");
    QPointer<Document> doc = app->OpenDocumentFile(broken);
    ASSERT_TRUE(doc);
    EXPECT_TRUE(pumpUntil([&] { return doc.isNull(); }));
    pump(50);
    ASSERT_FALSE(ui->messages.isEmpty());
    EXPECT_TRUE(ui->messages[0].text.contains(QStringLiteral("Error Parsing File.")));
    const QImage picture = openAndGrab(write(QStringLiteral("red.wrl"), kRedBox));
    EXPECT_GT(redPixels(picture), 200);
}

// Print sends the pane's picture to the printer: a PDF here, which then
// holds one image.
TEST_F(PaneRender, PrintPutsThePanesPictureOnThePage)
{
    const QImage picture = openAndGrab(write(QStringLiteral("red.wrl"), kRedBox));
    ASSERT_GT(redPixels(picture), 200);
    QPrinter &printer = PanePrinter::printer();
    const QString pdf = dir.filePath(QStringLiteral("pane.pdf"));
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    CommandRouter &r = CommandRouter::instance();
    ASSERT_TRUE(r.update(CmdFilePrint).enabled());
    ui->modalHandler = [](QDialog *d) { d->done(QDialog::Accepted); };
    ASSERT_TRUE(r.execute(CmdFilePrint));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_TRUE(bytes.contains("/Subtype /Image")) << "no picture on the page";

    // Cancelling the print dialog prints nothing; the preview runs as a dialog.
    file.close();
    QFile::remove(pdf);
    ui->modalHandler = nullptr;
    r.execute(CmdFilePrint);
    EXPECT_FALSE(QFile::exists(pdf));
    const int dialogs = ui->modalDialogs.size();
    r.execute(CmdFilePrintPreview);
    EXPECT_EQ(ui->modalDialogs.size(), dialogs + 1);
}

}  // namespace
