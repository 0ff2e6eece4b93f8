// The document of one world. This is its start: the state the main frame and
// the child frame use (key-frame mode, the world root, the load path); the
// editing commands, reading and saving come with the document's own work.
#pragma once

#include <QPointer>

#include "platform/DocManager.h"

class AnimationGroup;
class KeyFrameHostView;
class KeyTreeItem;
class QbChildFrame;
class SoSeparator;
class SoNode;

class QbBuildDoc : public Document {
    Q_OBJECT
public:
    QbBuildDoc();
    ~QbBuildDoc() override;

    bool OnNewDocument() override;
    bool OnOpenDocument(const QString &path) override;
    bool SaveModified() override;
    void OnCloseDocument() override;

    // The world's root group (referenced); never null after New or Open.
    SoSeparator *root() const { return m_root; }
    void setRoot(SoSeparator *root);
    // True when the root holds a Shape node (derived types included).
    bool hasShapeNode() const;

    QString readJobPath() const { return m_readJobPath; }

    bool keyFrameMode = false;
    bool loading = false;
    AnimationGroup *currentAnimationGroup = nullptr;
    KeyFrameHostView *keyFrameView = nullptr;
    QPointer<QbChildFrame> childFrame;
    // The object tree's root and current item while key framing.
    KeyTreeItem *treeRootItem = nullptr;
    KeyTreeItem *treeCurrentItem = nullptr;

private:
    SoSeparator *m_root = nullptr;
    QString m_readJobPath;
};
