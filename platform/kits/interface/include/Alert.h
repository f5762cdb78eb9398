#pragma once
// Modal alerts. A BAlert describes the question; whoever presents alerts (the
// window system, or a test's scripted answerer) shows it and returns the answer.

#include <string>
#include <vector>

#include <SupportDefs.h>

enum alert_type {
    B_EMPTY_ALERT = 0,
    B_INFO_ALERT,
    B_IDEA_ALERT,
    B_WARNING_ALERT,
    B_STOP_ALERT,
};

enum button_width {
    B_WIDTH_AS_USUAL,
    B_WIDTH_FROM_WIDEST,
    B_WIDTH_FROM_LABEL,
};

enum button_spacing {
    B_EVEN_SPACING,
    B_OFFSET_SPACING,
};

// Everything an alert shows. Buttons run left to right; the last is the default.
struct AlertRequest {
    std::string title;
    std::string text;
    std::vector<std::string> buttons;
    alert_type type = B_INFO_ALERT;
    button_width width = B_WIDTH_AS_USUAL;
    button_spacing spacing = B_EVEN_SPACING;
};

class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;
    // Shows the alert and blocks the calling thread until it is answered.
    // Returns the index of the chosen button.
    virtual int32 PresentAlert(const AlertRequest& request) = 0;
};

// Installs the presenter used by every later Go(); returns the one it replaces.
// With none installed, Go() writes the alert to standard error and answers
// with the default button.
AlertPresenter* set_alert_presenter(AlertPresenter* presenter);

class BAlert {
public:
    BAlert(const char* title, const char* text, const char* button0, const char* button1 = nullptr,
        const char* button2 = nullptr, button_width width = B_WIDTH_AS_USUAL,
        button_spacing spacing = B_EVEN_SPACING, alert_type type = B_INFO_ALERT);

    BAlert(const BAlert&) = delete;
    BAlert& operator=(const BAlert&) = delete;

    // Shows the alert, waits for the answer, then deletes the alert (it must
    // have been made with new). Returns the index of the chosen button.
    int32 Go();

    const AlertRequest& Request() const { return fRequest; }

private:
    ~BAlert() = default;

    AlertRequest fRequest;
};
