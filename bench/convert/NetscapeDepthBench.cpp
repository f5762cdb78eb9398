// Reads bookmark files whose lists nest D levels deep through the real handler
// (which refuses those nested deeper than its limit after a scan of the text)
// and a file of the same size with one level of nesting, against Python's
// standard html.parser tokenizing each file, interleaved run by run,
// reporting medians. Python's tokenizing takes time linear in the bytes
// whatever their nesting, so its ratio shows what the nesting costs us. The
// scan column is the nesting scan alone over the flat file.
//
//   netscape_depth_bench [--runs R] [--work DIR] [DEPTH ...]   (default 1000 10000 200000)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <Alerts.h>
#include <BookmarkHandler.h>
#include <NetscapeHandler.h>
#include <Path.h>
#include <netscape/AtomicReplace.h>
#include <netscape/NetscapeNesting.h>

#include <BenchKit.h>

namespace {

namespace fs = std::filesystem;
using gfbench::Clock;
using gfbench::CountingAlerts;
using gfbench::Fail;
using gfbench::Median;
using gfbench::Seconds;

const char kPythonTokenize[] = "import sys, time; from html.parser import HTMLParser; "
                               "text = open(sys.argv[1], encoding=\"utf-8\").read(); "
                               "parser = type(\"Tokenizer\", (HTMLParser,), {})(); "
                               "start = time.perf_counter(); parser.feed(text); parser.close(); "
                               "print(time.perf_counter() - start)";

const char kLevel[] = "<DT><H3>f</H3><DL><p>";
const char kFlat[] = "<DT><H3>f</H3><DL><p></DL>";

// `depth` folders each inside the one before, or as many side by side.
std::string File(size_t depth, bool nested)
{
    std::string text = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n";
    for (size_t level = 0; level < depth; level++)
        text += nested ? kLevel : kFlat;
    if (nested) {
        for (size_t level = 0; level < depth; level++)
            text += "</DL>";
    }
    return text + "</DL>\n";
}

double ImportFile(const std::string& file, CountingAlerts* alerts, int* records)
{
    delete BookHandler;
    BookHandler = nullptr;
    alerts->count = 0;
    const Clock::time_point start = Clock::now();
    BookHandler = new BookmarkHandler();
    NetscapeHandler handler;
    BPath path(file.c_str());
    handler.Import(&path);
    std::fflush(stdout);
    const double seconds = Seconds(start);
    *records = BookHandler->bookmarks.CountItems();
    return seconds;
}

// The nesting scan alone, which every read makes before the parse.
double Scan(const std::string& text)
{
    const Clock::time_point start = Clock::now();
    const size_t depth = NetscapeNestingDepth(text, NetscapeHandler::kMaxNesting);
    const double seconds = Seconds(start);
    if (depth == 0)
        Fail("the scan found no element");
    return seconds;
}

double Python(const std::string& file)
{
    std::string printed;
    gfbench::RunTool({ "python3", "-c", kPythonTokenize, file }, &printed);
    return std::atof(printed.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    gfbench::Arguments arguments;
    arguments.work = GLEANFOLD_BENCH_WORK;
    std::vector<size_t> depths;
    for (int i = 1; i < argc; i++) {
        const std::string word = argv[i];
        if ((word == "--runs" || word == "--work") && i + 1 < argc) {
            if (word == "--runs")
                arguments.runs = std::max(1, std::atoi(argv[++i]));
            else
                arguments.work = argv[++i];
        } else if (const long depth = std::atol(argv[i]); depth > 0) {
            depths.push_back(static_cast<size_t>(depth));
        } else {
            Fail("usage: netscape_depth_bench [--runs R] [--work DIR] [DEPTH ...]");
        }
    }
    if (depths.empty())
        depths = { 1000, 10000, 200000 };
    fs::create_directories(arguments.work);
    const std::string work = fs::canonical(arguments.work).string() + "/netscape-depth";
    fs::remove_all(work);
    fs::create_directories(work);
    gfbench::ReportBesideLog(work + "/stdout.log");
    FILE* const report = gfbench::Report();
    CountingAlerts alerts;
    set_alert_sink(&alerts);

    std::fprintf(report, "median of %d runs each, seconds; limit %zu elements; work folder %s\n",
        arguments.runs, NetscapeHandler::kMaxNesting, work.c_str());
    std::fprintf(report, "%7s %6s | %8s %8s %7s %7s | %8s %8s %7s %8s\n", "depth", "MB", "nested",
        "python", "ratio", "refused", "flat", "python", "ratio", "scan");
    for (const size_t depth : depths) {
        const std::string nested = work + "/nested.html";
        const std::string flat = work + "/flat.html";
        const std::string nestedText = File(depth, true);
        const std::string flatText = File(depth, false);
        if (ReplaceFileAtomically(nested, nestedText) != B_OK
            || ReplaceFileAtomically(flat, flatText) != B_OK)
            Fail("cannot write the files in " + work);
        std::vector<double> ours, theirs, oursFlat, theirsFlat, scans;
        bool refused = false;
        for (int run = 0; run < arguments.runs; run++) {
            int records = 0;
            ours.push_back(ImportFile(nested, &alerts, &records));
            refused = alerts.count == 1 && records == 0;
            if (!refused && (alerts.count != 0 || records != static_cast<int>(depth)))
                Fail("the nested file gave " + std::to_string(records) + " records and "
                    + std::to_string(alerts.count) + " alerts");
            theirs.push_back(Python(nested));
            oursFlat.push_back(ImportFile(flat, &alerts, &records));
            if (alerts.count != 0 || records != static_cast<int>(depth))
                Fail("the flat file gave " + std::to_string(records) + " records");
            theirsFlat.push_back(Python(flat));
            scans.push_back(Scan(flatText));
        }
        std::fprintf(report, "%7zu %6.2f | %8.4f %8.4f %7.2f %7s | %8.4f %8.4f %7.2f %8.4f\n",
            depth, nestedText.size() / 1e6, Median(ours), Median(theirs),
            Median(ours) / Median(theirs), refused ? "yes" : "no", Median(oursFlat),
            Median(theirsFlat), Median(oursFlat) / Median(theirsFlat), Median(scans));
        std::fflush(report);
    }
    delete BookHandler;
    BookHandler = nullptr;
    set_alert_sink(nullptr);
    fs::remove_all(work);
    gfbench::CloseReport();
    return 0;
}
