#pragma once
// A file panel: the window system's own dialog for choosing a file or a folder.
// Show() opens it without blocking. A choice is sent to the target as a copy of
// the panel's message with the chosen entry in "refs" (an entry_ref); closing
// it without a choice sends B_CANCEL, with "old_what" the message's code.
// A save panel names a file that need not exist yet: its answer carries the
// folder in "directory" (an entry_ref) and the typed name in "name".

#include <mutex>
#include <string>
#include <vector>

#include <Messenger.h>
#include <StorageDefs.h>  // B_FILE_NODE, B_DIRECTORY_NODE

class BMessage;
class BRefFilter;
struct entry_ref;

enum file_panel_mode {
    B_OPEN_PANEL,
    B_SAVE_PANEL,
};

class BFilePanel {
public:
    // target nullptr: the application. message nullptr: B_REFS_RECEIVED, or
    // B_SAVE_REQUESTED for a save panel. Both are copied. Filters are not supported.
    explicit BFilePanel(file_panel_mode mode = B_OPEN_PANEL, BMessenger* target = nullptr,
        const entry_ref* directory = nullptr, uint32 nodeFlavors = 0,
        bool allowMultipleSelection = true, BMessage* message = nullptr,
        BRefFilter* filter = nullptr, bool modal = false, bool hideWhenDone = true);
    BFilePanel(const BFilePanel&) = delete;
    BFilePanel& operator=(const BFilePanel&) = delete;
    virtual ~BFilePanel();

    void Show();
    void Hide();
    bool IsShowing() const;

    // Where the panel opens; with none set, in the user's home folder.
    void SetPanelDirectory(const char* path);
    void SetPanelDirectory(const entry_ref* ref);
    std::string PanelDirectory() const;
    // The panel window's title, which says what the choice is for; with none
    // set, the window system's own.
    void SetTitle(const char* title);
    std::string Title() const;
    void SetTarget(BMessenger target);
    BMessenger Messenger() const;
    void SetMessage(BMessage* message);
    // The name a save panel offers when it opens; its base name (before the
    // last dot) is selected, so that typing replaces the name and keeps the
    // extension.
    void SetSaveText(const char* text);
    std::string SaveText() const;
    // The kinds of file the panel offers to show, each a name with its
    // patterns, as "Bookmark files (*.html *.htm)"; the first is shown when
    // the panel opens, and all files are offered after them. None: all files.
    void SetFilters(std::vector<std::string> filters);
    std::vector<std::string> Filters() const;
    // Whether a folder panel lets the user make folders: a new one from the
    // panel, and a typed folder that does not exist yet, made once the user
    // agrees to it. On unless turned off.
    void SetMakesFolders(bool makes);
    bool MakesFolders() const;

    file_panel_mode PanelMode() const { return fMode; }
    uint32 NodeFlavors() const { return fNodeFlavors; }
    bool AllowsMultipleSelection() const { return fMultiple; }
    bool HidesWhenDone() const { return fHideWhenDone; }
    int32 Id() const { return fId; }

private:
    friend status_t file_panel_choose(int32 id, const char* path);
    friend status_t file_panel_cancel(int32 id);

    void Answer(const char* path);  // nullptr for a cancel
    void AddSavedEntry(BMessage* answer, const char* path) const;
    struct FilePanelRequest MakeRequest() const;

    const int32 fId;
    const file_panel_mode fMode;
    const uint32 fNodeFlavors;
    const bool fMultiple;
    const bool fHideWhenDone;
    mutable std::mutex fMutex;
    BMessenger fTarget;
    BMessage* fMessage;
    std::string fDirectory;
    std::string fTitle;
    std::string fSaveText;
    std::vector<std::string> fFilters;
    bool fMakesFolders = true;
    bool fShowing = false;
};

// The window system answers a panel: a chosen absolute path (for a save panel
// the file to save, folder and name), or a cancel. Any thread; B_BAD_VALUE if no such panel exists any more.
status_t file_panel_choose(int32 id, const char* path);
status_t file_panel_cancel(int32 id);
