#pragma once
// The engine's alerts as its tests see them: every alert told through the
// core's seam, in the order told, with no window system in between.

#include <mutex>
#include <string>
#include <vector>

#include <Alerts.h>

namespace gftest {

struct ToldAlert {
    AlertKind kind;
    std::string text;

    // "ERROR: text" or "INFO: text".
    std::string Line() const;
};

class ToldAlerts : public AlertSink {
public:
    void Tell(AlertKind kind, const char* text) override;

    std::vector<ToldAlert> seen;

private:
    // A conversion may tell its alerts from another thread than the test's.
    std::mutex fTelling;
};

// For its lifetime, every alert the engine tells goes to `sink`.
class AlertsToldTo {
public:
    explicit AlertsToldTo(AlertSink& sink);
    ~AlertsToldTo();
    AlertsToldTo(const AlertsToldTo&) = delete;
    AlertsToldTo& operator=(const AlertsToldTo&) = delete;

private:
    AlertSink* fPrevious;
};

}  // namespace gftest
