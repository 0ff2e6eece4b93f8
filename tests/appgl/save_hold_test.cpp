// Saving a big world in the editor's window: the event loop goes on turning
// while the world is written, and nothing changes or draws the world until
// the file is whole.
#include <QDialog>
#include <QPointer>
#include <QProcess>

#include <Inventor/SoSceneManager.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/nodes/SoSeparator.h>

#include "app/QbBuildView.h"
#include "app/QbBuildViewer.h"
#include "app/QbChildFrame.h"
#include "core/MwRuntime.h"
#include "platform/Commands.h"
#include "platform/SceneHold.h"
#include "platform/TurnTimer.h"
#include "res/CommandIds.h"
#include "tests/appgl/AppWindowTest.h"
#include "tree/TreeItem.h"
#include "tree/TreeView.h"

namespace {

using qbtest::AppWindowTest;
using qbtest::pumpUntil;

class SaveHold : public AppWindowTest {};

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The scene library's own reader's verdict on two worlds, in a process of its own.
QString sameMeaning(const QString &source, const QString &copy)
{
    QProcess check;
    check.start(QStringLiteral(QB_VRML_CHECK), {QStringLiteral("--compare")});
    check.write((source + QLatin1Char('\t') + copy + QLatin1Char('\n')).toUtf8());
    check.closeWriteChannel();
    if (!check.waitForFinished(qbtest::kHangGuardMs))
        return QStringLiteral("the checker did not finish");
    return QString::fromUtf8(check.readAllStandardOutput()).trimmed();
}

TEST_F(SaveHold, TheWindowTurnsWhileABigWorldIsWrittenAndNothingTouchesTheWorld)
{
    QByteArray text = "#VRML V2.0 utf8\n";
    for (int i = 0; i < 6000; i++)
        text += "Transform { translation " + QByteArray::number(i % 80) + " " + QByteArray::number(i / 80) +
                " 0 children Shape { appearance Appearance { material Material { diffuseColor 1 0 0 } } "
                "geometry Box { } } }\n";
    text += "DEF Hidden Transform { children Shape { geometry Sphere { } } }\n";
    const QString path = write(QStringLiteral("big.wrl"), text);
    const QString original = write(QStringLiteral("original.wrl"), text);
    QPointer<QbBuildDoc> doc = openWorld(path);
    ASSERT_TRUE(doc);
    ASSERT_TRUE(pumpUntil([&] { return !doc->objectTree()->attachPending(); }));
    QbBuildView *pane = doc->GetMainView();
    ASSERT_TRUE(pane);

    // What a save in one go writes, before the last node is hidden.
    std::vector<SoNode *> nodes;
    for (int i = 0; i < doc->root()->getNumChildren(); i++)
        nodes.push_back(doc->root()->getChild(i));
    const QString inOneGo = dir.filePath(QStringLiteral("one-go.wrl"));
    ASSERT_TRUE(MwRuntime::writeFile(QFile::encodeName(inOneGo).constData(), SoMfcDoc::HeaderText(), nodes.data(),
                                     int(nodes.size())));
    TreeItem *root = doc->objectTree()->root();
    root->GetChild(root->ChildCount() - 1)->Select();
    doc->OnHide();
    ASSERT_FALSE(qbtest::findNamed(doc->root(), "Hidden"));
    doc->setModifiedFlag(true);

    // Every turn during the save: work a step a turn waits, the frame's
    // close waits, and the pane draws nothing of the world.
    int heldTurns = 0, heldRenders = 0;
    SoGLRenderAction *render = pane->viewer()->GetSceneManager()->getGLRenderAction();
    const auto countHeld = [](void *renders, SoGLRenderAction *) {
        if (SceneHold::held())
            ++*static_cast<int *>(renders);
    };
    render->addPreRenderCallback(countHeld, &heldRenders);
    bool stepRan = false, stepRanHeld = false, closedHeld = true, boxClosed = false;
    TurnTimer step(nullptr, kTurnHeldMs, [&] {
        stepRan = true;
        stepRanHeld = SceneHold::held();
    });
    QPointer<QbChildFrame> frame = doc->childFrame;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (!SceneHold::held())
            return;
        if (heldTurns++ == 0) {
            pane->glWindow()->update();
            step.startStep();
            closedHeld = frame && frame->close();
            // A modal box put up meanwhile closes at once: the save waits for it.
            QDialog box;
            QTimer::singleShot(0, &box, [&] {
                boxClosed = box.close();
                if (!boxClosed)
                    box.hide();   // ends the box's loop without a close
            });
            box.exec();
        }
    });
    tick.start();
    CommandRouter::instance().execute(CmdFileSave);
    tick.stop();
    render->removePreRenderCallback(countHeld, &heldRenders);

    EXPECT_GE(heldTurns, 2);
    EXPECT_EQ(heldRenders, 0);
    EXPECT_FALSE(closedHeld);
    EXPECT_TRUE(boxClosed);
    EXPECT_FALSE(stepRan);
    EXPECT_FALSE(doc->isModified());
    EXPECT_FALSE(qbtest::findNamed(doc->root(), "Hidden"));
    // The hidden node is written, and the file is the one written in one go.
    EXPECT_EQ(readAll(path), readAll(inOneGo));
    EXPECT_EQ(sameMeaning(original, path), QStringLiteral("SAME ") + original);

    // Once the save is over, what waited runs: the step, and the close.
    EXPECT_TRUE(pumpUntil([&] { return stepRan && doc.isNull(); }));
    EXPECT_FALSE(stepRanHeld);
    EXPECT_TRUE(frame.isNull());
}

}  // namespace
