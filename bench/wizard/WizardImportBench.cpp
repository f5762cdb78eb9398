// Times the import of a generated NetPositive store through the real wizard on
// the headless window system, from the forward press that starts it until the
// selection list is filled and its border reads "Ready.", and until the press
// is handled whole (the preview of the export, whose marks follow the list,
// included). Beside it, in the
// same run: the NetPositive handler's import of the same store without the
// window (the walk as it is), and the bare reader on one thread and on as many
// as a conversion's pool has.
//
//   wizard_import_bench [--runs R] [--work DIR] [BOOKMARKS:FOLDERS]   (default 100000:10000)

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <App_Bookmarks.h>
#include <BookmarkCLV.h>
#include <BookmarkHandler.h>
#include <FilePanel.h>
#include <FolderWalks.h>
#include <HeadlessWindowSystem.h>
#include <MBorder.h>
#include <Message.h>
#include <NetPositiveHandler.h>
#include <Path.h>
#include <Stores.h>
#include <TaskPool.h>
#include <Win_Bookmarks.h>
#include <WizardFixture.h>
#include <WizardViews.h>

#include <BareStore.h>
#include <BenchKit.h>

namespace {

namespace fs = std::filesystem;
using gfbench::Clock;
using gfbench::Fail;
using gfbench::Median;
using gfbench::Seconds;

// Posts `what` (unless 0) and waits until the application's queue has run dry
// after it; the import of a large store may take minutes.
void Handle(gftest::TestApp* app, uint32 what)
{
    if (what != 0 && app->PostMessage(what) != B_OK)
        Fail("the application refused a message");
    if (!app->WaitIdle(std::chrono::minutes(5)))
        Fail("the application did not become idle");
}

struct Shown {
    std::string label;
    int32 rows;
};

Shown ListShown()
{
    Shown shown = { "", -1 };
    if (!Win_Bookmarks::LockMain())
        Fail("the window is gone");
    shown.label = wizard_views(Win_Main).listBorder->Label();
    shown.rows = wizard_views(Win_Main).bookmarkList->FullListCountItems();
    Win_Bookmarks::UnlockMain();
    return shown;
}

struct WizardTimes {
    double ready;    // until the list reads "Ready." with every row
    double handled;  // until the application has handled all the press caused
};

// One import through the wizard: the browsers and locations chosen, then the
// forward press timed until the list is shown, and until it is handled.
WizardTimes WizardImport(HeadlessWindowSystem& system, const std::string& source,
    const std::string& destination, int32 expectedRows)
{
    gftest::TestApp* app = new gftest::TestApp();
    std::thread runner([app] { app->Run(); });
    Handle(app, 0);
    if (!Win_Bookmarks::LockMain())
        Fail("no window");
    Win_Main->SelectBrowsers(BROWSER_NETPOSITIVE, BROWSER_EXPLORER);
    Win_Bookmarks::UnlockMain();
    Handle(app, MSG_FWD);
    std::string answer;
    system.SetPanelScript([&answer](const FilePanelRequest& request) {
        file_panel_choose(request.id, answer.c_str());
    });
    answer = source;
    Handle(app, MSG_SRC_REQUEST);
    answer = destination;
    Handle(app, MSG_DST_REQUEST);
    system.SetPanelScript(nullptr);

    // The list's state looked at every fifth of a millisecond, under the
    // window's lock as anyone else would, until it shows every row ready.
    std::atomic<bool> stop { false };
    double ready = -1;
    const Clock::time_point start = Clock::now();
    std::thread watcher([&] {
        while (!stop.load()) {
            const Shown now = ListShown();
            if (now.label == "Ready." && now.rows == expectedRows) {
                ready = Seconds(start);
                return;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    Handle(app, MSG_FWD);
    const double seconds = Seconds(start);
    stop = true;
    watcher.join();
    if (ready < 0)
        ready = seconds;

    const Shown shown = ListShown();
    if (shown.label != "Ready." || shown.rows != expectedRows)
        Fail("the wizard shows \"" + shown.label + "\" and " + std::to_string(shown.rows)
            + " rows, not \"Ready.\" and " + std::to_string(expectedRows));
    app->PostMessage(MSG_STP);
    runner.join();
    delete app;
    system.JoinClosedWindowThreads();
    return { ready, seconds };
}

// The handler's import as the wizard's step runs it, without the window, on
// `threads` workers (0: none).
double HandlerImport(const std::string& source, int32 expectedRecords, int32 threads)
{
    set_walk_threads(threads);
    BookHandler = new BookmarkHandler();
    const Clock::time_point start = Clock::now();
    {
        NetPositiveHandler importer;
        BPath path(source.c_str());
        importer.Import(&path);
    }
    std::fflush(stdout);
    const double seconds = Seconds(start);
    set_walk_threads(-1);
    const int32 records = BookHandler->CountRecords();
    delete BookHandler;
    BookHandler = nullptr;
    if (records != expectedRecords)
        Fail("the handler's import gave " + std::to_string(records) + " records");
    return seconds;
}

double BareRead(const std::string& source, int32 threads, const StoreShape& shape)
{
    BareTree tree;
    const Clock::time_point start = Clock::now();
    if (std::string error = ReadBareStore(source, BareKind::NetPositive, threads, &tree);
        !error.empty())
        Fail(error);
    const double seconds = Seconds(start);
    if (static_cast<int32>(tree.bookmarks.size()) != shape.bookmarks)
        Fail("the bare reader found " + std::to_string(tree.bookmarks.size()) + " bookmarks");
    return seconds;
}

}  // namespace

int main(int argc, char** argv)
{
    gfbench::Arguments arguments;
    arguments.work = GLEANFOLD_BENCH_WORK;
    gfbench::ParseArguments(argc, argv, false, &arguments);
    const int runs = arguments.runs;
    // One size; the last given counts.
    const StoreShape shape
        = arguments.shapes.empty() ? StoreShape { 100000, 10000 } : arguments.shapes.back();

    const std::string work = gfbench::FreshWorkFolder(arguments.work);
    const std::string source = work + "/netpositive";
    const std::string destination = work + "/destination";
    std::error_code error;
    fs::create_directories(destination, error);
    if (std::string failure = WriteNetPositiveStore(source, shape); !failure.empty())
        Fail(failure);

    // The handler's trace lines go to a file, as they would to a terminal nobody reads.
    gfbench::ReportBesideLog(work + "/stdout.log");
    FILE* const report = gfbench::Report();

    HeadlessWindowSystem& system = use_headless_window_system();
    int alerts = 0;
    system.SetAlertScript([&alerts](const AlertRequest& request) {
        alerts++;
        return static_cast<int32>(request.buttons.size()) - 1;
    });

    const int32 threads = TaskPool::DefaultThreadCount();
    const int32 expected = shape.bookmarks + shape.folders;
    std::vector<double> wizard, wizardReady, handler, sequential, bareOne, bareMany;
    for (int run = 0; run < runs; run++) {
        const WizardTimes times = WizardImport(system, source, destination, expected);
        wizardReady.push_back(times.ready);
        wizard.push_back(times.handled);
        handler.push_back(HandlerImport(source, expected, TaskPool::DefaultThreadCount()));
        sequential.push_back(HandlerImport(source, expected, 0));
        bareOne.push_back(BareRead(source, 1, shape));
        bareMany.push_back(BareRead(source, threads, shape));
    }
    system.SetAlertScript(nullptr);
    if (alerts != 0)
        Fail(std::to_string(alerts) + " alerts were raised");

    std::fprintf(report, "%d bookmarks in %d folders, median of %d runs, seconds\n",
        shape.bookmarks, shape.folders, runs);
    std::fprintf(report, "wizard, forward press to \"Ready.\": %.3f\n", Median(wizardReady));
    std::fprintf(report, "wizard, the press handled, marks shown: %.3f\n", Median(wizard));
    std::fprintf(report, "handler import on %d workers:       %.3f\n", threads, Median(handler));
    std::fprintf(report, "the same without workers:          %.3f\n", Median(sequential));
    std::fprintf(report, "bare reader, 1 thread:             %.3f\n", Median(bareOne));
    std::fprintf(report, "bare reader, %d threads:            %.3f\n", threads, Median(bareMany));
    std::fprintf(report,
        "wizard to \"Ready.\" / bare reader on %d threads: %.2f; the press handled / bare "
        "reader: %.2f\n",
        threads, Median(wizardReady) / Median(bareMany), Median(wizard) / Median(bareMany));
    std::fprintf(report, "wizard to \"Ready.\" / import on workers: %.2f\n",
        Median(wizardReady) / Median(handler));
    std::fprintf(report, "wizard to \"Ready.\" / import without workers: %.2f\n",
        Median(wizardReady) / Median(sequential));
    gfbench::CloseReport();
    fs::remove_all(work, error);
    return 0;
}
