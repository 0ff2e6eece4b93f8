// The material and viewpoint dialogs in the editor with its panes on a
// display: Go To in the Viewpoints dialog changes the main pane's picture,
// the Material Editor's OK recolours the shape in the panes while Cancel
// leaves it, its preview draws the material, and a click in COLOR mode
// paints the clicked shape.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include "kit/SoMfcGLBase.h"
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>
#include <Inventor/SoDB.h>
#include <Inventor/sensors/SoSensorManager.h>

#include "app/DocPainterLink.h"
#include "app/QbBuildDoc.h"
#include "app/QbBuildView.h"
#include "app/QbBuildViewer.h"
#include "kit/SoMfcColorEditor.h"
#include "kit/SoMfcFullSlider.h"
#include "kit/SoMfcRenderWnd.h"
#include "dialogs/ColorModePainter.h"
#include "dialogs/ViewpointsDlg.h"
#include "nodes/MwMaterial.h"
#include "nodes/MwViewpoint.h"
#include "platform/Commands.h"
#include "res/CommandIds.h"
#include "tests/appgl/AppWindowTest.h"
#include "tests/appgl/TwoViewpointsWorld.h"
#include "tree/TreeItem.h"
#include "tree/TreeView.h"

namespace {

using qbtest::pump;
using qbtest::pumpUntil;

bool isRed(QRgb p) { return qRed(p) > 150 && qGreen(p) < 80 && qBlue(p) < 80; }
bool isGreen(QRgb p) { return qGreen(p) > 150 && qRed(p) < 80 && qBlue(p) < 80; }

template <class Match>
int count(const QImage &image, Match match)
{
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += match(img.pixel(x, y)) ? 1 : 0;
    return n;
}

const char kRedBox[] = "#VRML V2.0 utf8\n"
                       "Shape { appearance Appearance { material DEF Paint Material { diffuseColor 1 0 0 } }"
                       " geometry Box { size 2 2 2 } }\n"
                       "DirectionalLight { direction 0 0 -1 }\n";

class MaterialPanes : public qbtest::AppWindowTest {
protected:
    void TearDown() override
    {
        MaterialPainterDlg::Close();
        MaterialPainterDlg::acquireFlag = 0;
        AppWindowTest::TearDown();
    }
    SoMfcGLWidget *mainGl(QbBuildDoc *doc) const
    {
        QbBuildView *main = doc ? doc->GetMainView() : nullptr;
        return qobject_cast<SoMfcGLWidget *>(main ? main->glWindow() : nullptr);
    }
    // Waits until the main pane's picture satisfies `seen`.
    template <class Seen>
    bool mainPaneShows(QbBuildDoc *doc, Seen seen)
    {
        SoMfcGLWidget *gl = mainGl(doc);
        return gl && pumpUntil([&] { return seen(gl->grabFramebuffer()); });
    }
    TreeItem *itemOf(QbBuildDoc *doc, const char *name) const
    {
        const NodeItemList *items = doc->objectTree()->ItemsOfNode(SoNode::getByName(name));
        return items && !items->empty() ? items->front() : nullptr;
    }
};

}  // namespace

TEST_F(MaterialPanes, ViewpointsGoToChangesTheMainPanesPicture)
{
    QbBuildDoc *doc = openWorld(write(QStringLiteral("views.wrl"), qbtest::kTwoViewpointsWorld));
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(mainPaneShows(doc, [](const QImage &i) { return count(i, isRed) > 200; }));
    CommandRouter &router = CommandRouter::instance();
    ASSERT_TRUE(router.update(CmdViewpoints).enabled());
    ui->modalHandler = [](QDialog *d) {
        auto *list = d->findChild<QListWidget *>(QStringLiteral("1350"));
        ASSERT_EQ(list->count(), 2);
        list->setCurrentRow(1);
        d->findChild<QPushButton *>(QStringLiteral("1"))->click();
    };
    ASSERT_TRUE(router.execute(CmdViewpoints));
    EXPECT_TRUE(mainPaneShows(doc, [](const QImage &i) { return count(i, isGreen) > 200 && count(i, isRed) == 0; }));
    EXPECT_FALSE(doc->isModified());
    // The main pane looks through the second viewpoint (the side panes keep their own cameras).
    MwViewpoint *bound = doc->GetMainView()->viewer()->GetBoundViewpoint();
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(CameraPosDlg::Description(bound), QStringLiteral("Green"));
    EXPECT_TRUE(bound->set_bind.getValue());

    // A new description marks the world modified once the dialog has closed.
    ui->modalHandler = [](QDialog *d) {
        if (d->objectName() == QLatin1String("317")) {
            d->findChild<QLineEdit *>(QStringLiteral("1031"))->setText(QStringLiteral("Start"));
            d->accept();
            return;
        }
        static_cast<CameraPosDlg *>(d)->OnEdit();
        d->reject();
    };
    ASSERT_TRUE(router.execute(CmdViewpoints));
    EXPECT_TRUE(doc->isModified());
    EXPECT_EQ(ui->modalDialogs, (QStringList{"315", "315", "317"}));
}

