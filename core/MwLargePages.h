// Large memory pages for the program's heap.
#pragma once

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
void mwUseLargePages(char **argv);
