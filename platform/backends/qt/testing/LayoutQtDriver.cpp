/*
 * Operates the widgets that stand for views and windows, and copies their state into plain structs
 * that a caller can compare without touching Qt. A view leads to its widget through the id stored
 * in a widget property, and a focused or accessible widget leads back to a view by climbing to the
 * nearest such id. Windows are resolved by the Qt window system instead. Input goes through QTest,
 * and reading functions take a snapshot at the moment of the call. When the lookup fails, the
 * result is a default struct, an empty list, false or (-1, -1).
 */
#include "LayoutQtDriver.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaEnum>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include <Font.h>
#include <View.h>

#include "QtWindowSystem.h"

namespace {

// Matches by id rather than by address. The view is dereferenced, so it must not be null; a null
// result means that no widget carries its id.
QWidget* widget_of(const BView* view)
{
    for (QWidget* widget : QApplication::allWidgets()) {
        const QVariant tag = widget->property("gleanfold.viewId");
        if (tag.isValid() && tag.toULongLong() == view->Id())
            return widget;
    }
    return nullptr;
}

// The view a widget shows or lies in: the nearest tagged widget up its parents.
uint64 view_id_around(const QWidget* widget)
{
    // Inner widgets often have no tag of their own. A radio button, for instance, is untagged, so
    // the climb ends at the box of its group and yields the group's id.
    for (; widget != nullptr; widget = widget->parentWidget()) {
        const QVariant tag = widget->property("gleanfold.viewId");
        if (tag.isValid())
            return tag.toULongLong();
    }
    // Zero stands for no tagged widget on the way up.
    return 0;
}

// The backend may be null, so callers need only test the one pointer returned here.
QWidget* top_of(const BWindow* window)
{
    QtWindowSystem* backend = qt_window_system();
    return backend != nullptr ? backend->TopLevelOf(window) : nullptr;
}

// Walks the accessibility tree depth first and appends a parent before its children. Together with
// the depth, that order is enough to rebuild the tree from the flat list.
void collect_accessible(QAccessibleInterface* parent, int depth, std::vector<AccessibleObject>& out)
{
    for (int i = 0; i < parent->childCount(); ++i) {
        QAccessibleInterface* child = parent->child(i);
        // Skipping an invisible object also skips everything below it.
        if (child == nullptr || !child->isValid() || child->state().invisible)
            continue;
        AccessibleObject object;
        QObject* owner = child->object();
        // Some accessible objects have no QObject, or one that is not a widget; these get id 0.
        object.viewId = owner != nullptr && owner->isWidgetType()
            ? view_id_around(static_cast<QWidget*>(owner))
            : 0;
        object.role = QMetaEnum::fromType<QAccessible::Role>().valueToKey(child->role());
        object.name = child->text(QAccessible::Name).toStdString();
        object.description = child->text(QAccessible::Description).toStdString();
        object.focusable = child->state().focusable;
        object.depth = depth;
        if (QAccessibleTableInterface* table = child->tableInterface()) {
            for (int row = 0; row < table->rowCount(); ++row) {
                std::vector<std::string> names;
                for (int column = 0; column < table->columnCount(); ++column) {
                    QAccessibleInterface* cell = table->cellAt(row, column);
                    // A missing cell still adds an empty name, so that positions in the row keep
                    // matching the column numbers.
                    names.push_back(cell != nullptr ? cell->text(QAccessible::Name).toStdString()
                                                    : std::string());
                }
                object.cells.push_back(std::move(names));
            }
        }
        // The children of a table are its cells, whose names were gathered above. Descending as
        // well would list them a second time as separate objects.
        const bool itemView = child->tableInterface() != nullptr;
        out.push_back(std::move(object));
        if (!itemView)
            collect_accessible(child, depth + 1, out);
    }
}

BRect in_window(const QWidget* widget, QRect area)
{
    const QPoint topLeft = widget->mapTo(widget->window(), area.topLeft());
    // BRect's right and bottom are inclusive, hence the 1 taken off: an area 100 wide starting at
    // 10 ends at 109.
    return BRect(
        topLeft.x(), topLeft.y(), topLeft.x() + area.width() - 1, topLeft.y() + area.height() - 1);
}

}  // namespace

