// Called first thing in a benchmark's main that measures what the program
// does: the program's memory pages (this may start the benchmark again, in
// place) and its renderer's threads, before the application object.
#pragma once

#include "core/MwLargePages.h"
#include "kit/SoMfcGLBase.h"

namespace benchprogram {

inline void startAsTheProgram(char **argv)
{
    mwUseLargePages(argv);
    SoMfcGLBase::ChooseRendererThreads();
}

}  // namespace benchprogram
