// A real window on a real X server (Xvfb under CTest): what the views hold is
// what lands on the screen, grabbed from the server's framebuffer.
#include <TestScratch.h>
#include <gtest/gtest.h>

#include <FilePanel.h>
#include <InterfaceDefs.h>
#include <QtWindowSystem.h>
#include <StringView.h>
#include <UseQtWindowSystem.h>
#include <View.h>
#include <Window.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <cstdlib>
#include <thread>

namespace {

// Each test opens a real window or dialog on the X server and polls with a timeout until the
// result appears, since Qt shows changes only while its event loop runs. The first test fills a
// view with a pattern from a second thread under the window lock, then compares grabbed screen
// pixels with the bits of this same pattern. The second opens a save panel, finds its Qt dialog
// among the application's widgets and checks name, selection and filters. Both need a display and
// skip without one.
const pattern kStripes = { { 0x0f, 0x1e, 0x3c, 0x78, 0xf0, 0xe1, 0xc3, 0x87 } };

// Counts exact colour matches. QColor::rgb() always reports full opacity, so alpha plays no part
// in the comparison.
int count_pixels(const QImage& image, QColor color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y).rgb() == color.rgb() ? 1 : 0;
    return count;
}

TEST(QtScreenshot, AWindowOnTheXServerShowsWhatItsViewsDrew)
{
    const char* display = std::getenv("DISPLAY");
    // An empty DISPLAY counts as unset. The skip returns from the test, so the window system is
    // not asked for without a display.
    if (display == nullptr || *display == '\0')
        GTEST_SKIP()
            << "no X server (DISPLAY unset) and none could be started: install xvfb and xauth";
    use_qt_window_system();

    // Edges are inclusive: 40 to 299 and 40 to 139 make a window of 260 x 100 pixels.
    auto* window = new BWindow(BRect(40, 40, 299, 139), "Screenshot", B_TITLED_WINDOW, 0);
    auto* bar
        = new BView(BRect(10, 10, 109, 23), "busybar", B_FOLLOW_NONE, B_WILL_DRAW | B_FRAME_EVENTS);
    bar->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    auto* label = new BStringView(BRect(10, 40, 249, 60), "status", "Importing...");
    window->AddChild(bar);
    window->AddChild(label);
    window->Show();

    QWidget* top = nullptr;
    // The widget is made some time after Show, so the predicate keeps asking and leaves the answer
    // in top.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (top = qt_window_system()->TopLevelOf(window)) != nullptr; }, 5000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top, 5000));

    // The busy indicator's way: from its own thread, under the window lock.
    std::thread painter([&] {
        // A failed ASSERT returns from this lambda only, so the join below still completes.
        ASSERT_TRUE(bar->LockLooper());
        bar->SetHighColor(220, 220, 220);
        bar->SetLowColor(0, 0, 255);
        bar->FillRect(bar->Bounds(), kStripes);
        bar->UnlockLooper();
    });
    // No event loop runs here during the join, so the painting must be able to finish without
    // waiting for this thread.
    painter.join();

    // Takes a frame in window coordinates and reads it from the screen. Window id 0 means the
    // whole screen, so the widget's global origin is added. Inclusive edges need the + 1: the
    // bar's 10 to 109 gives an IntegerWidth of 99 and a grab 100 pixels wide.
    auto grab = [&](BRect frame) {
        QPoint origin = top->mapToGlobal(QPoint(0, 0));
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, origin.x() + int(frame.left), origin.y() + int(frame.top),
                frame.IntegerWidth() + 1, frame.IntegerHeight() + 1)
            .toImage();
    };
    QImage stripes;
    // The drawing reaches the screen later than the join, so grabs repeat until one holds blue.
    // The last grab stays in stripes for the checks below.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            stripes = grab(bar->Frame());
            return count_pixels(stripes, QColor(0, 0, 255)) > 0;
        },
        5000));
    QImage whole = grab(window->Bounds());
    const QString scratch = QString::fromStdString(gftest::test_scratch_root());
    // Saved before the pixel checks, so a picture is there to look at when one of them fails.
    whole.save(scratch + "/kits-window.png");

    // 100 x 14 pixels (inclusive coordinates), each 1 bit of the pattern light
    // grey and each 0 bit blue, the pattern's origin at the view's.
    ASSERT_EQ(stripes.size(), QSize(100, 14));
    // Mismatches are summed and checked once, so a shifted pattern gives one failure instead of up
    // to 1400.
    int wrong = 0;
    for (int y = 0; y < 14; ++y) {
        for (int x = 0; x < 100; ++x) {
            // The leftmost pixel is the highest bit, and the pattern repeats every 8 pixels both
            // ways. Pixel (9, 13) uses row 13 % 8 = 5 and mask 0x80 >> 1 = 0x40.
            bool high = kStripes.data[y % 8] & (0x80 >> (x % 8));
            wrong += stripes.pixelColor(x, y).rgb()
                != (high ? QColor(220, 220, 220) : QColor(0, 0, 255)).rgb();
        }
    }
    EXPECT_EQ(wrong, 0);
    rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
    // Point (5, 95) lies left of the bar and the label and below both, so only the window's own
    // background can show there.
    EXPECT_EQ(whole.pixelColor(5, 95).rgb(), QColor(panel.red, panel.green, panel.blue).rgb());

    // Redrawn without drawing: only the view colour shows.
    ASSERT_TRUE(window->Lock());
    // The stripes were filled from outside any Draw method, so nothing paints them again after
    // this.
    bar->Invalidate();
    window->Unlock();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            QImage cleared = grab(bar->Frame());
            return count_pixels(cleared, QColor(panel.red, panel.green, panel.blue)) == 100 * 14;
        },
        5000));

    ASSERT_TRUE(window->Lock());
    window->Quit();
    QTest::qWait(50);
}

