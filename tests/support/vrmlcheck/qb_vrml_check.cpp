// Reads VRML 2.0 worlds with the scene library's own VRML 2.0 reader and
// classes (none of ours are registered in this process) and describes what
// a world means: every node with its type, DEF name and the field values
// that differ from the type's defaults, and every ROUTE.
//
//   qb_vrml_check --dump FILE        prints the description of one world
//   qb_vrml_check --compare          reads lines "SOURCE<TAB>COPY" on stdin
//                                    and prints one verdict per line:
//                                    "SAME source", "SKIP source: why",
//                                    "DIFF source: where" or "FAIL source: why"
//
// Numbers compare within 1e-5 relative (1e-6 absolute near zero); a field
// that holds its default compares equal to one that is not given.
#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/engines/SoEngineOutput.h>
#include <Inventor/engines/SoNodeEngine.h>
#include <Inventor/errors/SoDebugError.h>
#include <Inventor/errors/SoReadError.h>
#include <Inventor/fields/SoMFNode.h>
#include <Inventor/fields/SoSFNode.h>
#include <Inventor/lists/SoEngineOutputList.h>
#include <Inventor/lists/SoFieldList.h>
#include <Inventor/misc/SoProto.h>
#include <Inventor/misc/SoProtoInstance.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/VRMLnodes/SoVRMLLight.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Messages of the current read attempt; readWorld() clears them before each attempt and takes its
// reason from them.
std::string readErrors;

void onReadError(const SoError *error, void *)
{
    // The length is tested before appending, so the last message may run past 2000 characters, but
    // a badly broken world cannot make the text grow without end.
    if (readErrors.size() < 2000)
        readErrors += std::string(error->getDebugString().getString()) + "\n";
}
void ignoreError(const SoError *, void *) {}

// The world's text with its header line as the library expects it: the
// library refuses a byte-order mark or other blanks in "#VRML V2.0 utf8".
std::string withPlainHeader(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    // The first line is compared with all its blanks removed, so "#VRML  V2.0 utf8 " still counts
    // as a header. Further words after "utf8" make the comparison fail, and the empty result tells
    // readWorld() not to try again.
    const size_t end = text.find_first_of("\r\n");
    const std::string first = text.substr(0, end);
    std::string words;
    for (char c : first)
        if (!std::isspace(static_cast<unsigned char>(c)))
            words += c;
    if (words != "#VRMLV2.0utf8")
        return std::string();
    // The rest starts at the line break itself, so the lines keep their numbers in error messages.
    return "#VRML V2.0 utf8" + (end == std::string::npos ? std::string() : text.substr(end));
}

// Returns the root with a reference that the caller must give back with unref(), or null with the
// reason in `why`.
SoSeparator *readWorld(const std::string &path, std::string &why)
{
    readErrors.clear();
    SoInput in;
    if (!in.openFile(path.c_str(), TRUE)) {
        why = "cannot open";
        return nullptr;
    }
    // Textures and inlines are looked up beside the world.
    const size_t slash = path.rfind('/');
    // The folder is searched for this read only. It is removed again below whether or not the read
    // worked, so that one world's files are not found for the next.
    if (slash != std::string::npos)
        SoInput::addDirectoryFirst(path.substr(0, slash).c_str());
    SoSeparator *root = SoDB::readAll(&in);
    // Only a world the library refused is tried again, this time from memory with the header
    // rewritten. Clearing the errors makes `why` describe the second attempt.
    if (!root) {
        const std::string text = withPlainHeader(path);
        if (!text.empty()) {
            readErrors.clear();
            SoInput again;
            // The input reads straight from this buffer, so `text` has to live until readAll()
            // returns.
            again.setBuffer(text.data(), text.size());
            root = SoDB::readAll(&again);
        }
    }
    if (slash != std::string::npos)
        SoInput::removeDirectory(path.substr(0, slash).c_str());
    if (!root) {
        // Only the first line of the messages is used, which keeps a verdict of compare() on one
        // line.
        why = readErrors.empty() ? std::string("not read") : readErrors.substr(0, readErrors.find('\n'));
        return nullptr;
    }
    root->ref();
    return root;
}

