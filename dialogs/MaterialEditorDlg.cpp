/*
 * Edits a material live: each number typed and each colour picked goes into the target material
 * and into a second material on a preview sphere. Derived dialogs supply the target and decide, in
 * EditSwatchColor, which materials a colour edit touches. OnInitDialog has to run before the
 * dialog is shown, since it builds the preview that ShowTargetMaterial, the swatches and the
 * library buttons work from. While m_showing is set, text put into the number boxes is not taken
 * as typing.
 */
#include "dialogs/MaterialEditorDlg.h"

#include <Inventor/nodes/SoComplexity.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSphere.h>

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "kit/SoMfcColorEditor.h"
#include "kit/SoMfcRenderArea.h"
#include "kit/SoMfcRenderWnd.h"
#include "dialogs/DialogParts.h"
#include "dialogs/SpinButton.h"
#include "library/LibraryPreview.h"
#include "nodes/MwMaterial.h"
#include "platform/DialogChecks.h"
#include "platform/ProfileHelpers.h"

// Both hooks are empty until installed, and calling an empty std::function throws, so the library
// handlers test them first.
std::function<SoNode *(QWidget *)> MaterialLibraryLink::selectMaterial;
std::function<void(SoNode *)> MaterialLibraryLink::addMaterial;

namespace {

// A colour swatch: a rectangle in one colour inside its frame; a double click
// goes to the dialog.
class SwatchFrame : public QFrame {
public:
    // The colour is held by pointer into the dialog's m_swatchColor, so updateSwatches only has to
    // change the array element and repaint.
    SwatchFrame(MaterialDialog *dialog, const QColor *color)
        : QFrame(dialog), m_dialog(dialog), m_color(color)
    {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setFixedSize(40, 24);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QFrame::paintEvent(event);
        QPainter p(this);
        p.setPen(QPen(*m_color, 1));
        p.setBrush(*m_color);
        // In the 40 x 24 widget this gives a 37 x 21 rectangle at (1, 1). The one-pixel pen adds a
        // column and a row, so 38 x 22 pixels are filled, exactly the area inside the frame line.
        p.drawRect(rect().adjusted(1, 1, -2, -2));
    }
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        // The base handler is not called: it would ignore the event, which would then travel up to
        // the dialog's own double click handler and open the colour editor a second time.
        m_dialog->OnSwatchDoubleClick(mapTo(m_dialog, event->position().toPoint()));
    }

private:
    MaterialDialog *m_dialog;
    const QColor *m_color;
};

// Any number other than Diffuse or Emissive selects the specular colour.
SoMFColor &colorField(SoMaterial *m, int which)
{
    return which == MaterialDialog::Diffuse    ? m->diffuseColor
           : which == MaterialDialog::Emissive ? m->emissiveColor
                                               : m->specularColor;
}

// The widget colour of a scene colour, through its packed 0xRRGGBBAA value.
QColor widgetColor(const SbColor &c)
{
    // Transparency 0 only fills the low byte, which is dropped. For example (1, 0, 0.2) packs to
    // 0xFF0033FF and gives the widget colour 255, 0, 51.
    const uint32_t packed = c.getPackedValue(0.0f);
    return QColor(int((packed >> 24) & 0xff), int((packed >> 16) & 0xff), int((packed >> 8) & 0xff));
}

}  // namespace

void CopyMaterialFields(SoMaterial *to, const SoMaterial *from)
{
    // Does nothing for a null pointer or for a material copied onto itself. ambientColor is not
    // among the copied fields; callers that need it assign it themselves.
    if (!to || !from || to == from)
        return;
    const SoType mw = MwMaterial::getClassTypeId();
    // Only MwMaterial has the ambientIntensity used here, so it is copied when both sides are of
    // that type. With a plain SoMaterial on either side the destination keeps its own.
    if (to->isOfType(mw) && from->isOfType(mw))
        static_cast<MwMaterial *>(to)->ambientIntensity =
            static_cast<const MwMaterial *>(from)->ambientIntensity;
    to->diffuseColor = from->diffuseColor;
    to->emissiveColor = from->emissiveColor;
    to->specularColor = from->specularColor;
    to->shininess = from->shininess;
    to->transparency = from->transparency;
    // The name travels too, so a material fetched from the library brings its name to the target.
    to->setName(from->getName());
}

