#include "core/MwNameCache.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace {

// Most names come again and again from the same characters (a class's field
// names, names the library already holds): the last name made for each
// address is kept in a small table, and taken when the characters there
// still spell it.
struct Recent {
    const char *text = nullptr;
    SbName name;
};
constexpr size_t kRecent = 1024;

size_t slotOf(const char *text) { return (reinterpret_cast<uintptr_t>(text) >> 3) & (kRecent - 1); }

}  // namespace

SbName mwName(const char *text)
{
    if (!text || !*text)
        return SbName::empty();
    thread_local Recent recent[kRecent];
    Recent &r = recent[slotOf(text)];
    if (r.text == text && std::strcmp(r.name.getString(), text) == 0)
        return r.name;
    // The keys point at the library's own copies of the names, which live as
    // long as the process.
    thread_local std::unordered_map<std::string_view, SbName> names;
    const std::string_view key(text);
    const auto found = names.find(key);
    SbName name;
    if (found != names.end()) {
        name = found->second;
    } else {
        name = SbName(text);
        names.emplace(std::string_view(name.getString(), key.size()), name);
    }
    r.text = text;
    r.name = name;
    return name;
}
