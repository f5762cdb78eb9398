#include "QtLayoutPeers.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QButtonGroup>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QProxyStyle>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComplex>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <memory>

#include <MBorder.h>
#include <MProgressBar.h>
#include <MRadioGroup.h>
#include <MStringView.h>
#include <MTextControl.h>
#include <MView.h>
#include <MediaButtons.h>
#include <Window.h>

#include "QtPeer.h"
#include "bubblehelp/QtViewHelp.h"

namespace {

QString text_of(const char* text)
{
    return QString::fromUtf8(text != nullptr ? text : "");
}

// Hands the element the size its widget needs with the desktop's font; when
// that changes the window is laid out again, once the current refresh is over.
void report_minimum(QtViewPeer* peer, QWidget* widget, BView* view, QSize size)
{
    auto* element = dynamic_cast<MView*>(view);
    if (element == nullptr)
        return;
    const float width = static_cast<float>(size.width());
    const float height = static_cast<float>(size.height());
    tag_widget_with_view(widget, view);
    if (element->HasRenderedMinimum() && element->RenderedWidth() == width
        && element->RenderedHeight() == height)
        return;
    element->SetRenderedMinimum(width, height);
    QTimer::singleShot(
        0, widget, [peer] { peer->WithView([](BView* v) { relayout_window_of(v); }); });
}

// Gaps, groups and wrappers: an empty box whose children the window system places.
class BoxPeer : public QtViewPeer {
public:
    BoxPeer(BView* view, QWidget* parent) : QtViewPeer(view), fBox(new QWidget(parent))
    {
        fBox->setObjectName(QString::fromUtf8(view->Name()));
        tag_widget_with_view(fBox, view);
    }
    ~BoxPeer() override { delete fGuard.data(); }
    QWidget* Widget() const override { return fBox; }
    void Sync(BView* view) override { apply_view_font(fBox, view); }

private:
    QWidget* fBox;
    QPointer<QWidget> fGuard { fBox };
};

// Puts a frame's title where the frame's content starts, rather than at the
// frame's own edge: the box says how far in through its titleInset property.
class TitleInsetStyle : public QProxyStyle {
public:
    static constexpr const char* kInset = "gleanfold.titleInset";

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
        const QWidget* widget) const override
    {
        QRect rect = QProxyStyle::subControlRect(control, option, part, widget);
        if (control == CC_GroupBox && part == SC_GroupBoxLabel && widget != nullptr) {
            const QVariant inset = widget->property(kInset);
            if (inset.isValid())
                rect.moveLeft(option->rect.left() + inset.toInt());
        }
        return rect;
    }
};

QStyle* title_inset_style()
{
    // Shared by every frame for the rest of the run; widgets do not own their style.
    static QPointer<TitleInsetStyle> style;
    if (!style)
        style = new TitleInsetStyle;
    return style;
}

class BorderPeer : public QtViewPeer {
public:
    BorderPeer(BView* view, QWidget* parent) : QtViewPeer(view), fBox(new QGroupBox(parent))
    {
        fBox->setObjectName(QString::fromUtf8(view->Name()));
        fBox->setStyle(title_inset_style());
        tag_widget_with_view(fBox, view);
    }
    ~BorderPeer() override { delete fGuard.data(); }
    QWidget* Widget() const override { return fBox; }

    void Sync(BView* view) override
    {
        auto& border = static_cast<MBorder&>(*view);
        const QString label = text_of(border.Label());
        if (fBox->title() != label)
            fBox->setTitle(label);
        apply_view_font(fBox, view);
        set_accessible_name(fBox, border.Label());
        tag_widget_with_view(fBox, view);
        // The group box keeps its frame and title out of its contents margins.
        const QMargins margins = fBox->contentsMargins();
        const BRect insets(margins.left(), margins.top(), margins.right(), margins.bottom());
        // The title stands as far in as the content does.
        const int titleInset = margins.left() + static_cast<int>(border.Spacing());
        if (fBox->property(TitleInsetStyle::kInset).toInt() != titleInset) {
            fBox->setProperty(TitleInsetStyle::kInset, titleInset);
            fBox->update();
        }
        // Without a layout of its own the box's minimum is what its title needs.
        const float labelWidth = label.isEmpty()
            ? 0
            : static_cast<float>(fBox->minimumSizeHint().width() + titleInset);
        if (border.FrameInsets() == insets && border.LabelWidth() == labelWidth)
            return;
        border.SetFrameInsets(insets.left, insets.top, insets.right, insets.bottom);
        border.SetLabelWidth(labelWidth);
        QTimer::singleShot(0, fBox, [this] { WithView([](BView* v) { relayout_window_of(v); }); });
    }

private:
    QGroupBox* fBox;
    QPointer<QWidget> fGuard { fBox };
};

// The box around a radio group's buttons: assistive technology announces it as
// one group, by the title of the frame the group stands in.
class RadioGroupBox : public QWidget {
public:
    using QWidget::QWidget;
};

QAccessibleInterface* radio_group_accessible(const QString&, QObject* object)
{
    if (auto* box = dynamic_cast<RadioGroupBox*>(object))
        return new QAccessibleWidget(box, QAccessible::Grouping);
    return nullptr;
}

