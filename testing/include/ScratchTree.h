#pragma once
// A fresh, empty folder for every test, under the test program's scratch root
// in the build tree (tmpfs may refuse user attributes, so never /tmp). The
// engine's and the wizard's fixtures build on it.

#include <string>

#include <gtest/gtest.h>

namespace gftest {

class ScratchTree : public ::testing::Test {
public:
    // Where the running test's folder is, made or not: <scratch root>/<suite>.<test>;
    // also for plain tests that keep their files apart from the other cases.
    static std::string FolderOfThisTest();

protected:
    void SetUp() override;
    // Removes the folder, unless the test failed: then it is left to look at.
    void TearDown() override;

    // The folder, or a path inside it; the walks hand out resolved paths, so
    // the folder's own path has no links in it.
    std::string At(const std::string& relative = "") const;
    const std::string& Root() const { return fRoot; }
    void MakeDir(const std::string& relative) const;
    void MakeFile(const std::string& relative, const std::string& content) const;
    void MakeLink(const std::string& relative, const std::string& target) const;
    // The file's bytes, or "<the system's error text>" when it cannot be read.
    std::string Content(const std::string& relative) const;

private:
    std::string fRoot;
};

}  // namespace gftest
