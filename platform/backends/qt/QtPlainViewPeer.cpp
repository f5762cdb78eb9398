/*
 * Paints a view from a copied list of filled rectangles and turns Qt mouse, key and focus events
 * into calls on that view. Sync lets the widget copy the view colour and draw items; paintEvent
 * runs later and works from that copy without touching the view. Input goes the other way: the
 * widget asks its peer for the view through WithView and hands the event to the view's window.
 * Small helpers translate Qt's buttons, modifiers and keys into the kit's values.
 */
#include "QtPlainViewPeer.h"

#include <Window.h>

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace {

QColor to_qcolor(rgb_color c)
{
    return QColor(c.red, c.green, c.blue, c.alpha);
}

// A pattern as a brush: 1 bits in the high colour, 0 bits in the low colour.
QBrush pattern_brush(const DrawItem& item)
{
    // The two solid patterns need no tile: a plain colour brush gives the same pixels.
    if (item.fill == B_SOLID_HIGH)
        return QBrush(to_qcolor(item.high));
    if (item.fill == B_SOLID_LOW)
        return QBrush(to_qcolor(item.low));
    // ARGB32 keeps the alpha of both colours, so a transparent low colour lets what lies beneath
    // show between the bits.
    QImage tile(8, 8, QImage::Format_ARGB32);
    // Each data byte is one row and its top bit the leftmost pixel: a byte of 0xF0 puts the high
    // colour in columns 0 to 3 and the low colour in 4 to 7.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            tile.setPixelColor(
                x, y, to_qcolor((item.fill.data[y] & (0x80 >> x)) ? item.high : item.low));
    return QBrush(tile);
}

int32 buttons_of(Qt::MouseButtons buttons)
{
    int32 result = 0;
    if (buttons & Qt::LeftButton)
        result |= B_PRIMARY_MOUSE_BUTTON;
    if (buttons & Qt::RightButton)
        result |= B_SECONDARY_MOUSE_BUTTON;
    if (buttons & Qt::MiddleButton)
        result |= B_TERTIARY_MOUSE_BUTTON;
    return result;
}

uint32 modifiers_of(Qt::KeyboardModifiers modifiers)
{
    uint32 result = 0;
    if (modifiers & Qt::ShiftModifier)
        result |= B_SHIFT_KEY;
    // Ctrl sets both bits, so code that tests for either key sees it.
    if (modifiers & Qt::ControlModifier)
        result |= B_CONTROL_KEY | B_COMMAND_KEY;
    if (modifiers & Qt::AltModifier)
        result |= B_OPTION_KEY;
    return result;
}

// The bytes KeyDown gets for a key, or "" for keys it does not see.
QByteArray key_bytes(const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        return QByteArray(1, char(B_LEFT_ARROW));
    case Qt::Key_Right:
        return QByteArray(1, char(B_RIGHT_ARROW));
    case Qt::Key_Up:
        return QByteArray(1, char(B_UP_ARROW));
    case Qt::Key_Down:
        return QByteArray(1, char(B_DOWN_ARROW));
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QByteArray(1, char(B_ENTER));
    case Qt::Key_Backspace:
        return QByteArray(1, char(B_BACKSPACE));
    case Qt::Key_Delete:
        return QByteArray(1, char(B_DELETE));
    case Qt::Key_Escape:
        return QByteArray(1, char(B_ESCAPE));
    case Qt::Key_Space:
        return QByteArray(1, char(B_SPACE));
    // Other keys give their text as UTF-8, which may be several bytes for one key and is empty for
    // a modifier pressed alone.
    default:
        return event->text().toUtf8();
    }
}

}  // namespace

QtPlainViewWidget::QtPlainViewWidget(QtViewPeer* peer, QWidget* parent)
    : QWidget(parent), fPeer(peer)
{
}

void QtPlainViewWidget::TakeState(const BView* view)
{
    fViewColor = view->ViewColor();
    fItems = view->DisplayList();
    // Without B_NAVIGABLE a view is left out of the Tab order but still takes the focus, and so
    // keys, when clicked.
    setFocusPolicy((view->Flags() & B_NAVIGABLE) ? Qt::StrongFocus : Qt::ClickFocus);
}

void QtPlainViewWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (fViewColor.alpha != 0)
        painter.fillRect(rect(), to_qcolor(fViewColor));
    // Patterns are anchored at the widget's corner, not at each rectangle, so rectangles that
    // touch continue one another's pattern.
    painter.setBrushOrigin(0, 0);
    // List order is paint order: a later item covers an earlier one.
    for (const DrawItem& item : fItems) {
        // Inclusive coordinates: the rectangle covers right - left + 1 pixels.
        QRectF area(item.rect.left, item.rect.top, item.rect.Width() + 1, item.rect.Height() + 1);
        painter.fillRect(area, pattern_brush(item));
    }
}

void QtPlainViewWidget::DeliverPress(QMouseEvent* event, int32 clicks)
{
    BPoint where(event->position().x(), event->position().y());
    // buttons() holds the state after the press, so a right press while the left button is down
    // reports both.
    int32 buttons = buttons_of(event->buttons());
    uint32 modifiers = modifiers_of(event->modifiers());
    fPeer->WithView([&](BView* view) {
        view->Window()->DeliverMouseDown(view, where, buttons, clicks, modifiers);
    });
}

void QtPlainViewWidget::mousePressEvent(QMouseEvent* event)
{
    DeliverPress(event, 1);
}
void QtPlainViewWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends this event in place of the second press, so a double click arrives as a press with
    // 1 click and then one with 2.
    DeliverPress(event, 2);
}

void QtPlainViewWidget::mouseReleaseEvent(QMouseEvent* event)
{
    BPoint where(event->position().x(), event->position().y());
    fPeer->WithView([&](BView* view) { view->Window()->DeliverMouseUp(view, where); });
}

void QtPlainViewWidget::keyPressEvent(QKeyEvent* event)
{
    QByteArray bytes = key_bytes(event);
    // Tab has text of its own, a tab character, so testing for empty bytes alone would deliver it
    // as a key.
    if (bytes.isEmpty() || event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        QWidget::keyPressEvent(event);  // Qt moves the focus
        return;
    }
    fPeer->WithView([&](BView* view) { view->Window()->DeliverKeyDown(view, bytes.constData()); });
}

void QtPlainViewWidget::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    fPeer->WithView([](BView* view) { view->MakeFocus(true); });
}

QtPlainViewPeer::QtPlainViewPeer(BView* view, QWidget* parent)
    : QtViewPeer(view), fWidget(new QtPlainViewWidget(this, parent))
{
    fWidget->setObjectName(QString::fromUtf8(view->Name()));
}

QtPlainViewPeer::~QtPlainViewPeer()
{
    // The parent widget may have deleted this one already; the QPointer is null then and the
    // delete does nothing.
    delete fWidget.data();
}

QWidget* QtPlainViewPeer::Widget() const
{
    return fWidget;
}

void QtPlainViewPeer::Sync(BView* view)
{
    fWidget->TakeState(view);
    // The root view fills the window: it is read as the window.
    const bool root = view->Parent() == nullptr && view->Window() != nullptr;
    set_accessible_name(fWidget, root ? view->Window()->Title() : view->Name());
    BRect update = view->PendingUpdate();
    if (update.IsValid())
        fWidget->update(
            QRect(update.left, update.top, update.IntegerWidth() + 1, update.IntegerHeight() + 1));
    fWidget->update();
}
