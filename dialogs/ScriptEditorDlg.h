// "Script Editor": a Script node's declared interface, its url text (edited
// as a script in "Edit Script" or chosen as a file) and its two flags. The
// Script item fills it from the node and applies it after OK.
#pragma once

#include "dialogs/InterfaceEntryDlg.h"

class QCheckBox;
class QPlainTextEdit;

class ScriptEditorDlg : public InterfaceEntryDlg {
public:
    explicit ScriptEditorDlg(QWidget *parent);

    int mustEvaluate = -1;
    int directOutput = -1;
    QString urlText;

    int DoModal();
    void OnInitDialog();
    void OnEditScriptText();
    void OnBrowse();
    void accept() override;

    QPlainTextEdit *UrlBox() const { return m_urlBox; }
    QCheckBox *DirectOutputBox() const { return m_directOutput; }
    QCheckBox *MustEvaluateBox() const { return m_mustEvaluate; }

    // The file types Browse offers.
    static const char *const kScriptFilter;

private:
    void NormaliseScriptText();
    void UpdateScriptData(bool save);

    QPlainTextEdit *m_urlBox = nullptr;
    QCheckBox *m_directOutput = nullptr;
    QCheckBox *m_mustEvaluate = nullptr;
};