// The label of the nearest titled frame around the view, else its own name.
const char* group_name_of(const BView* view)
{
    for (const BView* parent = view->Parent(); parent != nullptr; parent = parent->Parent()) {
        if (const auto* border = dynamic_cast<const MBorder*>(parent))
            if (border->Label() != nullptr && border->Label()[0] != '\0')
                return border->Label();
    }
    return view->Name();
}

class RadioGroupPeer : public QtViewPeer {
public:
    RadioGroupPeer(BView* view, QWidget* parent)
        : QtViewPeer(view), fBox(new RadioGroupBox(parent)), fButtons(new QButtonGroup(fBox))
    {
        fBox->setObjectName(QString::fromUtf8(view->Name()));
        auto* layout = new QVBoxLayout(fBox);
        layout->setContentsMargins(0, 0, 0, 0);
        // A button's own height has room around its label; with no spacing
        // besides, a group of every store still fits a scaled screen.
        layout->setSpacing(0);
        auto& group = static_cast<MRadioGroup&>(*view);
        for (int32 i = 0; i < group.CountButtons(); ++i) {
            auto* button = new QRadioButton(text_of(group.LabelAt(i)), fBox);
            button->setAccessibleName(text_of(group.LabelAt(i)));
            fButtons->addButton(button, i);
            layout->addWidget(button);
        }
        fButtons->setExclusive(true);
        tag_widget_with_view(fBox, view);
        QObject::connect(fButtons, &QButtonGroup::idClicked, fBox, [this](int index) {
            WithView([index](BView* v) { static_cast<MRadioGroup&>(*v).SelectIndex(index); });
        });
        QObject::connect(fButtons, &QButtonGroup::buttonToggled, fBox, [this] { TabToChecked(); });
    }
    ~RadioGroupPeer() override { delete fGuard.data(); }
    QWidget* Widget() const override { return fBox; }
    QWidget* ChildContainer() const override { return nullptr; }
    QWidget* FocusWidget() const override { return fButtons->checkedButton(); }

    void Sync(BView* view) override
    {
        auto& group = static_cast<MRadioGroup&>(*view);
        if (QAbstractButton* button = fButtons->button(group.SelectedIndex()))
            if (!button->isChecked())
                button->setChecked(true);
        apply_view_font(fBox, view);
        set_accessible_name(fBox, group_name_of(view));
        for (QAbstractButton* button : fButtons->buttons())
            apply_view_font(button, view);
        TabToChecked();
        report_minimum(this, fBox, view, fBox->minimumSizeHint().expandedTo(fBox->sizeHint()));
    }

private:
    // Tab lands on the checked button, so that the choice made is the one
    // announced; the arrows move among the others.
    void TabToChecked()
    {
        QAbstractButton* checked = fButtons->checkedButton();
        for (QAbstractButton* button : fButtons->buttons())
            button->setFocusPolicy(
                checked == nullptr || button == checked ? Qt::StrongFocus : Qt::ClickFocus);
    }

    QWidget* fBox;
    QPointer<QWidget> fGuard { fBox };
    QButtonGroup* fButtons;
};

class ProgressPeer : public QtViewPeer {
public:
    ProgressPeer(BView* view, QWidget* parent) : QtViewPeer(view), fBar(new QProgressBar(parent))
    {
        fBar->setObjectName(QString::fromUtf8(view->Name()));
        fBar->setRange(0, 1000);
        fBar->setAccessibleName(QStringLiteral("Progress"));
        tag_widget_with_view(fBar, view);
    }
    ~ProgressPeer() override { delete fGuard.data(); }
    QWidget* Widget() const override { return fBar; }

    void Sync(BView* view) override
    {
        auto& bar = static_cast<MProgressBar&>(*view);
        const int value = static_cast<int>(bar.Value() * 1000.0f + 0.5f);
        if (fBar->value() != value)
            fBar->setValue(value);
        fBar->setTextVisible(bar.ShowsText());
        apply_view_font(fBar, view);
        report_minimum(
            this, fBar, view, QSize(fBar->minimumSizeHint().width(), fBar->sizeHint().height()));
    }

private:
    QProgressBar* fBar;
    QPointer<QWidget> fGuard { fBar };
};

QIcon eject_icon(const QWidget* widget)
{
    const QIcon themed = QIcon::fromTheme(QStringLiteral("media-eject"));
    if (!themed.isNull())
        return themed;
    // No standard eject symbol in every style: a triangle over a bar, in the text colour.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(widget->palette().color(QPalette::ButtonText));
    const QPointF triangle[] = { { 8, 2 }, { 14.5, 9 }, { 1.5, 9 } };
    painter.drawPolygon(triangle, 3);
    painter.drawRect(QRectF(1.5, 11, 13, 3));
    return QIcon(pixmap);
}

