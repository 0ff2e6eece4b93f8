// The shape page of a geometry editor's sheet (the page of sub-mode 0): it
// drives one kind of editing window, and its handlers read the controls
// unless the page is writing them itself.
#pragma once

#include <QPointer>

#include "editors/RenderingPropPage.h"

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

    QPointer<Window> m_window;
    bool m_exchanging = false;
};
