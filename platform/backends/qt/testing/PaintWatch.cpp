/*
 * Filters the widget's events to notice a finished paint, while WaitForPaint runs the Qt event
 * loop until the filter sets the flag they share.
 */
#include "PaintWatch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>

PaintWatch::PaintWatch(QWidget* widget) : fWidget(widget)
{
    fWidget->installEventFilter(this);
}

bool PaintWatch::WaitForPaint(int timeoutMs)
{
    fPainted = false;
    QElapsedTimer timer;
    timer.start();
    while (!fPainted && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return fPainted;
}

bool PaintWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != fWidget || event->type() != QEvent::Paint)
        return false;
    // Let the widget paint first; the watch notes that it has.
    fWidget->removeEventFilter(this);
    // With the filter off, this nested delivery reaches the widget instead of coming back here.
    QCoreApplication::sendEvent(fWidget, event);
    fWidget->installEventFilter(this);
    fPainted = true;
    // Already delivered above, the paint must not go to the widget twice.
    return true;
}
