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
