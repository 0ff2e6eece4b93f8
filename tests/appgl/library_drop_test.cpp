// Library items dropped on the panes and the document's library commands, in
// the editor of the test process.
#include <QApplication>
#include <QColor>
#include <QDragMoveEvent>
#include <QMimeData>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include "kit/SoMfcGLBase.h"
#include <QPushButton>

#include <gtest/gtest.h>

#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTexture2.h>

#include "app/QbBuildView.h"
#include "app/QbBuildViewer.h"
#include "library/Library.h"
#include "library/LibraryPaths.h"
#include "library/ui/LibSelectDlg.h"
#include "library/ui/LibraryUi.h"
#include "nodes/MwAppearance.h"
#include "nodes/MwImageTexture.h"
#include "nodes/MwMaterial.h"
#include "nodes/MwShape.h"
#include "platform/Commands.h"
#include "res/CommandIds.h"
#include "tests/appgl/AppWindowTest.h"
#include "tests/support/QbTest.h"
#include "tree/ObjectTreeWidget.h"
#include "tree/TreeItem.h"
#include "tree/TreeView.h"

namespace {

using qbtest::pumpUntil;

// Checks library drops and commands by driving the editor's own objects in the test process. A
// test puts an item into the global theLibraryDrag, then either calls DropLibraryItemAt on a pane
// or sends it drag events, and reads the outcome from the world's nodes, the event or the drawn
// picture. The drag state is shared by the whole process, so it has to be filled before each drop.
// The palette test goes through the CommandRouter instead, and the last test compares pixels. All
// of them start from this red box, whose DEF name "Red" is expected later in the Add To Library
// dialog.
const char kRedBox[] = "#VRML V2.0 utf8\n"
                       "Shape { appearance Appearance { material DEF Red Material { diffuseColor 1 0 0 } }"
                       " geometry Box { size 2 2 2 } }\n";

class LibraryDrops : public qbtest::AppWindowTest {
protected:
    // Returns null when the world does not open, so callers assert on it first. The wait lets the
    // first pane draw at least once before a test drops on it; a timeout there is not reported.
    QbBuildDoc *openBox()
    {
        QbBuildDoc *doc = openWorld(write(QStringLiteral("box.wrl"), kRedBox));
        if (doc)
            pumpUntil([doc] { return doc->sceneViews[0] && doc->sceneViews[0]->drawCount() > 0; });
        return doc;
    }
    // Looks only at the root's direct children and returns the first Shape, so a Shape inside a
    // group is not found.
    static MwShape *shapeOf(QbBuildDoc *doc)
    {
        SoSeparator *root = doc->root();
        for (int i = 0; i < root->getNumChildren(); i++)
            if (root->getChild(i)->isOfType(MwShape::getClassTypeId()))
                return static_cast<MwShape *>(root->getChild(i));
        return nullptr;
    }
    // Null when there is no top-level Shape or its appearance field is empty. The cast is
    // unchecked: it relies on the field holding an MwAppearance, as it does in kRedBox.
    static MwAppearance *appearanceOf(QbBuildDoc *doc)
    {
        MwShape *shape = shapeOf(doc);
        return shape ? static_cast<MwAppearance *>(shape->appearance.getValue()) : nullptr;
    }
};

// The four drops share one document and build on each other: the texture must land in the
// Appearance that took the material, and the last count includes the ball.
TEST_F(LibraryDrops, DropsOnAShapeAndOnEmptySpace)
{
    QbBuildDoc *doc = openBox();
    ASSERT_TRUE(doc);
    QbBuildView *view = doc->sceneViews[0];
    const QPoint centre = view->rect().center();

    // A plain library material: its values and name reach the new Material.
    auto *leaf = new SoMaterial;
    // A new node has a reference count of zero. This reference keeps the leaf alive through the
    // drop, so that it can still be compared with the new Material.
    leaf->ref();
    leaf->diffuseColor.setValue(0, 1, 0);
    // The expected intensity of 0.6 is the mean of 0.3, 0.6 and 0.9, and also the ambient value of
    // green, the one channel set in the diffuse colour.
    leaf->ambientColor.setValue(0.3f, 0.6f, 0.9f);
    leaf->setName("Leaf");
    theLibraryDrag.Set(leaf, LibDragMaterial, 1);
    view->DropLibraryItemAt(centre);
    // A drop uses up the drag, so each further drop needs its own Set.
    EXPECT_FALSE(theLibraryDrag.active);
    MwAppearance *appearance = appearanceOf(doc);
    ASSERT_TRUE(appearance);
    SoNode *material = appearance->material.getValue();
    ASSERT_TRUE(material && material->isOfType(MwMaterial::getClassTypeId()));
    // The world must get a node of its own, not the library's.
    EXPECT_NE(material, leaf);
    EXPECT_EQ(static_cast<MwMaterial *>(material)->diffuseColor[0], SbColor(0, 1, 0));
    EXPECT_NEAR(static_cast<MwMaterial *>(material)->ambientIntensity.getValue(), 0.6f, 1e-5);
    EXPECT_STREQ(material->getName().getString(), "Leaf");
    EXPECT_TRUE(doc->isModified());
    leaf->unref();

    // A library texture names its image from the base folder.
    auto *wall = new SoTexture2;
    wall->ref();
    // The relative path with a backslash must come out as a full path with forward slashes. Only
    // the url is compared, so the image itself need not exist.
    wall->filename.setValue("Texture\\wall.gif");
    theLibraryDrag.Set(wall, LibDragTexture, 1);
    view->DropLibraryItemAt(centre);
    SoNode *texture = appearance->texture.getValue();
    ASSERT_TRUE(texture && texture->isOfType(MwImageTexture::getClassTypeId()));
    EXPECT_EQ(std::string(static_cast<MwImageTexture *>(texture)->url[0].getString()),
              LibraryPaths::baseFolder() + "/Texture/wall.gif");
    wall->unref();

    // An object dropped on empty space goes to the top level.
    const QString ball = write(QStringLiteral("ball.wrl"), "#VRML V2.0 utf8\nDEF Ball Shape { geometry Sphere {} }\n");
    const int before = doc->root()->getNumChildren();
    // An object comes from the file named in path, so no node is passed.
    theLibraryDrag.Set(nullptr, LibDragObject, 1);
    theLibraryDrag.path = ball;
    view->DropLibraryItemAt(QPoint(2, 2));
    EXPECT_EQ(doc->root()->getNumChildren(), before + 1);
    EXPECT_FALSE(theLibraryDrag.active);

    // A drop that is no longer under way inserts nothing.
    theLibraryDrag.Set(nullptr, LibDragObject, 0);
    view->DropLibraryItemAt(QPoint(2, 2));
    EXPECT_EQ(doc->root()->getNumChildren(), before + 1);
}

// Over the pane the cursor takes a drop only where it would act: a material
// on a shape, an object anywhere.
TEST_F(LibraryDrops, ThePaneRefusesADropThatWouldDoNothing)
{
    QbBuildDoc *doc = openBox();
    ASSERT_TRUE(doc);
    QbBuildView *view = doc->sceneViews[0];
    QMimeData data;
    data.setData(QLatin1String(ObjectTreeWidget::libraryMimeType()), QByteArray("2"));
    auto *leaf = new SoMaterial;
    leaf->ref();
    struct Case { int kind; QPoint at; bool takes; };
    const QPoint shape = view->rect().center(), empty(2, 2);
    // One material node serves for all kinds, so the expected answer depends only on the kind and
    // the place.
    for (const Case c : {Case{LibDragMaterial, shape, true}, Case{LibDragMaterial, empty, false},
                         Case{LibDragTexture, empty, false}, Case{LibDragObject, empty, true}}) {
        SCOPED_TRACE(c.kind);
        theLibraryDrag.Set(leaf, c.kind, 1);
        // The enter makes the pane the drag's target, as the toolkit does.
        QDragEnterEvent enter(c.at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &enter);
        QDragMoveEvent move(c.at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Start from "refused", so that an accepted move can only be the pane's own answer.
        move.ignore();
        QApplication::sendEvent(view, &move);
        EXPECT_EQ(move.isAccepted(), c.takes);
        // The leave ends this case's drag over the pane, so that the next case begins with a fresh
        // enter.
        QDragLeaveEvent leave;
        QApplication::sendEvent(view, &leave);
    }
    // Nothing was dropped, so the shared drag state is still set; clear it before the test gives
    // up its reference to the leaf.
    theLibraryDrag.Clear();
    leaf->unref();
}

// Showing and hiding the palette must keep three things in step: the LibraryPaletteShown flag, the
// menu's check mark and the window itself.
TEST_F(LibraryDrops, PalettesAndAddToLibraryFromTheDocument)
{
    QbBuildDoc *doc = openBox();
    ASSERT_TRUE(doc);
    CommandRouter &router = CommandRouter::instance();
    ASSERT_TRUE(router.execute(CmdMaterialLibrary));
    EXPECT_EQ(LibraryPaletteShown[LibCatMaterial], 1);
    EXPECT_TRUE(router.update(CmdMaterialLibrary).checked());
    LibSelectDlg *palette = app->materialSelectDlg;
    ASSERT_TRUE(palette->isVisible());
    EXPECT_EQ(palette->windowTitle(), QLatin1String("Select Material"));
    palette->findChild<QPushButton *>(QStringLiteral("2"))->click();
    EXPECT_EQ(LibraryPaletteShown[LibCatMaterial], 0);
    EXPECT_FALSE(palette->isVisible());

    // Add To Material Library takes the highlighted Material.
    EXPECT_FALSE(router.update(CmdAddToMaterialLibrary).enabled());
    MwAppearance *appearance = appearanceOf(doc);
    ASSERT_TRUE(appearance);
    SoNode *red = appearance->material.getValue();
    TreeItem *item = doc->objectTree()->root()->FindItemByNode(red);
    ASSERT_TRUE(item);
    // The highlighted tree item decides which Add command is enabled: a Material enables the
    // material one and leaves the texture one disabled.
    item->Select();
    EXPECT_TRUE(router.update(CmdAddToMaterialLibrary).enabled());
    EXPECT_FALSE(router.update(CmdAddToTextureLibrary).enabled());
    // Must be set before the command runs, because the dialog is answered while execute is still
    // under way. The name field is expected to hold the node's DEF name already.
    ui->modalHandler = [](QDialog *d) {
        EXPECT_EQ(d->findChild<QLineEdit *>(QStringLiteral("1332"))->text(), QLatin1String("Red"));
        d->findChild<QLineEdit *>(QStringLiteral("1343"))->setText(QStringLiteral("Brick Red"));
        d->findChild<QPushButton *>(QStringLiteral("1"))->click();
    };
    ASSERT_TRUE(router.execute(CmdAddToMaterialLibrary));
    MaterialLibrary *library = app->materialLibrary;
    ASSERT_GE(library->items.GetCount(), 1);
    // Searches the whole list, so the test does not depend on where the new item is placed or on
    // what else the library holds.
    bool found = false;
    for (int i = 0; i < library->items.GetCount(); i++)
        found = found || library->items.GetAt(i)->description == "Brick Red";
    EXPECT_TRUE(found);
    // The item must also be in the library's file, not just in memory.
    EXPECT_NE(qbtest::readFile(LibraryPaths::onDisk(library->fileName)).find("Brick Red"), std::string::npos);

    // Showing the palette again, then closing the document, hides it.
    ui->modalHandler = nullptr;
    ASSERT_TRUE(router.execute(CmdMaterialLibrary));
    EXPECT_TRUE(palette->isVisible());
    // The palette belongs to the application and is still checked after this; doc is not used
    // again.
    doc->OnCloseDocument();
    EXPECT_EQ(LibraryPaletteShown[LibCatMaterial], 0);
    EXPECT_FALSE(palette->isVisible());
}

}  // namespace

namespace {

// Counts clearly green samples, taking every second pixel in both directions, so the result is
// about a quarter of the green area: 200 samples stand for some 800 pixels. White and red fail the
// limit on red.
int greenIn(const QImage &picture)
{
    const QImage img = picture.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2) {
            const QRgb c = img.pixel(x, y);
            n += qGreen(c) > 120 && qRed(c) < 80 && qBlue(c) < 80;
        }
    return n;
}

}  // namespace

