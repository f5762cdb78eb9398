#include "QtTopWindow.h"

#include <Window.h>
#include <WindowLock.h>

#include <QAccessibleWidget>
#include <QCloseEvent>

QtTopWindow::QtTopWindow(int32 windowToken) : QWidget(nullptr), fWindowToken(windowToken) { }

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
    if (applying)
        return;
    QRect area = geometry();
    BRect frame(
        area.left(), area.top(), area.left() + area.width() - 1, area.top() + area.height() - 1);
    if (BLooper* looper = gf::roster_lock(fWindowToken)) {
        static_cast<BWindow*>(looper)->DeliverFrame(frame);
        looper->Unlock();
    }
}

QAccessibleInterface* top_window_accessible(const QString&, QObject* object)
{
    if (auto* top = dynamic_cast<QtTopWindow*>(object))
        return new QAccessibleWidget(top, QAccessible::Window);
    return nullptr;
}
