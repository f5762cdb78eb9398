/*
 * Rewrites matching bytes in a single pass that stops at the text's NUL.
 */
#include "strmod.h"

int strmod(char* text, char from, char to)
{
    int replaced = 0;
    for (char* cursor = text; *cursor != '\0'; cursor++) {
        if (*cursor == from) {
            *cursor = to;
            replaced++;
        }
    }
    return replaced;
}