// --- MaterialDialog ---------------------------------------------------------------------------

MaterialDialog::MaterialDialog(const Ids &ids, QWidget *parent) : QDialog(parent), m_ids(ids)
{
    setObjectName(QString::number(ids.dialog));
    setWindowTitle(QLatin1String(ids.title));
    m_form = new QWidget(this);
    auto *grid = new QGridLayout(m_form);
    static const char *const kSwatchLabels[3] = {"Diffuse", "Emissive", "Specular"};
    for (int i = 0; i < 3; ++i) {
        // This grey stays until updateSwatches finds a colour in the matching field.
        m_swatchColor[i] = QColor(204, 204, 204);
        m_swatch[i] = withId(new SwatchFrame(this, &m_swatchColor[i]), ids.swatch[i]);
        grid->addWidget(new QLabel(QLatin1String(kSwatchLabels[i]), this), i, 0);
        grid->addWidget(m_swatch[i], i, 1);
    }
    static const char *const kNumberLabels[3] = {"Ambient Intensity", "Shininess", "Transparency"};
    for (int i = 0; i < 3; ++i) {
        m_edit[i] = withId(new QLineEdit(this), ids.edit[i]);
        // The same 15 characters that OnChangeNumber reads.
        m_edit[i]->setMaxLength(15);
        m_spin[i] = withId(new SpinButton(this), ids.spin[i]);
        auto *label = new QLabel(QLatin1String(kNumberLabels[i]), this);
        label->setBuddy(m_edit[i]);
        grid->addWidget(label, 3 + i, 0);
        auto *row = new QHBoxLayout;
        row->setSpacing(0);
        row->addWidget(m_edit[i], 1);
        row->addWidget(m_spin[i]);
        grid->addLayout(row, 3 + i, 1);
        // textChanged also fires for setText, not just for typing; this is why loading code has to
        // set m_showing around it.
        connect(m_edit[i], &QLineEdit::textChanged, this, [this, i] { OnChangeNumber(i); });
    }
    // 75 x 75 dialog units.
    auto *frame = new QFrame(this);
    // At 1.5 pixels across and 1.625 down per unit, 75 units come to 112.5 and 121.875, rounded to
    // 113 x 122.
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    frame->setFixedSize(113, 122);
    m_previewFrame = withId(frame, ids.preview);
    grid->addWidget(m_previewFrame, 0, 2, 6, 1, Qt::AlignTop);
    m_get = withId(new QPushButton(QLatin1String(ids.getText), this), ids.getFromLibrary);
    m_add = withId(new QPushButton(QLatin1String(ids.addText), this), ids.addToLibrary);
    connect(m_get, &QPushButton::clicked, this, &MaterialDialog::OnGetFromLibrary);
    connect(m_add, &QPushButton::clicked, this, &MaterialDialog::OnAddToLibrary);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_get);
    buttons->addWidget(m_add);
    grid->addLayout(buttons, 6, 0, 1, 3);
    auto *all = new QVBoxLayout(this);
    all->addWidget(m_form);
}

MaterialDialog::~MaterialDialog()
{
    // The render window lets go of the scene before the scene goes.
    delete m_renderWnd;
    if (m_previewRoot)
        m_previewRoot->unref();
}

const char *MaterialDialog::swatchTitle(int which)
{
    static const char *const kTitles[3] = {"Edit Diffuse Color", "Edit Emissive Color", "Edit Specular Color"};
    return kTitles[which];
}

float *MaterialDialog::value(int number)
{
    return number == AmbientIntensity ? &ambientIntensity : number == Shininess ? &shininess : &transparency;
}

