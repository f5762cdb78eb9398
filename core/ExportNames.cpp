#include "ExportNames.h"

#include "ExportProgress.h"
#include "NameCut.h"
#include "strmod.h"

std::string make_export_name(const Bookmark& record, size_t longest)
{
    std::string name(cut_file_name(record.title, longest));
    strmod(name.data(), '/', '%');
    strmod(name.data(), '\\', '`');
    strmod(name.data(), ':', ';');
    // "", "." and ".." would name the folder itself or its parent.
    if (name.empty() || name == "." || name == "..")
        name.insert(0, 1, '_');
    return name;
}

void show_export_progress(int32 index, int32 count)
{
    ExportProgress* progress = export_progress();
    if (progress == nullptr || !progress->Lock())
        return;
    progress->SetProgress(static_cast<float>((100.0 * index / count) / 100.0));
    progress->Unlock();
}
