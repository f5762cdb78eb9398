// Fills a column list, set up with the selection list's columns, with 100,000
// rows and shows them, against a plain QTreeView over a simple model holding
// the same rows, in one run. Prints the median of several rounds of each and
// their ratio.
#include <Bitmap.h>
#include <BookmarkColumns.h>
#include <CLVContainerView.h>
#include <CLVEasyItem.h>
#include <ColumnListQtDriver.h>
#include <ColumnListView.h>
#include <PlainTreeBaseline.h>
#include <UseQtWindowSystem.h>
#include <Window.h>

#include <BenchKit.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 100000;
constexpr int kRounds = 5;

// Folders of nine bookmarks, every folder open so that all rows show.
std::vector<BenchRow> make_rows()
{
    std::vector<BenchRow> rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
        const bool folder = i % 10 == 0;
        rows.push_back({ folder ? 0u : 1u, folder, "Bookmark title number " + std::to_string(i),
            folder ? std::string()
                   : "http://www.example.org/pages/" + std::to_string(i) + ".html" });
    }
    return rows;
}

std::unique_ptr<BBitmap> icon(uint8 index)
{
    auto bitmap = std::make_unique<BBitmap>(BRect(0, 0, 15, 15), B_CMAP8);
    std::vector<uint8> bits(256, index);
    bitmap->SetBits(bits.data(), 256, 0, B_CMAP8);
    return bitmap;
}

struct ListTimes {
    double show;
    double toggle;
};

// The same rows in our list, filled under one lock, in a window shown until
// painted; then the first folder is closed and opened again.
ListTimes time_column_list(const std::vector<BenchRow>& data, const BBitmap* check,
    const BBitmap* folder, const BBitmap* page)
{
    const auto start = gfbench::Clock::now();
    std::vector<std::unique_ptr<CLVEasyItem>> rows;
    rows.reserve(data.size());
    auto* window = new BWindow(BRect(100, 100, 459, 419), "Bench", B_TITLED_WINDOW, 0);
    CLVContainerView* container = nullptr;
    auto* list = new ColumnListView(BRect(0, 0, 359, 319), &container, nullptr, 0,
        B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE, B_SINGLE_SELECTION_LIST, true, true, true, true,
        B_NO_BORDER, be_plain_font);
    AddBookmarkColumns(list);
    window->AddChild(container);
    window->Lock();
    for (const BenchRow& row : data) {
        rows.push_back(std::make_unique<CLVEasyItem>(row.level, row.folder, true, 20));
        CLVEasyItem& item = *rows.back();
        item.SetColumnContent(kCheckColumn, check, 2.0f, false);
        item.SetColumnContent(kKindColumn, row.folder ? folder : page, 2.0f, false);
        item.SetColumnContent(kTitleColumn, row.title.c_str(), false);
        item.SetColumnContent(kUrlColumn, row.url.c_str(), false);
        list->AddItem(&item);
    }
    window->Unlock();
    window->Show();
    if (!qt_wait_for_list_paint(list, 30000))
        std::fprintf(stderr, "the list was not painted\n");
    ListTimes times { gfbench::Seconds(start), 0 };

    const auto toggled = gfbench::Clock::now();
    for (bool open : { false, true }) {
        window->Lock();
        if (open)
            list->Expand(rows.front().get());
        else
            list->Collapse(rows.front().get());
        window->Unlock();
        qt_wait_for([&] { return qt_is_row_expanded(list, 0) == open; }, 30000);
        qt_wait_for_list_paint(list, 30000);
    }
    times.toggle = gfbench::Seconds(toggled) / 2;
    window->Lock();
    window->Quit();
    qt_wait_for([] { return false; }, 20);
    return times;
}

}  // namespace

int main()
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    use_qt_window_system();
    const std::vector<BenchRow> data = make_rows();
    const auto check = icon(index_for_color({ 0, 153, 0, 255 }));
    const auto folder = icon(index_for_color({ 204, 153, 0, 255 }));
    const auto page = icon(index_for_color({ 255, 255, 255, 255 }));

    // One round of each first, unmeasured, so that fonts and styles are loaded.
    time_plain_tree_view(data);
    time_column_list(data, check.get(), folder.get(), page.get());
    std::vector<double> plain, ours, plainToggle, oursToggle;
    for (int round = 0; round < kRounds; ++round) {
        const PlainTreeTimes plainTimes = time_plain_tree_view(data);
        const ListTimes ourTimes = time_column_list(data, check.get(), folder.get(), page.get());
        plain.push_back(plainTimes.show);
        plainToggle.push_back(plainTimes.toggle);
        ours.push_back(ourTimes.show);
        oursToggle.push_back(ourTimes.toggle);
    }
    const double plainMedian = gfbench::Median(plain), oursMedian = gfbench::Median(ours);
    std::printf("rows: %d, rounds: %d (median)\n", kRows, kRounds);
    std::printf("fill and show, plain QTreeView, simple model: %.3f s\n", plainMedian);
    std::printf("fill and show, ColumnListView (Qt):           %.3f s\n", oursMedian);
    std::printf("ratio: %.2f (goal: at most 1.50)\n", oursMedian / plainMedian);
    std::printf(
        "close or open the first folder and repaint: plain %.1f ms, ColumnListView %.1f ms\n",
        gfbench::Median(plainToggle) * 1e3, gfbench::Median(oursToggle) * 1e3);
    return 0;
}
