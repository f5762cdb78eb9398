#pragma once
// The application object: builds the window, the tooltips and the conversion
// state, turns the window's buttons and the file panels' answers into wizard
// steps and chosen locations, and runs each step (DoStep).

#include <memory>
#include <string>
#include <vector>

#include <BookmarkRows.h>
#include <MApplication.h>

#include <WizardMessages.h>

class BFilePanel;
class BPath;
class BookmarkItem;
class BubbleHelper;
class ImportExportHandler;
struct entry_ref;
struct Bookmark;

extern const char* const APP_SIGNATURE;
// The desktop entry's id: the signature's vendor and name in reverse-DNS form.
extern const char* const APP_DESKTOP_ID;

class App_Bookmarks : public MApplication {
public:
    App_Bookmarks();
    ~App_Bookmarks() override;

    void MessageReceived(BMessage* message) override;
    // Shows step `step` when `updateWindow`, then does its work: the import at
    // step 2, the export at step 3.
    void DoStep(int32 step, bool updateWindow);

protected:
    BFilePanel* sourcePanel;
    BFilePanel* destinationPanel;
    std::unique_ptr<ImportExportHandler> importHandler;
    std::unique_ptr<ImportExportHandler> exportHandler;
    BubbleHelper* bubbleHelper;
    status_t lastError;
    int32 step;
    int32 importChoice;
    int32 exportChoice;
    char errorText[256];
    Bookmark* currentBookmark;
    bool sourceChosen;
    bool destinationChosen;

private:
    // The rows made for the selection list. The list does not own them; they
    // are destroyed once it no longer shows them, or with the application.
    BookmarkRows listRows;
    // Why the latest source the panel answered with was refused; "" when it was taken.
    std::string sourceRefusal;

    void OpenPanel(bool source);
    // The save panel of a destination file: where it opens and the name it offers.
    void PrepareSavePanel(BFilePanel* panel, const BPath& location, const char* offeredName);
    // The entry a panel's answer chose: an open panel's "refs", or a save
    // panel's "directory" and "name".
    static status_t ChosenRef(BMessage* message, entry_ref* ref);
    void TakeLocation(BMessage* message, bool source);
    // The error alert of the command handler; errorText holds what it shows.
    void ShowError(const char* text);
    void ShowPathError(const char* heading, const BPath& path);

    // The quick look of the import store's row at a chosen source; false,
    // with sourceRefusal set, when it is refused.
    bool SourceLooksRight(const BPath& path);
    // The line under the location fields: what is still to choose, after any refusal.
    std::string LocationStatus() const;

    void UpdateWindow(int32 step);
    void ApplySourceDefault();
    void ApplyDestinationDefault();
    void Import();
    // Marks the list's rows with what the export would do, reading the
    // destination only.
    void Preview();
    void Export();
    // Empties the selection list and destroys its rows, under the window's lock.
    void ClearSelectionList();
};