// The save panel of a bookmark file on the screen: it offers bookmark files
// besides all files and selects the offered name's base name, so that what the
// user types keeps the extension. Photographed as file-panel-save.png (into
// $GLEANFOLD_SCREENSHOTS when set, else the test's scratch folder).
TEST(QtScreenshot, ASavePanelOffersBookmarkFilesAndSelectsTheBaseNameOfItsName)
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
        GTEST_SKIP() << "no X server (DISPLAY unset)";
    use_qt_window_system();
    const QString folder = QString::fromStdString(gftest::test_scratch_root()) + "/save-panel";
    // The folder has to exist before the panel is pointed at it.
    QDir().mkpath(folder);
    BFilePanel panel(B_SAVE_PANEL, nullptr, nullptr, B_FILE_NODE, false);
    panel.SetTitle("Gleanfold: Destination");
    panel.SetPanelDirectory(folder.toUtf8().constData());
    panel.SetSaveText("bookmarks.html");
    panel.SetFilters({ "Bookmark files (*.html *.htm)" });
    panel.Show();

    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* found = qobject_cast<QFileDialog*>(widget); found && found->isVisible())
                    dialog = found;
            return dialog != nullptr;
        },
        5000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog, 5000));
    // Keyboard focus goes only to the active window, and the selection checked below depends on
    // the field having focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog, 5000));
    auto* field = dialog->findChild<QLineEdit*>("fileNameEdit");
    auto* kinds = dialog->findChild<QComboBox*>("fileTypeCombo");
    ASSERT_TRUE(field != nullptr && kinds != nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 5000));
    QTest::qWait(200);
    EXPECT_EQ(field->text(), QString("bookmarks.html"));
    EXPECT_EQ(field->selectedText(), QString("bookmarks"));
    EXPECT_EQ(kinds->currentText(), QString("Bookmark files (*.html *.htm)"));
    // One filter was set, so the second entry is the one the panel adds by itself.
    ASSERT_EQ(kinds->count(), 2);
    EXPECT_EQ(kinds->itemText(1), QString("All files (*)"));

    const char* shots = std::getenv("GLEANFOLD_SCREENSHOTS");
    const QString pictures = shots != nullptr && *shots != '\0'
        ? QString::fromUtf8(shots)
        : QString::fromStdString(gftest::test_scratch_root());
    QDir().mkpath(pictures);
    // QWidget::grab renders the dialog itself, so unlike the first test this picture does not come
    // from the screen.
    EXPECT_TRUE(dialog->grab().save(pictures + "/file-panel-save.png"));
    panel.Hide();
    QTest::qWait(50);
}

}  // namespace