void MaterialDialog::BuildPreviewScene()
{
    // Can run again for a later showing: the old window goes before the scene it draws, as in the
    // destructor.
    delete m_renderWnd;
    if (m_previewRoot)
        m_previewRoot->unref();
    // Camera, checkerboard and lights as the library's material preview has them.
    m_previewRoot = MaterialPreviewBackdrop();
    m_previewRoot->ref();
    // Held only through the root: the pointer is good as long as m_previewRoot keeps its
    // reference, and it is replaced together with the root.
    m_previewMaterial = new MwMaterial;
    // Inventor skips an ignored field when it traverses a material, so a change to it would not
    // show on the sphere.
    for (SoField *f : std::initializer_list<SoField *>{
             &m_previewMaterial->ambientColor, &m_previewMaterial->diffuseColor,
             &m_previewMaterial->specularColor, &m_previewMaterial->emissiveColor,
             &m_previewMaterial->shininess, &m_previewMaterial->transparency})
        f->setIgnored(FALSE);
    // Order matters: a property node affects only what is traversed after it, so the material and
    // the complexity have to come before the sphere.
    m_previewRoot->addChild(m_previewMaterial);
    auto *complexity = new SoComplexity;
    complexity->value = 0.8f;
    m_previewRoot->addChild(complexity);
    auto *sphere = new SoSphere;
    sphere->radius = 0.85f;
    m_previewRoot->addChild(sphere);

    m_renderWnd = new SoMfcRenderWnd(m_previewFrame, false);
    m_renderWnd->setObjectName(QStringLiteral("77"));
    // Blending lets the backdrop show through the sphere as the transparency rises.
    m_renderWnd->GetRenderArea()->SetTransparencyType(SoGLRenderAction::BLEND);
}

void MaterialDialog::OnInitDialog()
{
    // The boxes start from the dialog's own numbers; ShowTargetMaterial below replaces them where
    // there is a target that holds values.
    m_showing = true;
    for (int i = 0; i < 3; ++i)
        m_edit[i]->setText(FloatToText(*value(i), 1));
    m_showing = false;

    BuildPreviewScene();
    SoMfcRenderArea *area = m_renderWnd->GetRenderArea();
    area->SetSceneGraph(m_previewRoot);
    // Inside the preview frame, one pixel in from its edge.
    m_renderWnd->setGeometry(m_previewFrame->rect().adjusted(1, 1, -1, -1));
    // Mouse events pass through to the widgets underneath, so the preview cannot be turned or
    // picked.
    m_renderWnd->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_renderWnd->show();
    m_renderWnd->raise();
    area->SetAutoRedraw(true);
    m_renderWnd->update();

    for (int i = 0; i < 3; ++i)
        m_spin[i]->setUp(m_ids.edit[i], this, 0.1f, 1, *value(i), 0.0f, 1.0f);

    m_get->setEnabled(!libraryLocked());
    m_add->setEnabled(!libraryLocked());
    // Comes after BuildPreviewScene and the spin setup: without a preview material it would return
    // at once, and it sets the spins' values.
    ShowTargetMaterial();
    RestoreWindowPosition(this, QLatin1String(m_ids.positionSection));
}

void MaterialDialog::updateSwatches()
{
    if (!m_previewMaterial)
        return;
    for (int i = 0; i < 3; ++i) {
        const SoMFColor &f = colorField(m_previewMaterial, i);
        // An empty colour field leaves the swatch at its previous colour.
        if (f.getNum() > 0)
            m_swatchColor[i] = widgetColor(f[0]);
        m_swatch[i]->update();
    }
}

void MaterialDialog::ShowTargetMaterial()
{
    MwMaterial *m = target();
    if (!m || !m_previewMaterial)
        return;
    CopyMaterialFields(m_previewMaterial, m);
    updateSwatches();
    // What is shown is the material's value at one decimal; the material
    // keeps its own values until the user types.
    m_showing = true;
    // The spin gets the full value while the box gets the rounded text: 0.33 is shown as 0.3.
    // Without m_showing, the textChanged raised by setText would write that 0.3 back into the
    // material. A null value leaves box and spin untouched.
    auto show = [this](int number, const float *v) {
        if (!v)
            return;
        m_edit[number]->setText(FloatToText(*v, 1));
        m_spin[number]->SetValue(*v);
    };
    const float ai = m->ambientIntensity.getValue();
    show(AmbientIntensity, &ai);
    // Only the first value of a multi-value field is shown; an empty field passes null.
    show(Shininess, m->shininess.getNum() > 0 ? m->shininess.getValues(0) : nullptr);
    show(Transparency, m->transparency.getNum() > 0 ? m->transparency.getValues(0) : nullptr);
    m_showing = false;
    if (m_renderWnd)
        m_renderWnd->update();
}

