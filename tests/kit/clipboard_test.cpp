// The scene clipboard helper: scene text under its own format and as plain
// text, pasted back as a path list.
#include "kit/SoMfcClipboardHelper.h"

#include <Inventor/SoPath.h>
#include <Inventor/lists/SoPathList.h>
#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSphere.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Keeps the types of the paths' last nodes rather than the paths, so the checks after Paste don't
// depend on how long the list lives.
struct Pasted {
    int calls = 0;
    std::vector<SoType> tails;
};

void onPaste(void *data, SoPathList *paths)
{
    // `data` is the pointer handed to Paste, which must therefore be a Pasted.
    auto *p = static_cast<Pasted *>(data);
    p->calls++;
    for (int i = 0; i < paths->getLength(); i++)
        p->tails.push_back((*paths)[i]->getTail()->getTypeId());
}

TEST(KitClipboard, CopyNodePutsTheSameTextUnderBothFormatsAndPastesPaths)
{
    QGuiApplication::clipboard()->clear();
    SoMfcClipboardHelper helper(nullptr);
    SoSeparator *sep = new SoSeparator;
    // Without a reference of its own, the node could be deleted by a ref and unref pair during the
    // copy.
    sep->ref();
    SoCube *cube = new SoCube;
    // Inventor writes only fields that differ from their default, so a width of 3.5 is sure to
    // appear in the text.
    cube->width = 3.5f;
    sep->addChild(cube);
    helper.Copy(sep);
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(mime);
    const QByteArray scene = mime->data(QStringLiteral("TKG Inventor Scene"));
    ASSERT_FALSE(scene.isEmpty());
    EXPECT_EQ(mime->text(), QString::fromLatin1(scene));
    EXPECT_TRUE(scene.contains("Cube"));
    EXPECT_TRUE(scene.contains("3.5"));
    EXPECT_EQ(helper.GetAsciiBuffer(), std::string(scene.constData(), size_t(scene.size())));

    Pasted pasted;
    EXPECT_TRUE(helper.Paste(&onPaste, &pasted));
    ASSERT_EQ(pasted.calls, 1);
    ASSERT_EQ(pasted.tails.size(), 1u);
    // A copied node comes back as one path ending at the separator itself, not at the cube inside
    // it.
    EXPECT_EQ(pasted.tails[0], SoSeparator::getClassTypeId());
    EXPECT_FALSE(helper.GetBinaryBuffer().empty());
    sep->unref();
}

TEST(KitClipboard, PathListPastesOnePathEach)
{
    SoMfcClipboardHelper helper(nullptr);
    SoCube *cube = new SoCube;
    SoSphere *sphere = new SoSphere;
    SoPathList list;
    // The list references its paths and each path its head node, so neither shape needs a ref
    // here.
    list.append(new SoPath(cube));
    list.append(new SoPath(sphere));
    helper.Copy(&list);
    Pasted pasted;
    ASSERT_TRUE(helper.Paste(&onPaste, &pasted));
    ASSERT_EQ(pasted.tails.size(), 2u);
    EXPECT_EQ(pasted.tails[0], SoCube::getClassTypeId());
    EXPECT_EQ(pasted.tails[1], SoSphere::getClassTypeId());
}

TEST(KitClipboard, EmptyCopyPutsNothingAndForeignDataPastesNothing)
{
    // This text serves twice: it shows that empty copies leave the clipboard alone, and it is the
    // foreign data for Paste.
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    SoMfcClipboardHelper helper(nullptr);
    SoPathList empty;
    helper.Copy(&empty);
    // The cast picks the node overload, as a bare nullptr would fit the path list too.
    helper.Copy(static_cast<SoNode *>(nullptr));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    EXPECT_TRUE(helper.GetAsciiBuffer().empty());
    Pasted pasted;
    EXPECT_FALSE(helper.Paste(&onPaste, &pasted));
    // With nothing to paste the callback is not run at all, not even with an empty list.
    EXPECT_EQ(pasted.calls, 0);
}

}  // namespace
