#pragma once
// How the Qt window system shows a view: a peer owns one widget and copies the
// view's state into it. Kinds of view defined elsewhere get their own peer by
// registering a factory under the view's PeerKind(); a view whose kind has no
// factory is shown by the plain-view peer (its view colour, then what it drew).
//
// The peers of each library's views live in a folder of that library's name
// and are registered by its register_qt_<library>_peers(), which
// use_qt_window_system() calls from its one list.
//
// Everything here runs on Qt's GUI thread. Sync, ChildAdded and ChildRemoved
// run with the view's window locked; Qt event handlers (clicks, typing) must
// take the lock through WithView, never keep the BView pointer.

#include <functional>

#include <SupportDefs.h>

class BView;
class QWidget;

class QtViewPeer {
public:
    explicit QtViewPeer(BView* view);
    QtViewPeer(const QtViewPeer&) = delete;
    QtViewPeer& operator=(const QtViewPeer&) = delete;
    // Deletes the widget unless Qt already did (with its parent).
    virtual ~QtViewPeer();

    virtual QWidget* Widget() const = 0;
    // Copies the view's state into the widget. Called after the peer is made
    // and whenever the view's ChangeCount moved.
    virtual void Sync(BView* view) = 0;

    // Where the widgets of the view's children go. nullptr: the peer shows the
    // view's children itself and no peers are made for them.
    virtual QWidget* ChildContainer() const;
    // A peer made for a child view / about to be destroyed. Peers that place
    // their children with a Qt layout add and remove the widget here.
    virtual void ChildAdded(BView* child, QtViewPeer* childPeer);
    virtual void ChildRemoved(QtViewPeer* childPeer);
    // True when this peer places its children's widgets itself; otherwise the
    // window system sets each child widget's geometry from the child's frame.
    virtual bool PlacesChildren() const;
    // The widget that takes the keyboard focus when the view has it.
    virtual QWidget* FocusWidget() const;

    // Runs f on the view with its window locked, if the view is still in it.
    // For Qt event handlers; returns false when the view is gone.
    bool WithView(const std::function<void(BView*)>& f) const;

    uint64 ViewId() const { return fViewId; }
    int32 WindowToken() const { return fWindowToken; }
    // The ChangeCount last shown; kept by the window system.
    uint64 shownChangeCount = 0;

private:
    uint64 fViewId;
    int32 fWindowToken;
};

// parent is the widget the peer's widget must be a child of.
using QtPeerFactory = std::function<QtViewPeer*(BView* view, QWidget* parent)>;

void register_qt_peer(const char* kind, QtPeerFactory factory);
// The factory registered for kind, or an empty one.
QtPeerFactory find_qt_peer_factory(const char* kind);

// Sets the widget's font from the view's (its size, in points, and face).
void apply_view_font(QWidget* widget, const BView* view);
// The name assistive technology reads for a view: label or text if it has one, else its name.
void set_accessible_name(QWidget* widget, const char* name);