void MaterialDialog::OnChangeNumber(int number)
{
    if (m_showing)
        return;
    QLineEdit *box = m_edit[number];
    QString text = box->text().left(15);
    // Typing 1.5 puts the upper bound into the text, so v becomes 1. The lower test is written as
    // a negation so that a NaN, which fails every comparison, is refused as well.
    const double typed = textToDouble(text);
    if (!(typed >= 0.0))
        text = refuseOutOfRange(box, 0.0f, 1, 1.0f, 1, false);
    else if (typed > 1.0)
        text = refuseOutOfRange(box, 0.0f, 1, 1.0f, 1, true);
    const float v = float(textToDouble(text));
    // Either pointer may be null: without a target the preview alone changes. On shininess and
    // transparency setValue leaves a single value, so further values in the field are dropped.
    for (MwMaterial *m : {target(), m_previewMaterial}) {
        if (!m)
            continue;
        if (number == AmbientIntensity)
            m->ambientIntensity.setValue(v);
        else if (number == Shininess)
            m->shininess.setValue(v);
        else
            m->transparency.setValue(v);
    }
    if (m_renderWnd)
        m_renderWnd->update();
    m_spin[number]->SetValue(v);
}

void MaterialDialog::OnSwatchDoubleClick(const QPoint &point)
{
    // The point is in dialog coordinates, so each swatch is mapped there first. Of its 40 x 24
    // pixels the inner 38 x 22 count; a double click on the frame line does nothing.
    for (int i = 0; i < 3; ++i) {
        const QRect r(m_swatch[i]->mapTo(this, QPoint(0, 0)), m_swatch[i]->size());
        if (r.adjusted(1, 1, -1, -1).contains(point))
            EditSwatchColor(i);
    }
}

void MaterialDialog::mouseDoubleClickEvent(QMouseEvent *event)
{
    OnSwatchDoubleClick(event->position().toPoint());
    QDialog::mouseDoubleClickEvent(event);
}

void MaterialDialog::editColor(int which, SoMaterial *edited, SoMaterial *mirror)
{
    if (!edited)
        return;
    SoMFColor &field = colorField(edited, which);
    SoMFColor *mirrorField = mirror ? &colorField(mirror, which) : nullptr;
    // Remembers whether there was a first colour at all, since the colour editor works on index 0
    // of the field directly. Black is then only its starting colour.
    const bool hadColor = field.getNum() > 0;
    const SbColor saved = hadColor ? field[0] : SbColor(0, 0, 0);
    int result;
    {
        // The inner block destroys the colour editor before the fields are restored below, so it
        // is no longer attached when they change.
        SoMfcColorEditor editor(this, QLatin1String(swatchTitle(which)), saved);
        if (mirrorField)
            editor.Attach(&field, 0, m_previewMaterial, mirrorField);
        else
            editor.Attach(&field, 0, m_previewMaterial);
        result = editor.DoModal();
    }
    if (result != IdOk) {
        // Only the first colour was edited: the others stay as they are.
        for (SoMFColor *f : {&field, mirrorField}) {
            if (!f)
                continue;
            // The mirror gets the saved state of the edited field, not one of its own. If that
            // field was empty, both are emptied again.
            if (hadColor)
                f->set1Value(0, saved);
            else
                f->setNum(0);
        }
    }
    // Runs after OK and Cancel alike. The swatches read the preview material, so an edit reaches
    // them only if that material was edited or mirrored.
    updateSwatches();
}

