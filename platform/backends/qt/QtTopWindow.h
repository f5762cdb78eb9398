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

    // Where a window asked to show at `wanted` (its inside, as geometry() is)
    // goes so that it lies, frame and all, in the available area of the screen
    // it would be on: moved in, and if it is larger, made smaller (not below its
    // minimum size) when `resizable`. Before the window manager has framed the
    // window its frame is estimated from the last one seen.
    QRect FitOnScreen(const QRect& wanted, bool resizable) const;
    // Once mapped, the window is fitted again with its real frame (whatever
    // moves or shrinks is told to the BWindow as the user's change would be).
    void FitOnceMapped(bool resizable);
    // Tells the BWindow where the window is and how large, as after a user's change.
    void ReportFrame();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QMargins FrameMargins() const;

    int32 fWindowToken;
    bool fFitPending = false;
    bool fFitResizable = false;
};

// What assistive technology sees of a top-level window: a frame named by its
// title, not a bare filler. Installed as a QAccessible factory.
QAccessibleInterface* top_window_accessible(const QString& className, QObject* object);
