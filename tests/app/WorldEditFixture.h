// The editor without windows, with worlds opened from text: the fixture of
// the Insert and clipboard tests. Items are found by their field names and
// child indices; commands run and are updated on the document itself.
#pragma once

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

#include <Inventor/SoDB.h>
#include <Inventor/fields/SoSFBool.h>

#include "app/QbBuildApp.h"
#include "app/QbBuildDoc.h"
#include "app/QbBuildView.h"
#include "app/SceneClipboard.h"
#include "tests/app/HeadlessEditorTest.h"
#include "platform/AppGlobals.h"
#include "platform/Commands.h"
#include "platform/DirectoryStack.h"
#include "platform/Profile.h"
#include "platform/Ui.h"
#include "tree/TreeItem.h"
#include "tree/TreeView.h"

class WorldEditTest : public qbtest::HeadlessEditorTest {
protected:
    void TearDown() override
    {
        qbtest::HeadlessEditorTest::TearDown();
        SceneClipboard::maxBytes = qsizetype(256) * 1024 * 1024;
    }

    // A world opened from VRML text (the header is added), its tree built.
    QbBuildDoc *openWorld(const QByteArray &body, const QString &name = QStringLiteral("w.wrl"))
    {
        auto *doc = static_cast<QbBuildDoc *>(
            app->OpenDocumentFile(write(name, QByteArray("#VRML V2.0 utf8\n") + body)));
        if (!doc)
            return nullptr;
        for (int waited = 0; doc->loading && waited < 5000; waited += 5)
            pump(5);
        EXPECT_FALSE(doc->loading);
        doc->objectTree()->FinishAttach();
        return doc;
    }

public:
    static TreeItem *rootItem(QbBuildDoc *doc) { return doc->objectTree()->root(); }
    // The item reached from the root by child indices.
    static TreeItem *itemAt(QbBuildDoc *doc, std::initializer_list<int> path)
    {
        TreeItem *item = rootItem(doc);
        for (int i : path)
            item = item ? item->GetChild(i) : nullptr;
        return item;
    }
    // The field item of that name below a node item.
    static TreeItem *field(TreeItem *item, const char *name)
    {
        if (item)
            for (TreeItem *c : item->children)
                if (c->fieldName == QLatin1String(name))
                    return c;
        return nullptr;
    }
    static TreeItem *select(TreeItem *item)
    {
        if (item)
            item->Select();
        return item;
    }
    static void selectNothing(QbBuildDoc *doc) { rootItem(doc)->ClearSelection(); }
    static TreeItem *selected(QbBuildDoc *doc) { return doc->objectTree()->GetSelectedItem(); }

    static bool canRun(QbBuildDoc *doc, int id)
    {
        CmdUi ui(id);
        EXPECT_TRUE(doc->onUpdate(id, ui)) << id;
        return ui.enabled();
    }
    static void run(QbBuildDoc *doc, int id) { EXPECT_TRUE(doc->onCommand(id)) << id; }
};
