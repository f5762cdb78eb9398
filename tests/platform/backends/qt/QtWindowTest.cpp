// The Qt window system under the offscreen platform: widgets follow changes
// made from other threads under the window lock, and input reaches the views.
#include <TestScratch.h>
#include <gtest/gtest.h>

#include <Alert.h>
#include <AppDefs.h>
#include <Control.h>
#include <Entry.h>
#include <FilePanel.h>
#include <Message.h>
#include <QtWindowSystem.h>
#include <TextControl.h>
#include <TextView.h>
#include <UseQtWindowSystem.h>
#include <View.h>
#include <Window.h>

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include <QDir>

namespace {

// The tests play the user and the program at once: they change kit objects under the window lock,
// often from a second thread, and poll with a timeout until the matching Qt widget follows. In the
// other direction they click, type or close Qt widgets and wait for the message or answer that
// comes back. The test's own thread must keep running Qt's events, so a call that blocks, such as
// an alert's Go, is made from another thread. Windows and loopers are created with new and ended
// by Quit under their lock, never by delete.
class RecordingWindow : public BWindow {
public:
    RecordingWindow() : BWindow(BRect(50, 50, 409, 249), "Qt test", B_TITLED_WINDOW, 0) { }
    void MessageReceived(BMessage* message) override
    {
        if (message->what == 'clck')
            ++clicks;
        else
            BWindow::MessageReceived(message);
    }
    std::atomic<int> clicks { 0 };
};

// Holds at most one window per test and closes it afterwards. A test whose window has already gone
// must set the pointer to null, or TearDown would lock a deleted object.
class QtWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { use_qt_window_system(); }

    void TearDown() override
    {
        if (window != nullptr) {
            ASSERT_TRUE(window->Lock());
            window->Quit();
            // Let the close task run and the widgets go.
            QTest::qWait(50);
        }
    }

    // Finds a child widget by the name its view was given. It returns null both before the
    // top-level widget exists and when no child matches, so it can be polled.
    template <typename W>
    W* FindWidget(const char* name)
    {
        QWidget* top = qt_window_system()->TopLevelOf(window);
        return top != nullptr ? top->findChild<W*>(QString::fromUtf8(name)) : nullptr;
    }

    RecordingWindow* window = nullptr;
};

// Checks both directions: changes made under the lock by another thread reach the widgets, and a
// click on a widget comes back as the control's message.
TEST_F(QtWindow, AControlChangedFromAnotherThreadUnderTheLockIsFollowedByItsWidget)
{
    window = new RecordingWindow;
    auto* field = new BTextControl(BRect(10, 10, 300, 34), "source", "Source", "", nullptr);
    auto* button = new BControl(BRect(10, 50, 110, 80), "forward", "Forward", new BMessage('clck'),
        B_FOLLOW_NONE, B_WILL_DRAW | B_NAVIGABLE);
    window->AddChild(field);
    window->AddChild(button);
    // The click is counted by the window's MessageReceived, so the control's message has to be
    // sent there.
    button->SetTarget(window);
    field->TextView()->MakeEditable(false);
    window->Show();

    // The view's name finds its widget, and the editable line is a QLineEdit inside that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return FindWidget<QWidget>("source") != nullptr; }, 5000));
    QLineEdit* edit = FindWidget<QWidget>("source")->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(edit->accessibleName(), QString("Source"));

    std::thread other([&] {
        ASSERT_TRUE(window->Lock());
        field->SetText("/home/me/Favorites");
        button->SetEnabled(false);
        // Getters answer from the platform object at once.
        EXPECT_STREQ(field->Text(), "/home/me/Favorites");
        window->Unlock();
    });
    other.join();
    auto* push = FindWidget<QPushButton>("forward");
    ASSERT_NE(push, nullptr);
    // Both changes were made on the other thread, and the widgets take them over only while this
    // wait runs Qt's events.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return edit->text() == "/home/me/Favorites" && !push->isEnabled(); }, 5000))
        << "widget shows \"" << edit->text().toStdString() << "\"";

    // A real click on the enabled button reaches the window's handler.
    ASSERT_TRUE(window->Lock());
    button->SetEnabled(true);
    window->Unlock();
    // A disabled button ignores clicks, so the click must wait until the widget has caught up with
    // the kit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return push->isEnabled(); }, 5000));
    QTest::mouseClick(push, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->clicks == 1; }, 5000));
}

