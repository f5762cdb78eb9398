#pragma once
// A user at the real program's window under an X server: mouse clicks and keys
// through xdotool, the screen read with ImageMagick's import. Called from a
// thread of the test's own while the main thread runs the application and Qt;
// the window is read under its lock.

#include <functional>
#include <string>

#include <App_Bookmarks.h>
#include <InterfaceDefs.h>
#include <Win_Bookmarks.h>

class BView;
class MRadioGroup;

namespace gftest {

// What a shell command printed on its standard output.
std::string Capture(const std::string& command);
bool Shell(const std::string& command);
bool WaitUntil(const std::function<bool()>& condition, int milliseconds = 10000);
// An X server to talk to, xdotool and import.
bool HaveXTools();
// The id of the first visible window whose title matches the pattern (an
// extended regular expression), or "" when none shows within the time.
std::string VisibleWindow(const std::string& titlePattern, int milliseconds = 10000);

// The application as the program makes it, with a look at its state.
class ObservedApp : public App_Bookmarks {
public:
    int32 Step();
    bool Chosen(bool source);
    std::string SourcePath();
};

template <typename T>
T ReadWindow(const std::function<T(Win_Bookmarks*)>& read)
{
    T value {};
    if (Win_Bookmarks::LockMain()) {
        value = read(Win_Main);
        Win_Bookmarks::UnlockMain();
    }
    return value;
}

// Where a view is on the screen.
BRect ScreenRect(BView* view);
int32 Page();

void ClickAt(int x, int y);
void Click(BView* view);
// Right after a dialog closes the first click may go nowhere; a user clicks again.
void ClickUntil(BView* view, const std::function<bool()>& condition);
// Radio buttons stand one above another, filling the group's height.
void ClickRadio(MRadioGroup* group, int32 index);
// Opens the file dialog with the button and types the text into its name field,
// as a user does (a save dialog's offered name is replaced), and confirms it.
void TypeIntoDialog(BView* button, const std::string& text);

// A fresh, empty folder for a test's stores: $GLEANFOLD_STORES when set (the
// documentation's pictures read better with short paths), else one of the
// test's own named `name`.
std::string FreshStoreFolder(const char* name);
// Where pictures go: $GLEANFOLD_SCREENSHOTS when set, else `fallback`; made if needed.
std::string PictureFolder(const std::string& fallback);

// The pixels of a screen rectangle, 8-bit RGB, row by row.
std::string GrabScreen(BRect rect);
// The wizard window as it is on the screen, saved as a picture at path.
void SaveWindowPicture(const std::string& path);

}  // namespace gftest
