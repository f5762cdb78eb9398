#include "QtColumnListPeers.h"

#include <QAccessible>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <CLVContainerView.h>
#include <ColumnListView.h>

#include "ColumnListAccessible.h"
#include "ColumnListTreeView.h"
#include "QtPeer.h"
#include "bubblehelp/QtViewHelp.h"

namespace {

// The container: a box the tree view fills, header and scroll bars included.
class ContainerPeer : public QtViewPeer {
public:
    ContainerPeer(BView* view, QWidget* parent) : QtViewPeer(view), fBox(new QWidget(parent))
    {
        fBox->setObjectName(QString::fromUtf8(view->Name()));
        fLayout = new QVBoxLayout(fBox);
        fLayout->setContentsMargins(0, 0, 0, 0);
    }
    ~ContainerPeer() override { delete fGuard.data(); }

    QWidget* Widget() const override { return fBox; }
    void Sync(BView*) override { }
    // The list's frame is the whole scrolled content; on screen the list
    // fills its container instead.
    bool PlacesChildren() const override { return true; }
    void ChildAdded(BView*, QtViewPeer* childPeer) override
    {
        fLayout->addWidget(childPeer->Widget());
    }
    void ChildRemoved(QtViewPeer* childPeer) override
    {
        fLayout->removeWidget(childPeer->Widget());
    }

private:
    QWidget* fBox;
    QPointer<QWidget> fGuard { fBox };
    QVBoxLayout* fLayout;
};

class ListPeer : public QtViewPeer {
public:
    ListPeer(BView* view, QWidget* parent)
        : QtViewPeer(view)
        , fTree(new ColumnListTreeView(static_cast<ColumnListView*>(view), parent))
    {
        fTree->setObjectName(QString::fromUtf8(view->Name()));
        tag_widget_with_view(fTree, view);
    }
    ~ListPeer() override { delete fGuard.data(); }

    QWidget* Widget() const override { return fTree; }
    // The rows are the list's children in all but name; it has no child views.
    QWidget* ChildContainer() const override { return nullptr; }
    void Sync(BView* view) override
    {
        apply_view_font(fTree, view);
        fTree->SyncFromList();
    }

private:
    ColumnListTreeView* fTree;
    QPointer<QWidget> fGuard { fTree };
};

template <typename Peer>
QtPeerFactory factory()
{
    return [](BView* view, QWidget* parent) -> QtViewPeer* { return new Peer(view, parent); };
}

}  // namespace

void register_qt_columnlist_peers()
{
    QAccessible::installFactory(column_list_accessible);
    register_qt_peer("CLVContainerView", factory<ContainerPeer>());
    register_qt_peer("ColumnListView", factory<ListPeer>());
}
