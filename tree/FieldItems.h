// The items of a node's fields, one class per VRML field type, and the
// element items that stand for one value of a multiple-value field. A field
// item holds its owner node without a reference of its own and finds the
// field by name when needed.
#pragma once

#include "dialogs/FieldEditors.h"
#include "tree/TreeItem.h"

#include <Inventor/fields/SoMField.h>

class SoMField;

class FieldItem : public NodeItem {
public:
    FieldItem(SoNode *owner, const QString &name, int code, bool isLeaf = true);

    // The field that fieldName names in the owner, or nullptr.
    SoField *GetField() const { return FieldOf(node, fieldName); }
    // The owner's VRML class is (or derives from) the named one.
    bool OwnerIs(const char *vrmlName) const;
    // The owner's item reports an edit (modified flag; the views redraw).
    void MarkModified();
};

// Items that can stand for one value of a multiple-value field.
class ElementFieldItem : public FieldItem {
public:
    using FieldItem::FieldItem;
    bool IsElement() const { return elementField && elementIndex >= 0; }
    // The addressed field: the element's field, else the own field.
    SoField *EditedField() const;
    SoMField *elementField = nullptr;
    int elementIndex = -1;

protected:
    // Saved text form of the addressed value, put back on Cancel.
    QString savedValue() const;
    void restoreValue(const QString &text);
    short keyFrame(bool showEditor, bool useElement);
    // The addressed value: value elementIndex of an MF field, or the SF
    // field's value; false for a field of another class or a missing value.
    template <class SF, class MF, class V>
    bool readValue(SoField *f, V &out) const
    {
        if (IsElement()) {
            if (!f->isOfType(MF::getClassTypeId()) || elementIndex >= elementField->getNum())
                return false;
            out = (*static_cast<MF *>(f))[elementIndex];
            return true;
        }
        if (!f->isOfType(SF::getClassTypeId()))
            return false;
        out = static_cast<SF *>(f)->getValue();
        return true;
    }
    // A request of that kind on the addressed field.
    FieldEditRequest request(FieldEditRequest::Kind kind, SoField *f) const;
    // Runs the dialog: OK marks the world modified, Cancel puts the old
    // value back. The result of Edit.
    short runRestoring(FieldEditRequest &r);
};

class SFBoolItem : public FieldItem {
public:
    SFBoolItem(SoNode *owner, const QString &name);
    short Edit() override;
};

class SFColorItem : public ElementFieldItem {
public:
    SFColorItem(SoNode *owner, const QString &name);
    short Edit() override;
    short KeyFrame(bool showEditor) override { return keyFrame(showEditor, false); }
};

class SFFloatItem : public ElementFieldItem {
public:
    SFFloatItem(SoNode *owner, const QString &name);
    // With the field already found by name.
    SFFloatItem(SoNode *owner, const QString &name, SoField *field);
    short Edit() override;
    short KeyFrame(bool showEditor) override { return keyFrame(showEditor, true); }
};

class SFImageItem : public FieldItem {
public:
    SFImageItem(SoNode *owner, const QString &name);
};

class SFInt32Item : public ElementFieldItem {
public:
    SFInt32Item(SoNode *owner, const QString &name);
    short Edit() override;
};

class SFRotationItem : public ElementFieldItem {
public:
    SFRotationItem(SoNode *owner, const QString &name);
    short Edit() override;
    short KeyFrame(bool showEditor) override { return keyFrame(showEditor, true); }
};

class SFStringItem : public ElementFieldItem {
public:
    SFStringItem(SoNode *owner, const QString &name);
    short Edit() override;
};

class SFTimeItem : public FieldItem {
public:
    SFTimeItem(SoNode *owner, const QString &name);
    short Edit() override;
};

class SFVec2fItem : public ElementFieldItem {
public:
    SFVec2fItem(SoNode *owner, const QString &name);
    short Edit() override;
    float xMin = -1000000000.0f, xMax = 1000000000.0f, yMin = -1000000000.0f, yMax = 1000000000.0f;
};

