// The Qt window system under the offscreen platform: widgets follow changes
// made from other threads under the window lock, and input reaches the views.
#include <gtest/gtest.h>

#include <Control.h>
#include <Message.h>
#include <QtBackend.h>
#include <QtWindowSystem.h>
#include <TextControl.h>
#include <TextView.h>
#include <View.h>
#include <Window.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <thread>

namespace {

// Counts the 'clck' messages that reach the window's handler and hands the others on to BWindow,
// so that system messages keep their usual effect.
class RecordingWindow : public BWindow {
public:
    RecordingWindow()
        : BWindow(BRect(50, 50, 409, 249), "Qt test", B_TITLED_WINDOW, 0)
    {
    }
    void MessageReceived(BMessage* message) override
    {
        if (message->what == 'clck')
            ++clicks;
        else
            BWindow::MessageReceived(message);
    }
    // Atomic because the test body polls it without taking the window lock.
    std::atomic<int> clicks { 0 };
};

class QtWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { use_qt_window_system(); }

    // Quit is called with the lock held and takes the window away, so no Unlock follows. A test
    // that has already seen its window go sets the pointer to null, and nothing is left to do
    // here.
    void TearDown() override
    {
        if (window != nullptr) {
            ASSERT_TRUE(window->Lock());
            window->Quit();
            // Let the close task run and the widgets go.
            QTest::qWait(50);
        }
    }

    // Looks a widget up by its object name, which is the name given to the view. Returns null
    // while the window has no top-level widget or no such child yet, so callers poll it.
    template<typename W> W* FindWidget(const char* name)
    {
        QWidget* top = qt_backend()->TopLevelOf(window);
        return top != nullptr ? top->findChild<W*>(QString::fromUtf8(name)) : nullptr;
    }

    RecordingWindow* window = nullptr;
};

TEST_F(QtWindow, AControlChangedFromAnotherThreadUnderTheLockIsFollowedByItsWidget)
{
    window = new RecordingWindow;
    auto* field = new BTextControl(BRect(10, 10, 300, 34), "source", "Source", "", nullptr);
    auto* button = new BControl(BRect(10, 50, 110, 80), "forward", "Forward", new BMessage('clck'),
        B_FOLLOW_NONE, B_WILL_DRAW | B_NAVIGABLE);
    window->AddChild(field);
    window->AddChild(button);
    button->SetTarget(window);
    field->TextView()->MakeEditable(false);
    window->Show();

    ASSERT_TRUE(QTest::qWaitFor([&] { return FindWidget<QWidget>("source") != nullptr; }, 5000));
    // The widget named "source" only holds the text field; the line edit is looked up as a child
    // inside it.
    QLineEdit* edit = FindWidget<QWidget>("source")->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(edit->accessibleName(), QString("Source"));

    // The test thread stands in join meanwhile and processes no Qt events, so the lock, the two
    // changes and the getter have to finish without its help. The widgets can catch up only in the
    // wait further down.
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
    EXPECT_TRUE(QTest::qWaitFor([&] { return edit->text() == "/home/me/Favorites" && !push->isEnabled(); }, 5000))
        << "widget shows \"" << edit->text().toStdString() << "\"";

    // A real click on the enabled button reaches the window's handler.
    ASSERT_TRUE(window->Lock());
    button->SetEnabled(true);
    window->Unlock();
    // Qt delivers no clicks to a disabled widget, so the click has to wait until the button's
    // widget has followed SetEnabled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return push->isEnabled(); }, 5000));
    QTest::mouseClick(push, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->clicks == 1; }, 5000));
}

TEST_F(QtWindow, TheCloseBoxAsksQuitRequestedAndAnAgreeingWindowGoes)
{
    window = new RecordingWindow;
    window->Show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return qt_backend()->TopLevelOf(window) != nullptr; }, 5000));
    // A QPointer turns null when its widget is destroyed, which lets the wait below look at the
    // widget after the close without touching freed memory.
    QPointer<QWidget> top = qt_backend()->TopLevelOf(window);
    ASSERT_TRUE(QTest::qWaitFor([&] { QWidget* w = top.data(); return w != nullptr && w->isVisible(); }, 5000));
    // Made while the window still exists: afterwards its validity tells that the window has gone,
    // which the plain pointer could not.
    BMessenger messenger(window);
    top->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !messenger.IsValid() && top.isNull(); }, 5000));
    // Without this TearDown would lock and quit a window that no longer exists.
    window = nullptr; // gone
}

} // namespace
