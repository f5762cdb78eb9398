#pragma once
// The seam through which the wizard window lends the export walk its lock and
// its progress bar; with none installed the walk skips the update, as it does
// for a window that cannot be locked.

class ExportProgress {
public:
    virtual ~ExportProgress() = default;
    virtual bool Lock() = 0;  // the window's BLooper::Lock
    virtual void Unlock() = 0;
    // Sets the bar to `value` (0 to 1) and redraws it; called only while locked.
    virtual void SetProgress(float value) = 0;
};

// Installs the window's progress seam (null removes it); returns the previous one.
ExportProgress* set_export_progress(ExportProgress* progress);
ExportProgress* export_progress();
