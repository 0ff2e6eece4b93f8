// The worlds of the shared corpus as the corpus tests read them.
#pragma once

#include "core/MwCurrentFolder.h"
#include "core/MwRuntime.h"
#include "tests/support/QbTest.h"

#include <Inventor/nodes/SoNode.h>

#include <functional>
#include <string>
#include <vector>

namespace corpus {

// Reads each world of the corpus that reads, with the folder `folderFor`
// gives as the current folder (where a save goes), and hands it to `visit`
// with its file name under the corpus: referenced, and what reading
// scheduled has run. The world is released after, and at the end the
// current folder is put back and the messages are cleared. FALSE when there
// is no corpus (the test has failed).
inline bool forEachWorld(const std::function<std::string()> &folderFor,
                         const std::function<void(const std::string &file, SoNode *world)> &visit)
{
    const std::vector<std::string> worlds = qbtest::corpusWorlds();
    if (worlds.empty())
        return false;
    const std::string saved = MwCurrentFolder::get();
    for (const std::string &file : worlds) {
        MwCurrentFolder::set(folderFor());
        const std::string path = qbtest::corpusFolder() + "/" + file;
        SoNode *world = MwRuntime::readFile(path.c_str(), TRUE);
        if (!world)
            continue;
        world->ref();
        qbtest::drainSensors();
        visit(file, world);
        world->unref();
    }
    MwCurrentFolder::set(saved);
    qbtest::clearMessages();
    return true;
}

}  // namespace corpus
