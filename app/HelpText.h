#pragma once
// Tooltips of the back and forward buttons. Entry k from 1 to 5 names what
// step k - 1 is for; entry 0 is the back button's at step 0.

inline constexpr int kHelpTextCount = 6;
extern const char* const helpText[kHelpTextCount];