QIcon media_icon(MediaSymbol symbol, const QWidget* widget)
{
    switch (symbol) {
    case MediaSymbol::Rewind:
        return widget->style()->standardIcon(QStyle::SP_MediaSeekBackward);
    case MediaSymbol::FastForward:
        return widget->style()->standardIcon(QStyle::SP_MediaSeekForward);
    case MediaSymbol::Stop:
        return widget->style()->standardIcon(QStyle::SP_MediaStop);
    case MediaSymbol::Eject:
        return eject_icon(widget);
    }
    return {};
}

// Enter presses the focused button, as Space does.
class MediaToolButton : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            && !event->isAutoRepeat() && event->modifiers() == Qt::NoModifier) {
            if (isEnabled())
                animateClick();
            event->accept();
            return;
        }
        QToolButton::keyPressEvent(event);
    }
};

class MediaButtonPeer : public QtViewPeer {
public:
    MediaButtonPeer(BView* view, QWidget* parent)
        : QtViewPeer(view), fButton(new MediaToolButton(parent))
    {
        fButton->setObjectName(QString::fromUtf8(view->Name()));
        fButton->setIcon(media_icon(static_cast<MPictureButton&>(*view).Symbol(), fButton));
        fButton->setIconSize(QSize(16, 16));
        fButton->setFocusPolicy(Qt::StrongFocus);
        tag_widget_with_view(fButton, view);
        QObject::connect(fButton, &QToolButton::clicked, fButton, [this] {
            WithView([](BView* v) {
                v->Window()->DeliverMouseDown(
                    v, BPoint(v->Bounds().Width() / 2, v->Bounds().Height() / 2));
            });
        });
    }
    ~MediaButtonPeer() override { delete fGuard.data(); }
    QWidget* Widget() const override { return fButton; }

    void Sync(BView* view) override
    {
        auto& button = static_cast<MPictureButton&>(*view);
        fButton->setEnabled(button.IsEnabled());
        set_accessible_name(fButton, button.Label());
        report_minimum(this, fButton, view, fButton->sizeHint());
    }

private:
    QToolButton* fButton;
    QPointer<QWidget> fGuard { fButton };
};

// The interface kit's text field, measured for the layout.
class MeasuredTextControlPeer : public QtViewPeer {
public:
    MeasuredTextControlPeer(BView* view, QWidget* parent)
        : QtViewPeer(view), fInner(find_qt_peer_factory("BTextControl")(view, parent))
    {
        tag_widget_with_view(fInner->Widget(), view);
    }
    QWidget* Widget() const override { return fInner->Widget(); }
    QWidget* ChildContainer() const override { return fInner->ChildContainer(); }
    QWidget* FocusWidget() const override { return fInner->FocusWidget(); }
    bool PlacesChildren() const override { return fInner->PlacesChildren(); }
    void ChildAdded(BView* child, QtViewPeer* peer) override { fInner->ChildAdded(child, peer); }
    void ChildRemoved(QtViewPeer* peer) override { fInner->ChildRemoved(peer); }

    void Sync(BView* view) override
    {
        fInner->Sync(view);
        const QSize hint = Widget()->sizeHint();
        report_minimum(
            this, Widget(), view, QSize(Widget()->minimumSizeHint().width(), hint.height()));
    }

private:
    std::unique_ptr<QtViewPeer> fInner;
};

// A line of text, measured for the layout: as wide as its longest unbreakable
// piece and as tall as its wrapped lines are at the width it is given.
class MeasuredStringViewPeer : public QtViewPeer {
public:
    MeasuredStringViewPeer(BView* view, QWidget* parent)
        : QtViewPeer(view), fInner(find_qt_peer_factory("BStringView")(view, parent))
    {
        tag_widget_with_view(fInner->Widget(), view);
    }
    QWidget* Widget() const override { return fInner->Widget(); }
    QWidget* ChildContainer() const override { return fInner->ChildContainer(); }
    QWidget* FocusWidget() const override { return fInner->FocusWidget(); }

    void Sync(BView* view) override
    {
        fInner->Sync(view);
        QWidget* label = Widget();
        const int width = label->minimumSizeHint().width();
        // The widget takes the view's frame only after this; the frame's width counts.
        const int given = std::max(width, view->Frame().IntegerWidth() + 1);
        report_minimum(this, label, view, QSize(width, label->heightForWidth(given)));
    }

private:
    std::unique_ptr<QtViewPeer> fInner;
};

template <typename Peer>
QtPeerFactory factory()
{
    return [](BView* view, QWidget* parent) -> QtViewPeer* { return new Peer(view, parent); };
}

}  // namespace

void register_qt_layout_peers()
{
    QAccessible::installFactory(radio_group_accessible);
    for (const char* kind : { "Space", "HGroup", "VGroup", "LayeredGroup", "MBViewWrapper" })
        register_qt_peer(kind, factory<BoxPeer>());
    register_qt_peer("MBorder", factory<BorderPeer>());
    register_qt_peer("MRadioGroup", factory<RadioGroupPeer>());
    register_qt_peer("MProgressBar", factory<ProgressPeer>());
    register_qt_peer("MPictureButton", factory<MediaButtonPeer>());
    register_qt_peer("MTextControl", factory<MeasuredTextControlPeer>());
    register_qt_peer("MStringView", factory<MeasuredStringViewPeer>());
}
