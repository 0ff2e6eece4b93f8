// The value dialogs as the field items open them: one request per dialog
// run, answered OK (true) or Cancel (false). A dialog changes the field while
// it is open; the item writes the old value back on Cancel. The program
// installs the real dialogs; tests install a double that plays the user.
#pragma once

#include <QString>
#include <QStringList>

class SoField;
class SoNode;

struct FieldEditRequest {
    enum Kind {
        Boolean,     // EditBooleanDlg: choice 1 "&True", 0 "&False"
        Color,       // SoMfcColorEditor "Edit Color" on field (element elementIndex)
        Number,      // EditNumberDlg: title, numberMode, value, step, decimals, min, max
        String,      // EditStringDlg: text
        Url,         // EditUrlDlg: text, filter
        FogType,     // EditFogTypeDlg: choice EXPONENTIAL 0, LINEAR 1
        FontFamily,  // EditFontFamilyDlg: SANS 0, SERIF 1, TYPEWRITER 2
        TextStyle,   // EditTextStyleDlg: BOLD 0, BOLDITALIC 1, ITALIC 2, PLAIN 3
        Justify,     // EditJustifyDlg: choice and choice2 (BEGIN 0, END 1, FIRST 2, MIDDLE 3)
        NavType,     // EditNavTypeDlg: EXAMINE 0, FLY 1, NONE 2, WALK 3
        Rotation,    // RotationDlg: values[0..3] axis and angle
        Vec2f,       // Vec2fDlg: values[0..1], limits[0..3]
        Vec3f,       // Vec3fDlg: values[0..2], limits[0..5]
        MFField      // EditMFFieldDlg on field
    };
    enum NumberMode { FloatMode = 0, IntegerMode = 1, TimeMode = 2 };

    Kind kind = Boolean;
    QString title;
    SoNode *owner = nullptr;
    SoField *field = nullptr;       // the edited field (the multiple-value one for an element)
    int elementIndex = -1;          // -1: the whole field
    int numberMode = FloatMode;
    double value = 0;
    double step = 0.1;
    int decimals = 2;
    double min = -1000000000.0;
    double max = 1000000000.0;
    QString text;
    QString filter;
    int choice = 0;
    int choice2 = 0;
    float values[4] = {0, 0, 0, 0};
    float limits[6] = {0, 0, 0, 0, 0, 0};
};

class FieldEditors {
public:
    virtual ~FieldEditors() = default;
    // Runs the dialog of the request modally; true for OK. The request
    // carries the values the dialog ends with.
    virtual bool Run(FieldEditRequest &request) = 0;

    // The installed dialogs (never null: without any, every run is Cancel).
    static FieldEditors &get();
    static void install(FieldEditors *editors);
};
