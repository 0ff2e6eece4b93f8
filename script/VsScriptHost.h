// What the interpreter needs of the Script node that owns it. The Script node
// implements this; tests use a small fake over real scene fields.
// Event outs need nothing more: a script's assignment sets the node's own
// field, and the field's ROUTEs and sensors carry the value on when the scene
// library next processes its delayed sensors.
#pragma once

class SoField;

class VsScriptHost {
public:
    // Kinds of interface entries; internal entries are never bound.
    enum EntryKind { EventIn = 1, EventOut = 2, Field = 3, ExposedField = 4, Internal = 5 };

    virtual ~VsScriptHost() = default;

    // The node's name as the scene library gives it ("" for an unnamed node).
    virtual const char *scriptNodeName() const = 0;

    // Interface entries: the node's url, directOutput and mustEvaluate and
    // every declared eventIn, eventOut, field and exposedField, plus internal
    // entries. Names must stay valid as long as the interpreter lives.
    virtual int entryCount() const = 0;
    virtual SoField *entryField(int i) const = 0;
    virtual const char *entryName(int i) const = 0;
    virtual int entryKind(int i) const = 0;

    // The entries of the node's url field, in order.
    virtual int urlCount() const = 0;
    virtual const char *url(int i) const = 0;
};
