#include "ExportNames.h"

#include <cstring>

#include "ExportProgress.h"
#include "strmod.h"

void make_export_name(const Bookmark* record, char* name)
{
    const size_t length = strnlen(record->title, sizeof(record->title) - 1);
    std::memcpy(name, record->title, length);
    name[length] = '\0';
    strmod(name, '/', '%');
    strmod(name, '\\', '`');
    strmod(name, ':', ';');
    // "", "." and ".." would name the folder itself or its parent.
    if (name[0] == '\0' || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
        std::memmove(name + 1, name, length + 1);
        name[0] = '_';
    }
}

void show_export_progress(int32 index, int32 count)
{
    ExportProgress* progress = export_progress();
    if (progress == nullptr || !progress->Lock())
        return;
    progress->SetProgress(static_cast<float>((100.0 * index / count) / 100.0));
    progress->Unlock();
}
