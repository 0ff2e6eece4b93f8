// The place of an element in a long list whose places shift a little at a
// time (an insert or removal nearby): the search starts at the place where
// it was last found and goes outwards.
#pragma once

#include <algorithm>
#include <cstddef>

// The element's index, or -1; `hint` holds the last place found.
template <class List, class T>
int findFromHint(const List &list, const T *element, int &hint)
{
    const int n = int(list.size());
    const int start = std::min(std::max(hint, 0), std::max(n - 1, 0));
    for (int d = 0; start - d >= 0 || start + d < n; d++) {
        if (start + d < n && list[size_t(start + d)] == element)
            return hint = start + d;
        if (d > 0 && start - d >= 0 && list[size_t(start - d)] == element)
            return hint = start - d;
    }
    return -1;
}
