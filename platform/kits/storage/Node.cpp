/*
 * Gives access to one file system node through an open descriptor: its status, its mount and its
 * typed attributes, which are stored as extended attributes holding a type code followed by the
 * data. The SetTo() calls open the node and end in Adopt(), and the status and attribute calls
 * refuse a node whose fStatus is not B_OK. Attribute names are turned into their xattr form first,
 * then SysGet(), SysSet(), SysRemove() or SysList() picks the system call that suits the
 * descriptor. Listing walks a snapshot of the names that lasts until RewindAttrs() or Unset().
 */
#include "Node.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/limits.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "AttrName.h"
#include "Beneath.h"
#include "Directory.h"
#include "Entry.h"
#include "PathText.h"

namespace {

// Stored values begin with this many bytes of type code, in the machine's own byte order;
// attribute offsets and sizes seen by callers count from just after them.
constexpr size_t kTypeSize = sizeof(type_code);
// The largest value Linux keeps in one extended attribute.
constexpr size_t kMaxValueSize = 65536;

// "/proc/self/fd/N": the one way to reach the xattrs of an O_PATH descriptor.
struct ProcFdPath {
    // The prefix has 14 characters and a descriptor at most 10 digits, so with the final zero 25
    // of the 32 bytes are used.
    explicit ProcFdPath(int fd) { std::snprintf(text, sizeof(text), "/proc/self/fd/%d", fd); }
    char text[32];
};

status_t CheckName(const char* name, std::string* xname)
{
    if (name == nullptr || name[0] == '\0')
        return B_BAD_VALUE;
    *xname = attr_name::ToXattr(name);
    // Checked after the conversion, because the prefix and the escapes count towards the kernel's
    // limit too.
    if (xname->size() > XATTR_NAME_MAX)
        return B_NAME_TOO_LONG;
    return B_OK;
}

// The xattr name of `name` in a buffer on the stack, for the reads: most
// names need no escape, and the common ones are too long to be a short string.
struct XattrName {
    // One byte beyond the longest name, for the terminating zero.
    char text[XATTR_NAME_MAX + 1];
};

// Must accept, refuse and spell names just as CheckName() does: writes go through that one and
// reads through this one, so any difference would make a written attribute unreadable.
status_t MakeXattrName(const char* name, XattrName* xname)
{
    if (name == nullptr || name[0] == '\0')
        return B_BAD_VALUE;
    const std::string_view prefix = attr_name::kPrefix;
    const size_t length = std::strlen(name);
    // Only these two characters send a name through ToXattr(). If more characters were escaped
    // there, they would have to be added here as well.
    if (std::strpbrk(name, "%/") != nullptr) {
        const std::string escaped = attr_name::ToXattr(name);
        if (escaped.size() > XATTR_NAME_MAX)
            return B_NAME_TOO_LONG;
        std::memcpy(xname->text, escaped.c_str(), escaped.size() + 1);
        return B_OK;
    }
    if (prefix.size() + length > XATTR_NAME_MAX)
        return B_NAME_TOO_LONG;
    std::memcpy(xname->text, prefix.data(), prefix.size());
    // The extra byte takes the terminating zero of the name along.
    std::memcpy(xname->text + prefix.size(), name, length + 1);
    return B_OK;
}

// A value up to this size is read in one call into the stack, type code and
// all; a larger one is then read whole.
constexpr size_t kFirstRead = 1024;

// Attribute calls report a missing attribute as ENODATA.
status_t FromXattrErrno(int error)
{
    return error == ENODATA ? B_ENTRY_NOT_FOUND : error;
}

}  // namespace

// The other constructors delegate here because SetTo() starts from the old state: without fFd at
// -1, its Unset() would close whatever descriptor number happened to be in the field.
BNode::BNode() : fFd(-1), fPathOnlyFd(false), fStatus(B_NO_INIT), fAttrIndex(0), fAttrsLoaded(false)
{
}

BNode::BNode(const char* path) : BNode()
{
    SetTo(path);
}

BNode::BNode(const entry_ref* ref) : BNode()
{
    SetTo(ref);
}

BNode::BNode(const BDirectory* dir, const char* path) : BNode()
{
    SetTo(dir, path);
}

BNode::~BNode()
{
    // Named with its class since a destructor no longer reaches a derived Unset(); a derived class
    // has to clean up its own part.
    BNode::Unset();
}

