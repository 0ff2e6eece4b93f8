// A library category as an earlier run would have left it: the preferred
// category of the library's kind holding items of the given descriptions,
// with their item files written.
#pragma once

#include <functional>
#include <initializer_list>

#include "library/Library.h"

inline void fillLibrary(Library &library, std::initializer_list<const char *> descriptions,
                        const std::function<SoNode *()> &makeNode = nullptr)
{
    library.LoadCategory();
    library.items.DeleteAll();
    library.PushLibraryDirectory(true);
    for (const char *d : descriptions) {
        LibraryItem *item = library.createItem();
        item->setNode(makeNode ? makeNode() : library.newEmptyNode());
        item->description = d;
        item->defName = d;
        item->MakeUniqueFileName();
        item->SaveFile();
        library.items.AddSorted(item);
    }
    library.Write();
    library.PushLibraryDirectory(false);
    library.items.DeleteAll();
}
