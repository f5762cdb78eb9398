/*
 * Stores help texts by view id and tells the installed presenter which id changed. The presenter
 * then gets the text through HelpFor, which returns a copy made under the lock. The current helper
 * and the presenter are atomic pointers, neither owned here.
 */
#include "BubbleHelper.h"

#include <atomic>

#include <View.h>

namespace {
std::atomic<BubbleHelper*> gCurrent { nullptr };
std::atomic<HelpPresenter*> gPresenter { nullptr };
}  // namespace

HelpPresenter* set_help_presenter(HelpPresenter* presenter)
{
    return gPresenter.exchange(presenter);
}

BubbleHelper::BubbleHelper()
{
    gCurrent.store(this);
}

BubbleHelper::~BubbleHelper()
{
    // Clears the pointer only if it still names this helper, so a newer instance stays current.
    BubbleHelper* self = this;
    gCurrent.compare_exchange_strong(self, nullptr);
}

BubbleHelper* BubbleHelper::Current()
{
    return gCurrent.load();
}

void BubbleHelper::SetHelp(BView* view, const char* text)
{
    if (view == nullptr)
        return;
    // The id never changes after the view is made, so reading it needs no window lock.
    const uint64 id = view->Id();
    {
        // The guard ends before the presenter is called, so HelpChanged can call HelpFor without
        // deadlocking on this non-recursive mutex.
        std::lock_guard<std::mutex> guard(fLock);
        if (text == nullptr || text[0] == '\0')
            fTexts.erase(id);
        else
            fTexts[id] = text;
    }
    if (HelpPresenter* presenter = gPresenter.load())
        presenter->HelpChanged(id);
}

std::string BubbleHelper::HelpFor(uint64 viewId) const
{
    std::lock_guard<std::mutex> guard(fLock);
    const auto found = fTexts.find(viewId);
    return found != fTexts.end() ? found->second : std::string();
}

std::string BubbleHelper::HelpFor(const BView* view) const
{
    return view != nullptr ? HelpFor(view->Id()) : std::string();
}
