/*
 * Shows BubbleHelper's texts as Qt tooltips. Tagging stores a view's id as a dynamic property on
 * its widget and sets the tooltip at once; a later change of help posts a search for widgets with
 * that id to the GUI thread. The text is looked up when the tooltip is set, so a queued update
 * shows the help current at that time.
 */
#include "QtViewHelp.h"

#include <QApplication>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <BubbleHelper.h>
#include <View.h>

namespace {

constexpr const char* kViewIdProperty = "gleanfold.viewId";

void show_help(QWidget* widget, uint64 viewId)
{
    BubbleHelper* helper = BubbleHelper::Current();
    // Without a helper the text is empty, which removes an existing tooltip.
    const QString text
        = helper != nullptr ? QString::fromStdString(helper->HelpFor(viewId)) : QString();
    if (widget->toolTip() != text)
        widget->setToolTip(text);
}

// Runs SetHelp's news over to the GUI thread, whichever thread called it.
class QtHelpPresenter : public HelpPresenter {
public:
    void HelpChanged(uint64 viewId) override
    {
        QCoreApplication* app = QCoreApplication::instance();
        if (app == nullptr)
            return;
        // Widgets may be touched on the GUI thread alone, so the work is queued there. The id is
        // captured by value because the caller has returned by then.
        QMetaObject::invokeMethod(
            app,
            [viewId] {
                for (QWidget* widget : QApplication::allWidgets()) {
                    const QVariant tag = widget->property(kViewIdProperty);
                    // An untagged widget has an invalid property that would convert to 0, hence
                    // the check before comparing.
                    if (tag.isValid() && tag.toULongLong() == viewId)
                        show_help(widget, viewId);
                }
            },
            Qt::QueuedConnection);
    }
};

}  // namespace

void tag_widget_with_view(QWidget* widget, const BView* view)
{
    if (widget == nullptr || view == nullptr)
        return;
    const uint64 id = view->Id();
    const QVariant tag = widget->property(kViewIdProperty);
    // Setting a dynamic property sends the widget an event, so an unchanged tag is left alone.
    if (!tag.isValid() || tag.toULongLong() != id)
        widget->setProperty(kViewIdProperty, QVariant::fromValue<qulonglong>(id));
    show_help(widget, id);
}

void register_qt_bubblehelp_peers()
{
    static QtHelpPresenter presenter;
    set_help_presenter(&presenter);
}
