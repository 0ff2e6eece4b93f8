// The viewer kit's scene clipboard: copies a node, path or path list as scene
// text under "TKG Inventor Scene" and as plain text, with a picture of the
// view drawn off-screen; pastes such text back as a path list handed to a
// callback.
#pragma once

#include <QImage>
#include <QString>

#include <string>

class SoGLRenderAction;
class SoMfcRenderArea;
class SoNode;
class SoPath;
class SoPathList;

class SoMfcClipboardHelper {
public:
    // Receives the pasted paths; it refs what it keeps (the list and its
    // paths are released after the call).
    using PasteCallback = void (*)(void *userData, SoPathList *paths);

    static const char *const FormatName;   // "TKG Inventor Scene"

    // `view`: the render area whose scene the picture shows (may be null: no
    // picture). `action` (owned) draws the picture; made when first needed.
    explicit SoMfcClipboardHelper(SoMfcRenderArea *view, SoGLRenderAction *action = nullptr);
    virtual ~SoMfcClipboardHelper();
    SoMfcClipboardHelper(const SoMfcClipboardHelper &) = delete;
    SoMfcClipboardHelper &operator=(const SoMfcClipboardHelper &) = delete;

    virtual void Copy(SoPathList *paths);
    virtual void Copy(SoPath *path);
    virtual void Copy(SoNode *node);
    // FALSE when the clipboard holds no scene text in the format (the
    // callback is not called then).
    virtual bool Paste(PasteCallback callback, void *userData);

    // The text copied or pasted last, and the same scene in binary form.
    virtual const std::string &GetAsciiBuffer() const { return m_ascii; }
    virtual const std::string &GetBinaryBuffer();
    // The picture placed with the last copy (null when none could be drawn).
    const QImage &LastSnapshot() const { return m_snapshot; }

protected:
    // Puts the text on the clipboard; nothing for an empty text.
    virtual void Copy(const std::string &text);

private:
    QImage PlaceBitmapOnClipboard();

    SoMfcRenderArea *m_view;
    SoGLRenderAction *m_action;
    std::string m_ascii;
    std::string m_binary;
    QImage m_snapshot;
    int m_copyType = 0;   // 0 none, 1 node, 2 path, 3 path list
    SoNode *m_copyNode = nullptr;
    SoPath *m_copyPath = nullptr;
    SoPathList *m_copyList = nullptr;
    PasteCallback m_callback = nullptr;
    void *m_userData = nullptr;
};
