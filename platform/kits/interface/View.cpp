/*
 * Implements the view tree: ownership of children, attachment to a window, layout on resize,
 * coordinate conversion and a recorded list of fills. SetWindow() carries a whole subtree into or
 * out of a window. Setters that affect the look call Changed(), which raises the change count and
 * has the window request a refresh. That refresh calls DrawPendingUpdates(), where Draw() can
 * record fills in fDisplayList, and later ForgetPendingUpdates(). Frames are in the parent's
 * coordinates, while drawing and invalidation use the view's own, starting at 0, 0.
 */
#include "View.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "Window.h"

namespace {
// Atomic, so views made on different threads get distinct ids.
std::atomic<uint64> sNextViewId { 1 };
// A view keeps at most this many fills; older ones are long painted over.
constexpr size_t kDisplayListLimit = 64;
}  // namespace

BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
    : BHandler(name)
    , fFrame(frame)
    , fResizingMode(resizingMode)
    , fFlags(flags)
    , fHighColor(make_color(0, 0, 0))
    , fLowColor(make_color(255, 255, 255))
    , fViewColor(make_color(255, 255, 255))
    , fFont(be_plain_font)
    , fId(sNextViewId.fetch_add(1))
{
}

BView::~BView()
{
    // A child leaves through its parent, which also updates the parent's list and the focus; a
    // root view only has a window to leave.
    if (fParent != nullptr)
        fParent->RemoveChild(this);
    else if (fWindow != nullptr)
        SetWindow(nullptr);
    for (BView* child : fChildren) {
        // Clearing fParent first keeps the child's destructor from calling RemoveChild(), which
        // would erase from fChildren during this loop.
        child->fParent = nullptr;
        child->SetWindow(nullptr);
        delete child;
    }
}

void BView::AddChild(BView* child, BView* before)
{
    if (child == nullptr || child->fParent != nullptr || child == this)
        return;
    // A null or unknown before yields end(), so the child is appended.
    auto at = std::find(fChildren.begin(), fChildren.end(), before);
    fChildren.insert(at, child);
    child->fParent = this;
    if (fWindow != nullptr) {
        // The whole subtree joins the window before the attach hooks run, so AttachedToWindow()
        // can already use the views below.
        child->SetWindow(fWindow);
        child->NotifyAttached();
    }
    Changed();
}

bool BView::RemoveChild(BView* child)
{
    auto it = std::find(fChildren.begin(), fChildren.end(), child);
    if (child == nullptr || it == fChildren.end())
        return false;
    fChildren.erase(it);
    if (fWindow != nullptr) {
        // The window drops a focus inside the subtree before the views detach. Nothing is deleted
        // here, so a caller that removes a child then owns it.
        fWindow->ViewRemoved(child);
        child->SetWindow(nullptr);
    }
    child->fParent = nullptr;
    Changed();
    return true;
}

bool BView::RemoveSelf()
{
    return fParent != nullptr && fParent->RemoveChild(this);
}

BView* BView::ChildAt(int32 index) const
{
    if (index < 0 || index >= CountChildren())
        return nullptr;
    return fChildren[index];
}

BView* BView::FindView(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    if (std::strcmp(Name(), name) == 0)
        return const_cast<BView*>(this);
    for (BView* child : fChildren) {
        if (BView* found = child->FindView(name))
            return found;
    }
    return nullptr;
}

void BView::SetWindow(BWindow* window)
{
    if (fWindow == window)
        return;
    if (fWindow != nullptr) {
        // Children detach before their parent, and DetachedFromWindow() runs while fWindow is
        // still set, so the hook can reach the window.
        for (BView* child : fChildren)
            child->SetWindow(nullptr);
        DetachedFromWindow();
        fWindow->RemoveHandler(this);
        fWindow = nullptr;
    }
    if (window != nullptr) {
        fWindow = window;
        window->AddHandler(this);
        fPendingUpdate = Bounds();  // a newly attached view is drawn once
        for (BView* child : fChildren)
            child->SetWindow(window);
    }
}

