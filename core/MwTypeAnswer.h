#pragma once

#include <Inventor/SoType.h>

#include <cstddef>
#include <vector>

// A small answer (0 or more) about a type, worked out by `ask` the first time
// the type comes and kept in `known`, by type key, for every later time.
template <class Ask>
signed char mwAnswerOncePerType(std::vector<signed char> &known, SoType type, Ask ask)
{
    const std::size_t key = type.getKey();
    if (key >= known.size())
        known.resize(key + 1, -1);
    signed char &answer = known[key];
    if (answer < 0)
        answer = static_cast<signed char>(ask(type));
    return answer;
}
