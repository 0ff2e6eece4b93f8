// The Insert commands: one row per command with the item class it makes and
// the rule that enables it. The document's handlers (InsertCommands.cpp) read
// this table.
#pragma once

#include <QVector>

class NodeItem;

// Which of the document's insert rules enables a command.
enum class InsertRule {
    Node,
    Geometry,
    Sensor,
    Appearance,
    FontStyle,
    Material,
    TextureTransform,
    Texture,
    SoundSource,         // Audio Clip
    TextureOrSound,      // Movie Texture
    Use,
    Proto,
    ProtoInstance,
};

struct InsertCommand {
    int id;
    InsertRule rule;
    // A new item with a new node; nullptr for a command that inserts nothing.
    NodeItem *(*make)();
    bool geometry;   // wrapped into Transform, Shape, Appearance and Material
};

const QVector<InsertCommand> &insertCommands();
const InsertCommand *findInsertCommand(int id);
