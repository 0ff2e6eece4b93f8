// "Prototype Editor": a PROTO's name and its declared interface. The PROTO
// item fills it from the PROTO and applies it after OK. OK refuses a name the
// reader could not read back as a PROTO name.
#pragma once

#include "dialogs/InterfaceEntryDlg.h"

class PrototypeEditorDlg : public InterfaceEntryDlg {
public:
    explicit PrototypeEditorDlg(QWidget *parent);

    QString protoName;

    int DoModal();
    void OnInitDialog();
    void accept() override;

    QLineEdit *ProtoNameEdit() const { return m_protoNameEdit; }

    // Whether a text may name a PROTO: a VRML identifier that is not the
    // name of a built-in node type. Empty text passes (it changes nothing).
    static bool CheckProtoName(const QString &name);

private:
    QLineEdit *m_protoNameEdit = nullptr;
};
