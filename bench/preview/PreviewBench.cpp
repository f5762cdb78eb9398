// Times the preview of an export (what each record would become, read from
// the destination only) into a destination that holds every bookmark of the
// source, beside the import of that source alone, interleaved round by
// round, for a Favorites tree, a NetPositive tree, a Netscape file and a
// Firefox profile; reports medians and their ratio.
//
//   preview_bench [--runs R] [--work DIR] [BOOKMARKS:FOLDERS ...]   (default 100000:10000)

#include <cstdio>
#include <fstream>
#include <memory>
#include <sqlite3.h>
#include <sstream>
#include <string>
#include <vector>

#include <Alerts.h>
#include <BookmarkHandler.h>
#include <ExportPreview.h>
#include <ImportExportHandler.h>
#include <Path.h>
#include <Stores.h>

#include <BenchKit.h>

namespace {

using gfbench::Clock;
using gfbench::CountingAlerts;
using gfbench::Fail;
using gfbench::Median;
using gfbench::Seconds;

// profile/places.sqlite, empty, as Firefox ESR 153 makes it (in WAL mode).
void MakeEmptyProfile(const std::string& profile)
{
    gfbench::Recreate(profile, true);
    std::ifstream in(GLEANFOLD_PLACES_SCHEMA, std::ios::binary);
    std::ostringstream schema;
    schema << "PRAGMA journal_mode = WAL;" << in.rdbuf();
    const std::string path = profile + "/places.sqlite";
    sqlite3* database = nullptr;
    if (sqlite3_open(path.c_str(), &database) != SQLITE_OK
        || sqlite3_exec(database, schema.str().c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        Fail("cannot make " + path + ": " + sqlite3_errmsg(database));
    sqlite3_close(database);
}

// A fresh record list holding the whole source; the seconds it took.
double Import(int32 code, const std::string& source)
{
    delete BookHandler;
    BookHandler = new BookmarkHandler();
    const Clock::time_point start = Clock::now();
    std::unique_ptr<ImportExportHandler> handler = make_store_handler(code);
    BPath path(source.c_str(), nullptr, false);
    if (!handler->Import(&path))
        Fail("the import of " + source + " failed");
    std::fflush(stdout);
    return Seconds(start);
}

void Export(int32 code, const std::string& destination)
{
    std::unique_ptr<ImportExportHandler> handler = make_store_handler(code);
    BPath path(destination.c_str(), nullptr, false);
    if (!handler->Export(&path))
        Fail("the export into " + destination + " failed");
    std::fflush(stdout);
}

// The preview of the records now held; fails unless every bookmark is there
// (or, into an empty destination, none is).
double Preview(int32 code, const std::string& destination, bool holdsAll = true)
{
    const Clock::time_point start = Clock::now();
    std::unique_ptr<ImportExportHandler> handler = make_store_handler(code);
    ExportPreview preview;
    const BPath path(destination.c_str(), nullptr, false);
    if (!handler->Preview(path, &preview))
        Fail("no preview of " + destination);
    const double seconds = Seconds(start);
    for (int32 i = 0; i < BookHandler->CountRecords(); i++) {
        const bool there = preview[static_cast<size_t>(i)].kind == ExportKind::AlreadyThere;
        if (there != holdsAll)
            Fail("record " + std::to_string(i) + (holdsAll ? " is not" : " is")
                + " there already in " + destination);
    }
    return seconds;
}

struct Case {
    const char* name;
    int32 code;
    const char* source;       // in the work folder
    const char* destination;  // the same
};

}  // namespace

int main(int argc, char** argv)
{
    gfbench::Arguments arguments;
    arguments.runs = 5;
    arguments.work = GLEANFOLD_BENCH_WORK;
    gfbench::ParseArguments(argc, argv, false, &arguments);
    if (arguments.shapes.empty())
        arguments.shapes.push_back({ 100000, 10000 });
    const std::string work = gfbench::FreshWorkFolder(arguments.work);
    gfbench::ReportBesideLog(work + "/trace.log");
    CountingAlerts alerts;
    set_alert_sink(&alerts);

    const Case cases[] = {
        { "Explorer", BROWSER_EXPLORER, "Favorites", "Favorites copy" },
        { "NetPositive", BROWSER_NETPOSITIVE, "NetPositive", "NetPositive copy" },
        { "Netscape", BROWSER_NETSCAPE, "bookmarks.html", "bookmarks copy.html" },
        { "Firefox", BROWSER_FIREFOX, "Firefox", "Firefox copy" },
    };
    for (const StoreShape& shape : arguments.shapes) {
        std::fprintf(gfbench::Report(), "%d bookmarks in %d folders, medians of %d rounds:\n",
            shape.bookmarks, shape.folders, arguments.runs);
        for (const Case& c : cases) {
            const std::string source = work + "/" + c.source;
            const std::string destination = work + "/" + c.destination;
            std::string failure;
            if (c.code == BROWSER_EXPLORER)
                failure = WriteExplorerStore(source, shape);
            else if (c.code == BROWSER_NETPOSITIVE)
                failure = WriteNetPositiveStore(source, shape);
            else {
                // The Favorites tree as one bookmark file or one profile.
                if (c.code == BROWSER_FIREFOX)
                    MakeEmptyProfile(source);
                Import(BROWSER_EXPLORER, work + "/Favorites");
                Export(c.code, source);
            }
            if (!failure.empty())
                Fail(failure);
            // The destination holds all of the source: one export of it.
            if (c.code == BROWSER_FIREFOX)
                MakeEmptyProfile(destination);
            else if (c.code != BROWSER_NETSCAPE)
                gfbench::Recreate(destination, true);
            Import(c.code, source);
            Export(c.code, destination);

            Import(c.code, source);
            Preview(c.code, destination);  // unmeasured: warms the caches
            // Beside it, the preview into a destination that holds nothing yet.
            const std::string empty = work + "/empty";
            // A profile's store is never empty (the source's top folders merge into
            // its own), so a profile has no such figure.
            gfbench::Recreate(empty, c.code != BROWSER_NETSCAPE);
            const bool emptyToo = c.code != BROWSER_FIREFOX;
            std::vector<double> imports, previews, emptyPreviews;
            for (int run = 0; run < arguments.runs; run++) {
                imports.push_back(Import(c.code, source));
                previews.push_back(Preview(c.code, destination));
                if (emptyToo)
                    emptyPreviews.push_back(Preview(c.code, empty, false));
            }
            const double import = Median(imports);
            const double preview = Median(previews);
            std::fprintf(gfbench::Report(),
                "  %-12s import %.3f s, preview %.3f s: %.2f x the import (goal: at most 1.5)",
                c.name, import, preview, preview / import);
            if (emptyToo)
                std::fprintf(
                    gfbench::Report(), "; into an empty one %.3f s", Median(emptyPreviews));
            std::fprintf(gfbench::Report(), "\n");
        }
    }
    if (alerts.count > 0)
        Fail(std::to_string(alerts.count) + " alerts, the first: " + alerts.first);
    gfbench::CloseReport();
    delete BookHandler;
    BookHandler = nullptr;
    return 0;
}
