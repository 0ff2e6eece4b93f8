/*
 * Gives tests a started engine, text-to-scene and scene-to-text helpers, recorded messages,
 * temporary folders and the corpus list. startEngine() installs one global sink; from then on what
 * is posted to it piles up until clearMessages(), and messages() reads it under the same lock.
 * Nodes from the parse helpers carry a reference that the caller must release. Temporary folders
 * are remembered by one object that deletes them when the process exits normally.
 */
#include "tests/support/QbTest.h"

#include "core/MwRuntime.h"
#include "nodes/MwRegistration.h"
#include "core/MwVrmlText.h"

#include <Inventor/SoDB.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/sensors/SoSensorManager.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>

#include <unistd.h>

namespace {

class RecordingSink : public MwMessageSink {
public:
    void post(const MwMessage &m) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        list.push_back(m);
    }
    std::mutex mutex;
    std::vector<MwMessage> list;
};

RecordingSink g_sink;

}  // namespace

std::vector<MwMessage> qbtest::messages()
{
    std::lock_guard<std::mutex> lock(g_sink.mutex);
    return g_sink.list;
}

void qbtest::clearMessages()
{
    std::lock_guard<std::mutex> lock(g_sink.mutex);
    g_sink.list.clear();
}

SoSeparator *qbtest::parse(const std::string &text) { return mwParseVrml(text); }

// A text without top-level nodes gives nullptr, just like one that does not parse.
SoNode *qbtest::parseOne(const std::string &text)
{
    SoSeparator *root = parse(text);
    if (!root)
        return nullptr;
    SoNode *n = root->getNumChildren() > 0 ? root->getChild(0) : nullptr;
    // The child takes its own reference before the root is released; otherwise it would be
    // destroyed along with the root.
    if (n)
        n->ref();
    root->unref();
    return n;
}

std::string qbtest::write(SoNode *node) { return mwWriteVrml(&node, 1); }

// Blanks at either end vanish, and those inside quoted strings shrink too: " a  b\n c " becomes "a
// b c".
std::string qbtest::flat(const std::string &text)
{
    std::istringstream in(text);
    std::string word, out;
    while (in >> word)
        out += (out.empty() ? "" : " ") + word;
    return out;
}

std::string qbtest::writeChildren(SoNode *root)
{
    // The cast is unchecked, so root must be a group node.
    SoGroup *group = static_cast<SoGroup *>(root);
    std::vector<SoNode *> nodes;
    for (int i = 0; i < group->getNumChildren(); i++)
        nodes.push_back(group->getChild(i));
    return mwWriteVrml(nodes.data(), static_cast<int>(nodes.size()));
}

void qbtest::drainSensors()
{
    SoDB::getSensorManager()->processTimerQueue();
    // Runs after the timers so that delay sensors they schedule fire in this same call; TRUE
    // includes idle sensors.
    SoDB::getSensorManager()->processDelayQueue(TRUE);
}

// A file that cannot be opened reads as an empty string.
std::string qbtest::readFile(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

namespace {

namespace fs = std::filesystem;

// The folders a test process made, removed with everything in them when it
// ends (a forked child that exits normally leaves them to its parent).
class MadeFolders {
public:
    ~MadeFolders()
    {
        if (::getpid() != m_owner)
            return;
        for (const std::string &folder : m_folders) {
            // A test may have taken its own rights away from a folder.
            std::error_code ec;
            // The walk below does not visit the top folder itself and could not list it without
            // these rights.
            fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
            // A subfolder gets its rights back before increment() opens it. Links are skipped
            // because permissions() would follow them and change their target.
            for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
                 it.increment(ec))
                if (it->is_directory(ec) && !it->is_symlink(ec))
                    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
            fs::remove_all(folder, ec);
        }
    }
    void add(const std::string &folder)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_folders.push_back(folder);
    }

private:
    const pid_t m_owner = ::getpid();
    std::mutex m_mutex;
    std::vector<std::string> m_folders;
};

}  // namespace

std::string qbtest::commandOutput(const std::string &command)
{
    std::string text;
    if (FILE *p = ::popen(command.c_str(), "r")) {
        char buf[512];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            text.append(buf, n);
        ::pclose(p);
    }
    return text;
}

std::string qbtest::makeTempFolder()
{
    static MadeFolders made;
    std::string tmpl = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    tmpl += "/qbtest-XXXXXX";
    // mkdtemp() overwrites the X's in place, so it needs a writable, null-terminated copy.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    const char *d = mkdtemp(buf.data());
    if (!d)
        return "";
    made.add(d);
    return d;
}

void qbtest::startEngine()
{
    MwRegistration::init();
    MwMessageSink::install(&g_sink);
}

std::string qbtest::corpusFolder()
{
    const char *named = std::getenv("QB_CORPUS");
    // A variable set to an empty string counts as unset.
    return named && *named ? named : QB_CORPUS;
}

std::vector<std::string> qbtest::corpusWorlds()
{
    std::vector<std::string> files;
    const std::string indexPath = corpusFolder() + "/INDEX.tsv";
    std::ifstream index(indexPath);
    std::string line;
    std::getline(index, line);   // column names
    while (std::getline(index, line)) {
        const std::string file = line.substr(0, line.find('\t'));
        const size_t dot = file.rfind('.');
        // Only the last suffix counts, case included: "a/b.wrl.gz" gives ".gz". A line without a
        // tab is taken whole as the file name.
        const std::string ext = dot == std::string::npos ? "" : file.substr(dot);
        if (ext == ".wrl" || ext == ".wrz" || ext == ".gz")
            files.push_back(file);
    }
    if (files.empty())
        ADD_FAILURE() << "no corpus worlds at " << corpusFolder() << " (" << indexPath
                      << " is missing or lists none): the corpus tests need the shared corpus";
    return files;
}
