// Connections between the program's multiple-value fields and the library's
// fields of the same value type. The library connects fields of different
// classes only through a registered converter; these converters copy the
// values as they are.
#pragma once

class SoField;

void mwRegisterFieldCopiers();

// Makes `to`, a library list of colours or floats, follow `from`, a single
// value of the same type, as connectFrom would (the list becomes that one
// value), but through an engine of its own: the library keeps a table of
// some kilobytes in every field that it connects through a converter. FALSE
// when the two are no such pair or the connection failed, with nothing
// connected.
bool mwConnectOneToList(SoField *to, SoField *from);

// Gives `to` the value that connecting it to `from` would give it (of one
// class, or a pair mwConnectOneToList joins), leaving a value already the
// same untouched. FALSE, with nothing changed, for other pairs.
bool mwTakeValueOf(SoField *to, const SoField *from);
