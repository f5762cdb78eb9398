#pragma once
// Tooltips: a short help text attached to a view, shown the desktop's usual way
// when the pointer rests on it. One instance serves the application. SetHelp
// may be called from any thread, with or without the view's window locked: the
// texts are kept here under a lock of their own, keyed by the view's id, and
// the window system asks for them when it is about to show a tooltip.

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include <SupportDefs.h>

class BView;

class BubbleHelper {
public:
    BubbleHelper();
    ~BubbleHelper();

    BubbleHelper(const BubbleHelper&) = delete;
    BubbleHelper& operator=(const BubbleHelper&) = delete;

    // Attaches text to view, replacing what it had; nullptr or "" removes it.
    void SetHelp(BView* view, const char* text);
    // The text attached to the view with that id, or "".
    std::string HelpFor(uint64 viewId) const;
    std::string HelpFor(const BView* view) const;

    // The instance alive now, or nullptr.
    static BubbleHelper* Current();

private:
    mutable std::mutex fLock;
    std::unordered_map<uint64, std::string> fTexts;
};

// Whatever shows tooltips for the window system implements this; BubbleHelper
// calls it (on the calling thread, without locks) whenever a text changes, so
// that a tooltip on screen can follow.
class HelpPresenter {
public:
    virtual ~HelpPresenter() = default;
    virtual void HelpChanged(uint64 viewId) = 0;
};

HelpPresenter* set_help_presenter(HelpPresenter* presenter);
