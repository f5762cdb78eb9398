/*
 * Records alerts and answers them by title, then by the general answer; the guard class swaps the
 * presenter and puts the previous one back.
 */
#include "ScriptedAlerts.h"

namespace gftest {

int32 ScriptedAlerts::PresentAlert(const AlertRequest& request)
{
    std::lock_guard lock(fPresenting);
    seen.push_back(request);
    const auto chosen = answers.find(request.title);
    if (chosen != answers.end())
        return chosen->second;
    // The last button by default: index 2 of three.
    return answer.value_or(static_cast<int32>(request.buttons.size()) - 1);
}

AlertsShownTo::AlertsShownTo(AlertPresenter& presenter) : fPrevious(set_alert_presenter(&presenter))
{
}

AlertsShownTo::~AlertsShownTo()
{
    set_alert_presenter(fPrevious);
}

}  // namespace gftest
