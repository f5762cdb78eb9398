#pragma once
// Replaces a file so that a reader, or a stop at any moment, sees either the
// old file or the new one, whole: the content is written beside the target
// under a temporary name, flushed to the disk and renamed over it. The
// temporary files that killed replaces of the same target left behind are
// removed first; those of replaces still at work are not.

#include <string>
#include <string_view>

#include <SupportDefs.h>

// B_OK, or the error that stopped it; the temporary file is then gone and the
// target untouched. A new file gets mode 0666 less the umask, a replaced one
// keeps its mode, and its owner where this process may give it.
status_t ReplaceFileAtomically(const std::string& path, std::string_view content);
