/*
 * Collects an alert's text and buttons into a request and lets the installed presenter answer it,
 * or prints it to stderr when there is none.
 */
#include "Alert.h"

#include <atomic>
#include <cstdio>

namespace {
std::atomic<AlertPresenter*> sPresenter { nullptr };
}

AlertPresenter* set_alert_presenter(AlertPresenter* presenter)
{
    // Returns the previous presenter, so a caller can put it back later.
    return sPresenter.exchange(presenter);
}

BAlert::BAlert(const char* title, const char* text, const char* button0, const char* button1,
    const char* button2, button_width width, button_spacing spacing, alert_type type)
{
    fRequest.title = title != nullptr ? title : "";
    fRequest.text = text != nullptr ? text : "";
    // Null labels are skipped and later buttons move up: without button1, button2 has index 1.
    for (const char* label : { button0, button1, button2 }) {
        if (label != nullptr)
            fRequest.buttons.emplace_back(label);
    }
    fRequest.type = type;
    fRequest.width = width;
    fRequest.spacing = spacing;
}

int32 BAlert::Go()
{
    int32 answer;
    if (AlertPresenter* presenter = sPresenter.load()) {
        answer = presenter->PresentAlert(fRequest);
    } else {
        std::fprintf(stderr, "%s: %s\n", fRequest.title.c_str(), fRequest.text.c_str());
        // Picks the last button: 2 for three buttons, -1 for none.
        answer = static_cast<int32>(fRequest.buttons.size()) - 1;
    }
    // The alert must come from new and must not be touched after Go().
    delete this;
    return answer;
}
