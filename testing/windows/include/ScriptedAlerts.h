#pragma once
// The alert answerer of the tests: it remembers every alert it was shown and
// presses the button a test chose for it.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <Alert.h>

namespace gftest {

class ScriptedAlerts : public AlertPresenter {
public:
    int32 PresentAlert(const AlertRequest& request) override;

    std::vector<AlertRequest> seen;
    // The button to press for an alert of this title ...
    std::map<std::string, int32> answers;
    // ... else this one; else the last, the default button (go on).
    std::optional<int32> answer;

private:
    // The wizard's alerts come from its application's and its window's threads.
    std::mutex fPresenting;
};

// For its lifetime, every alert the program shows goes to `presenter`.
class AlertsShownTo {
public:
    explicit AlertsShownTo(AlertPresenter& presenter);
    ~AlertsShownTo();
    AlertsShownTo(const AlertsShownTo&) = delete;
    AlertsShownTo& operator=(const AlertsShownTo&) = delete;

private:
    AlertPresenter* fPrevious;
};

}  // namespace gftest
