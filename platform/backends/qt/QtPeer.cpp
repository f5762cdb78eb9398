/*
 * Holds what peers share: the registry of factories by kind, the defaults a peer may override, and
 * the way back from a widget to its view. A peer keeps ids instead of pointers, and WithView looks
 * the view up afresh under the window's lock on each call.
 */
#include "QtPeer.h"

#include <View.h>
#include <Window.h>
#include <WindowLock.h>

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QPointer>
#include <QWidget>

#include <map>
#include <mutex>
#include <string>

namespace {

std::mutex sFactoriesMutex;
// Keyed by the text of the kind, so equal strings at different addresses match. Registering a kind
// again replaces its factory.
std::map<std::string, QtPeerFactory> sFactories;

// Goes depth first, the view itself before its children; null when the id is not in the tree.
BView* find_view(BView* view, uint64 id)
{
    if (view->Id() == id)
        return view;
    for (int32 i = 0; i < view->CountChildren(); ++i) {
        if (BView* found = find_view(view->ChildAt(i), id))
            return found;
    }
    return nullptr;
}

}  // namespace

QtViewPeer::QtViewPeer(BView* view)
    : fViewId(view->Id()), fWindowToken(view->Window() != nullptr ? view->Window()->Token() : 0)
{
}

QtViewPeer::~QtViewPeer() = default;

QWidget* QtViewPeer::ChildContainer() const
{
    return Widget();
}
void QtViewPeer::ChildAdded(BView*, QtViewPeer*) { }
void QtViewPeer::ChildRemoved(QtViewPeer*) { }
bool QtViewPeer::PlacesChildren() const
{
    return false;
}
QWidget* QtViewPeer::FocusWidget() const
{
    return Widget();
}

bool QtViewPeer::WithView(const std::function<void(BView*)>& f) const
{
    // Null means there is nothing to unlock. Otherwise the window stays locked until Unlock below,
    // so f runs under the lock and must not keep the view pointer.
    BLooper* looper = gf::roster_lock(fWindowToken);
    if (looper == nullptr)
        return false;
    auto* window = static_cast<BWindow*>(looper);
    BView* view = find_view(window->RootView(), fViewId);
    if (view != nullptr)
        f(view);
    looper->Unlock();
    return view != nullptr;
}

void register_qt_peer(const char* kind, QtPeerFactory factory)
{
    std::lock_guard lock(sFactoriesMutex);
    sFactories[kind] = std::move(factory);
}

QtPeerFactory find_qt_peer_factory(const char* kind)
{
    std::lock_guard lock(sFactoriesMutex);
    auto it = sFactories.find(kind);
    return it != sFactories.end() ? it->second : QtPeerFactory();
}

void apply_view_font(QWidget* widget, const BView* view)
{
    BFont font;
    view->GetFont(&font);
    QFont qfont = font.Kind() == B_FIXED_FACE_KIND
        ? QFontDatabase::systemFont(QFontDatabase::FixedFont)
        : QApplication::font();
    if (font.Kind() == B_BOLD_FACE_KIND)
        qfont.setBold(true);
    // The system fonts carry the desktop's size; other sizes are taken as points.
    if (font.Size() != be_plain_font->Size())
        qfont.setPointSizeF(font.Size());
    // Setting a font can make Qt lay out and repaint the widget, so an unchanged one is left
    // alone.
    if (widget->font() != qfont)
        widget->setFont(qfont);
}

void set_accessible_name(QWidget* widget, const char* name)
{
    QString text = QString::fromUtf8(name != nullptr ? name : "");
    if (widget->accessibleName() != text)
        widget->setAccessibleName(text);
}
