/*
 * Forwards to Win_Bookmarks; SetProgress dereferences Win_Main, so Lock must have returned true
 * first.
 */
#include "WindowExportProgress.h"

#include "Win_Bookmarks.h"

bool WindowExportProgress::Lock()
{
    return Win_Bookmarks::LockMain();
}

void WindowExportProgress::Unlock()
{
    Win_Bookmarks::UnlockMain();
}

void WindowExportProgress::SetProgress(float value)
{
    Win_Main->SetProgress(value);
}
