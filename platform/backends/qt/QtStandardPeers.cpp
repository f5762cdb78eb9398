/*
 * Shows the kit's standard controls and text views as ordinary Qt widgets and registers a factory
 * for each under its kind's name. Sync carries the view's state into the widget; what the user
 * does comes back through Qt signals, whose handlers reach the view by WithView. The two
 * directions must not feed each other, so text set by Sync is kept from returning as an edit.
 * Registration has to come before a window is first refreshed, because the BView entry also serves
 * kinds that have no factory.
 */
#include "QtStandardPeers.h"

#include <Control.h>
#include <StringView.h>
#include <TextControl.h>
#include <TextView.h>
#include <Window.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include "QtPeer.h"
#include "QtPlainViewPeer.h"

namespace {

QString text_of(const char* text)
{
    // Null counts as empty text, so callers can compare and set the result without a test of their
    // own.
    return QString::fromUtf8(text != nullptr ? text : "");
}

Qt::Alignment qt_alignment(alignment flag)
{
    switch (flag) {
    case B_ALIGN_CENTER:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case B_ALIGN_RIGHT:
        return Qt::AlignRight | Qt::AlignVCenter;
    // Every value other than centre and right ends up at the left. The flag says nothing of the
    // vertical, so each case centres it.
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// A peer that owns one widget of type W.
template <typename W>
class WidgetPeer : public QtViewPeer {
public:
    // Takes ownership of a widget the derived class has just made. Its Qt parent may still delete
    // it first, which is why a QPointer holds it.
    WidgetPeer(BView* view, W* widget) : QtViewPeer(view), fWidget(widget)
    {
        fWidget->setObjectName(QString::fromUtf8(view->Name()));
    }
    ~WidgetPeer() override { delete fWidget.data(); }
    QWidget* Widget() const override { return fWidget; }

protected:
    W* widget() const { return fWidget; }

private:
    QPointer<W> fWidget;
};

// A plain control: a push button that clicks the control.
class ControlPeer : public WidgetPeer<QPushButton> {
public:
    ControlPeer(BView* view, QWidget* parent) : WidgetPeer(view, new QPushButton(parent))
    {
        // The click is replayed as a mouse down in the middle of the view, so the control runs its
        // own handling. A click made by keyboard has no position, hence the fixed one: bounds 99
        // wide and 19 high give (49.5, 9.5).
        QObject::connect(widget(), &QPushButton::clicked, [this] {
            WithView([](BView* v) {
                v->Window()->DeliverMouseDown(
                    v, BPoint(v->Bounds().Width() / 2, v->Bounds().Height() / 2));
            });
        });
    }
    void Sync(BView* view) override
    {
        auto* control = static_cast<BControl*>(view);
        QString label = text_of(control->Label());
        if (widget()->text() != label)
            widget()->setText(label);
        widget()->setEnabled(control->IsEnabled());
        apply_view_font(widget(), view);
        // An empty label falls back on the view's name for assistive technology.
        set_accessible_name(widget(), *control->Label() ? control->Label() : control->Name());
    }
};

// A text control: a label and a line edit; the text view has no peer of its own.
class TextControlPeer : public QtViewPeer {
public:
    TextControlPeer(BView* view, QWidget* parent)
        : QtViewPeer(view)
        , fBox(new QWidget(parent))
        , fLabel(new QLabel(fBox))
        , fEdit(new QLineEdit(fBox))
    {
        fBox->setObjectName(QString::fromUtf8(view->Name()));
        auto* layout = new QHBoxLayout(fBox);
        layout->setContentsMargins(0, 0, 0, 0);
        // The field starts at the control's divider; the label fills the room before it.
        layout->setSpacing(0);
        layout->addWidget(fLabel);
        layout->addWidget(fEdit, 1);
        // As the label's buddy, the field gets the focus when a shortcut marked by '&' in the
        // label is pressed.
        fLabel->setBuddy(fEdit);
        // textEdited is emitted for the user's edits but not for setText, so Sync can set the text
        // without it coming back here.
        QObject::connect(fEdit, &QLineEdit::textEdited, [this](const QString& text) {
            QByteArray bytes = text.toUtf8();
            WithView([&](BView* v) {
                static_cast<BTextControl*>(v)->TextView()->TextEdited(bytes.constData());
            });
        });
    }
    ~TextControlPeer() override { delete fBox.data(); }
    QWidget* Widget() const override { return fBox; }
    // Null keeps SyncView from making peers for the child views. It then counts their changes as
    // the control's own, so a change in the inner text view still leads to a Sync here.
    QWidget* ChildContainer() const override { return nullptr; }
    QWidget* FocusWidget() const override { return fEdit; }

    void Sync(BView* view) override
    {
        auto* control = static_cast<BTextControl*>(view);
        BTextView* text = control->TextView();
        QString label = text_of(control->Label());
        if (fLabel->text() != label)
            fLabel->setText(label);
        // The layout gives a hidden label no room, so without a label the field starts at the left
        // edge.
        fLabel->setVisible(!label.isEmpty());
        // The fraction is dropped: a divider of 80.6 makes the label 80 pixels wide and the field
        // starts at x = 80. At zero or below the label's width is left alone.
        const int divider = static_cast<int>(control->Divider());
        if (divider > 0 && fLabel->minimumWidth() != divider)
            fLabel->setFixedWidth(divider);
        QString value = text_of(control->Text());
        // setText moves the cursor to the end, so it must not run when the text already agrees, as
        // after the user's own typing.
        if (fEdit->text() != value)
            fEdit->setText(value);
        const QString placeholder = text_of(control->Placeholder());
        if (fEdit->placeholderText() != placeholder)
            fEdit->setPlaceholderText(placeholder);
        fEdit->setReadOnly(!text->IsEditable());
        fBox->setEnabled(control->IsEnabled());
        apply_view_font(fBox, view);
        const char* name = *control->Label() ? control->Label() : control->Name();
        set_accessible_name(fBox, name);
        set_accessible_name(fEdit, name);
    }

private:
    // Parent of the label and the field, so deleting it takes both with it; their raw pointers are
    // good only as long as it lives. It is declared first because their initialisers use it.
    QPointer<QWidget> fBox;
    QLabel* fLabel;
    QLineEdit* fEdit;
};

// Unlike textEdited, textChanged is also emitted when the program sets the text. fSyncing marks
// the changes Sync makes, so that the handler drops them instead of reporting them to the view as
// typing.
class TextViewPeer : public WidgetPeer<QPlainTextEdit> {
public:
    TextViewPeer(BView* view, QWidget* parent) : WidgetPeer(view, new QPlainTextEdit(parent))
    {
        QObject::connect(widget(), &QPlainTextEdit::textChanged, [this] {
            if (fSyncing)
                return;
            QByteArray bytes = widget()->toPlainText().toUtf8();
            WithView([&](BView* v) { static_cast<BTextView*>(v)->TextEdited(bytes.constData()); });
        });
    }
    void Sync(BView* view) override
    {
        auto* text = static_cast<BTextView*>(view);
        fSyncing = true;
        QString value = text_of(text->Text());
        // setPlainText resets the cursor and the undo history, so equal text is left alone. It
        // emits textChanged before it returns, which is why the flag can be cleared right after.
        if (widget()->toPlainText() != value)
            widget()->setPlainText(value);
        fSyncing = false;
        widget()->setReadOnly(!text->IsEditable());
        apply_view_font(widget(), view);
        set_accessible_name(widget(), view->Name());
    }

private:
    bool fSyncing = false;
};

// Static text. Too long for its line it wraps, after a '/' in a path too, so
// all of it stays readable; a navigable one is reached by Tab and its text can
// be selected by mouse or all at once by keys, and copied. It shows no text
// caret, which would make it look like a field to type into.
class StringViewPeer : public WidgetPeer<QLabel> {
public:
    StringViewPeer(BView* view, QWidget* parent) : WidgetPeer(view, new QLabel(parent))
    {
        // Left to itself QLabel guesses the format and would render text that looks like HTML
        // instead of showing it as written.
        widget()->setTextFormat(Qt::PlainText);
        widget()->setWordWrap(true);
    }
    void Sync(BView* view) override
    {
        auto* label = static_cast<BStringView*>(view);
        QString text = text_of(label->Text());
        if (widget()->text() != text)
            widget()->setText(text);
        widget()->setAlignment(qt_alignment(label->Alignment()));
        const Qt::TextInteractionFlags interaction
            = (view->Flags() & B_NAVIGABLE) ? Qt::TextSelectableByMouse : Qt::NoTextInteraction;
        if (widget()->textInteractionFlags() != interaction) {
            widget()->setTextInteractionFlags(interaction);
            // QLabel changes its focus policy to suit new interaction flags, so the policy must be
            // set after them. With mouse selection alone it would otherwise drop out of the Tab
            // order.
            widget()->setFocusPolicy(
                interaction != Qt::NoTextInteraction ? Qt::StrongFocus : Qt::NoFocus);
        }
        apply_view_font(widget(), view);
        set_accessible_name(widget(), *label->Text() ? label->Text() : label->Name());
    }
};

template <typename Peer>
QtPeerFactory factory()
{
    // The caller owns the new peer; SyncView puts it straight into a unique_ptr.
    return [](BView* view, QWidget* parent) -> QtViewPeer* { return new Peer(view, parent); };
}

}  // namespace

void register_qt_standard_peers()
{
    register_qt_peer("BView", factory<QtPlainViewPeer>());
    register_qt_peer("BControl", factory<ControlPeer>());
    register_qt_peer("BTextControl", factory<TextControlPeer>());
    register_qt_peer("BTextView", factory<TextViewPeer>());
    register_qt_peer("BStringView", factory<StringViewPeer>());
}