void MaterialDialog::OnGetFromLibrary()
{
    // Asked again here because the buttons take their state from the lock only once, in
    // OnInitDialog.
    if (libraryLocked())
        return;
    // The material library's modal selection (the editor installs it).
    SoNode *chosen = MaterialLibraryLink::selectMaterial ? MaterialLibraryLink::selectMaterial(this) : nullptr;
    MwMaterial *to = target();
    if (!chosen || !to || !chosen->isOfType(SoMaterial::getClassTypeId()))
        return;
    // The chosen node may arrive with a count of zero. The reference keeps it alive during the
    // copy, and unrefNoDelete gives it back at its former count without deleting it.
    chosen->ref();
    auto *from = static_cast<SoMaterial *>(chosen);
    CopyMaterialFields(to, from);
    to->ambientColor = from->ambientColor;
    // The mean of the three ambient components replaces the intensity copied above: (0.2, 0.3,
    // 0.4) gives 0.3. With no ambient colour the copied intensity stands.
    if (from->ambientColor.getNum() > 0) {
        const SbColor &a = from->ambientColor[0];
        to->ambientIntensity = (a[0] + a[1] + a[2]) * 0.33333334f;
    }
    chosen->unrefNoDelete();
    // Brings the preview, swatches, boxes and spins up to the new target values in one go.
    ShowTargetMaterial();
}

void MaterialDialog::OnAddToLibrary()
{
    if (libraryLocked() || !m_previewMaterial)
        return;
    // The library gets a material of its own: later edits here do not reach it.
    auto *copy = new MwMaterial;
    // This reference lasts for the hand-over only: if the receiver takes none of its own, or no
    // hook is installed, the unref below deletes the copy.
    copy->ref();
    CopyMaterialFields(copy, m_previewMaterial);
    copy->ambientColor = m_previewMaterial->ambientColor;
    // The application's material library takes it (the editor installs this).
    if (MaterialLibraryLink::addMaterial)
        MaterialLibraryLink::addMaterial(copy);
    copy->unref();
}

// --- MaterialEditorDlg ------------------------------------------------------------------------

namespace {
// Filled by position, so the order has to follow the members of Ids. Each group of three runs in
// the order of the constructor's loops: diffuse, emissive, specular, and ambient intensity,
// shininess, transparency.
const MaterialDialog::Ids kEditorIds{101,  "Material Editor", {1492, 1493, 1494}, 1495, {1496, 1497, 1498},
                                     {1499, 1500, 1501}, 1502, "Get From Library", 1503, "Add To Library",
                                     "Material Editor Dlg"};
}  // namespace

MaterialEditorDlg::MaterialEditorDlg(QWidget *parent) : MaterialDialog(kEditorIds, parent)
{
    // The cast relies on the base constructor having installed a QVBoxLayout as the dialog's top
    // layout; a change of that type there has to be made here too.
    addOkCancel(this, static_cast<QVBoxLayout *>(layout()));
}

void MaterialEditorDlg::EditSwatchColor(int which) { editColor(which, material, previewMaterial()); }

int MaterialEditorDlg::DoModal()
{
    // Run for every showing, so the preview scene is rebuilt and the target reloaded each time.
    OnInitDialog();
    return runDialog(this);
}

void MaterialEditorDlg::accept()
{
    // Saved before the numbers are checked, so the position is kept even when OK is refused.
    SaveWindowPosition(this, QLatin1String(m_ids.positionSection));
    double v[3];
    // All three numbers are checked before any is stored: a refused one returns with the dialog
    // still open and the members unchanged.
    for (int i = 0; i < 3; ++i)
        if (!exchangeNumber(edit(i), 0.0, 1.0, v[i]))
            return;
    ambientIntensity = float(v[0]);
    shininess = float(v[1]);
    transparency = float(v[2]);
    QDialog::accept();
}

void MaterialEditorDlg::reject()
{
    // Cancel keeps the window position too, but leaves the three number members as they were.
    SaveWindowPosition(this, QLatin1String(m_ids.positionSection));
    QDialog::reject();
}
