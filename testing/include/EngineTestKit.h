#pragma once
// What the engine's tests share: scratch trees with real extended attributes,
// a scripted alert answerer, captured standard output and a fresh conversion
// state for every test.

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <Alert.h>
#include <SupportDefs.h>

struct Bookmark;

namespace engine_test {

// Answers every alert with `answer` and remembers what each one showed.
class ScriptedAlerts : public AlertPresenter {
public:
    ScriptedAlerts();
    ~ScriptedAlerts() override;
    int32 PresentAlert(const AlertRequest& request) override;

    std::vector<AlertRequest> seen;
    int32 answer = 1;  // the second button: go on

private:
    AlertPresenter* fPrevious;
};

// Sends file descriptor 1 to a file until Take() returns what was written.
class CapturedStdout {
public:
    CapturedStdout();
    ~CapturedStdout();
    std::string Take();

private:
    int fSaved = -1;
    std::string fFile;
};

// A test's own empty folder under the build tree (tmpfs may refuse user
// attributes, so never /tmp), a fresh BookHandler and the scripted alerts.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The scratch folder, or a path inside it.
    std::string At(const std::string& relative = "") const;
    // Fails the test loudly when the scratch folder's file system refuses user attributes.
    void RequireUserAttributes() const;

    std::vector<Bookmark*> Records() const;
    Bookmark* Add(const char* title, const char* url, bool isDir, uint32 level);
    void ClearRecords();

    std::string fRoot;
    ScriptedAlerts fAlerts;
};

void make_dir(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);
bool exists(const std::string& path);
void make_link(const std::string& target, const std::string& link);
// Raw user extended attributes, name without the "user." prefix.
void set_xattr(const std::string& path, const std::string& name, const std::string& value);
std::optional<std::string> get_xattr(const std::string& path, const std::string& name);
std::vector<std::string> list_xattrs(const std::string& path);
// A typed attribute's raw value as stored: the 4-byte type code in the
// machine's byte order, then the data.
std::string typed_value(type_code type, const std::string& data);
// The names in a folder, sorted.
std::vector<std::string> folder_names(const std::string& path);
// The names in a folder in the order the folder itself returns them.
std::vector<std::string> folder_order(const std::string& path);

}  // namespace engine_test
