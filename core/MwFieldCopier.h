// Connections between the program's multiple-value fields and the library's
// fields of the same value type. The library connects fields of different
// classes only through a registered converter; these converters copy the
// values as they are.
#pragma once

void mwRegisterFieldCopiers();
