// The shape page of a geometry editor's sheet (the page of sub-mode 0): it
// drives one kind of editing window, and its handlers read the controls
// unless the page is writing them itself.
#pragma once

#include <QPointer>
#include <QString>

#include "dialogs/SpinButton.h"
#include "editors/GridOperations.h"
#include "editors/RenderingPropPage.h"
#include "platform/Ui.h"

template <class Window>
class EditorShapePage : public RenderingPropPage {
public:
    using RenderingPropPage::RenderingPropPage;

    void SetEditorWindow(EditorWindow *window) override
    {
        m_window = qobject_cast<Window *>(window);
        LayoutEditorWindow();
    }
    EditorWindow *GetEditorWindow() override { return m_window; }

protected:
    // Reads (true) or writes (false) the controls; notifications caused by
    // writing are ignored.
    virtual void UpdateData(bool read) = 0;
    // A control changed: TRUE after reading the controls, FALSE when the
    // page is not set up yet or is writing them itself.
    bool readControls()
    {
        if (!initialised || m_exchanging)
            return false;
        UpdateData(true);
        return true;
    }

    // The crease angle read from the controls, shown by its spin button.
    // Outside 0 to 3.14 it is put back at the nearer end and the user told.
    void checkCreaseAngle(QString &crease, SpinButton *spin)
    {
        const double v = gridops::textToFloat(crease.toStdString());
        if (v > 3.14 || v < 0) {
            crease = v > 3.14 ? QStringLiteral("3.14") : QStringLiteral("0.0");
            if (spin) {
                spin->SetValue(v > 3.14 ? 3.14f : 0.0f);
                spin->StopRepeat();
            }
            UpdateData(false);
            showMessage(QStringLiteral("Valid values are 0 to 3.14"), MsgIcon::Exclamation, MsgOk);
        } else if (spin) {
            spin->SetValue(float(v));
        }
    }

    QPointer<Window> m_window;
    bool m_exchanging = false;
};
