/*
 * Answers field edit requests by running a modal dialog for each kind. Run picks the dialog by
 * r.kind, then it or a helper fills the dialog from the request, runs it and returns true on IdOk.
 * Results travel back in two ways: the boolean, number, text, keyword and justify branches copy
 * the dialog's state into the request, while the colour, rotation, vector and multi-value branches
 * leave the request as it was and hand the dialog the field itself.
 */
#include "app/TreeFieldDialogs.h"

#include <algorithm>

#include <Inventor/fields/SoMFColor.h>
#include <Inventor/fields/SoMFString.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFColor.h>
#include <Inventor/fields/SoSFString.h>

#include <QApplication>

#include "app/QbBuildApp.h"
#include "app/QbMainFrame.h"
#include "app/TreeGeometryEditors.h"
#include "app/TreeNodeDialogs.h"
#include "kit/SoMfcColorEditor.h"
#include "dialogs/EditBooleanDlg.h"
#include "dialogs/EditKeywordDlgs.h"
#include "dialogs/EditMFFieldDlg.h"
#include "dialogs/EditNumberDlg.h"
#include "dialogs/EditStringDlg.h"
#include "dialogs/EditUrlDlg.h"
#include "dialogs/RotationDlg.h"
#include "dialogs/Vec2fDlg.h"
#include "dialogs/Vec3fDlg.h"
#include "platform/Ui.h"

namespace {

QWidget *owner()
{
    // Without a main frame the active window is the parent; that can be null, which leaves the
    // dialog without one.
    QbBuildApp *app = QbBuildApp::instance();
    if (app && app->mainFrame())
        return app->mainFrame();
    return QApplication::activeWindow();
}

bool runKeyword(KeywordChoiceDlg &dlg, FieldEditRequest &r)
{
    dlg.choice = r.choice;
    // The type check guards the cast: with a null field, or one of another type such as
    // SoMFString, just the choice index is exchanged.
    if (r.field && r.field->isOfType(SoSFString::getClassTypeId()))
        dlg.field = static_cast<SoSFString *>(r.field);
    const bool ok = dlg.DoModal() == IdOk;
    // Copied back whatever the outcome, so callers must go by the returned bool before they use
    // r.choice.
    r.choice = dlg.choice;
    return ok;
}

// The rotation and vector dialogs edit the field or one of its values.
void target(FieldValueDlg &dlg, const FieldEditRequest &r)
{
    dlg.field = r.field;
    // A negative elementIndex means the whole field; 0 and up pick one value of a multi-value
    // field.
    dlg.multiple = r.elementIndex >= 0;
    dlg.index = r.elementIndex;
}


bool runColor(QWidget *parent, FieldEditRequest &r)
{
    SoMfcColorEditor editor(parent, r.title, SbColor(r.values[0], r.values[1], r.values[2]));
    // The field is dereferenced here, so a colour request needs one, and anything but an SoMFColor
    // is taken to be an SoSFColor. A negative index attaches to value 0.
    if (r.field->isOfType(SoMFColor::getClassTypeId()))
        editor.Attach(static_cast<SoMFColor *>(r.field), std::max(r.elementIndex, 0), r.owner);
    else
        editor.Attach(static_cast<SoSFColor *>(r.field), r.owner);
    return editor.DoModal() == IdOk;
}

bool runNumber(QWidget *parent, FieldEditRequest &r)
{
    EditNumberDlg dlg(parent);
    // Translates the request's numbering into the dialog's: numberMode 0 becomes mode 1, 1 becomes
    // 0 and 2 stays 2. It indexes the array, so it must be 0, 1 or 2.
    static const int kModes[] = {1, 0, 2};   // float, integer, time
    dlg.mode = kModes[r.numberMode];
    dlg.title = r.title;
    dlg.value = r.value;
    dlg.field = r.field;
    dlg.elementMode = r.elementIndex >= 0;
    dlg.elementIndex = std::max(r.elementIndex, 0);
    dlg.SetRange(float(r.step), r.decimals, float(r.min), float(r.max));
    const bool ok = dlg.DoModal() == IdOk;
    r.value = dlg.value;
    return ok;
}

// A string or URL dialog: the request's text goes in and comes back.
template <class TextDlg>
bool runText(TextDlg &dlg, FieldEditRequest &r)
{
    dlg.text = r.text;
    const bool ok = dlg.DoModal() == IdOk;
    r.text = dlg.text;
    return ok;
}

bool runJustify(QWidget *parent, FieldEditRequest &r)
{
    EditJustifyDlg dlg(parent);
    dlg.majorChoice = r.choice;
    dlg.minorChoice = r.choice2;
    dlg.field = static_cast<SoMFString *>(r.field);
    const bool ok = dlg.DoModal() == IdOk;
    r.choice = dlg.majorChoice;
    r.choice2 = dlg.minorChoice;
    return ok;
}

// The rotation and the two vector dialogs.
bool runVector(QWidget *parent, FieldEditRequest &r)
{
    if (r.kind == FieldEditRequest::Rotation) {
        RotationDlg dlg(parent);
        target(dlg, r);
        dlg.x = r.values[0], dlg.y = r.values[1], dlg.z = r.values[2], dlg.angle = r.values[3];
        return dlg.DoModal() == IdOk;
    }
    if (r.kind == FieldEditRequest::Vec2f) {
        Vec2fDlg dlg(parent);
        target(dlg, r);
        dlg.x = r.values[0], dlg.y = r.values[1];
        dlg.xMin = r.limits[0], dlg.xMax = r.limits[1], dlg.yMin = r.limits[2], dlg.yMax = r.limits[3];
        return dlg.DoModal() == IdOk;
    }
    Vec3fDlg dlg(parent);
    target(dlg, r);
    dlg.x = r.values[0], dlg.y = r.values[1], dlg.z = r.values[2];
    // The limits come as min and max pairs in the order x, y, z. The lowest of the three minimums
    // can raise rangeMin but not lower it: minimums 0, -5 and 2 give -5, which replaces a rangeMin
    // of -10 but leaves one of 0.
    dlg.xMin = r.limits[0], dlg.xMax = r.limits[1], dlg.yMin = r.limits[2];
    dlg.yMax = r.limits[3], dlg.zMin = r.limits[4], dlg.zMax = r.limits[5];
    // Typed numbers below the lowest bound are refused.
    dlg.rangeMin = std::max(dlg.rangeMin, std::min({dlg.xMin, dlg.yMin, dlg.zMin}));
    return dlg.DoModal() == IdOk;
}

}  // namespace

