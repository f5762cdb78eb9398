#pragma once
// The peer of a plain view, and of any view whose kind has no peer of its own:
// it paints the view colour, then what the view drew since its last
// Invalidate, and hands mouse and key input to the view.

#include <vector>

#include <View.h>

#include <QPointer>
#include <QWidget>

#include "QtPeer.h"

class QtPlainViewWidget;

class QtPlainViewPeer : public QtViewPeer {
public:
    QtPlainViewPeer(BView* view, QWidget* parent);
    ~QtPlainViewPeer() override;

    QWidget* Widget() const override;
    void Sync(BView* view) override;

private:
    QPointer<QtPlainViewWidget> fWidget;
};

// The widget, for peers of other kinds that paint the same way.
class QtPlainViewWidget : public QWidget {
public:
    QtPlainViewWidget(QtViewPeer* peer, QWidget* parent);

    // Takes a copy of what to paint (window locked).
    void TakeState(const BView* view);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void DeliverPress(QMouseEvent* event, int32 clicks);

    QtViewPeer* fPeer;
    rgb_color fViewColor {};
    std::vector<DrawItem> fItems;
};
