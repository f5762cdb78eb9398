#pragma once

// Replaces, in place, every `from` byte of the zero-terminated text by `to`;
// returns how many were replaced.
int strmod(char* text, char from, char to);
