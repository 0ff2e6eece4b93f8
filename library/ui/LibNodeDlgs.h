// The node dialogs of texture and transform items. Neither has a layout of
// its own: a modal run returns -1 at once, so editing such an item only
// names the item after its node and rewrites its item file.
#pragma once

#include <QString>

#include <Inventor/SbLinear.h>

class QWidget;
class SoNode;

class Texture2Dlg {
public:
    explicit Texture2Dlg(int, QWidget *parent = nullptr) : parent(parent) {}
    int DoModal() { return -1; }

    QWidget *parent;
    QString name, fileName;
    int repeatS = 1, repeatT = 1;
    SoNode *node = nullptr;
};

class TransformDlg {
public:
    explicit TransformDlg(int, QWidget *parent = nullptr) : parent(parent) {}
    int DoModal() { return -1; }

    QWidget *parent;
    QString name;
    SbVec3f rotationAxis{0, 0, 1}, scaleOrientationAxis{0, 0, 1};
    float rotationAngle = 0, scaleOrientationAngle = 0;
    SbVec3f translation{0, 0, 0}, center{0, 0, 0}, scaleFactor{1, 1, 1};
};
