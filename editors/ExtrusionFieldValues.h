// Whole-list reads and writes of the Extrusion node's multiple-value fields.
#pragma once

#include <vector>

template <class Field, class Value>
std::vector<Value> extrusionValuesOf(const Field &f)
{
    return std::vector<Value>(f.getValues(0), f.getValues(0) + f.getNum());
}

template <class Field, class Value>
void setExtrusionValues(Field &f, const std::vector<Value> &v)
{
    f.setNum(int(v.size()));
    if (!v.empty())
        f.setValues(0, int(v.size()), v.data());
}
