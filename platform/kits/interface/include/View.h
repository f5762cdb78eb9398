#pragma once
// A view: a rectangle in a window, with children. A view keeps all its state
// itself (frame, colours, font, what was drawn); the window system only shows
// that state and hands input back. Once the view is in a window, change it
// only while holding the window's lock; each change asks the window system to
// refresh the window, which it does later on the window's thread.
//
// Drawing: what the view draws (FillRect) since its last Invalidate is kept as
// a short display list, in drawing order. Invalidate clears it, so a view that
// is redrawn without drawing anything shows only its view colour.

#include <string>
#include <vector>

#include <Handler.h>

#include "Font.h"
#include "InterfaceDefs.h"

class BWindow;

// One FillRect: the rectangle in the view's coordinates, its pattern and the
// colours it was drawn with.
struct DrawItem {
    BRect rect;
    pattern fill;
    rgb_color high;
    rgb_color low;
};

class BView : public BHandler {
public:
    BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
    // Deletes the children.
    ~BView() override;

    // Tree. A view added to a window joins the window's handlers.
    void AddChild(BView* child, BView* before = nullptr);
    bool RemoveChild(BView* child);
    bool RemoveSelf();
    BView* ChildAt(int32 index) const;
    int32 CountChildren() const { return static_cast<int32>(fChildren.size()); }
    BView* Parent() const { return fParent; }
    BWindow* Window() const { return fWindow; }
    // This view or the first view below it with that name.
    BView* FindView(const char* name) const;

    // Geometry. Frame is in the parent's coordinates, Bounds in the view's own.
    BRect Bounds() const;
    BRect Frame() const { return fFrame; }
    void MoveTo(BPoint where);
    void MoveTo(float x, float y) { MoveTo(BPoint(x, y)); }
    void MoveBy(float dx, float dy);
    void ResizeTo(float width, float height);
    void ResizeBy(float dw, float dh);
    uint32 ResizingMode() const { return fResizingMode; }
    void SetResizingMode(uint32 mode);
    uint32 Flags() const { return fFlags; }
    void SetFlags(uint32 flags);
    // Converts between this view's and the window's coordinates.
    BPoint ConvertToWindow(BPoint point) const;
    BRect ConvertToWindow(BRect rect) const;
    BPoint ConvertFromWindow(BPoint point) const;

    // Colours and font.
    void SetHighColor(rgb_color color);
    void SetHighColor(uint8 r, uint8 g, uint8 b, uint8 a = 255)
    {
        SetHighColor(make_color(r, g, b, a));
    }
    rgb_color HighColor() const { return fHighColor; }
    void SetLowColor(rgb_color color);
    void SetLowColor(uint8 r, uint8 g, uint8 b, uint8 a = 255)
    {
        SetLowColor(make_color(r, g, b, a));
    }
    rgb_color LowColor() const { return fLowColor; }
    void SetViewColor(rgb_color color);
    void SetViewColor(uint8 r, uint8 g, uint8 b, uint8 a = 255)
    {
        SetViewColor(make_color(r, g, b, a));
    }
    rgb_color ViewColor() const { return fViewColor; }
    void SetFont(const BFont* font, uint32 mask = B_FONT_ALL);
    void GetFont(BFont* font) const;
    void SetFontSize(float size);
    float StringWidth(const char* text) const;
    void GetFontHeight(font_height* height) const;

    // Drawing.
    void FillRect(BRect rect, pattern fill = B_SOLID_HIGH);
    // The whole view, or the part in rect, must be drawn again: what was drawn
    // there is forgotten and Draw is called on the window's thread.
    void Invalidate();
    void Invalidate(BRect rect);
    const std::vector<DrawItem>& DisplayList() const { return fDisplayList; }

    void Show();
    void Hide();
    // True when this view or one above it is hidden.
    bool IsHidden() const;

    virtual void MakeFocus(bool focus = true);
    bool IsFocus() const;

    // Hooks, called on the window's thread with the window locked.
    virtual void AttachedToWindow();
    virtual void AllAttached();
    virtual void DetachedFromWindow();
    virtual void Draw(BRect updateRect);
    virtual void MouseDown(BPoint where);
    virtual void MouseUp(BPoint where);
    virtual void KeyDown(const char* bytes, int32 numBytes);
    virtual void FrameMoved(BPoint newPosition);
    virtual void FrameResized(float newWidth, float newHeight);
    virtual void GetPreferredSize(float* width, float* height);

    // Which peer renders this view: the window system looks its renderer up by
    // this name and falls back to a plain view's. Kinds of view that bring
    // their own renderer override it.
    virtual const char* PeerKind() const { return "BView"; }
    // Counts every change of what the view shows; renderers compare it with
    // the value they last showed.
    uint64 ChangeCount() const { return fChangeCount; }
    // A number no other view of this run has, for renderers to key peers by.
    uint64 Id() const { return fId; }
    // The area invalidated since the window system last refreshed the view.
    BRect PendingUpdate() const { return fPendingUpdate; }

protected:
    // Records a change and asks for a refresh; subclasses call it from setters.
    void Changed();

private:
    friend class BWindow;

    void SetWindow(BWindow* window);
    // Runs Draw for pending updates, below this view too (window thread, locked).
    void DrawPendingUpdates();
    void ForgetPendingUpdates();
    void ParentResized(float dw, float dh);
    void NotifyAttached();

    BRect fFrame;
    uint32 fResizingMode;
    uint32 fFlags;
    BView* fParent = nullptr;
    BWindow* fWindow = nullptr;
    std::vector<BView*> fChildren;

    rgb_color fHighColor;
    rgb_color fLowColor;
    rgb_color fViewColor;
    BFont fFont;
    bool fHidden = false;
    std::vector<DrawItem> fDisplayList;
    BRect fPendingUpdate;   // invalid while nothing waits
    bool fDrawing = false;  // inside Draw: drawing does not ask for another update

    uint64 fChangeCount = 0;
    uint64 fId;
};
