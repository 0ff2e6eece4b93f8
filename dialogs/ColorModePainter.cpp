/*
 * Open keeps one modeless painter alive at a time through a static pointer, and the radio buttons,
 * the static acquire flag and the document's viewer mode are kept in step. A new painter starts
 * from the flag the previous one left, since the flag outlives the window. Closing has two stages:
 * the window's own close restores the viewer mode, then Close saves the position and schedules the
 * delete.
 */
#include "dialogs/ColorModePainter.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "dialogs/DialogParts.h"
#include "nodes/MwMaterial.h"
#include "platform/ProfileHelpers.h"

int MaterialPainterDlg::acquireFlag = 0;
MaterialPainterDlg *MaterialPainterDlg::s_instance = nullptr;

namespace {
const MaterialDialog::Ids kPainterIds{384,  "Color Mode Painter", {1486, 1487, 1488}, 1373, {1485, 1412, 1413},
                                      {1013, 1014, 1015}, 1489, "&Get From Library", 1482, "&Add To Library",
                                      "Material Painter Dlg"};
}  // namespace

MaterialPainterDlg::MaterialPainterDlg(PainterDocument *doc, QWidget *parent)
    : MaterialDialog(kPainterIds, parent), m_doc(doc)
{
    setModal(false);
    auto *row = new QHBoxLayout;
    auto *group = new QButtonGroup(this);
    m_radio[0] = withId(new QRadioButton(QStringLiteral("Paint"), this), 1490);
    m_radio[1] = withId(new QRadioButton(QStringLiteral("Aquire"), this), 1491);
    group->addButton(m_radio[0], 0);
    group->addButton(m_radio[1], 1);
    connect(m_radio[0], &QRadioButton::clicked, this, &MaterialPainterDlg::OnPaintMode);
    connect(m_radio[1], &QRadioButton::clicked, this, &MaterialPainterDlg::OnAquireMode);
    row->addWidget(m_radio[0]);
    row->addWidget(m_radio[1]);
    row->addStretch(1);
    auto *close = withId(new QPushButton(QStringLiteral("&Close"), this), 8);
    connect(close, &QPushButton::clicked, this, &MaterialPainterDlg::OnCloseButton);
    row->addWidget(close);
    static_cast<QVBoxLayout *>(layout())->addLayout(row);
}

MaterialPainterDlg::~MaterialPainterDlg()
{
    // A painter replaced by Open is deleted later, when s_instance already points to its
    // successor, so only the current painter may clear the pointer.
    if (s_instance == this)
        s_instance = nullptr;
}

MaterialPainterDlg *MaterialPainterDlg::Open(PainterDocument *doc, QWidget *mainWindow)
{
    Close();
    auto *painter = new MaterialPainterDlg(doc, mainWindow);
    painter->mode = acquireFlag;
    s_instance = painter;
    painter->OnInitDialog();
    painter->show();
    return painter;
}

void MaterialPainterDlg::Close()
{
    MaterialPainterDlg *painter = s_instance;
    if (!painter)
        return;
    // Cleared before the teardown, so a nested call to Close returns at the null check instead of
    // ending the painter twice.
    s_instance = nullptr;
    painter->DestroyWindow();
    // The Close button's own click may be what ends the painter.
    painter->deleteLater();
}

MwMaterial *MaterialPainterDlg::target() const { return m_doc ? m_doc->PaintMaterial() : nullptr; }

void MaterialPainterDlg::OnInitDialog()
{
    MaterialDialog::OnInitDialog();
    // mode indexes the two-element m_radio, so any nonzero flag becomes 1. setChecked emits no
    // clicked signal, so setting the radio here does not reach setAcquire.
    mode = acquireFlag ? 1 : 0;
    m_radio[mode]->setChecked(true);
}

void MaterialPainterDlg::EditSwatchColor(int which)
{
    editColor(which, previewMaterial(), nullptr);
    if (MwMaterial *paint = target()) {
        MwMaterial *preview = previewMaterial();
        // Only the colour just edited is copied from the preview; the paint material's other two
        // colours stay as they were.
        if (which == Diffuse)
            paint->diffuseColor = preview->diffuseColor;
        else if (which == Emissive)
            paint->emissiveColor = preview->emissiveColor;
        else
            paint->specularColor = preview->specularColor;
    }
}

void MaterialPainterDlg::setAcquire(int flag)
{
    // The flag must be stored before UpdatePaintMode, which picks the panes' mode from it.
    acquireFlag = flag;
    mode = flag;
    if (m_doc)
        m_doc->UpdatePaintMode();
}

void MaterialPainterDlg::OnPaintMode() { setAcquire(0); }

void MaterialPainterDlg::OnAquireMode() { setAcquire(1); }

void MaterialPainterDlg::closeEvent(QCloseEvent *event)
{
    if (m_doc)
        m_doc->RestorePreviousViewerMode();
    MaterialDialog::closeEvent(event);
}

void MaterialPainterDlg::OnCloseButton()
{
    // close() runs closeEvent before it returns, so the viewer mode is restored before the
    // document ends the painter.
    close();
    if (m_doc)
        m_doc->CloseColorPainter();
}

void MaterialPainterDlg::DestroyWindow()
{
    SaveWindowPosition(this, QLatin1String(m_ids.positionSection));
    hide();
}
