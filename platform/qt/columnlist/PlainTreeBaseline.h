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

// Fills a simple tree model with `rows` (every folder open), shows it in a plain
// QTreeView of five columns and returns the seconds until its rows were first
// painted. Runs on the Qt GUI thread, with the QApplication already made.
double time_plain_tree_view(const std::vector<BenchRow>& rows);
