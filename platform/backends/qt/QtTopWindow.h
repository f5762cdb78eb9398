#pragma once
// The top-level Qt window of a BWindow. The user's moves, resizes and the
// close box go back to the BWindow; geometry set from the BWindow's state is
// not reported back.

#include <SupportDefs.h>

#include <QWidget>

class QAccessibleInterface;
class QObject;
class QString;

class QtTopWindow : public QWidget {
public:
    explicit QtTopWindow(int32 windowToken);

    // While true, geometry changes come from the BWindow itself.
    bool applying = false;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void ReportFrame();

    int32 fWindowToken;
};

// What assistive technology sees of a top-level window: a frame named by its
// title, not a bare filler. Installed as a QAccessible factory.
QAccessibleInterface* top_window_accessible(const QString& className, QObject* object);