void BView::NotifyAttached()
{
    // AttachedToWindow() runs from the top down, AllAttached() from the bottom up.
    AttachedToWindow();
    for (BView* child : fChildren)
        child->NotifyAttached();
    AllAttached();
}

BRect BView::Bounds() const
{
    return BRect(0, 0, fFrame.Width(), fFrame.Height());
}

void BView::MoveTo(BPoint where)
{
    if (where == fFrame.LeftTop())
        return;
    fFrame.OffsetTo(where.x, where.y);
    if (fFlags & B_FRAME_EVENTS)
        FrameMoved(where);
    Changed();
}

void BView::MoveBy(float dx, float dy)
{
    MoveTo(BPoint(fFrame.left + dx, fFrame.top + dy));
}

void BView::ResizeTo(float width, float height)
{
    float dw = width - fFrame.Width();
    float dh = height - fFrame.Height();
    if (dw == 0 && dh == 0)
        return;
    fFrame.right = fFrame.left + width;
    fFrame.bottom = fFrame.top + height;
    // Children get the change in size, not the new size. They are laid out before FrameResized(),
    // so that hook has the last word on their placement.
    for (BView* child : fChildren)
        child->ParentResized(dw, dh);
    if (fFlags & B_FRAME_EVENTS)
        FrameResized(width, height);
    if (fFlags & B_FULL_UPDATE_ON_RESIZE)
        Invalidate();
    Changed();
}

void BView::ResizeBy(float dw, float dh)
{
    ResizeTo(fFrame.Width() + dw, fFrame.Height() + dh);
}

void BView::ParentResized(float dw, float dh)
{
    float x = fFrame.left, y = fFrame.top;
    float width = fFrame.Width(), height = fFrame.Height();
    // The low four bits choose the horizontal rule, the next four the vertical one. When the
    // parent widens by 20, a view at x 50 goes to 70 with B_FOLLOW_RIGHT and to 60 with
    // B_FOLLOW_H_CENTER; with B_FOLLOW_LEFT_RIGHT it stays and grows by 20.
    switch (fResizingMode & 0x0f) {
    case B_FOLLOW_RIGHT:
        x += dw;
        break;
    case B_FOLLOW_LEFT_RIGHT:
        width += dw;
        break;
    case B_FOLLOW_H_CENTER:
        x += dw / 2;
        break;
    default:
        break;
    }
    switch (fResizingMode & 0xf0) {
    case B_FOLLOW_BOTTOM:
        y += dh;
        break;
    case B_FOLLOW_TOP_BOTTOM:
        height += dh;
        break;
    case B_FOLLOW_V_CENTER:
        y += dh / 2;
        break;
    default:
        break;
    }
    MoveTo(x, y);
    ResizeTo(width, height);
}

void BView::SetResizingMode(uint32 mode)
{
    fResizingMode = mode;
}

void BView::SetFlags(uint32 flags)
{
    fFlags = flags;
    Changed();
}

BPoint BView::ConvertToWindow(BPoint point) const
{
    // For a view at 10, 5 in a parent at 20, 30 directly under the window's root, the point 1, 1
    // becomes 31, 36.
    for (const BView* view = this; view != nullptr; view = view->fParent)
        point += view->fFrame.LeftTop();
    return point;
}

BRect BView::ConvertToWindow(BRect rect) const
{
    BPoint offset = ConvertToWindow(BPoint(0, 0));
    return rect.OffsetByCopy(offset.x, offset.y);
}

BPoint BView::ConvertFromWindow(BPoint point) const
{
    return point - ConvertToWindow(BPoint(0, 0));
}

void BView::SetHighColor(rgb_color color)
{
    fHighColor = color;
    Changed();
}

void BView::SetLowColor(rgb_color color)
{
    fLowColor = color;
    Changed();
}

void BView::SetViewColor(rgb_color color)
{
    fViewColor = color;
    Changed();
}

void BView::SetFont(const BFont* font, uint32 mask)
{
    if (font == nullptr)
        return;
    // Without B_FONT_ALL only the size can be taken over; other mask bits leave the font as it is.
    if (mask == B_FONT_ALL)
        fFont = *font;
    else if (mask & B_FONT_SIZE)
        fFont.SetSize(font->Size());
    Changed();
}

