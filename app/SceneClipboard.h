// Nodes on the system clipboard: VRML 2.0 text under the format "Moving
// Worlds Nodes" (also offered as plain text), so that nodes travel between
// the editor's worlds and between two running editors.
#pragma once

#include <QByteArray>

class SoGroup;
class SoNode;

class SceneClipboard {
public:
    // The format's name, also its MIME type.
    static const char *format();

    // The text of one node: the header "#VRML V2.0 utf8\r\n", then the node
    // inside a temporary Separator, with DEF at the first occurrence of every
    // node below it and USE only for repeats within the text itself.
    static QByteArray writeNode(SoNode *node);

    // Puts the text on the clipboard; false when it did not get there (the
    // clipboard is then left as it was).
    static bool put(const QByteArray &text);
    static bool available();
    // The clipboard's text in the format, empty without one.
    static QByteArray text();

    // Parses clipboard text, read up to its first NUL and never beyond its
    // size: a group holding the pasted nodes, referenced once, or nullptr
    // when the text gives no node.
    static SoGroup *readNodes(const QByteArray &text);

    // The largest text the clipboard takes, in bytes.
    static qsizetype maxBytes;
};
