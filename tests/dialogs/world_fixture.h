// A small world read as the editor reads worlds, and its nodes by DEF name.
#pragma once

#include <Inventor/SbString.h>
#include <Inventor/fields/SoField.h>
#include <Inventor/nodes/SoNode.h>
#include <gtest/gtest.h>

#include <string>

#include "core/MwRuntime.h"

// Reads one world for each test and keeps it alive through a reference on its root. Names are
// looked up in Inventor's global table, so node() and field() are of use only while that root is
// held.
class WorldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Escapes count twice here, for C++ and for VRML: the two info strings end up as say "hi"
        // and back\slash.
        static const char text[] =
            "#VRML V2.0 utf8\n"
            "DEF T Transform { translation 1 2 3 rotation 0 1 0 0.5 scale 2 3 4 }\n"
            "DEF M Material { diffuseColor 0.2 0.4 0.6 transparency 0.25 }\n"
            "DEF F Fog { fogType \"LINEAR\" visibilityRange 25 color 0.2 0.4 0.6 }\n"
            "DEF S FontStyle { family \"SERIF\" style \"PLAIN\" justify [ \"BEGIN\" \"FIRST\" ] }\n"
            "DEF J FontStyle { justify \"END\" }\n"
            "DEF N NavigationInfo { headlight TRUE avatarSize [ 0.25 1.6 0.75 ] type \"WALK\" }\n"
            "DEF TS TimeSensor { cycleInterval 2.5 }\n"
            "DEF C Color { color [ 1 0 0, 0 1 0 ] }\n"
            "DEF W WorldInfo { title \"Park\" info [ \"say \\\"hi\\\"\" \"back\\\\slash\" ] }\n"
            "DEF SW Switch { whichChoice 1 }\n"
            "DEF TC TextureCoordinate { point [ 0 0, 1 1 ] }\n"
            "DEF IFS IndexedFaceSet { coordIndex [ 0 1 2 -1 ] }\n"
            "DEF OI OrientationInterpolator { keyValue [ 0 0 1 0 ] }\n"
            "DEF CI CoordinateInterpolator { key [ 0 1 ] }\n"
            "DEF A Anchor { url \"x.wrl\" }\n"
            "DEF G Group { }\n";
        // The length leaves out the terminating null character.
        root = MwRuntime::readBuffer(text, int(sizeof(text) - 1));
        ASSERT_NE(root, nullptr);
        root->ref();
    }
    void TearDown() override
    {
        // TearDown also runs after a failed SetUp, when root may still be null.
        if (root)
            root->unref();
    }
    SoNode *node(const char *name) const { return SoNode::getByName(name); }
    // Null when either the node or the field doesn't exist.
    SoField *field(const char *nodeName, const char *fieldName) const
    {
        SoNode *n = node(nodeName);
        return n ? n->getField(fieldName) : nullptr;
    }
    static std::string text(const SoField *f)
    {
        SbString s;
        const_cast<SoField *>(f)->get(s);
        return s.getString();
    }
    // text of a field of f's type set from `value`: the same spelling as text(f).
    static std::string normal(const SoField *f, const char *value)
    {
        // A separate field of the same type does the parsing, so `f` stays unchanged. For a float,
        // "0.50" and "0.5" come out alike, and a comparison with text(f) doesn't depend on how the
        // number was typed.
        auto *tmp = static_cast<SoField *>(f->getTypeId().createInstance());
        tmp->set(value);
        const std::string out = text(tmp);
        delete tmp;
        return out;
    }

    SoNode *root = nullptr;
};
