#include "core/MwNameCache.h"

#include <string_view>
#include <unordered_map>

SbName mwName(const char *text)
{
    if (!text || !*text)
        return SbName::empty();
    // The keys point at the library's own copies of the names, which live as
    // long as the process.
    thread_local std::unordered_map<std::string_view, SbName> names;
    const std::string_view key(text);
    const auto found = names.find(key);
    if (found != names.end())
        return found->second;
    const SbName name(text);
    names.emplace(std::string_view(name.getString(), key.size()), name);
    return name;
}
