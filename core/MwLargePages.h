// Large memory pages for the program's heap.
#pragma once

#include <cstddef>

// Called first thing in main. Where the system offers transparent huge pages
// and the caller's GLIBC_TUNABLES leaves glibc.malloc.hugetlb unset, the
// program restarts itself once, in place (same process, arguments and
// environment), with the C library's allocator asked to back its heap with
// large pages. A world's nodes fill tens of megabytes of fresh memory; on a
// machine where each fresh page is a costly fault, that is most of a read's
// time. Returns in the restarted process, or at once when no restart is made
// (or it fails); either way the environment is the caller's, so that the
// programs this one starts get what it got. GLIBC_TUNABLES=
// glibc.malloc.hugetlb=0 keeps the ordinary pages.
// After the restart, large pages wait until the heap has grown by 8 MB: a
// large page holds 2 MB, more than a small world's whole read adds. The hold
// is a setting of the process (prctl PR_SET_THP_DISABLE), which a program it
// starts would inherit; the program starts none.
void mwUseLargePages(char **argv);

// Called where the program makes much of its memory (as a world file
// opens, with the size of its text, and after each statement a read makes,
// with the text it has gone through): gives the heap its large pages once it
// has grown by 8 MB, or for a read of 8 MB of text (whose numbers fill big
// arrays, which the allocator maps apart from the heap). Cheap.
void mwLargePagesOnceLarge(std::size_t textRead = 0);