TEST_F(QtWindow, TheCloseBoxAsksQuitRequestedAndAnAgreeingWindowGoes)
{
    window = new RecordingWindow;
    window->Show();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return qt_window_system()->TopLevelOf(window) != nullptr; }, 5000));
    // A QPointer turns null when its widget is destroyed, so it can still be asked after the
    // window has gone.
    QPointer<QWidget> top = qt_window_system()->TopLevelOf(window);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QWidget* w = top.data();
            return w != nullptr && w->isVisible();
        },
        5000));
    // Made while the window is alive. Afterwards the messenger can report that the target has
    // gone, whereas the window pointer may no longer be used.
    BMessenger messenger(window);
    top->close();
    // Two things must end, the looper behind the messenger and the Qt widget, and they need not go
    // at the same moment.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !messenger.IsValid() && top.isNull(); }, 5000));
    window = nullptr;  // gone
}

// The visible top-level widget of type W, if there is one.
template <typename W>
W* visible_top_level()
{
    // Hidden widgets are passed over, so a dialog that was closed but not destroyed is not taken
    // for a newly shown one.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<W*>(widget); found != nullptr && found->isVisible())
            return found;
    }
    return nullptr;
}

// The alert runs on a thread of its own because Go blocks, while this thread runs Qt and plays the
// user.
TEST(QtAlert, BlocksItsCallerAndShowsTitleTextIconAndButtonsInOrderWithTheLastAsDefault)
{
    use_qt_window_system();
    // Button indices start at 0, so -1 means that Go has not returned yet.
    std::atomic<int32> answer { -1 };
    std::thread caller([&] {
        answer = (new BAlert("ERROR", "Directory not found !", "Quit", "Oops!", nullptr,
                      B_WIDTH_AS_USUAL, B_EVEN_SPACING, B_STOP_ALERT))
                     ->Go();
    });
    QMessageBox* box = nullptr;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (box = visible_top_level<QMessageBox>()) != nullptr; }, 5000));
    EXPECT_EQ(box->windowTitle(), QString("ERROR"));
    EXPECT_EQ(box->text(), QString("Directory not found !"));
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
    QList<QAbstractButton*> buttons = box->buttons();
    ASSERT_EQ(buttons.size(), 2);
    // The buttons are told apart by their text, since the order of the list need not be the order
    // on the screen. The positions are compared separately below.
    QAbstractButton* quit = buttons[0]->text() == "Quit" ? buttons[0] : buttons[1];
    QAbstractButton* oops = quit == buttons[0] ? buttons[1] : buttons[0];
    EXPECT_EQ(oops->text(), QString("Oops!"));
    EXPECT_LT(quit->mapToGlobal(QPoint(0, 0)).x(), oops->mapToGlobal(QPoint(0, 0)).x())
        << "the first button is not on the left";
    EXPECT_EQ(box->defaultButton(), oops);
    // Gives a Go that does not block time to return and store its answer before the check.
    QTest::qWait(50);
    EXPECT_EQ(answer, -1) << "Go returned before an answer";
    QTest::mouseClick(oops, Qt::LeftButton);
    // The join can finish only once the click has released Go, so it must come after it.
    caller.join();
    // "Oops!" is the second button, so its index is 1.
    EXPECT_EQ(answer, 1);
}

// Keeps the messages a file panel sends.
class PanelInbox : public BLooper {
public:
    PanelInbox() : BLooper("panel inbox") { }
    void MessageReceived(BMessage* message) override
    {
        // Messages arrive on the looper's thread while a test reads them from its own, so both
        // sides take fMutex.
        std::lock_guard lock(fMutex);
        // Stores a copy, because the looper disposes of the message once it has been handled.
        fMessages.push_back(*message);
    }
    // Returns a copy made under the lock, so a caller can count and index it while further
    // messages arrive.
    std::vector<BMessage> Messages()
    {
        std::lock_guard lock(fMutex);
        return fMessages;
    }

private:
    std::mutex fMutex;
    std::vector<BMessage> fMessages;
};

// Uses one panel twice, first choosing a folder and then cancelling. The inbox keeps both
// messages, so the expected count goes from 1 to 2.
TEST(QtFilePanel, OpensAFolderDialogWithoutBlockingAndSendsTheChoiceThenACancel)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "Qt's file dialog reads folders in threads of its own, synchronised by Qt's "
                    "futex-based locks that ThreadSanitizer cannot see; the headless file panel "
                    "test covers our side under it";
