// The two dialogs that edit a VRML Material: the modal Material Editor (one
// material of the scene or of the material library) and the modeless Color
// Mode Painter (ColorModePainter.h, the paint material of COLOR mode). Both
// show three colour swatches (a double click opens the colour editor), three
// numbers from 0 to 1 with spin buttons, a lit sphere in the material over a
// grey checkerboard, and Get From Library / Add To Library.
//
// MaterialDialog holds what the two have in common; each dialog names its
// controls and the material it writes into (its target).
#pragma once

#include <QColor>
#include <QDialog>

#include <functional>

class MwMaterial;
class QLineEdit;
class QPushButton;
class SoMaterial;
class SoNode;
class SoSeparator;
class SoMfcRenderWnd;
class SpinButton;

// The material library as the material dialogs reach it. The library's side
// sets both; while unset, Get From Library chooses nothing and Add To Library
// stores nothing.
struct MaterialLibraryLink {
    // The modal selection of a library material: the chosen material (a
    // Material node), or nullptr when none was chosen.
    static std::function<SoNode *(QWidget *parent)> selectMaterial;
    // Adds a material to the library; the library references it.
    static std::function<void(SoNode *material)> addMaterial;
};

// Copies ambientIntensity (when both have one), diffuseColor, emissiveColor,
// specularColor, shininess and transparency (all values) and the node name.
void CopyMaterialFields(SoMaterial *to, const SoMaterial *from);

class MaterialDialog : public QDialog {
    Q_OBJECT
public:
    enum Swatch { Diffuse = 0, Emissive = 1, Specular = 2 };
    enum Number { AmbientIntensity = 0, Shininess = 1, Transparency = 2 };

    // Control numbers of one of the two dialogs.
    struct Ids {
        int dialog;
        const char *title;
        int swatch[3];      // diffuse, emissive, specular frames
        int preview;        // the frame the preview sits in
        int edit[3];        // ambient intensity, shininess, transparency
        int spin[3];
        int getFromLibrary;
        const char *getText;
        int addToLibrary;
        const char *addText;
        const char *positionSection;
    };

    ~MaterialDialog() override;

    // The values exchanged with the three edits.
    float ambientIntensity = 0.0f;
    float shininess = 0.0f;
    float transparency = 0.0f;

    // The material the dialog writes into.
    virtual MwMaterial *target() const = 0;

    // Builds the preview, sets up spins and swatches, shows the target and
    // moves to the saved position.
    virtual void OnInitDialog();
    // The preview and the render window (made new on each call).
    void BuildPreviewScene();
    // Copies the target into the preview (the six fields and the name),
    // redraws the swatches and writes the three numbers at one decimal.
    void ShowTargetMaterial();

    // The user's actions.
    void OnChangeNumber(int number);
    // A double click at a point of the dialog: every swatch that holds it is edited.
    void OnSwatchDoubleClick(const QPoint &point);
    virtual void EditSwatchColor(int swatch) = 0;
    void OnGetFromLibrary();
    void OnAddToLibrary();

    // What the dialog shows.
    SoSeparator *previewRoot() const { return m_previewRoot; }
    MwMaterial *previewMaterial() const { return m_previewMaterial; }
    SoMfcRenderWnd *renderWindow() const { return m_renderWnd; }
    QLineEdit *edit(int number) const { return m_edit[number]; }
    SpinButton *spin(int number) const { return m_spin[number]; }
    QWidget *swatch(int which) const { return m_swatch[which]; }
    QColor swatchColor(int which) const { return m_swatchColor[which]; }
    QPushButton *getFromLibraryButton() const { return m_get; }
    QPushButton *addToLibraryButton() const { return m_add; }

    static const char *swatchTitle(int which);

protected:
    MaterialDialog(const Ids &ids, QWidget *parent);
    // Get From Library and Add To Library are refused.
    virtual bool libraryLocked() const { return false; }
    // Edits the first colour of the field of one swatch (the target's or the
    // preview's, mirrored into the other): Cancel leaves the colour as it was.
    void editColor(int which, SoMaterial *edited, SoMaterial *mirror);
    void updateSwatches();
    void mouseDoubleClickEvent(QMouseEvent *event) override;

    const Ids &m_ids;
    QWidget *m_form;   // where the controls sit; subclasses add theirs below

private:
    float *value(int number);

    SoSeparator *m_previewRoot = nullptr;   // referenced
    MwMaterial *m_previewMaterial = nullptr;
    SoMfcRenderWnd *m_renderWnd = nullptr;
    QWidget *m_previewFrame;
    QWidget *m_swatch[3];
    QColor m_swatchColor[3];
    QLineEdit *m_edit[3];
    SpinButton *m_spin[3];
    QPushButton *m_get, *m_add;
    bool m_showing = false;
};

// "Material Editor": edits `material` (set by the caller, not referenced).
// The caller saves the material's fields before DoModal and puts them back
// unless it returns IdOk; the dialog writes into the material as the user works.
class MaterialEditorDlg : public MaterialDialog {
    Q_OBJECT
public:
    explicit MaterialEditorDlg(QWidget *parent = nullptr);

    MwMaterial *material = nullptr;
    // Set when the material library edits one of its own items: no library buttons.
    bool libraryEdit = false;

    MwMaterial *target() const override { return material; }
    void EditSwatchColor(int swatch) override;
    // ShowTargetMaterial under the name the callers know.
    void ShowMaterial() { ShowTargetMaterial(); }
    int DoModal();

public slots:
    void accept() override;
    void reject() override;

protected:
    bool libraryLocked() const override { return libraryEdit; }
};
