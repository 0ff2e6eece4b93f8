// The folders of the libraries and the path rules of library and item files.
// Stored paths keep the separators they were written with ("Material\A0000000.QZN");
// they are turned into paths on disk only when a file is opened, tested or
// deleted. Relative paths resolve against the program's current folder,
// which the libraries make the base folder around their file work.
#pragma once

#include <string>

namespace LibraryPaths {

// The base folder and the four absolute type folders (each with its trailing
// separator), set by the application at start-up.
void setFolders(const std::string &base, const std::string &texture, const std::string &material,
                const std::string &object, const std::string &xform);
const std::string &baseFolder();
// The absolute type folder of a category index (0 material, 1 object,
// 2 texture, 3 transform).
const std::string &typeFolder(int categoryIndex);

// A stored path as a path on disk: "\" becomes "/", a relative path is joined
// to the current folder, and a component that is not on disk in this case
// but is in another takes the spelling found on disk.
std::string onDisk(const std::string &stored);
// TRUE when a regular file exists at the stored path. A path holding "*" or
// "?" names no file.
bool fileExists(const std::string &stored);
// TRUE when the stored path lies inside the base folder ("..", links and all
// resolved). Item files are written and deleted only there.
bool insideBase(const std::string &stored);
// Creates the missing folders above a path inside the base folder.
void makeParentFolders(const std::string &diskPath);
// Deletes the file at the stored path when it lies inside the base folder.
bool removeInsideBase(const std::string &stored);

// The part of path after its last "/" or "\" (the whole path without one).
std::string fileNamePart(const std::string &path);

// Names and descriptions compare without regard to case (ASCII letters, as
// the files' 8-bit texts are compared).
std::string lowerCase(std::string text);
bool sameIgnoringCase(const std::string &a, const std::string &b);

}  // namespace LibraryPaths