void TreeFieldDialogs::installOnce()
{
    // A function static, so the pointer handed to install stays valid until the program exits, and
    // a repeated call passes the same object.
    static TreeFieldDialogs dialogs;
    FieldEditors::install(&dialogs);
    TreeNodeDialogs::installOnce();
    TreeGeometryEditors::installOnce();
}

bool TreeFieldDialogs::Run(FieldEditRequest &r)
{
    QWidget *parent = owner();
    switch (r.kind) {
    case FieldEditRequest::Boolean: {
        EditBooleanDlg dlg(parent);
        // The dialog counts the other way round: its choice 0 is true. A non-zero r.choice goes in
        // as 0, and a 0 coming back becomes 1; any other choice becomes 0.
        dlg.choice = r.choice ? 0 : 1;
        dlg.field = static_cast<SoSFBool *>(r.field);
        const bool ok = dlg.DoModal() == IdOk;
        r.choice = dlg.choice == 0 ? 1 : 0;
        return ok;
    }
    case FieldEditRequest::Color: return runColor(parent, r);
    case FieldEditRequest::Number: return runNumber(parent, r);
    case FieldEditRequest::String: {
        EditStringDlg dlg(parent);
        return runText(dlg, r);
    }
    case FieldEditRequest::Url: {
        EditUrlDlg dlg(parent);
        dlg.filter = r.filter;
        return runText(dlg, r);
    }
    case FieldEditRequest::FogType: {
        EditFogTypeDlg dlg(parent);
        return runKeyword(dlg, r);
    }
    case FieldEditRequest::FontFamily: {
        EditFontFamilyDlg dlg(parent);
        return runKeyword(dlg, r);
    }
    case FieldEditRequest::TextStyle: {
        EditTextStyleDlg dlg(parent);
        return runKeyword(dlg, r);
    }
    case FieldEditRequest::NavType: {
        EditNavTypeDlg dlg(parent);
        // Unlike runKeyword, this passes no field, so the result leaves through r.choice.
        dlg.choice = r.choice;
        const bool ok = dlg.DoModal() == IdOk;
        r.choice = dlg.choice;
        return ok;
    }
    case FieldEditRequest::Justify: return runJustify(parent, r);
    case FieldEditRequest::Rotation:
    case FieldEditRequest::Vec2f:
    case FieldEditRequest::Vec3f: return runVector(parent, r);
    case FieldEditRequest::MFField: {
        EditMFFieldDlg dlg(parent);
        // The cast relies on the request carrying a multi-value field.
        dlg.field = static_cast<SoMField *>(r.field);
        dlg.editorParent = parent;
        return dlg.DoModal() == IdOk;
    }
    }
    return false;
}
