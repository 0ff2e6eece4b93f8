// The editor's side of the libraries: what the menus, the tree and the
// material dialogs call to add items, edit them, and pick or edit a whole
// library, plus the few services of the editor the library windows need.
// The libraries themselves (library/) hold no widget.
#pragma once

#include <QString>
#include <functional>

#include <Inventor/SbColor.h>

class Library;
class MaterialLibrary;
class MwMaterial;
class ObjectLibrary;
class QComboBox;
class QListWidget;
class SoMaterial;
class SoNode;
class TextureLibrary;
class LibraryItem;

// The folder last chosen with a Browse button of the item dialogs; empty at
// start and again when an Edit Library dialog goes.
extern QString LastImageFolder;
// The images a texture item can show, as the texture file dialogs offer them.
extern const char kTexturePatterns[];
extern const char kTextureFilter[];

// The shown flag of each palette (0 material, 1 object, 2 texture): set while
// its Select Library Item window is up.
extern int LibraryPaletteShown[3];

// --- adding and editing items -----------------------------------------------------------------

// A new item made in the Edit Library dialog: the item, already in the list,
// or none when the dialog was cancelled. The base folder is current.
LibraryItem *AddNewItem(Library *library);
// Adds the highlighted scene node to a library after the user names it and
// picks its category; the library file is written on OK.
void AddTexture(TextureLibrary *library, SoNode *texture);
void AddMaterial(MaterialLibrary *library, MwMaterial *material);
void AddObject(ObjectLibrary *library, SoNode *node);
// Runs the node editor of the item at index, then names the item after its
// node and writes its item file. Objects have none.
void EditItem(Library *library, int index);
void EditTextureNode(Library *library, SoNode *texture);
void EditMaterialNode(SoNode *material);
// A new program Material with the first value of each field of from; the
// ambient intensity of a plain material is the mean of its ambient colour.
MwMaterial *NewMaterialFrom(const SoMaterial *from);
void EditTransformNode(SoNode *transform);
// The Edit Library dialog of a library (kind from the library); the library
// file is written when it ends with OK. Returns the dialog's result.
int EditLibrary(Library *library);
// The material picker: the chosen item's own material, or none when
// cancelled or nothing was chosen.
SoNode *ShowSelectDialog(MaterialLibrary *library);

// The kind (0 material, 1 object, 2 texture, 3 transform) of a library.
int LibraryKind(const Library *library);

// --- the Material Editor -----------------------------------------------------------------------

// What the library hands the Material Editor: the first value of each field
// of the item's material, and a working material whose fields the editor
// changes in place. libraryItem disables its Get From Library and Add To
// Library buttons.
struct MaterialEditorRequest {
    float ambientIntensity = 0.2f;
    SbColor diffuse, specular, emissive;
    float shininess = 0.2f, transparency = 0.0f;
    MwMaterial *material = nullptr;
    int libraryItem = 1;
};
// Runs the Material Editor modally; IdOk or IdCancel. The editor installs it.
using MaterialEditorRunner = std::function<int(MaterialEditorRequest &)>;
void SetMaterialEditorRunner(MaterialEditorRunner runner);

// --- services of the editor ----------------------------------------------------------------------

// Redraws the active document's scene panes after a library dialog closes;
// the editor installs it.
void SetSceneViewsInvalidator(std::function<void()> invalidate);
void InvalidateSceneViews();

// --- list helpers ------------------------------------------------------------------------------------

// Inserts text where a sorted list box would (case ignored); its row.
int InsertSorted(QListWidget *list, const QString &text);
int InsertSorted(QComboBox *combo, const QString &text);
// The row whose text equals text (case ignored), or -1.
int FindStringExact(const QListWidget *list, const QString &text);
int FindStringExact(const QComboBox *combo, const QString &text);
