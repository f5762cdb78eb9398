#pragma once
// A fresh folder per test under the build directory's scratch area, with the
// few helpers the storage tests build their trees with.

#include <gtest/gtest.h>

#include <functional>
#include <string>

class ScratchTree : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // root + "/" + relative; root itself has no links in it.
    std::string At(const std::string& relative) const;
    const std::string& Root() const { return fRoot; }

    void MakeDir(const std::string& relative) const;
    void MakeFile(const std::string& relative, const std::string& content) const;
    void MakeLink(const std::string& relative, const std::string& target) const;
    std::string Content(const std::string& relative) const;

private:
    std::string fRoot;
};

// Fails the calling test when the tree's file system does not keep user
// extended attributes; true when it does.
bool RequireUserXattrs(const std::string& folder);

// The raw bytes of one extended attribute, read with the system call.
std::string RawXattr(const std::string& path, const std::string& xname);

// Runs body in a forked child and gives its exit code; -1 when it was killed
// or did not finish within seconds (it is then killed).
int RunInChild(const std::function<int()>& body, int seconds);
