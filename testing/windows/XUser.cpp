/*
 * Drives the real application on an X display from outside, with xdotool for mouse and keys and
 * ImageMagick's import for pictures. Positions come from the application's own views: ScreenRect
 * turns a view into screen coordinates, and the click helpers aim there. As the X server and the
 * application work in their own time, actions are followed by a pause or by WaitUntil on a visible
 * effect.
 */
#include "XUser.h"
#include <TestScratch.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include <BookmarkHandler.h>
#include <LayeredGroup.h>
#include <MRadioGroup.h>
#include <OS.h>
#include <WizardViews.h>

namespace gftest {

namespace {

// Qt's file dialogs, as the application titles them.
const char kDialogs[] = "xdotool search --onlyvisible --name '^Gleanfold: '";

std::string CropOption(BRect rect)
{
    // Width and Height are one less than the pixels covered, as both edges count: BRect(10, 20,
    // 19, 29) gives "-crop 10x10+10+20 +repage". The repage drops the offset from the cut picture.
    return "-crop " + std::to_string(static_cast<int>(rect.Width()) + 1) + "x"
        + std::to_string(static_cast<int>(rect.Height()) + 1) + "+"
        + std::to_string(static_cast<int>(rect.left)) + "+"
        + std::to_string(static_cast<int>(rect.top)) + " +repage";
}

BRect WindowFrame()
{
    return ReadWindow<BRect>([](Win_Bookmarks* window) { return window->Frame(); });
}

}  // namespace

std::string Capture(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer;
        size_t count;
        // Appended by count and not as a C string, so zero bytes in picture data survive. A
        // command that cannot be started gives "".
        while ((count = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            output.append(buffer.data(), count);
        pclose(pipe);
    }
    return output;
}

bool Shell(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}

bool WaitUntil(const std::function<bool()>& condition, int milliseconds)
{
    // Only the naps are counted, not the time the condition takes. With 50 ms it checks at 0, 20
    // and 40, then once more after the last nap; with 0 it checks just once.
    for (int waited = 0; waited < milliseconds; waited += 20) {
        if (condition())
            return true;
        snooze(20000);
    }
    return condition();
}

bool HaveXTools()
{
    return std::getenv("DISPLAY") != nullptr && Shell("command -v xdotool >/dev/null")
        && Shell("command -v import >/dev/null");
}

int32 ObservedApp::Step()
{
    Lock();
    const int32 value = step;
    Unlock();
    return value;
}

bool ObservedApp::Chosen(bool source)
{
    Lock();
    const bool value = source ? sourceChosen : destinationChosen;
    Unlock();
    return value;
}

std::string ObservedApp::SourcePath()
{
    Lock();
    // Path() is null while no source is set, and a std::string cannot be made from null.
    const std::string value
        = BookHandler->sourcePath.Path() != nullptr ? BookHandler->sourcePath.Path() : "";
    Unlock();
    return value;
}

BRect ScreenRect(BView* view)
{
    return ReadWindow<BRect>([view](Win_Bookmarks* window) {
        // From the view to its window, then by the window's corner to the screen: a view at (10,
        // 20) in a window at (100, 50) lies at (110, 70).
        BRect rect = view->ConvertToWindow(view->Bounds());
        const BRect frame = window->Frame();
        rect.OffsetBy(frame.left, frame.top);
        return rect;
    });
}

int32 Page()
{
    return ReadWindow<int32>(
        [](Win_Bookmarks* window) { return wizard_views(window).pages->ActiveLayer(); });
}

void ClickAt(int x, int y)
{
    ASSERT_TRUE(
        Shell("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1"));
    // Gives the application 150 ms to receive the click.
    snooze(150000);
}

void Click(BView* view)
{
    const BRect rect = ScreenRect(view);
    ClickAt(static_cast<int>((rect.left + rect.right) / 2),
        static_cast<int>((rect.top + rect.bottom) / 2));
}

void ClickUntil(BView* view, const std::function<bool()>& condition)
{
    // Up to three clicks, each with three seconds to take effect. A slow first click may be
    // followed by another, so the action must bear being repeated.
    for (int attempt = 0; attempt < 3; attempt++) {
        Click(view);
        if (WaitUntil(condition, 3000))
            return;
    }
    ADD_FAILURE() << "the click had no effect";
}

void ClickRadio(MRadioGroup* group, int32 index)
{
    const BRect rect = ScreenRect(group);
    // The buttons are taken to share the height evenly: with three in 60 pixels a row is 20, and
    // index 1 is clicked 30 below the top.
    const float row = (rect.Height() + 1) / group->CountButtons();
    ClickAt(static_cast<int>(rect.left + 10), static_cast<int>(rect.top + row * (index + 0.5f)));
}

void TypeIntoDialog(BView* button, const std::string& text)
{
    const std::string dialogShown = std::string(kDialogs) + " >/dev/null 2>&1";
    // A dialog still closing would match the same search and be taken for the new one.
    ASSERT_TRUE(WaitUntil([&] { return !Shell(dialogShown); }))
        << "an earlier file dialog is still open";
    ClickUntil(button, [&] { return Shell(dialogShown); });
    snooze(300000);
    // Keys go where the keyboard focus is: the dialog, with its name field focused.
    const std::string dialog = VisibleWindow("^Gleanfold: ");
    ASSERT_FALSE(dialog.empty()) << "the file dialog went away";
    ASSERT_TRUE(Shell("xdotool windowfocus --sync " + dialog));
    // Selecting everything first makes the typed text replace any name already in the field;
    // Return then accepts the dialog.
    ASSERT_TRUE(Shell(
        "xdotool key ctrl+a && xdotool type --delay 15 '" + text + "' && xdotool key Return"));
}

std::string VisibleWindow(const std::string& titlePattern, int milliseconds)
{
    // A search stops at a window that closes while it runs (BadWindow, from a
    // tooltip or a dialog going away) and then finds nothing: it is made again.
    const std::string search
        = "xdotool search --onlyvisible --name '" + titlePattern + "' 2>/dev/null | head -n 1";
    std::string id;
    WaitUntil(
        [&] {
            id = Capture(search);
            // The id is put into further commands, where a trailing line break would split the
            // command.
            while (!id.empty() && (id.back() == '\n' || id.back() == ' '))
                id.pop_back();
            return !id.empty();
        },
        milliseconds);
    return id;
}

std::string FreshStoreFolder(const char* name)
{
    const char* stores = std::getenv("GLEANFOLD_STORES");
    // With GLEANFOLD_STORES set, name plays no part and each call empties that same folder.
    const std::string root = stores != nullptr ? stores : test_scratch_root() + "/" + name;
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    return root;
}

std::string PictureFolder(const std::string& fallback)
{
    const char* shots = std::getenv("GLEANFOLD_SCREENSHOTS");
    const std::string folder = shots != nullptr ? shots : fallback;
    // Made when missing but not emptied, so earlier pictures stay.
    std::filesystem::create_directories(folder);
    return folder;
}

std::string GrabScreen(BRect rect)
{
    // Raw bytes, three to a pixel and row by row: a 10 by 10 area gives 300.
    return Capture("import -window root " + CropOption(rect) + " -depth 8 rgb:-");
}

void SaveWindowPicture(const std::string& path)
{
    // Time for the window to finish painting.
    snooze(400000);
    EXPECT_TRUE(Shell("import -window root " + CropOption(WindowFrame()) + " '" + path + "'"));
}

}  // namespace gftest
