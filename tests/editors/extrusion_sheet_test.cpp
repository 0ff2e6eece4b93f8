// The "Extrusion Editor" sheet as widgets on a real node: OK, Cancel and the
// close box, one sheet at a time, and the pages' controls.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTest>

#include "editors/ExtrusionPages.h"
#include "editors/ExtrusionSheet.h"
#include "editors/ExtrusionValues.h"
#include "nodes/MwExtrusion.h"
#include "platform/Ui.h"
#include "tests/support/QbTest.h"

namespace {

struct ExtrusionSheetTest : ::testing::Test {
    RecordingUi ui;
    MwExtrusion *node = nullptr;
    std::string opened;

    void SetUp() override
    {
        node = static_cast<MwExtrusion *>(qbtest::parseOne(
            "Extrusion { spine [0 0 0, 0 1 0, 0 2 0] scale [1 1, 2 2, 3 3] "
            "orientation [1 0 0 0.5, 0 1 0 0, 0 0 1 1] creaseAngle 0.5 solid FALSE }"));
        ASSERT_TRUE(node);
        opened = qbtest::write(node);
    }
    void TearDown() override
    {
        delete CPSExtrusion::openSheet;
        node->unref();
    }
    // Edits every page's fields through the sheet's controls.
    void editEverything(CPSExtrusion *sheet)
    {
        sheet->command(CPSExtrusion::SpinePage, QStringLiteral("Creates a circle"))->trigger();
        sheet->command(CPSExtrusion::CrossSectionPage, QStringLiteral("Creates a triangle"))->trigger();
        sheet->tabs()->setCurrentIndex(CPSExtrusion::StylesPage);
        sheet->stylesPage()->box(CPPStyles::Solid)->click();
        sheet->stylesPage()->creaseEdit()->clear();
        QTest::keyClicks(sheet->stylesPage()->creaseEdit(), QStringLiteral("2"));
        ASSERT_NE(qbtest::write(node), opened);
    }
    // Closes the sheet and lets it delete itself.
    static void settle(QPointer<CPSExtrusion> &sheet)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(sheet.isNull());
        EXPECT_EQ(CPSExtrusion::openSheet, nullptr);
    }
};

TEST_F(ExtrusionSheetTest, CancelRestoresOkAndCloseBoxKeep)
{
    QPointer<CPSExtrusion> sheet = CPSExtrusion::open(node, nullptr);
    editEverything(sheet);
    sheet->reject();
    settle(sheet);
    EXPECT_EQ(qbtest::write(node), opened);

    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox);
        sheet = CPSExtrusion::open(node, nullptr);
        editEverything(sheet);
        const std::string edited = qbtest::write(node);
        if (closeBox)
            sheet->close();
        else
            sheet->accept();
        settle(sheet);
        EXPECT_EQ(qbtest::write(node), edited);
        ASSERT_EQ(node->spine.getNum(), 18);
    }
}

TEST_F(ExtrusionSheetTest, SecondOpenClosesTheFirstKeepingItsEdits)
{
    QPointer<CPSExtrusion> first = CPSExtrusion::open(node, nullptr);
    first->command(CPSExtrusion::CrossSectionPage, QStringLiteral("Creates a circle"))->trigger();
    MwExtrusion *other = static_cast<MwExtrusion *>(qbtest::parseOne("Extrusion { }"));
    QPointer<CPSExtrusion> second = CPSExtrusion::open(other, nullptr);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(CPSExtrusion::openSheet, second.data());
    EXPECT_EQ(second->GetExtrusion(), other);
    EXPECT_EQ(node->crossSection.getNum(), 17);
    delete second;
    other->unref();
}

TEST_F(ExtrusionSheetTest, ScaleRotatePageControls)
{
    CPSExtrusion *sheet = CPSExtrusion::open(node, nullptr);
    sheet->tabs()->setCurrentIndex(CPSExtrusion::ScaleRotatePage);
    EXPECT_EQ(sheet->scaleRotatePage()->scaleEdit(1)->text(), QStringLiteral("1.00"));
    sheet->scaleRotatePage()->scaleEdit(0)->clear();
    QTest::keyClicks(sheet->scaleRotatePage()->scaleEdit(0), QStringLiteral("150"));
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_EQ(ui.messages.last().text, QStringLiteral("Please enter a value less than 100"));
    EXPECT_EQ(sheet->scaleRotatePage()->scaleEdit(0)->text(), QStringLiteral("100.00"));
    EXPECT_EQ(node->scale[0], SbVec2f(100, 1));

    sheet->scaleRotatePage()->uniformBox()->click();
    EXPECT_FALSE(sheet->scaleRotatePage()->scaleEdit(1)->isEnabled());
    sheet->scaleRotatePage()->scaleEdit(0)->clear();
    QTest::keyClicks(sheet->scaleRotatePage()->scaleEdit(0), QStringLiteral("2"));
    EXPECT_EQ(node->scale[0], SbVec2f(2, 2));
    EXPECT_EQ(sheet->scaleRotatePage()->scaleEdit(1)->text(), QStringLiteral("2.00"));
}

TEST_F(ExtrusionSheetTest, StylesPageShowsConvexButNeverChangesIt)
{
    CPSExtrusion *sheet = CPSExtrusion::open(node, nullptr);
    QCheckBox *convex = sheet->stylesPage()->box(CPPStyles::Convex);
    EXPECT_FALSE(convex->isEnabled());
    EXPECT_EQ(convex->isChecked(), bool(node->convex.getValue()));
    EXPECT_FALSE(sheet->stylesPage()->box(CPPStyles::Solid)->isChecked());
    sheet->stylesPage()->creaseEdit()->clear();
    QTest::keyClicks(sheet->stylesPage()->creaseEdit(), QStringLiteral("4"));
    EXPECT_EQ(sheet->stylesPage()->creaseEdit()->text(), QStringLiteral("3.14"));
    EXPECT_FLOAT_EQ(node->creaseAngle.getValue(), 3.14f);
    EXPECT_TRUE(ui.messages.isEmpty());
}

} // namespace