// A library texture dropped on a shape is drawn on it at once, PNG images
// too, in a pane that draws textures (the panes start without them).
TEST_F(LibraryDrops, ADroppedTextureIsDrawn)
{
    QbBuildDoc *doc = openBox();
    ASSERT_TRUE(doc);
    QbBuildView *view = doc->sceneViews[0];
    view->viewer()->SetDrawStyle(0, QbBuildViewer::StyleAsIs);
    auto *gl = qobject_cast<SoMfcGLWidget *>(view->glWindow());
    ASSERT_TRUE(gl);
    // A white box, so that the texture's colour shows as it is.
    static_cast<MwMaterial *>(appearanceOf(doc)->material.getValue())->diffuseColor.setValue(1, 1, 1);
    // QImage::save does not create missing folders.
    QDir().mkpath(QString::fromStdString(LibraryPaths::baseFolder() + "/Texture"));
    QImage green(8, 8, QImage::Format_RGB32);
    green.fill(QColor(0, 255, 0));
    ASSERT_TRUE(green.save(QString::fromStdString(LibraryPaths::baseFolder() + "/Texture/green.png")));
    // No green before the drop, so any green counted later comes from the texture.
    ASSERT_EQ(greenIn(gl->grabFramebuffer()), 0);

    auto *texture = new SoTexture2;
    texture->ref();
    texture->filename.setValue("Texture\\green.png");
    theLibraryDrag.Set(texture, LibDragTexture, 1);
    view->DropLibraryItemAt(view->rect().center() + QPoint(10, 10));
    ASSERT_TRUE(appearanceOf(doc)->texture.getValue());
    // The pane redraws through the event loop, so the picture is grabbed again until enough green
    // shows.
    EXPECT_TRUE(pumpUntil([&] { return greenIn(gl->grabFramebuffer()) > 200; }))
        << greenIn(gl->grabFramebuffer()) << " green pixels";
    texture->unref();
}

