// Connects the Script node of the scene core to the VRMLScript interpreter.
#pragma once

// Installs the interpreter factory of MwScript.
void mwInstallScriptEngine();