#endif
    use_qt_window_system();
    const QString scratch = QString::fromStdString(gftest::test_scratch_root());
    QDir().mkpath(scratch + "/panel/inner");
    QString start = QDir(scratch + "/panel").absolutePath();
    // Not deleted here: a looper that runs ends and deletes itself through Quit, called with its
    // lock held.
    auto* inbox = new PanelInbox;
    inbox->Run();
    BMessenger target(inbox);
    // Serves as the model for the answer: the choice arrives with this code and the folder added
    // under "refs".
    BMessage message('FBds');
    BFilePanel panel(B_OPEN_PANEL, &target, nullptr, B_DIRECTORY_NODE, false, &message);
    panel.SetPanelDirectory(start.toUtf8().constData());
    panel.Show();  // returns at once

    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (dialog = visible_top_level<QFileDialog>()) != nullptr; }, 5000));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    EXPECT_EQ(dialog->directory().absolutePath().toStdString(), start.toStdString());
    EXPECT_FALSE(dialog->isModal());
    dialog->setDirectory(start + "/inner");   // the user goes into "inner" and chooses it
    // QFileDialog declares accept as protected while QDialog has it public. The call is virtual,
    // so the file dialog's own version still runs.
    static_cast<QDialog*>(dialog)->accept();  // as the dialog's Open button does
    ASSERT_TRUE(QTest::qWaitFor([&] { return inbox->Messages().size() == 1; }, 5000));
    BMessage chosen = inbox->Messages()[0];
    EXPECT_EQ(chosen.what, uint32('FBds'));
    entry_ref ref;
    ASSERT_EQ(chosen.FindRef("refs", &ref), B_OK);
    // Nothing was typed or selected, so the choice is the folder the dialog stands in.
    EXPECT_EQ(std::string(ref.path()), (start + "/inner").toStdString());
    EXPECT_FALSE(panel.IsShowing());

    panel.Show();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (dialog = visible_top_level<QFileDialog>()) != nullptr; }, 5000));
    dialog->reject();
    ASSERT_TRUE(QTest::qWaitFor([&] { return inbox->Messages().size() == 2; }, 5000));
    // A cancel arrives under its own code and not under that of the message given to the panel.
    EXPECT_EQ(inbox->Messages()[1].what, uint32(B_CANCEL));
    inbox->Lock();
    inbox->Quit();
}

// A panel's dialog, shown and found on the screen.
QFileDialog* shown_dialog()
{
    // Returns null when no dialog is visible within five seconds, so callers check the result
    // before using it.
    QFileDialog* dialog = nullptr;
    return QTest::qWaitFor(
               [&] { return (dialog = visible_top_level<QFileDialog>()) != nullptr; }, 5000)
        ? dialog
        : nullptr;
}

// Runs the same steps for four names that differ in where the extension starts, or in having none.
TEST(QtFilePanel, ASavePanelOffersItsKindsOfFileBesideAllFilesAndSelectsTheBaseName)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "Qt's file dialog reads folders in threads ThreadSanitizer cannot follow";
#endif
    use_qt_window_system();
    const QString scratch = QString::fromStdString(gftest::test_scratch_root()) + "/save-panel";
    QDir().mkpath(scratch);
    // Only the last extension is left out of the selection: "archive.tar.gz" selects
    // "archive.tar". A dot at the very start does not begin an extension, so ".hidden" is selected
    // whole, as is "plain".
    const struct {
        const char* offered;
        const char* selected;
    } names[] = { { "bookmarks.html", "bookmarks" }, { "archive.tar.gz", "archive.tar" },
        { ".hidden", ".hidden" }, { "plain", "plain" } };
    for (const auto& name : names) {
        // A new inbox for each name means the cancel at the end is always its first and only
        // message.
        auto* inbox = new PanelInbox;
        inbox->Run();
        BMessenger target(inbox);
        BFilePanel panel(B_SAVE_PANEL, &target, nullptr, B_FILE_NODE, false);
        panel.SetPanelDirectory(scratch.toUtf8().constData());
        panel.SetSaveText(name.offered);
        panel.SetFilters({ "Bookmark files (*.html *.htm)" });
        panel.Show();
        QFileDialog* dialog = shown_dialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->nameFilters(),
            QStringList({ "Bookmark files (*.html *.htm)", "All files (*)" }));
        EXPECT_EQ(dialog->selectedNameFilter(), QString("Bookmark files (*.html *.htm)"));
        auto* field = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(field, nullptr);
        // A line edit takes focus only in an active window, so the dialog is activated first.
        dialog->activateWindow();
        field->setFocus(Qt::ActiveWindowFocusReason);
        QTest::qWait(20);
        EXPECT_EQ(field->text(), QString(name.offered));
        EXPECT_EQ(field->selectedText(), QString(name.selected)) << name.offered;
        // Focus that comes back (Tab round the dialog) selects the same.
        field->clearFocus();
        field->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(field->selectedText(), QString(name.selected)) << name.offered;
        // Typing replaces the name and keeps the extension.
        QTest::keyClicks(field, "mine");
        // The expected name is "mine" plus what was not selected. For "archive.tar.gz" the
        // selection is 11 characters long, which leaves ".gz" and gives "mine.gz"; for "plain"
        // nothing is left.
        EXPECT_EQ(field->text(),
            QString("mine") + QString(name.offered).mid(QString(name.selected).size()));
        dialog->reject();
        // Waits for the cancel before ending the inbox, so the panel does not send to a looper
        // that has gone.
        ASSERT_TRUE(QTest::qWaitFor([&] { return inbox->Messages().size() == 1; }, 5000));
        inbox->Lock();
        inbox->Quit();
    }
}

