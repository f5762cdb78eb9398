#pragma once
// A node: the thing a path names, opened to read its status and attributes.
//
// Opening a node needs no read permission and never blocks, not even on a
// FIFO: it holds an O_PATH descriptor, and attribute calls reach the node
// through /proc/self/fd. A file or folder the user may read is reopened for
// reading, so that its attribute calls go straight to the descriptor. Links
// are followed by a path; below a BDirectory none is (ELOOP).
//
// Typed attributes are user extended attributes named "user.haiku." + the
// attribute name with '%' written "%%" and '/' written "%\"; the value is the
// 4-byte type code in the machine's byte order followed by the data. Byte
// counts come back as ssize_t, failures as the negated status code (a missing
// attribute: -B_ENTRY_NOT_FOUND; a file system without user attributes:
// -B_UNSUPPORTED).

#include <string>
#include <sys/stat.h>
#include <vector>

#include <Errors.h>
#include <StorageDefs.h>

class BDirectory;
struct entry_ref;
struct statfs;

struct attr_info {
    uint32 type;
    off_t size;  // bytes of data, without the type code
};

class BNode {
public:
    BNode();
    BNode(const char* path);
    BNode(const entry_ref* ref);
    BNode(const BDirectory* dir, const char* path);
    BNode(const BNode&) = delete;
    BNode& operator=(const BNode&) = delete;
    virtual ~BNode();

    status_t SetTo(const char* path);
    status_t SetTo(const entry_ref* ref);
    // The node at `path` below `dir`, reached through its descriptor without a link.
    status_t SetTo(const BDirectory* dir, const char* path);
    virtual void Unset();
    status_t InitCheck() const;

    status_t GetStat(struct stat* st) const;
    // The file system that holds the node, as statfs() tells it, asked of the
    // open node itself.
    status_t GetFileSystemInfo(struct statfs* info) const;
    // The mount that holds the node, by the kernel's id for it: a folder
    // bind-mounted elsewhere (read-only, say) is on a mount of its own.
    status_t GetMountId(uint64* id) const;

    // Copies at most length bytes of the attribute's data, starting offset
    // bytes into it, whatever type it was stored with. A missing attribute
    // leaves buffer untouched.
    ssize_t ReadAttr(const char* name, type_code type, off_t offset, void* buffer, size_t length);
    // The attribute's whole data, whatever its type and size (NULs
    // included): B_OK, or B_ENTRY_NOT_FOUND when it is missing.
    status_t ReadAttrString(const char* name, std::string* result);
    // At offset 0 the attribute becomes exactly these length bytes of the
    // given type. At a later offset the bytes before it are kept (zeros fill
    // any gap) and the attribute ends after the new bytes.
    ssize_t WriteAttr(
        const char* name, type_code type, off_t offset, const void* buffer, size_t length);
    status_t GetAttrInfo(const char* name, attr_info* info);
    status_t RemoveAttr(const char* name);

    // The typed attributes one by one (buffer of B_ATTR_NAME_LENGTH bytes);
    // B_ENTRY_NOT_FOUND after the last.
    status_t GetNextAttrName(char* buffer);
    status_t RewindAttrs();

protected:
    // For subclasses that open the node themselves: takes ownership of fd
    // (-1 for a node reached by its path alone) and marks the node set.
    void Adopt(int fd, bool pathOnlyFd, std::string path);
    void SetStatus(status_t status) { fStatus = status; }
    int Descriptor() const { return fFd; }
    const std::string& NodePath() const { return fPath; }
    // The same of another node, for the subclasses that open below a folder.
    static int DescriptorOf(const BNode* node) { return node->fFd; }
    static const std::string& PathOf(const BNode* node) { return node->fPath; }
    // Keeps the O_PATH descriptor fd of `path`, or a readable one when it
    // can be had; closes fd either way. `known`: fd's status, when read already.
    status_t AdoptPathDescriptor(int fd, std::string path, const struct stat* known = nullptr);

private:
    // The xattr system calls, on the descriptor or, for O_PATH and fd-less
    // nodes, on a path; -1 with errno set on failure.
    ssize_t SysGet(const char* xname, void* value, size_t size) const;
    int SysSet(const char* xname, const void* value, size_t size);
    int SysRemove(const char* xname);
    ssize_t SysList(char* list, size_t size) const;
    // The whole raw value (type code and data); the first try reads
    // expected bytes, a larger value is then read whole.
    status_t GetValue(const std::string& xname, std::vector<char>* value, size_t expected) const;
    status_t LoadAttrNames();

    int fFd;
    bool fPathOnlyFd;  // fFd is an O_PATH descriptor
    std::string fPath;
    status_t fStatus;
    std::vector<std::string> fAttrNames;
    size_t fAttrIndex;
    bool fAttrsLoaded;
};
