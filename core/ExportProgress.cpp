/*
 * Shares one progress pointer, null at first, through atomic swaps and loads, without owning it.
 */
#include "ExportProgress.h"

#include <atomic>

namespace {
std::atomic<ExportProgress*> sProgress { nullptr };
}

// Returns the pointer it replaced, null if none.
ExportProgress* set_export_progress(ExportProgress* progress)
{
    return sProgress.exchange(progress);
}

ExportProgress* export_progress()
{
    return sProgress.load();
}