TEST_F(MaterialPanes, MaterialEditorOkRecoloursTheShapeAndCancelLeavesIt)
{
    QbBuildDoc *doc = openWorld(write(QStringLiteral("red.wrl"), kRedBox));
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(mainPaneShows(doc, [](const QImage &i) { return count(i, isRed) > 200; }));
    TreeItem *item = itemOf(doc, "Paint");
    ASSERT_NE(item, nullptr);
    int previewRed = -1;
    bool ok = false;
    ui->modalHandler = [&](QDialog *d) {
        if (d->objectName() == QLatin1String("134")) {
            // Green in the colour editor's red and green rows.
            auto *e = static_cast<SoMfcColorEditor *>(d);
            e->row(0)->SetValue(0.0f);
            e->OnSliderChanged(512);
            e->row(1)->SetValue(1.0f);
            e->OnSliderChanged(513);
            d->accept();
            return;
        }
        auto *editor = static_cast<MaterialEditorDlg *>(d);
        if (previewRed < 0) {
            // The preview: a red sphere, drawn in its own window.
            auto *preview = editor->renderWindow();
            pumpUntil([&] { return count(preview->grabFramebuffer(), isRed) > 100; });
            previewRed = count(preview->grabFramebuffer(), isRed);
        }
        QWidget *swatch = d->findChild<QWidget *>(QStringLiteral("1492"));
        QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(swatch->rect().center()),
                          swatch->mapToGlobal(QPointF(swatch->rect().center())), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(swatch, &click);
        // The panes follow while the editor is open.
        EXPECT_TRUE(mainPaneShows(doc, [](const QImage &i) { return count(i, isGreen) > 200; }));
        ok ? d->accept() : d->reject();
    };
    EXPECT_EQ(item->Edit(), 0);
    EXPECT_GT(previewRed, 100);
    EXPECT_TRUE(mainPaneShows(doc, [](const QImage &i) { return count(i, isRed) > 200 && count(i, isGreen) == 0; }));
    EXPECT_FALSE(doc->isModified());

    ok = true;
    EXPECT_EQ(item->Edit(), 0);
    EXPECT_TRUE(mainPaneShows(doc, [](const QImage &i) { return count(i, isGreen) > 200 && count(i, isRed) == 0; }));
    EXPECT_TRUE(doc->isModified());
}

TEST_F(MaterialPanes, ColorModePaintsTheClickedShape)
{
    QbBuildDoc *doc = openWorld(write(QStringLiteral("red.wrl"), kRedBox));
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(mainPaneShows(doc, [](const QImage &i) { return count(i, isRed) > 200; }));
    MwMaterial *paint = DocPainterLink::ApplicationPaintMaterial();
    ASSERT_NE(paint, nullptr);
    paint->diffuseColor.setValue(0, 1, 0);

    // COLOR mode with the painter, as the Color command sets it up.
    DocPainterLink link(doc);
    doc->previousViewerMode = doc->viewerMode;
    doc->SetViewerMode(ModeColor);
    doc->viewerMode = ModeColor;
    MaterialPainterDlg *painter = MaterialPainterDlg::Open(&link, app->mainFrame());
    ASSERT_TRUE(painter->isVisible());
    EXPECT_EQ(painter->swatchColor(MaterialDialog::Diffuse), QColor(0, 255, 0));

    SoMfcGLWidget *gl = mainGl(doc);
    const QPoint centre = gl->rect().center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, QPointF(centre), gl->mapToGlobal(QPointF(centre)), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(gl, &e);
    }
    EXPECT_TRUE(mainPaneShows(doc, [](const QImage &i) { return count(i, isGreen) > 200 && count(i, isRed) == 0; }));
    EXPECT_TRUE(doc->isModified());
    EXPECT_EQ(doc->undoStack.size(), 1);
    // Later painter edits do not reach the painted shape.
    paint->diffuseColor.setValue(0, 0, 1);
    // What the child frame's tick would run, then a fresh picture.
    SoDB::getSensorManager()->processTimerQueue();
    SoDB::getSensorManager()->processDelayQueue(TRUE);
    EXPECT_GT(count(gl->grabFramebuffer(), isGreen), 200);

    // Aquire takes the clicked shape's material into the paint material.
    painter->modeRadio(1)->click();
    EXPECT_EQ(MaterialPainterDlg::acquireFlag, 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(doc->sceneView(i)->viewer()->GetViewerMode(), ModeAcquireColor) << i;
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, QPointF(centre), gl->mapToGlobal(QPointF(centre)), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(gl, &e);
    }
    EXPECT_EQ(paint->diffuseColor[0], SbColor(0, 1, 0));
    EXPECT_EQ(painter->swatchColor(MaterialDialog::Diffuse), QColor(0, 255, 0));

    // Closing the painter from its title bar puts the mode back.
    painter->close();
    EXPECT_EQ(doc->viewerMode, doc->previousViewerMode);
}
