// The scene library's own VRML 2.0 reader, run in a process of its own with
// none of our classes (tests/support/vrmlcheck), over pairs of worlds.
#pragma once

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace otherreader {

// One verdict line per pair ("SAME source", "SKIP source: why", "DIFF
// source: where", "FAIL source: why"); the list is written into `folder`.
inline std::vector<std::string> compareAll(const std::string &folder,
                                           const std::vector<std::pair<std::string, std::string>> &pairs)
{
    const std::string list = folder + "/pairs.txt";
    {
        std::ofstream out(list);
        for (const auto &p : pairs)
            out << p.first << '\t' << p.second << '\n';
    }
    std::vector<std::string> verdicts;
    const std::string command = std::string("\"") + QB_VRML_CHECK + "\" --compare < \"" + list + "\" 2>/dev/null";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return verdicts;
    std::string line;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        line += buffer;
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
            verdicts.push_back(line);
            line.clear();
        }
    }
    pclose(pipe);
    return verdicts;
}

}  // namespace otherreader