// The whole token has to parse: "1.5" is a number, "1.5m" is not. Empty text is refused first, as
// strtod() would stop at its end and make it look like a success.
bool isNumber(const std::string &t, double &v)
{
    if (t.empty())
        return false;
    char *end = nullptr;
    v = std::strtod(t.c_str(), &end);
    return end && *end == '\0';
}

// Splits a value into words. Commas and brackets count as blanks, so "[ 1, 2 ]" and "1 2" give the
// same two tokens. A quoted string stays one token with its quotes, blanks and commas; one that is
// never closed is kept as the last token.
std::vector<std::string> tokens(const std::string &text)
{
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); i++) {
        const char c = text[i];
        if (quoted) {
            cur += c;
            // A backslash takes the next character with it, so an escaped quote does not end the
            // string.
            if (c == '\\' && i + 1 < text.size())
                cur += text[++i];
            else if (c == '"') {
                out.push_back(cur);
                cur.clear();
                quoted = false;
            }
            continue;
        }
        if (c == '"') {
            if (!cur.empty())
                out.push_back(cur);
            cur = "\"";
            quoted = true;
        } else if (std::isspace(static_cast<unsigned char>(c)) || c == ',' || c == '[' || c == ']') {
            if (!cur.empty())
                out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        out.push_back(cur);
    return out;
}

// Two value texts mean the same: the same words, numbers within tolerance.
bool sameValue(const std::string &a, const std::string &b)
{
    if (a == b)
        return true;
    const std::vector<std::string> ta = tokens(a), tb = tokens(b);
    if (ta.size() != tb.size())
        return false;
    // Tokens that differ as text must both be numbers to pass, so TRUE against FALSE fails here
    // while "1.0" against "1" goes on to the tolerance.
    for (size_t i = 0; i < ta.size(); i++) {
        if (ta[i] == tb[i])
            continue;
        double x, y;
        if (!isNumber(ta[i], x) || !isNumber(tb[i], y))
            return false;
        // The relative and absolute parts add up: near 100 the limit is 0.001001, so 100 and
        // 100.0005 are the same while 100 and 100.002 differ. Around zero only the 1e-6 matters.
        if (std::fabs(x - y) > 1e-5 * std::max(std::fabs(x), std::fabs(y)) + 1e-6)
            return false;
    }
    return true;
}

// One line of a description; `value` lines compare with tolerance.
struct Line {
    // Holds the indentation too, two blanks per level, from which firstDifference() works out the
    // depth.
    std::string key;
    std::string value;
    bool hasValue = false;
    std::string text() const { return hasValue ? key + " " + value : key; }
};

// Turns one world into lines that two readings can be compared by. Nodes are numbered in the order
// they are visited, so unnamed ones get the same label in two worlds of the same shape whatever
// their addresses. Use a new object for each world, as the numbering is not reset.
class Describer {
public:
    std::vector<Line> lines;

    void world(SoSeparator *root)
    {
        std::vector<SoNode *> top;
        for (int i = 0; i < root->getNumChildren(); i++)
            top.push_back(root->getChild(i));
        for (SoNode *n : lightsFirst(top))
            node(n, 0);
        // Comes after all nodes, because a route is written only when its ends have been visited
        // and have labels.
        routes();
    }

private:
    // A light lights all its siblings wherever it stands among them: a
    // reader may put the lights first.
    static std::vector<SoNode *> lightsFirst(const std::vector<SoNode *> &nodes)
    {
        // Both groups keep their own order: Shape, light A, Group, light B becomes A, B, Shape,
        // Group. A null child goes with the rest.
        std::vector<SoNode *> lights, rest;
        for (SoNode *n : nodes)
            (n && n->isOfType(SoVRMLLight::getClassTypeId()) ? lights : rest).push_back(n);
        lights.insert(lights.end(), rest.begin(), rest.end());
        return lights;
    }
    static std::vector<SoNode *> lightsFirst(const SoMFNode &nodes)
    {
        std::vector<SoNode *> list;
        for (int k = 0; k < nodes.getNum(); k++)
            list.push_back(nodes[k]);
        return lightsFirst(list);
    }

    // The number of each visited node, which is its index in `order`; being in here is also what
    // marks a node as visited.
    std::map<SoNode *, int> seen;
    std::vector<SoNode *> order;
    // Prototype instances, named after their DEF name, for the ROUTEs that
    // end at their interface.
    std::map<const SoFieldContainer *, std::string> instances;
    // One default instance per type, or null for a type that cannot be created. SoType is ordered
    // by its key here.
    std::map<SoType, SoNode *, bool (*)(const SoType &, const SoType &)> defaults{
        [](const SoType &a, const SoType &b) { return a.getKey() < b.getKey(); }};

    // Call this only for a visited node: looking up another one in `seen` would add it with number
    // 0.
    std::string label(SoNode *n)
    {
        const char *name = n->getName().getString();
        return name && *name ? std::string(name) : "#" + std::to_string(seen[n]);
    }

    void add(int depth, const std::string &key) { lines.push_back({std::string(depth * 2, ' ') + key, "", false}); }
    void addValue(int depth, const std::string &key, const std::string &value)
    {
        lines.push_back({std::string(depth * 2, ' ') + key, value, true});
    }

    // A fresh instance shows the default value of each field. It is referenced so that it stays
    // alive in the map, and a null result is stored as well, so a type is tried only once.
    SoNode *defaultOf(SoType type)
    {
        auto it = defaults.find(type);
        if (it != defaults.end())
            return it->second;
        SoNode *d = type.canCreateInstance() ? static_cast<SoNode *>(type.createInstance()) : nullptr;
        if (d)
            d->ref();
        defaults[type] = d;
        return d;
    }

    void node(SoNode *n, int depth)
    {
        if (!n) {
            add(depth, "NULL");
            return;
        }
        if (seen.count(n)) {
            add(depth, "USE " + label(n));
            return;
        }
        // Recorded before the children are visited, so a node met again further down becomes a USE
        // line instead of endless recursion.
        seen[n] = static_cast<int>(order.size());
        order.push_back(n);
        // A prototype definition is described by its name alone; its body is not entered.
        if (n->isOfType(SoProto::getClassTypeId())) {
            add(depth, std::string("PROTO ") + static_cast<SoProto *>(n)->getProtoName().getString());
            return;
        }
        // `n` is the root node of what the prototype made. The instance gets a line of its own and
        // the root node is described one level below it.
        if (SoProtoInstance *instance = SoProtoInstance::findProtoInstance(n)) {
            const char *iname = instance->getName().getString();
            instances[instance] = iname && *iname ? iname : "#" + std::to_string(seen[n]);
            add(depth, std::string("instance of ") + instance->getProtoName().getString() +
                           (iname && *iname ? std::string(" DEF ") + iname : ""));
            depth++;
        }
        const char *name = n->getName().getString();
        add(depth, std::string(n->getTypeId().getName().getString()) + (name && *name ? std::string(" DEF ") + name : ""));
        SoNode *d = defaultOf(n->getTypeId());
        SoFieldList fields;
        n->getFields(fields);
        for (int i = 0; i < fields.getLength(); i++) {
            SoField *f = fields[i];
            SbName fieldName;
            n->getFieldName(f, fieldName);
            // Null when the type has no default instance or when this node declared the field
            // itself, as a script does. Such fields are listed even when empty.
            SoField *df = d ? d->getField(fieldName) : nullptr;
            const int kind = f->getFieldType();
            if (kind == SoField::EVENTIN_FIELD || kind == SoField::EVENTOUT_FIELD) {
                // Declared events of a script or a prototype.
                if (!df)
                    add(depth + 1, std::string(kind == SoField::EVENTIN_FIELD ? "eventIn " : "eventOut ") +
                                       f->getTypeId().getName().getString() + " " + fieldName.getString());
                continue;
            }
            if (f->isOfType(SoSFNode::getClassTypeId())) {
                SoNode *child = static_cast<SoSFNode *>(f)->getValue();
                // An empty node field that belongs to the type says nothing and is left out; one
                // the node declared is listed with NULL beneath it.
                if (!child && df)
                    continue;
                add(depth + 1, fieldName.getString());
                node(child, depth + 2);
                continue;
            }
            if (f->isOfType(SoMFNode::getClassTypeId())) {
                SoMFNode *mf = static_cast<SoMFNode *>(f);
                if (mf->getNum() == 0 && df)
                    continue;
                // The count is part of the key, so a lost or added child shows at this line and
                // not at some later one.
                add(depth + 1, std::string(fieldName.getString()) + " [" + std::to_string(mf->getNum()) + "]");
                for (SoNode *child : lightsFirst(*mf))
                    node(child, depth + 2);
                continue;
            }
            // A field fed by a prototype's eventIn holds no value of the
            // file's (the library leaves it unset until an event comes).
            SoField *master = nullptr;
            if (f->getConnectedField(master) && master->getFieldType() == SoField::EVENTIN_FIELD)
                continue;
            SbString text;
            f->get(text);
            std::string value;
            // Joining the tokens with single blanks drops the library's layout: "[ 0 0 1, 1 0 0 ]"
            // becomes "0 0 1 1 0 0".
            for (const std::string &t : tokens(text.getString()))
                value += (value.empty() ? "" : " ") + t;
            if (df) {
                SbString dv;
                df->get(dv);
                if (sameValue(value, dv.getString()))
                    continue;
            }
            addValue(depth + 1, fieldName.getString(), value);
        }
    }

    // Names the receiving end of a route, or returns an empty string when it lies outside the
    // described nodes. Instances are looked up first, since node() enters an instance in that map
    // and only its root node in `seen`.
    std::string end(SoFieldContainer *c, const char *fieldName)
    {
        const auto instance = instances.find(c);
        if (instance != instances.end())
            return instance->second + "." + fieldName;
        if (!c || !c->isOfType(SoNode::getClassTypeId()))
            return "";
        SoNode *n = static_cast<SoNode *>(c);
        if (!seen.count(n))
            return "";
        return label(n) + "." + fieldName;
    }

    // The library keeps a ROUTE as a connection between fields, so routes are found by asking each
    // visited node what its fields feed. Sorting them makes their order in the file irrelevant,
    // while the multiset still keeps duplicates.
    void routes()
    {
        std::multiset<std::string> all;
        for (SoNode *n : order) {
            SoFieldList fields;
            n->getFields(fields);
            for (int i = 0; i < fields.getLength(); i++) {
                SbName from;
                n->getFieldName(fields[i], from);
                SoFieldList slaves;
                fields[i]->getForwardConnections(slaves);
                for (int k = 0; k < slaves.getLength(); k++)
                    slave(all, label(n) + "." + from.getString(), slaves[k]);
            }
            // The outputs of a node engine are not fields, so getFields() does not list them and
            // their connections have to be collected separately.
            if (n->isOfType(SoNodeEngine::getClassTypeId())) {
                SoNodeEngine *e = static_cast<SoNodeEngine *>(n);
                SoEngineOutputList outs;
                e->getOutputs(outs);
                for (int i = 0; i < outs.getLength(); i++) {
                    SbName from;
                    e->getOutputName(outs[i], from);
                    SoFieldList slaves;
                    outs[i]->getForwardConnections(slaves);
                    for (int k = 0; k < slaves.getLength(); k++)
                        slave(all, label(n) + "." + from.getString(), slaves[k]);
                }
            }
        }
        for (const std::string &r : all)
            add(0, "ROUTE " + r);
    }

    // Adds one route, such as "#3.value_changed TO P.translation". A connection whose target has
    // no container, no field name or no label is passed over.
    void slave(std::multiset<std::string> &all, const std::string &from, SoField *to)
    {
        SoFieldContainer *c = to->getContainer();
        SbName name;
        if (!c || !c->getFieldName(to, name))
            return;
        const std::string target = end(c, name.getString());
        if (!target.empty())
            all.insert(from + " TO " + target);
    }
};

// Returns an empty string for equal descriptions. Only the first difference is told, since one
// added line shifts all that follow.
std::string firstDifference(const std::vector<Line> &a, const std::vector<Line> &b)
{
    const size_t n = std::max(a.size(), b.size());
    for (size_t i = 0; i < n; i++) {
        const Line *la = i < a.size() ? &a[i] : nullptr;
        const Line *lb = i < b.size() ? &b[i] : nullptr;
        const bool same = la && lb && la->key == lb->key && la->hasValue == lb->hasValue &&
                          (!la->hasValue || sameValue(la->value, lb->value));
        if (same)
            continue;
        auto shown = [](const Line *l) {
            if (!l)
                return std::string("<end>");
            std::string t = l->text();
            return t.size() > 300 ? t.substr(0, 300) + "..." : t;
        };
        // The node the difference is in: the nearest line above at a lower depth.
        std::string context;
        if (la) {
            const size_t depth = la->key.find_first_not_of(' ');
            // Counts down from i - 1 to 0; the test comes before the decrement, so the unsigned
            // index never wraps inside the loop.
            for (size_t k = i; k-- > 0;) {
                if (a[k].key.find_first_not_of(' ') < depth) {
                    context = " in " + a[k].key.substr(a[k].key.find_first_not_of(' '));
                    break;
                }
            }
        }
        return "line " + std::to_string(i + 1) + context + " | source: " + shown(la) + " | copy: " + shown(lb);
    }
    return "";
}

std::vector<Line> describe(SoSeparator *root)
{
    Describer d;
    d.world(root);
    return d.lines;
}

int dump(const char *path)
{
    std::string why;
    SoSeparator *root = readWorld(path, why);
    if (!root) {
        std::cout << "UNREADABLE " << why << "\n";
        return 1;
    }
    for (const Line &l : describe(root))
        std::cout << l.text() << "\n";
    root->unref();
    return 0;
}

// A source that does not read is skipped, as it says nothing about the copy; a copy that does not
// read is a failure. The exit code is 0 whatever the verdicts, so the caller has to read the
// output.
int compare()
{
    std::string pair;
    while (std::getline(std::cin, pair)) {
        const size_t tab = pair.find('\t');
        // A line without a tab gets no verdict, so the output can have fewer lines than the input.
        if (tab == std::string::npos)
            continue;
        const std::string source = pair.substr(0, tab), copy = pair.substr(tab + 1);
        std::string why;
        SoSeparator *a = readWorld(source, why);
        if (!a) {
            // std::endl flushes each verdict, so those already given survive if a later world ends
            // the process.
            std::cout << "SKIP " << source << ": " << why << std::endl;
            continue;
        }
        SoSeparator *b = readWorld(copy, why);
        if (!b) {
            std::cout << "FAIL " << source << ": the copy does not read: " << why << std::endl;
            a->unref();
            continue;
        }
        const std::string diff = firstDifference(describe(a), describe(b));
        if (diff.empty())
            std::cout << "SAME " << source << std::endl;
        else
            std::cout << "DIFF " << source << ": " << diff << std::endl;
        a->unref();
        b->unref();
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    // The library has to be initialised before its error classes are given handlers or a world is
    // read.
    SoDB::init();
    SoReadError::setHandlerCallback(onReadError, nullptr);
    SoDebugError::setHandlerCallback(ignoreError, nullptr);
    if (argc == 3 && std::strcmp(argv[1], "--dump") == 0)
        return dump(argv[2]);
    if (argc == 2 && std::strcmp(argv[1], "--compare") == 0)
        return compare();
    std::cerr << "usage: qb_vrml_check --dump FILE | --compare < pairs\n";
    return 2;
}
