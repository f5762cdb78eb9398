#pragma once
// What a step of the Chromium store gives back: B_OK, or the error with a
// text that names what failed and why, ready to be shown to the user.

#include <string>
#include <utility>

#include <Errors.h>
#include <SupportDefs.h>

struct ChromiumResult {
    status_t status = B_OK;
    std::string message;

    bool Ok() const { return status == B_OK; }
    static ChromiumResult Failed(status_t status, std::string message)
    {
        return { status == B_OK ? B_ERROR : status, std::move(message) };
    }
};
