#pragma once
// The yardstick for the column list benchmark: a plain QTreeView over a simple
// model holding the same rows. No Qt type appears here, so the benchmark
// program itself stays free of Qt.

#include <string>
#include <vector>

#include <SupportDefs.h>

struct BenchRow {
    uint32 level;
    bool folder;
    std::string title;
    std::string url;
};

struct PlainTreeTimes {
    double show;    // seconds from filling the model to the first paint
    double toggle;  // seconds to close or open the first folder and paint again
};

// Fills a simple tree model with `rows` (every folder open) and shows it in a
// plain QTreeView of five columns until painted; then closes and opens the
// first folder. Runs on the Qt GUI thread, with the QApplication already made.
PlainTreeTimes time_plain_tree_view(const std::vector<BenchRow>& rows);
