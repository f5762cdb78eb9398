/*
 * Holds the tooltips; through step 3, back shows entry step, forward step + 2.
 */
#include "HelpText.h"

const char* const helpText[kHelpTextCount] = {
    "Cannot go back",
    "Select Browsers",
    "Select Bookmark-Locations",
    "Select Bookmarks to export",
    "Go !",
    "Finished.",
};
