// The Viewpoints dialog on an object tree: its lines, Go To, and the
// description edit with its refusals.
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dialogs/ViewpointsDlg.h"
#include "nodes/MwViewpoint.h"
#include "platform/Ui.h"
#include "tests/support/ui/RecordingUi.h"
#include "tests/tree/TreeFixture.h"
#include "tree/TreeViewpoints.h"

namespace {

// Holds four viewpoints, three of them without a DEF name, so that shown names have to be made up.
// "Inside" lies under the Transform whose item SetUp hides.
const char kWorld[] =
    "Viewpoint { description \"Front\" }\n"
    "DEF Shelter Transform { children [ Viewpoint { description \"Inside\" } ] }\n"
    "Transform { children [ Viewpoint { description \"Back\" } ] }\n"
    "DEF Top Viewpoint { description \"Above\" }\n";

// Gives each test a TreeViewpoints over the loaded tree. Hiding comes before it is built, so the
// hidden branch is already in place when the viewpoints are collected.
class Viewpoints : public TreeTest {
protected:
    void SetUp() override
    {
        TreeTest::SetUp();
        load(kWorld);
        // The item of the Transform "Shelter" is hidden.
        TreeItem *shelter = find(QStringLiteral("Shelter"));
        ASSERT_NE(shelter, nullptr);
        static_cast<NodeItem *>(shelter)->Hide();
        viewpoints = std::make_unique<TreeViewpoints>(&host, view->root());
    }
    // The list's lines, one a line.
    static std::string lines(const CameraPosDlg &d)
    {
        std::string out;
        for (int i = 0; i < d.list()->count(); ++i)
            out += d.list()->item(i)->text().toStdString() + "\n";
        return out;
    }
    RecordingUi ui;
    std::unique_ptr<TreeViewpoints> viewpoints;
};

}  // namespace

TEST_F(Viewpoints, ListsTheShownViewpointsInTreeOrder)
{
    CameraPosDlg d(0, viewpoints.get(), nullptr);
    ui.modalHandler = [&](QDialog *dialog) {
        // Unnamed viewpoints get a running number, and a DEF name is shown as it is. "Inside" is
        // left out and uses up no number, so "Back" becomes ViewPoint_1.
        EXPECT_EQ(lines(d), "[ViewPoint_0]  Front\n[ViewPoint_1]  Back\n[Top]  Above\n");
        EXPECT_EQ(d.list()->currentRow(), 0);
        dialog->reject();
    };
    EXPECT_EQ(d.DoModal(), IdCancel);
    // The shown names are not given to the nodes.
    ASSERT_EQ(d.viewpoints().size(), 3u);
    // "ViewPoint_0" exists only in the list; writing it to the node would change the user's world
    // just by opening the dialog.
    EXPECT_EQ(d.viewpoints()[0]->getName().getLength(), 0);
    EXPECT_TRUE(host.bound.empty());
    EXPECT_FALSE(d.changed);
}

TEST_F(Viewpoints, GoToBindsTheChosenViewpoint)
{
    CameraPosDlg d(0, viewpoints.get(), nullptr);
    ui.modalHandler = [&](QDialog *dialog) {
        d.list()->setCurrentRow(1);
        // The button named "1" is Go To: it binds the viewpoint of the current row and closes the
        // dialog with IdOk.
        dialog->findChild<QPushButton *>(QStringLiteral("1"))->click();
    };
    EXPECT_EQ(d.DoModal(), IdOk);
    ASSERT_EQ(host.bound.size(), 1u);
    EXPECT_EQ(host.bound[0], d.viewpoints()[1]);
    EXPECT_TRUE(static_cast<MwViewpoint *>(d.viewpoints()[1])->set_bind.getValue());

    // Without viewpoints Go To only closes and Edit does nothing.
    TreeViewpoints none(&host, nullptr);
    CameraPosDlg empty(0, &none, nullptr);
    ui.modalHandler = [&](QDialog *dialog) {
        empty.OnEdit();
        dialog->accept();
    };
    EXPECT_EQ(empty.DoModal(), IdOk);
    EXPECT_EQ(host.bound.size(), 1u);
    EXPECT_EQ(ui.modalDialogs, (QStringList{"315", "315"}));
}

TEST_F(Viewpoints, EditRefusesDuplicateAndEmptyDescriptions)
{
    CameraPosDlg d(0, viewpoints.get(), nullptr);
    // Called directly instead of through DoModal, so the handler below sees only the description
    // dialog. Row 1 is "Back".
    d.OnInitDialog();
    d.list()->setCurrentRow(1);
    // The description dialog is answered: unchanged, empty, the other's text, then a new one.
    const QStringList answers = {QString(), QStringLiteral(""), QStringLiteral("Front"), QStringLiteral("Rear")};
    QStringList offered;
    int round = 0;
    ui.modalHandler = [&](QDialog *dialog) {
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("1031"));
        ASSERT_NE(edit, nullptr);
        offered << edit->text();
        if (round > 0)
            edit->setText(answers[round]);
        ++round;
        dialog->accept();
    };
    // One call asks again until a description is accepted. "Back" unchanged is refused as a
    // duplicate, the empty text as missing and "Front" as another viewpoint's; "Rear" ends the
    // loop after four rounds.
    d.OnEdit();
    EXPECT_EQ(round, 4);
    // After each refusal the dialog offers the description as it stood.
    EXPECT_EQ(offered.join(QLatin1Char(',')).toStdString(), "Back,Back,Back,Back");
    ASSERT_EQ(ui.messages.size(), 3);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("You cannot have a duplicate description."));
    EXPECT_EQ(ui.messages[1].text, QStringLiteral("You must enter a description."));
    EXPECT_EQ(ui.messages[2].text, QStringLiteral("You cannot have a duplicate description."));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(lines(d), "[ViewPoint_0]  Front\n[ViewPoint_1]  Rear\n[Top]  Above\n");
    // The line was rewritten in the list, and the selection must stay on it.
    EXPECT_EQ(d.list()->currentRow(), 1);
    EXPECT_EQ(CameraPosDlg::Description(d.viewpoints()[1]).toStdString(), "Rear");
    EXPECT_TRUE(d.changed);

    // Cancel in the description dialog changes nothing.
    CameraPosDlg again(0, viewpoints.get(), nullptr);
    again.OnInitDialog();
    ui.modalHandler = [](QDialog *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("1031"))->setText(QStringLiteral("Other"));
        dialog->reject();
    };
    // A fresh dialog has row 0 selected, so "Front" is the one edited. "Other" would be accepted
    // on OK, so only Cancel keeps it out.
    again.OnEdit();
    EXPECT_FALSE(again.changed);
    EXPECT_EQ(CameraPosDlg::Description(again.viewpoints()[0]).toStdString(), "Front");
}
