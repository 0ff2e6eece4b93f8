// Long lists of plain numbers read straight from the text in memory, past
// the library's character-by-character reading.
#pragma once

#include <cstdint>

class SoInput;
class SoMField;
class SoMFInt32;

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

// Gives a list field `count` values (`numbers`, as many per value as the
// field's values hold) in a block of its own: one copy, where setting them
// would zero a fresh block first and copy value by value. The old values go.
// The float form takes float, vector and colour lists, and returns false
// (having done nothing) for any other field.
void mwGiveValues(SoMFInt32 *field, int count, const int32_t *numbers);
bool mwGiveValues(SoMField *field, int count, const float *numbers);
