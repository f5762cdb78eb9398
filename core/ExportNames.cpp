#include "ExportNames.h"

#include <algorithm>

#include "ExportProgress.h"
#include "NameCut.h"
#include "UrlNames.h"
#include "strmod.h"

std::string make_export_name(const Bookmark& record, size_t longest)
{
    std::string title = record.title;
    if (!record.isDir && is_blank_title(title)) {
        // Named by its URL; the slashes between host and path become "_", as
        // the browsers make a file name of a URL.
        title = url_name(record.url);
        std::replace(title.begin(), title.end(), '/', '_');
    }
    std::string name(cut_file_name(title, longest));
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
