// What the document's scene commands share with the rest of the editor: the
// ids they handle and the movement speed rule. The commands themselves are
// QbBuildDoc members (SceneCommands.cpp).
#pragma once

class QbBuildViewer;

namespace SceneCommands {
// TRUE for the ids of Color mode, Hide, Show, Light Manipulators, the
// movement speed, IS and Show Proto Children.
bool Handles(int id);
// The viewer's movement speed becomes speed when that lies in 1 to 10000;
// FALSE (and nothing changes) otherwise.
bool SetMovementSpeed(QbBuildViewer *viewer, int speed);
}  // namespace SceneCommands