status_t BNode::SetTo(const char* path)
{
    Unset();
    std::string absolute;
    if (status_t status = storage_path::Absolute(path, &absolute); status != B_OK)
        return fStatus = status;
    // Without O_NOFOLLOW a link at the end is followed, so the node is the link's target. O_PATH
    // needs no read permission on the node itself.
    int fd = open(absolute.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0)
        return fStatus = errno;
    return AdoptPathDescriptor(fd, std::move(absolute));
}

// Takes ownership of fd: it is either closed in favour of a readable descriptor or kept as it is.
// The object must be unset already. A caller that has just called fstat() passes the result as
// known to save a second call.
status_t BNode::AdoptPathDescriptor(int fd, std::string path, const struct stat* known)
{
    // Files and folders the user may read get a plain descriptor, whose
    // attribute calls skip the walk through /proc; reopening the O_PATH
    // descriptor keeps it the same node. Anything else stays O_PATH.
    struct stat st;
    if (known != nullptr)
        st = *known;
    if ((known != nullptr || fstat(fd, &st) == 0) && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
        // Opening through /proc reaches the node that fd holds even if its path has been renamed
        // or replaced since. A refusal, such as missing read permission, is no error here; the
        // O_PATH descriptor is then kept.
        int readable = open(ProcFdPath(fd).text, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (readable >= 0) {
            close(fd);
            Adopt(readable, false, std::move(path));
            return B_OK;
        }
    }
    Adopt(fd, true, std::move(path));
    return B_OK;
}

// dir may be this very object, so its descriptor and path are used before Unset() clears them.
// That is why each branch calls Unset() late, after the open and the join.
status_t BNode::SetTo(const BDirectory* dir, const char* path)
{
    const BNode* folder = dir;
    if (folder == nullptr || folder->InitCheck() != B_OK || path == nullptr) {
        Unset();
        return fStatus = B_BAD_VALUE;
    }
    // A plain file or folder that may be read is opened for reading straight
    // away (never blocking, and a FIFO or device is let go again at once);
    // anything else gets the O_PATH descriptor below.
    const int readable
        = storage_fd::OpenBeneath(folder->fFd, path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (readable >= 0) {
        struct stat st;
        // The type is known only after opening. A FIFO, for example, opens at once with O_NONBLOCK
        // but fails this test, is closed and is then opened again with O_PATH.
        if (fstat(readable, &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
            std::string joined = storage_path::Join(folder->fPath, path);
            Unset();
            Adopt(readable, false, std::move(joined));
            return B_OK;
        }
        close(readable);
    }
    // O_PATH with O_NOFOLLOW opens a link itself; it is refused below.
    int fd = storage_fd::OpenBeneath(folder->fFd, path, O_PATH);
    if (fd < 0) {
        // Saved first, because the close() inside Unset() may change errno.
        const status_t status = errno;
        Unset();
        return fStatus = status;
    }
    struct stat st;
    const int statResult = fstat(fd, &st);
    if (statResult != 0 || S_ISLNK(st.st_mode)) {
        // A link opens without error under O_PATH, so fstat() succeeded and errno says nothing
        // about it; the status is chosen by hand.
        const status_t status = statResult != 0 ? errno : B_LINK_LIMIT;
        close(fd);
        Unset();
        return fStatus = status;
    }
    std::string joined = storage_path::Join(folder->fPath, path);
    Unset();
    return AdoptPathDescriptor(fd, std::move(joined), &st);
}

status_t BNode::SetTo(const entry_ref* ref)
{
    if (ref == nullptr || ref->path() == nullptr) {
        Unset();
        return fStatus = B_BAD_VALUE;
    }
    return SetTo(ref->path());
}

void BNode::Unset()
{
    if (fFd >= 0)
        close(fFd);
    // Marks the descriptor as gone, so that a second Unset(), or the destructor after one, does
    // not close a number that may belong to another file by then.
    fFd = -1;
    fPathOnlyFd = false;
    fPath.clear();
    fStatus = B_NO_INIT;
    // The names belong to the node being let go; kept, they would be handed out for the next one.
    fAttrNames.clear();
    fAttrIndex = 0;
    fAttrsLoaded = false;
}

status_t BNode::InitCheck() const
{
    return fStatus;
}

// Overwrites the fields without closing an earlier descriptor or dropping the listed names, so
// Unset() has to come first.
void BNode::Adopt(int fd, bool pathOnlyFd, std::string path)
{
    fFd = fd;
    fPathOnlyFd = pathOnlyFd;
    fPath = std::move(path);
    fStatus = B_OK;
}

status_t BNode::GetStat(struct stat* st) const
{
    if (st == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return B_NO_INIT;
    int result = fFd >= 0 ? fstat(fFd, st) : stat(fPath.c_str(), st);
    return result == 0 ? B_OK : errno;
}

status_t BNode::GetFileSystemInfo(struct statfs* info) const
{
    if (info == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return B_NO_INIT;
    int result = fFd >= 0 ? fstatfs(fFd, info) : statfs(fPath.c_str(), info);
    return result == 0 ? B_OK : errno;
}

status_t BNode::GetMountId(uint64* id) const
{
    if (id == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return B_NO_INIT;
    struct statx status;
    // With AT_EMPTY_PATH the empty path makes statx() report on the descriptor itself, which works
    // for O_PATH descriptors too.
    const int result = fFd >= 0
        ? statx(fFd, "", AT_EMPTY_PATH, STATX_MNT_ID, &status)
        : statx(AT_FDCWD, fPath.c_str(), AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &status);
    if (result != 0)
        return errno;
    // statx() succeeds even when the kernel does not supply a requested field; the returned mask
    // tells whether stx_mnt_id was filled in.
    if ((status.stx_mask & STATX_MNT_ID) == 0)
        return B_UNSUPPORTED;
    *id = status.stx_mnt_id;
    return B_OK;
}

// The f...xattr calls fail with EBADF on an O_PATH descriptor, so such a node is reached by its
// /proc path instead. The node's own path is used only when there is no descriptor. SysSet(),
// SysRemove() and SysList() choose in the same way.
ssize_t BNode::SysGet(const char* xname, void* value, size_t size) const
{
    if (fFd >= 0 && !fPathOnlyFd)
        return fgetxattr(fFd, xname, value, size);
    if (fFd >= 0)
        return getxattr(ProcFdPath(fFd).text, xname, value, size);
    return getxattr(fPath.c_str(), xname, value, size);
}

int BNode::SysSet(const char* xname, const void* value, size_t size)
{
    if (fFd >= 0 && !fPathOnlyFd)
        return fsetxattr(fFd, xname, value, size, 0);
    if (fFd >= 0)
        return setxattr(ProcFdPath(fFd).text, xname, value, size, 0);
    return setxattr(fPath.c_str(), xname, value, size, 0);
}

int BNode::SysRemove(const char* xname)
{
    if (fFd >= 0 && !fPathOnlyFd)
        return fremovexattr(fFd, xname);
    if (fFd >= 0)
        return removexattr(ProcFdPath(fFd).text, xname);
    return removexattr(fPath.c_str(), xname);
}

ssize_t BNode::SysList(char* list, size_t size) const
{
    if (fFd >= 0 && !fPathOnlyFd)
        return flistxattr(fFd, list, size);
    if (fFd >= 0)
        return listxattr(ProcFdPath(fFd).text, list, size);
    return listxattr(fPath.c_str(), list, size);
}

// Reads the whole value, type code included, starting with room for expected bytes. The kernel
// never returns part of a value: too small a buffer gives ERANGE, and the size is then asked for
// and the read tried again.
status_t BNode::GetValue(const std::string& xname, std::vector<char>* value, size_t expected) const
{
    // The lower bound matters: with a size of 0 the call would return the value's length and copy
    // nothing.
    size_t size = std::clamp(expected, kTypeSize, kMaxValueSize);
    // The value may grow between the size query and the next read, so the tries are limited; after
    // eight the answer is B_BUSY.
    for (int attempt = 0; attempt < 8; attempt++) {
        value->resize(size);
        ssize_t length = SysGet(xname.c_str(), value->data(), value->size());
        if (length >= 0) {
            value->resize(static_cast<size_t>(length));
            // Too short to hold a type code: not an attribute we can make sense of.
            return value->size() >= kTypeSize ? B_OK : B_ERROR;
        }
        if (errno != ERANGE)
            return FromXattrErrno(errno);
        // Larger than asked for (or it grew meanwhile): ask for its size.
        ssize_t needed = SysGet(xname.c_str(), nullptr, 0);
        if (needed < 0)
            return FromXattrErrno(errno);
        size = std::max(static_cast<size_t>(needed), kTypeSize);
    }
    return B_BUSY;
}

// Returns the number of bytes copied, 0 at or past the end of the data, or a negated status. The
// type argument is not compared with the stored type. With 10 bytes of data, offset 4 and length
// 100 copy 6 bytes, and offset 10 copies none.
ssize_t BNode::ReadAttr(
    const char* name, type_code /*type*/, off_t offset, void* buffer, size_t length)
{
    if (fStatus != B_OK)
        return -B_NO_INIT;
    XattrName shortName;
    if (status_t status = MakeXattrName(name, &shortName); status != B_OK)
        return -status;
    if (offset < 0 || (buffer == nullptr && length > 0))
        return -B_BAD_VALUE;
    // A value that fits the stack is read without an allocation.
    char first[kFirstRead];
    const ssize_t got = SysGet(shortName.text, first, sizeof(first));
    if (got >= 0) {
        if (static_cast<size_t>(got) < kTypeSize)
            return -B_ERROR;
        const size_t firstData = static_cast<size_t>(got) - kTypeSize;
        // Also keeps the subtraction below from wrapping around, as both operands are unsigned.
        if (static_cast<uint64>(offset) >= firstData)
            return 0;
        const size_t firstCount = std::min(length, firstData - static_cast<size_t>(offset));
        std::memcpy(buffer, first + kTypeSize + offset, firstCount);
        return static_cast<ssize_t>(firstCount);
    }
    // ERANGE means the value is larger than the stack buffer; only then is the slower way below
    // taken.
    if (errno != ERANGE)
        return -FromXattrErrno(errno);
    const std::string xname = shortName.text;

    // Room for the type code, the skipped bytes and the wanted ones. Each part is capped before
    // adding, so a huge length cannot overflow the sum, and GetValue() clamps the total.
    size_t wanted = kTypeSize + std::min<size_t>(static_cast<size_t>(offset), kMaxValueSize)
        + std::min(length, kMaxValueSize);
    std::vector<char> value;
    if (status_t status = GetValue(xname, &value, wanted); status != B_OK)
        return -status;
    size_t dataSize = value.size() - kTypeSize;
    if (static_cast<uint64>(offset) >= dataSize)
        return 0;
    size_t count = std::min(length, dataSize - static_cast<size_t>(offset));
    std::memcpy(buffer, value.data() + kTypeSize + offset, count);
    return static_cast<ssize_t>(count);
}

// The result gets exactly the stored data, zero bytes included, and is changed only on success.
status_t BNode::ReadAttrString(const char* name, std::string* result)
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    XattrName shortName;
    if (status_t status = MakeXattrName(name, &shortName); status != B_OK)
        return status;
    if (result == nullptr)
        return B_BAD_VALUE;
    // Most values are short: one read into the stack, copied once into the
    // result; a larger value is then read whole.
    char first[kFirstRead];
    const ssize_t got = SysGet(shortName.text, first, sizeof(first));
    if (got >= 0) {
        if (static_cast<size_t>(got) < kTypeSize)
            return B_ERROR;
        result->assign(first + kTypeSize, static_cast<size_t>(got) - kTypeSize);
        return B_OK;
    }
    if (errno != ERANGE)
        return FromXattrErrno(errno);
    std::vector<char> value;
    // The value is known to exceed kFirstRead, so the first try has twice that room.
    if (status_t status = GetValue(shortName.text, &value, 2 * kFirstRead); status != B_OK)
        return status;
    result->assign(value.data() + kTypeSize, value.size() - kTypeSize);
    return B_OK;
}

// An extended attribute can only be set whole, so the new value is built in memory and stored in
// one call. It ends where the written bytes end: with 10 bytes of data stored, writing 2 at offset
// 4 leaves 6.
ssize_t BNode::WriteAttr(
    const char* name, type_code type, off_t offset, const void* buffer, size_t length)
{
    if (fStatus != B_OK)
        return -B_NO_INIT;
    std::string xname;
    if (status_t status = CheckName(name, &xname); status != B_OK)
        return -status;
    if (offset < 0 || (buffer == nullptr && length > 0))
        return -B_BAD_VALUE;
    // Beyond what one extended attribute can hold: let the kernel's answer stand.
    if (static_cast<uint64>(offset) + length > kMaxValueSize)
        return -E2BIG;

    std::vector<char> value(kTypeSize);
    if (offset > 0) {
        // Only a write at an offset needs the old bytes; at offset 0 the value is replaced
        // outright. A missing attribute counts as empty.
        status_t status = GetValue(xname, &value, kTypeSize + static_cast<size_t>(offset));
        if (status == B_ENTRY_NOT_FOUND)
            value.assign(kTypeSize, 0);
        else if (status != B_OK)
            return -status;
        // Cuts the old data at the offset or fills up to it with zeros: 3 stored bytes and an
        // offset of 6 give 3 zero bytes before the new data.
        value.resize(kTypeSize + static_cast<size_t>(offset), 0);
    }
    // The type given now replaces the one read back from the old value.
    std::memcpy(value.data(), &type, kTypeSize);
    const char* bytes = static_cast<const char*>(buffer);
    value.insert(value.end(), bytes, bytes + length);
    if (SysSet(xname.c_str(), value.data(), value.size()) != 0)
        return -static_cast<ssize_t>(errno);
    return static_cast<ssize_t>(length);
}

status_t BNode::GetAttrInfo(const char* name, attr_info* info)
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    std::string xname;
    if (status_t status = CheckName(name, &xname); status != B_OK)
        return status;
    if (info == nullptr)
        return B_BAD_VALUE;
    std::vector<char> value;
    // The whole value is read because the kernel will not hand over just the type code; 256 is
    // only the first guess at its size.
    if (status_t status = GetValue(xname, &value, 256); status != B_OK)
        return status;
    std::memcpy(&info->type, value.data(), kTypeSize);
    info->size = static_cast<off_t>(value.size() - kTypeSize);
    return B_OK;
}

status_t BNode::RemoveAttr(const char* name)
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    std::string xname;
    if (status_t status = CheckName(name, &xname); status != B_OK)
        return status;
    return SysRemove(xname.c_str()) == 0 ? B_OK : FromXattrErrno(errno);
}

// Takes the snapshot that GetNextAttrName() walks. On failure fAttrsLoaded is left unset, so the
// next call tries again.
status_t BNode::LoadAttrNames()
{
    std::vector<char> list;
    for (;;) {
        ssize_t needed = SysList(nullptr, 0);
        if (needed < 0)
            return errno;
        list.resize(static_cast<size_t>(needed));
        ssize_t length = SysList(list.data(), list.size());
        if (length >= 0) {
            list.resize(static_cast<size_t>(length));
            break;
        }
        // The list grew between the two calls; start over with its new size.
        if (errno != ERANGE)
            return errno;
    }
    fAttrNames.clear();
    for (size_t pos = 0; pos < list.size();) {
        // The kernel's list is names one after another, each ended by a zero byte, which is where
        // the view stops. For "ab" and "cde", pos goes from 0 to 3 to 7, the end of the list.
        std::string_view xname(list.data() + pos);
        pos += xname.size() + 1;
        std::string name;
        // Names that FromXattr() does not accept are left out of the listing.
        if (attr_name::FromXattr(xname, &name) && !name.empty())
            fAttrNames.push_back(std::move(name));
    }
    fAttrIndex = 0;
    fAttrsLoaded = true;
    return B_OK;
}

// The buffer must hold B_ATTR_NAME_LENGTH bytes; a longer name is cut to fit. Attributes added or
// removed during a walk do not show until RewindAttrs().
status_t BNode::GetNextAttrName(char* buffer)
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    if (buffer == nullptr)
        return B_BAD_VALUE;
    if (!fAttrsLoaded) {
        if (status_t status = LoadAttrNames(); status != B_OK)
            return status;
    }
    if (fAttrIndex >= fAttrNames.size())
        return B_ENTRY_NOT_FOUND;
    const std::string& name = fAttrNames[fAttrIndex++];
    size_t count = std::min(name.size(), static_cast<size_t>(B_ATTR_NAME_LENGTH - 1));
    std::memcpy(buffer, name.data(), count);
    buffer[count] = '\0';
    return B_OK;
}

status_t BNode::RewindAttrs()
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    fAttrNames.clear();
    fAttrIndex = 0;
    fAttrsLoaded = false;
    return B_OK;
}
