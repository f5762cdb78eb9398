#pragma once
// A plain file opened for reading and/or writing.

#include <Node.h>

class BFile : public BNode {
public:
    BFile();
    BFile(const char* path, uint32 openMode);
    BFile(const entry_ref* ref, uint32 openMode);
    BFile(const BDirectory* dir, const char* path, uint32 openMode);
    ~BFile() override;

    // openMode: B_READ_ONLY, B_WRITE_ONLY or B_READ_WRITE, or'ed with
    // B_CREATE_FILE, B_FAIL_IF_EXISTS, B_ERASE_FILE, B_OPEN_AT_END. A folder
    // gives B_IS_A_DIRECTORY. New files get mode 0666 less the umask.
    status_t SetTo(const char* path, uint32 openMode);
    status_t SetTo(const entry_ref* ref, uint32 openMode);
    // The file at `path` below `dir`, reached through its descriptor: no link
    // is followed (ELOOP), the open never blocks (a FIFO or device is refused
    // with B_BAD_VALUE once opened), and only a plain file is kept.
    status_t SetTo(const BDirectory* dir, const char* path, uint32 openMode);
    // A new file without a name in `dir`, open for reading and writing, that
    // Publish() gives its name once it is complete; dir stays open until
    // then (or until Unset()). Where the file system cannot make unnamed
    // files, it is made under a hidden temporary name that Publish() renames
    // and Unset() removes.
    status_t SetToUnnamed(const BDirectory* dir);
    // The same only where the file system makes files without any name:
    // B_UNSUPPORTED elsewhere, and nothing is made.
    status_t SetToNameless(const BDirectory* dir);
    // Gives the file made by SetToUnnamed() the name `name` in its folder,
    // never in place of an entry there: B_FILE_EXISTS when the name is taken
    // (the file stays unnamed and open).
    status_t Publish(const char* name);
    void Unset() override;

    // What one read gives (0 at the end of the file), or a negated status.
    ssize_t Read(void* buffer, size_t size);
    ssize_t ReadAt(off_t position, void* buffer, size_t size);
    // Writes all size bytes unless an error stops it; returns the count
    // written, or a negated status when nothing was.
    ssize_t Write(const void* buffer, size_t size);
    ssize_t WriteAt(off_t position, const void* buffer, size_t size);
    // seekMode: SEEK_SET, SEEK_CUR or SEEK_END; the new position or a negated status.
    off_t Seek(off_t position, uint32 seekMode);
    off_t Position() const;

    status_t GetSize(off_t* size) const;
    status_t SetSize(off_t size);

    bool IsReadable() const;
    bool IsWritable() const;

private:
    uint32 fMode;
    int fUnnamedDirFd = -1;  // the folder an unpublished file goes into
    bool fOwnsUnnamedDirFd = false;
    std::string fTemporaryName;  // its hidden name there, when it has one
};
