#pragma once
// The base of an application whose windows are built from layout elements.

#include <Application.h>

class MApplication : public BApplication {
public:
    explicit MApplication(const char* signature) : BApplication(signature) { }
};
