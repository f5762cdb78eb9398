/*
 * Keeps a top-level Qt window on the screen and reports what the user does with it. Moves, resizes
 * and close requests go to the BWindow, which is looked up and locked by its token each time and
 * skipped when the lookup gives null. Fitting is done twice: FitOnScreen first works with an
 * estimated frame, and after FitOnceMapped the first paint starts a second pass with the real one.
 */
#include "QtTopWindow.h"

#include <Window.h>
#include <WindowLock.h>

#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace {
// The window manager's frame of the last window seen framed; none before.
QMargins sLastFrame;
}  // namespace

QtTopWindow::QtTopWindow(int32 windowToken) : QWidget(nullptr), fWindowToken(windowToken) { }

QMargins QtTopWindow::FrameMargins() const
{
    const QRect inside = geometry();
    const QRect frame = frameGeometry();
    // Frame width on each side: an inside whose right edge is 899 in a frame ending at 903 gives
    // 4.
    const QMargins margins(inside.left() - frame.left(), inside.top() - frame.top(),
        frame.right() - inside.right(), frame.bottom() - inside.bottom());
    if (isVisible() && margins != QMargins())
        return margins;
    return sLastFrame;
}

QRect QtTopWindow::FitOnScreen(const QRect& wanted, bool resizable) const
{
    const QScreen* screen = QGuiApplication::screenAt(wanted.center());
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return wanted;
    const QRect area = screen->availableGeometry();
    const QMargins frame = FrameMargins();
    const QRect room = area.marginsRemoved(frame);
    QRect fitted = wanted;
    if (resizable) {
        // The minimum wins over the room: wanted 1200, room 1000 and minimum 1100 give 1100.
        fitted.setWidth(std::max(minimumWidth(), std::min(wanted.width(), room.width())));
        fitted.setHeight(std::max(minimumHeight(), std::min(wanted.height(), room.height())));
    }
    // Moved in from the right and bottom first, so that a window larger than
    // the room keeps its title bar and left edge on screen.
    fitted.moveLeft(
        std::max(room.left(), std::min(fitted.left(), room.right() + 1 - fitted.width())));
    // In a room from 0 to 767, a window 300 high wanted at 600 moves to 468. One 900 high would go
    // to -132, and the outer max puts it at 0.
    fitted.moveTop(
        std::max(room.top(), std::min(fitted.top(), room.bottom() + 1 - fitted.height())));
    return fitted;
}

void QtTopWindow::FitOnceMapped(bool resizable)
{
    fFitPending = true;
    fFitResizable = resizable;
}

void QtTopWindow::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!fFitPending)
        return;
    // Painted means mapped, and so framed by now where a window manager frames.
    fFitPending = false;
    // Run from the event loop, so the geometry does not change in the middle of painting. As
    // applying is false by then, a change made here reaches the BWindow.
    QTimer::singleShot(0, this, [this] {
        const QMargins frame = FrameMargins();
        if (frame != QMargins())
            sLastFrame = frame;
        const QRect fitted = FitOnScreen(geometry(), fFitResizable);
        if (fitted != geometry())
            setGeometry(fitted);
    });
}

void QtTopWindow::closeEvent(QCloseEvent* event)
{
    // The BWindow decides (QuitRequested); if it agrees, it closes us.
    event->ignore();
    if (BLooper* looper = gf::roster_lock(fWindowToken)) {
        static_cast<BWindow*>(looper)->DeliverCloseRequest();
        looper->Unlock();
    }
}

void QtTopWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ReportFrame();
}

void QtTopWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    ReportFrame();
}

void QtTopWindow::ReportFrame()
{
    // Without this, geometry set from the BWindow would come back to it as a user's change.
    if (applying)
        return;
    QRect area = geometry();
    BRect frame(
        area.left(), area.top(), area.left() + area.width() - 1, area.top() + area.height() - 1);
    // The looper comes back locked, so each successful lookup must be matched by an Unlock.
    if (BLooper* looper = gf::roster_lock(fWindowToken)) {
        static_cast<BWindow*>(looper)->DeliverFrame(frame);
        looper->Unlock();
    }
}

QAccessibleInterface* top_window_accessible(const QString&, QObject* object)
{
    if (auto* top = dynamic_cast<QtTopWindow*>(object))
        return new QAccessibleWidget(top, QAccessible::Window);
    // Null lets Qt try its other factories for the object.
    return nullptr;
}