class SFVec3fItem : public ElementFieldItem {
public:
    SFVec3fItem(SoNode *owner, const QString &name);
    short Edit() override;
    short KeyFrame(bool showEditor) override { return keyFrame(showEditor, true); }
    float xMin = -100000000.0f, xMax = 100000000.0f, yMin = -100000000.0f, yMax = 100000000.0f,
          zMin = -100000000.0f, zMax = 100000000.0f;
};

// The multiple-value items: Edit MFField, and child items only of their
// element class.
class MFValueItem : public FieldItem {
public:
    MFValueItem(SoNode *owner, const QString &name, int code, int elementCode);
    short Edit() override;
    void AddChildItem(TreeItem *item) override;
    void InsertChildItem(TreeItem *item, int index) override;
    const int elementCode;

protected:
    // After OK (the string and Background items rebuild their elements).
    virtual void afterEdit() {}
};

class MFColorItem : public MFValueItem {
public:
    MFColorItem(SoNode *owner, const QString &name) : MFValueItem(owner, name, TypeMFColor, TypeSFColor) {}

protected:
    void afterEdit() override;
};

class MFFloatItem : public MFValueItem {
public:
    MFFloatItem(SoNode *owner, const QString &name) : MFValueItem(owner, name, TypeMFFloat, TypeSFFloat) {}
    void AddFieldItems() override;

protected:
    void afterEdit() override;
};

class MFInt32Item : public MFValueItem {
public:
    MFInt32Item(SoNode *owner, const QString &name) : MFValueItem(owner, name, TypeMFInt32, TypeSFInt32) {}
};

class MFRotationItem : public MFValueItem {
public:
    MFRotationItem(SoNode *owner, const QString &name)
        : MFValueItem(owner, name, TypeMFRotation, TypeSFRotation) {}
};

class MFStringItem : public MFValueItem {
public:
    MFStringItem(SoNode *owner, const QString &name) : MFValueItem(owner, name, TypeMFString, TypeSFString) {}
    short Edit() override;
    void AddFieldItems() override;

protected:
    void afterEdit() override;
};

class MFVec2fItem : public MFValueItem {
public:
    MFVec2fItem(SoNode *owner, const QString &name) : MFValueItem(owner, name, TypeMFVec2f, TypeSFVec2f) {}
    void AddChildItem(TreeItem *item) override;
};

class MFVec3fItem : public MFValueItem {
public:
    MFVec3fItem(SoNode *owner, const QString &name) : MFValueItem(owner, name, TypeMFVec3f, TypeSFVec3f) {}
};

class SFNodeItem : public FieldItem {
public:
    SFNodeItem(SoNode *owner, const QString &name);
    void AddChildNode(SoNode *child) override;
    void InsertChildNode(SoNode *child, int index) override { AddChildNode(child); }
    void AddChildItem(TreeItem *item) override;
    void InsertChildItem(TreeItem *item, int index) override { AddChildItem(item); }
    void RemoveChildNode(SoNode *child, bool deleteItems) override;
    int RemoveChildItem(TreeItem *item) override;
    void ReplaceChildNode(SoNode *oldNode, SoNode *newNode) override;
    // The owner takes an item of that type code in this field.
    bool Accepts(const TreeItem *item) const;
};

class MFNodeItem : public FieldItem {
public:
    MFNodeItem(SoNode *owner, const QString &name);
    void AddChildNode(SoNode *child) override;
    void InsertChildNode(SoNode *child, int index) override;
    void AddChildItem(TreeItem *item) override;
    void InsertChildItem(TreeItem *item, int index) override;
    void RemoveChildNode(SoNode *child, bool deleteItem) override;
    int RemoveChildItem(TreeItem *item) override;
    void ReplaceChildNode(SoNode *oldNode, SoNode *newNode) override;

private:
    class SoMFNode *mfield() const;
    bool groupingOwner() const;
    void ownerInsert(SoNode *child, int index);
    void ownerRemove(int index);
};

// Range of "Edit SFFloat" for a field of the owner (element: an MFFloat
// value). defaultRange: the dialog's own range.
struct FloatRange {
    double min = -1000000000.0;
    double max = 1000000000.0;
    bool defaultRange = true;
};
FloatRange SFFloatRange(SoNode *owner, const QString &fieldName, bool element, bool elementOfMFFloat);