// Sets the size on both sides, in Qt's application font and in the kit's system font, so that they
// agree. The font's family and style stay as they were. Qt requires a point size above zero.
void qt_use_desktop_font_size(float points)
{
    QFont font = QApplication::font();
    font.setPointSizeF(points);
    QApplication::setFont(font);
    set_system_font_size(points);
}

RenderedView qt_rendered_view(const BView* view)
{
    RenderedView rendered;
    QWidget* widget = widget_of(view);
    if (widget == nullptr)
        return rendered;
    rendered.found = true;
    // This is relative to the parent widget, whereas titleArea and fieldArea below are relative to
    // the window; the two kinds must not be compared directly.
    const QRect area = widget->geometry();
    rendered.geometry = BRect(area.left(), area.top(), area.right(), area.bottom());
    rendered.visible = widget->isVisible();
    // A plain widget without a layout has no minimum hint and reports -1 for both sides.
    const QSize needed = widget->minimumSizeHint();
    rendered.minWidth = needed.width();
    rendered.minHeight = needed.height();
    rendered.kind = widget->metaObject()->className();
    rendered.accessibleName = widget->accessibleName().toStdString();
    rendered.toolTip = widget->toolTip().toStdString();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        rendered.hasIcon = !button->icon().isNull();
        rendered.text = button->text().toStdString();
    }
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        rendered.text = edit->text().toStdString();
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        rendered.text = label->text().toStdString();
        const QSize size = widget->size();
        // A wrapped label fits when its longest unbreakable piece fits the width and its lines fit
        // the height: two lines of 16 need 32, so a height of 20 fails. An unwrapped label must
        // fit its full size hint.
        rendered.textFits = label->wordWrap() ? label->minimumSizeHint().width() <= size.width()
                && label->heightForWidth(size.width()) <= size.height()
                                              : label->sizeHint().width() <= size.width()
                && label->sizeHint().height() <= size.height();
        const Qt::TextInteractionFlags flags = label->textInteractionFlags();
        rendered.textSelectable = flags.testFlag(Qt::TextSelectableByMouse);
        rendered.showsCaret
            = flags.testFlag(Qt::TextSelectableByKeyboard) || flags.testFlag(Qt::TextEditable);
    }
    if (auto* box = qobject_cast<QGroupBox*>(widget); box != nullptr && !box->title().isEmpty()) {
        // The group box's own method for filling this option is protected, so the fields that
        // place the title are set by hand.
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        option.lineWidth = 1;
        option.textAlignment = box->alignment();
        // The box must be passed along, because the title inset style reads the inset from the
        // widget's property. Without it the label would be reported at the style's usual place.
        const QRect label = box->style()->subControlRect(
            QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
        rendered.titleArea = in_window(box, label);
    }
    // The search covers all descendants, so a composite control is described by the line edit
    // inside it, and a bare line edit by itself. This comes last, so the field's text replaces
    // what was set above.
    if (QLineEdit* edit = widget->findChild<QLineEdit*>();
        edit != nullptr || qobject_cast<QLineEdit*>(widget)) {
        QLineEdit* field = edit != nullptr ? edit : qobject_cast<QLineEdit*>(widget);
        rendered.fieldArea = in_window(field, field->rect());
        rendered.text = field->text().toStdString();
        rendered.placeholder = field->placeholderText().toStdString();
        rendered.showsCaret = !field->isReadOnly();
    }
    return rendered;
}

BPoint qt_window_minimum(const BWindow* window)
{
    QtWindowSystem* backend = qt_window_system();
    QWidget* top = backend != nullptr ? backend->TopLevelOf(window) : nullptr;
    if (top == nullptr)
        return BPoint(-1, -1);
    // These are the minimums set explicitly on the window, 0 where none was set, and not the size
    // its contents hint at.
    return BPoint(top->minimumWidth(), top->minimumHeight());
}

bool qt_click_view(const BView* view)
{
    QWidget* widget = widget_of(view);
    if (widget == nullptr)
        return false;
    // The event goes straight to the view's own widget, even where a child lies under the centre.
    // True means that it was sent, not that it had an effect.
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
    return true;
}

bool qt_click_radio_button(const BView* radioGroup, int32 index)
{
    QWidget* widget = widget_of(radioGroup);
    if (widget == nullptr)
        return false;
    // Children are found in the order they were created, which for a radio group is the order of
    // its labels, so the index matches.
    const QList<QRadioButton*> buttons = widget->findChildren<QRadioButton*>();
    if (index < 0 || index >= buttons.size())
        return false;
    QRadioButton* button = buttons[index];
    // A radio button reacts only over its indicator and label, not over the empty space of a
    // stretched widget. The click therefore goes near the left edge, as the centre of a wide
    // button could miss.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(8, button->height() / 2));
    return true;
}

