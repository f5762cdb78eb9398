// The wizard window on the Qt window system, held open for the AT-SPI check
// (atspi_check.py), which reads it as a screen reader does. Shows the page
// given as the argument (0 to 3); on the list page a small tree whose records
// follow the check clicks, as after an import. Page 4 is the list page with
// a repeat and the marks of a preview of an export into a Favorites folder
// that holds some of it. Prints what the check compares
// against, then "ready", and stays until its input closes (or a minute passed).
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <Bookmark.h>
#include <BookmarkCLV.h>
#include <BookmarkHandler.h>
#include <BookmarkItem.h>
#include <ColumnListQtDriver.h>
#include <ConversionTally.h>
#include <ExportPreview.h>
#include <ImportExportHandler.h>
#include <LayeredGroup.h>
#include <LayoutQtDriver.h>
#include <MRadioGroup.h>
#include <MStringView.h>
#include <MediaButtons.h>
#include <Path.h>
#include <Stores.h>
#include <UseQtWindowSystem.h>
#include <Win_Bookmarks.h>
#include <WizardViews.h>

namespace {

struct Row {
    const char* url;
    const char* title;
    bool folder;
    bool checked;
    uint32 level;
};

// Two levels of indent below the top, a folder open and one closed.
const Row kRows[] = {
    { "http://home.example/", "Home page", false, true, 0 },
    { "", "Work", true, true, 0 },
    { "http://wiki.example/", "Wiki", false, true, 1 },
    { "", "Projects", true, true, 1 },
    { "http://plan.example/", "Plan", false, true, 2 },
    { "http://old.example/", "Old links", false, false, 0 },
};

// Three bookmarks the Favorites hold in part, and a repeat of the first URL.
const Row kMarkedRows[] = {
    { "http://home.example/", "Home page", false, true, 0 },
    { "http://news.example/", "News", false, true, 0 },
    { "http://home.example/", "Copy of home", false, true, 0 },
    { "http://fresh.example/", "Fresh", false, true, 0 },
};

// A Favorites folder with the home page and another bookmark titled "News".
std::string MakeFavorites()
{
    char name[] = "/tmp/gleanfold-atspi-XXXXXX";
    if (mkdtemp(name) == nullptr)
        return "";
    std::ofstream(std::string(name) + "/Home page.url")
        << "[InternetShortcut]\r\nURL=http://home.example/\r\n";
    std::ofstream(std::string(name) + "/News.url")
        << "[InternetShortcut]\r\nURL=http://elsewhere.example/\r\n";
    return name;
}

const char* const kResultPath = "/home/someone/Exported bookmarks/from the old laptop/Favorites";

bool InputClosed()
{
    pollfd input { STDIN_FILENO, POLLIN, 0 };
    if (poll(&input, 1, 0) <= 0)
        return false;
    char byte;
    return read(STDIN_FILENO, &byte, 1) <= 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const int page = argc > 1 ? std::atoi(argv[1]) : 0;
    use_qt_window_system();
    BookHandler = new BookmarkHandler();
    std::vector<BookmarkItem*> items;
    auto* window = new Win_Bookmarks;
    WizardViews& views = wizard_views(window);
    window->Lock();
    views.importFrom->SelectIndex(2);
    views.exportTo->SelectIndex(0);
    const bool marked = page == 4;
    const std::vector<Row> rows = marked
        ? std::vector<Row>(std::begin(kMarkedRows), std::end(kMarkedRows))
        : std::vector<Row>(std::begin(kRows), std::end(kRows));
    for (const Row& row : rows) {
        if (row.folder)
            BookHandler->AddFolder(row.title, row.level);
        else
            BookHandler->AddBookmark(row.url, row.title, row.level);
        BookHandler->RecordAt(BookHandler->CountRecords() - 1)->SetSelected(row.checked);
        items.push_back(new BookmarkItem(row.url, row.title, row.folder, row.checked, row.level));
    }
    std::string favorites;
    if (marked) {
        mark_repeats(items);
        window->FillList(items);
        // The export's own preview, into a folder that holds some of the rows.
        favorites = MakeFavorites();
        const std::unique_ptr<ImportExportHandler> handler = make_store_handler(BROWSER_EXPLORER);
        ExportPreview preview;
        if (handler->Preview(BPath(favorites.c_str()), &preview))
            window->ShowPreview(preview);
        window->ShowPage(2);
        window->ShowListReady();
    } else {
        window->FillList(items);
        views.bookmarkList->Expand(items[1]);
        window->ShowPage(page);
    }
    window->SetBackEnabled(page > 0);
    window->SetForwardEnabled(page < 3);
    ExportTally exported;
    exported.walked = true;
    exported.bookmarks = { 12, 3, 2, 1, 0 };
    exported.folders = { 2, 1, 0, 0, 0 };
    ImportTally imported;
    imported.bookmarks = 18;
    imported.folders = 3;
    imported.passedOver[static_cast<size_t>(PassedOver::NoUrlLine)] = 2;
    if (page == 3) {
        window->ShowResult(kResultPath);
        window->ShowOutcome(imported, exported);
    }
    window->Unlock();
    window->Show();
    qt_wait_for([] { return false; }, 800);
    if (page == 2 || marked)
        qt_wait_for_list_paint(views.bookmarkList);

    // Where the list's rows area is on the screen, and each shown cell's frame
    // in the list (a folder's expander where the list draws it).
    const BPoint origin = qt_viewport_origin_on_screen(views.bookmarkList);
    std::printf("viewport %.0f %.0f\n", origin.x, origin.y);
    window->Lock();
    BookmarkCLV* list = views.bookmarkList;
    for (int32 shown = 0; shown < list->CountItems(); ++shown) {
        const CLVListItem* item = list->ItemAt(shown);
        const int32 index = list->FullListIndexOf(item);
        for (int32 column = 0; column < list->CountColumns(); ++column) {
            BRect frame = item->ItemColumnFrame(column, list);
            if (column == 0 && item->IsSuperItem())
                frame = list->ExpanderFrame(index);
            std::printf("cell %d %d %.0f %.0f %.0f %.0f\n", static_cast<int>(shown),
                static_cast<int>(column), frame.left, frame.top, frame.right, frame.bottom);
        }
    }
    window->Unlock();
    std::printf("result %s\n", kResultPath);
    // The numbers, one line of them at a time.
    std::string counts = describe_export(exported) + "\n" + describe_import(imported);
    for (size_t at = counts.find('\n'); at != std::string::npos; at = counts.find('\n'))
        counts[at] = '|';
    std::printf("counts %s\nready\n", counts.c_str());
    std::fflush(stdout);

    qt_wait_for(InputClosed, 60000);
    window->Lock();
    window->EmptyList();
    window->Quit();
    qt_wait_for([] { return false; }, 50);
    for (BookmarkItem* item : items)
        delete item;
    delete BookHandler;
    if (!favorites.empty())
        std::filesystem::remove_all(favorites);
    return 0;
}