// Types a missing folder twice, refusing to create it the first time and agreeing the second, then
// shows the panel again without permission to make folders.
TEST(QtFilePanel, AFolderPanelMakesATypedFolderThatDoesNotExistOnceTheUserAgrees)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "Qt's file dialog reads folders in threads ThreadSanitizer cannot follow";
#endif
    use_qt_window_system();
    const QString scratch = QString::fromStdString(gftest::test_scratch_root()) + "/folder-panel";
    // A folder left by an earlier run would already exist, and the panel would have no reason to
    // ask.
    QDir(scratch).removeRecursively();
    QDir().mkpath(scratch);
    // Neither "Converted" nor "Bookmarks" exists, so agreeing has to create two levels.
    const QString wanted = scratch + "/Converted/Bookmarks";
    auto* inbox = new PanelInbox;
    inbox->Run();
    BMessenger target(inbox);
    BMessage message('FBds');
    BFilePanel panel(B_OPEN_PANEL, &target, nullptr, B_DIRECTORY_NODE, false, &message);
    panel.SetPanelDirectory(scratch.toUtf8().constData());
    panel.Show();
    QFileDialog* dialog = shown_dialog();
    ASSERT_NE(dialog, nullptr);
    auto* newFolder = dialog->findChild<QToolButton*>("newFolderButton");
    ASSERT_NE(newFolder, nullptr);
    EXPECT_TRUE(newFolder->isVisible() && newFolder->isEnabled());

    auto* field = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(field, nullptr);
    // Types the folder, accepts and answers the question that follows. The accept call must return
    // while the question is still open, because the box is looked for and clicked after it.
    auto askAndAnswer = [&](bool make) {
        field->setText(wanted);
        static_cast<QDialog*>(dialog)->accept();  // as the dialog's Choose button does
        QMessageBox* box = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (box = visible_top_level<QMessageBox>()) != nullptr; }, 5000));
        EXPECT_TRUE(box->text().contains(wanted)) << box->text().toStdString();
        // With make true the button in the accept role is clicked; with make false, one in any
        // other role.
        for (QAbstractButton* button : box->buttons())
            if ((box->buttonRole(button) == QMessageBox::AcceptRole) == make)
                QTest::mouseClick(button, Qt::LeftButton);
    };
    // Asked first: no folder is made on a "Cancel", and the panel stays.
    askAndAnswer(false);
    // Leaves time for a folder or message that should not come, since its absence cannot be waited
    // for.
    QTest::qWait(50);
    EXPECT_FALSE(QFileInfo::exists(wanted));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(inbox->Messages().empty());
    // Agreed: made, with the folder above it, and chosen.
    askAndAnswer(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return inbox->Messages().size() == 1; }, 5000));
    EXPECT_TRUE(QFileInfo(wanted).isDir());
    entry_ref ref;
    ASSERT_EQ(inbox->Messages()[0].FindRef("refs", &ref), B_OK);
    EXPECT_EQ(std::string(ref.path()), wanted.toStdString());

    // A panel that may not make folders offers no button for it.
    panel.SetMakesFolders(false);
    panel.Show();
    ASSERT_NE(dialog = shown_dialog(), nullptr);
    // Looked up afresh, as the dialog shown now need not be the earlier one.
    newFolder = dialog->findChild<QToolButton*>("newFolderButton");
    ASSERT_NE(newFolder, nullptr);
    // The button is still found in the dialog, but disabled.
    EXPECT_FALSE(newFolder->isEnabled());
    dialog->reject();
    ASSERT_TRUE(QTest::qWaitFor([&] { return inbox->Messages().size() == 2; }, 5000));
    inbox->Lock();
    inbox->Quit();
}

}  // namespace
