#pragma once
// Waits, on the Qt GUI thread, until a widget has been painted.

#include <QObject>

class QWidget;

class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* widget);
    // Handles events until the next paint of the widget has finished; false when
    // none came within `timeoutMs`.
    bool WaitForPaint(int timeoutMs = 10000);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* fWidget;
    bool fPainted = false;
};