void BView::GetFont(BFont* font) const
{
    if (font != nullptr)
        *font = fFont;
}

void BView::SetFontSize(float size)
{
    fFont.SetSize(size);
    Changed();
}

float BView::StringWidth(const char* text) const
{
    return fFont.StringWidth(text);
}
void BView::GetFontHeight(font_height* height) const
{
    fFont.GetHeight(height);
}

void BView::FillRect(BRect rect, pattern fill)
{
    if (!rect.IsValid())
        return;
    // What the new fill covers entirely can no longer be seen.
    std::erase_if(fDisplayList, [&](const DrawItem& item) { return rect.Contains(item.rect); });
    if (fDisplayList.size() >= kDisplayListLimit)
        fDisplayList.erase(fDisplayList.begin());
    // The colours are stored with the fill, so a later SetHighColor() does not alter it.
    fDisplayList.push_back(DrawItem { rect, fill, fHighColor, fLowColor });
    // Inside Draw() the running refresh still has RefreshWindow() ahead of it, so only the count
    // rises and no further refresh is requested.
    if (fDrawing)
        ++fChangeCount;
    else
        Changed();
}

void BView::Invalidate()
{
    Invalidate(Bounds());
}

void BView::Invalidate(BRect rect)
{
    rect = rect & Bounds();
    if (!rect.IsValid())
        return;
    std::erase_if(fDisplayList, [&](const DrawItem& item) { return rect.Contains(item.rect); });
    // One bounding rectangle covers all pending areas: 0, 0 to 10, 10 joined with 50, 50 to 60, 60
    // becomes 0, 0 to 60, 60.
    fPendingUpdate = fPendingUpdate | rect;
    Changed();
}

void BView::DrawPendingUpdates()
{
    if (fPendingUpdate.IsValid() && (fFlags & B_WILL_DRAW) && !fHidden) {
        fDrawing = true;
        Draw(fPendingUpdate);
        fDrawing = false;
    }
    for (BView* child : fChildren)
        child->DrawPendingUpdates();
}

void BView::ForgetPendingUpdates()
{
    fPendingUpdate = BRect();
    for (BView* child : fChildren)
        child->ForgetPendingUpdates();
}

void BView::Show()
{
    if (!fHidden)
        return;
    fHidden = false;
    Changed();
}

void BView::Hide()
{
    if (fHidden)
        return;
    fHidden = true;
    if (fWindow != nullptr)
        fWindow->ViewRemoved(this);  // gives up the focus
    Changed();
}

bool BView::IsHidden() const
{
    // A hidden ancestor hides the view too, while fHidden holds only the view's own state.
    for (const BView* view = this; view != nullptr; view = view->fParent) {
        if (view->fHidden)
            return true;
    }
    return false;
}

void BView::MakeFocus(bool focus)
{
    if (fWindow == nullptr)
        return;
    // Giving up the focus counts only for the view that has it, so MakeFocus(false) cannot take it
    // from another.
    if (focus)
        fWindow->SetFocusView(this);
    else if (IsFocus())
        fWindow->SetFocusView(nullptr);
}

bool BView::IsFocus() const
{
    return fWindow != nullptr && fWindow->CurrentFocus() == this;
}

void BView::AttachedToWindow() { }
void BView::AllAttached() { }
void BView::DetachedFromWindow() { }
void BView::Draw(BRect) { }
void BView::MouseDown(BPoint) { }
void BView::MouseUp(BPoint) { }
void BView::KeyDown(const char*, int32) { }
void BView::FrameMoved(BPoint) { }
void BView::FrameResized(float, float) { }

void BView::GetPreferredSize(float* width, float* height)
{
    if (width != nullptr)
        *width = fFrame.Width();
    if (height != nullptr)
        *height = fFrame.Height();
}

void BView::Changed()
{
    ++fChangeCount;
    if (fWindow != nullptr)
        fWindow->ViewChanged(this);
}