bool qt_save_window_picture(const BWindow* window, const char* path)
{
    QtWindowSystem* backend = qt_window_system();
    QWidget* top = backend != nullptr ? backend->TopLevelOf(window) : nullptr;
    // grab() renders the widget itself, so windows lying over it do not show in the picture. False
    // also covers a failed write.
    return top != nullptr && top->grab().save(QString::fromUtf8(path), "PNG");
}

bool qt_activate_window(const BWindow* window)
{
    QWidget* top = top_of(window);
    if (top == nullptr)
        return false;
    top->activateWindow();
    // Activation is only a request, which the desktop may refuse or delay, so this processes
    // events for up to two seconds and reports the outcome.
    return QTest::qWaitForWindowActive(top, 2000);
}

FocusedView qt_focused_view(const BWindow* window)
{
    FocusedView focused;
    QWidget* top = top_of(window);
    QWidget* widget = QApplication::focusWidget();
    // Focus belongs to the whole application. When it lies in another window, the default result
    // is returned rather than a view of the wrong window.
    if (top == nullptr || widget == nullptr || widget->window() != top)
        return focused;
    focused.viewId = view_id_around(widget);
    focused.kind = widget->metaObject()->className();
    focused.objectName = widget->objectName().toStdString();
    focused.accessibleName = widget->accessibleName().toStdString();
    focused.visible = widget->isVisible();
    focused.enabled = widget->isEnabled();
    return focused;
}

FocusedView qt_press_focus_key(const BWindow* window, FocusKey key)
{
    QWidget* top = top_of(window);
    if (top == nullptr)
        return {};
    // With nothing focused, the key goes to the window itself, so that Tab can bring focus in. The
    // result describes the focus after the key was handled.
    QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : top;
    switch (key) {
    case FocusKey::Tab:
        QTest::keyClick(target, Qt::Key_Tab);
        break;
    case FocusKey::ShiftTab:
        // Qt reports Shift+Tab as its own key, Backtab, with the Shift modifier still set.
        QTest::keyClick(target, Qt::Key_Backtab, Qt::ShiftModifier);
        break;
    case FocusKey::Up:
        QTest::keyClick(target, Qt::Key_Up);
        break;
    case FocusKey::Down:
        QTest::keyClick(target, Qt::Key_Down);
        break;
    case FocusKey::Left:
        QTest::keyClick(target, Qt::Key_Left);
        break;
    case FocusKey::Right:
        QTest::keyClick(target, Qt::Key_Right);
        break;
    case FocusKey::Space:
        QTest::keyClick(target, Qt::Key_Space);
        break;
    case FocusKey::Enter:
        QTest::keyClick(target, Qt::Key_Return);
        break;
    case FocusKey::SelectAll:
        // Standard sequences are used instead of fixed letters, so the platform's own shortcuts
        // apply.
        QTest::keySequence(target, QKeySequence::SelectAll);
        break;
    case FocusKey::Copy:
        QTest::keySequence(target, QKeySequence::Copy);
        break;
    }
    return qt_focused_view(window);
}

std::string qt_clipboard_text()
{
    return QGuiApplication::clipboard()->text().toStdString();
}

std::vector<AccessibleObject> qt_accessible_objects(const BWindow* window)
{
    std::vector<AccessibleObject> objects;
    QWidget* top = top_of(window);
    if (top == nullptr)
        return objects;
    // The window's own object is not in the list; its direct children have depth 1. The window
    // itself is described by qt_accessible_window.
    if (QAccessibleInterface* root = QAccessible::queryAccessibleInterface(top))
        collect_accessible(root, 1, objects);
    return objects;
}

AccessibleObject qt_accessible_window(const BWindow* window)
{
    AccessibleObject object;
    QWidget* top = top_of(window);
    QAccessibleInterface* root
        = top != nullptr ? QAccessible::queryAccessibleInterface(top) : nullptr;
    if (root == nullptr)
        return object;
    object.role = QMetaEnum::fromType<QAccessible::Role>().valueToKey(root->role());
    object.name = root->text(QAccessible::Name).toStdString();
    return object;
}
