#pragma once
// Lends the export walk the wizard window's lock and progress bar.

#include <ExportProgress.h>

class WindowExportProgress : public ExportProgress {
public:
    bool Lock() override;
    void Unlock() override;
    void SetProgress(float value) override;
};
