// Long lists of plain numbers read straight from the text in memory, past
// the library's character-by-character reading.
#pragma once

class SoInput;
class SoMField;

// Called just after the "[" of a list: when `field` holds floats, vectors,
// colours or integers and the list up to its "]" is nothing but plain
// numbers of that kind (and long enough to be worth it), fills `field` with
// them, takes the list from `in` and returns true. Otherwise returns false
// and has changed nothing: the list is then read value by value.
bool mwReadNumberList(SoMField *field, SoInput *in);

// A float as the library reads it at `p`: an optional sign, digits with an
// optional point, an optional exponent; converted through a double. Moves
// `p` past it; false, with `p` left alone, when no such number stands there
// or its value is past the float range.
// What may follow is the caller's to judge.
bool mwScanFloat(const char *&p, const char *end, float &value);
