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
