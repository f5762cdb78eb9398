/*
 * Finds the Qt widget behind a view and reads its state or sends it mouse clicks. View lookups go
 * through widget_of, which matches the id a widget carries as a property; window lookups ask the
 * backend for the top-level widget. When nothing is found, the functions return a default value or
 * false.
 */
#include "LayoutQtDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include <View.h>

#include "QtBackend.h"

namespace {

QWidget* widget_of(const BView* view)
{
    for (QWidget* widget : QApplication::allWidgets()) {
        // A widget without the property gives an invalid QVariant, which would convert to 0 and
        // could match an id of 0.
        const QVariant tag = widget->property("gleanfold.viewId");
        if (tag.isValid() && tag.toULongLong() == view->Id())
            return widget;
    }
    return nullptr;
}

}  // namespace

RenderedView qt_rendered_view(const BView* view)
{
    RenderedView rendered;
    QWidget* widget = widget_of(view);
    if (widget == nullptr)
        return rendered;
    rendered.found = true;
    const QRect area = widget->geometry();
    // QRect's right and bottom are already the last pixel inside, as in BRect: left 10 and width
    // 26 give right 35.
    rendered.geometry = BRect(area.left(), area.top(), area.right(), area.bottom());
    rendered.visible = widget->isVisible();
    const QSize needed = widget->minimumSizeHint();
    rendered.minWidth = needed.width();
    rendered.minHeight = needed.height();
    rendered.kind = widget->metaObject()->className();
    rendered.accessibleName = widget->accessibleName().toStdString();
    rendered.toolTip = widget->toolTip().toStdString();
    // Only button widgets have an icon to ask for; for others hasIcon stays false.
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        rendered.hasIcon = !button->icon().isNull();
    return rendered;
}

BPoint qt_window_minimum(const BWindow* window)
{
    QtBackend* backend = qt_backend();
    QWidget* top = backend != nullptr ? backend->TopLevelOf(window) : nullptr;
    if (top == nullptr)
        return BPoint(-1, -1);
    return BPoint(top->minimumWidth(), top->minimumHeight());
}

bool qt_click_view(const BView* view)
{
    QWidget* widget = widget_of(view);
    if (widget == nullptr)
        return false;
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
    return true;
}

bool qt_click_radio_button(const BView* radioGroup, int32 index)
{
    QWidget* widget = widget_of(radioGroup);
    if (widget == nullptr)
        return false;
    const QList<QRadioButton*> buttons = widget->findChildren<QRadioButton*>();
    if (index < 0 || index >= buttons.size())
        return false;
    QRadioButton* button = buttons[index];
    // Clicks near the left edge, on the indicator, because a radio button stretched wider than its
    // text ignores clicks in the empty part, where its centre may lie.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(8, button->height() / 2));
    return true;
}

bool qt_save_window_picture(const BWindow* window, const char* path)
{
    QtBackend* backend = qt_backend();
    QWidget* top = backend != nullptr ? backend->TopLevelOf(window) : nullptr;
    return top != nullptr && top->grab().save(QString::fromUtf8(path), "PNG");
}
