#pragma once
// The two modal alerts through which the walks, the handlers and the
// application report failures. Both wait for the answer; "Quit" asks the
// application to quit once the work in hand is done.

void ThrowInfo(const char* text);
void ThrowError(const char* text);
