// Bookmark files nested deeper than any browser writes one: refused with one
// alert that names the file and the limit, before the parse whose time grows
// with the square of the depth; a deep but plausible tree is read whole.
#include <string>

#include <NetscapeHandler.h>

#include "ChildProcess.h"
#include "NetscapeExportKit.h"

using namespace gftest;

namespace {

using Lines = std::vector<std::string>;

struct DepthCase {
    const char* name;
    const char* open;   // one level
    const char* close;  // its end, or "" to leave it open
    size_t levels;
    bool read;
};

const DepthCase kDepthCases[] = {
    // A browser's export of a folder tree 300 levels deep.
    { "ABrowsersFolderTree300LevelsDeepIsRead", "<DT><H3>f</H3>\n<DL><p>\n", "</DL><p>\n", 300,
        true },
    { "Lists10000LevelsDeepAreRefused", "<DT><H3>f</H3><DL><p>", "", 10000, false },
    { "Lists200000LevelsDeepAreRefused", "<DT><H3>f</H3><DL><p>", "</DL>", 200000, false },
    { "Divisions200000LevelsDeepAreRefused", "<div>", "", 200000, false },
    { "FormattingLeftOpen200000TimesIsRefused", "<b>", "", 200000, false },
};

class NetscapeDepthExport : public NetscapeExport {
protected:
    static std::string File(const DepthCase& test)
    {
        std::string text = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n";
        for (size_t level = 0; level < test.levels; level++)
            text += test.open;
        text += "<DT><A HREF=\"http://deep/\">Deep</A>\n";
        for (size_t level = 0; level < test.levels; level++)
            text += test.close;
        return text + "</DL>\n";
    }
};

class NetscapeDepth : public NetscapeDepthExport,
                      public ::testing::WithParamInterface<DepthCase> { };

// The outcome in one number, from a process that ends whatever the parse
// costs: 1 read, 2 one alert, 4 it names the file and the limit, 8 the
// records are the whole tree, 16 none.
int Outcome(bool read, const std::vector<gftest::ToldAlert>& alerts, const std::string& file,
    size_t records, size_t whole)
{
    const bool one = alerts.size() == 1;
    const bool names = one && alerts[0].text.find(file) != std::string::npos
        && alerts[0].text.find(std::to_string(NetscapeHandler::kMaxNesting)) != std::string::npos;
    return (read ? 1 : 0) | (one ? 2 : 0) | (names ? 4 : 0) | (records == whole ? 8 : 0)
        | (records == 0 ? 16 : 0);
}

TEST_P(NetscapeDepth, ImportReadsAPlausibleDepthAndRefusesAHostileOneAtOnce)
{
    const DepthCase& test = GetParam();
    const std::string file = At("bookmarks.html");
    write_file(file, File(test));
    const int outcome = run_in_child(
        [&] {
            CapturedStdout out;
            const bool read = Import(file);
            return Outcome(read, fAlerts.seen, file, Records().size(), test.levels + 1);
        },
        60);
    EXPECT_EQ(outcome, test.read ? 1 | 8 : 2 | 4 | 16);
}

INSTANTIATE_TEST_SUITE_P(Cases, NetscapeDepth, ::testing::ValuesIn(kDepthCases),
    [](const ::testing::TestParamInfo<DepthCase>& depthCase) { return depthCase.param.name; });

TEST_F(NetscapeDepthExport, AnExportIntoAHostilelyDeepFileLeavesItAsItWas)
{
    const std::string file = At("bookmarks.html");
    const std::string before = File(kDepthCases[2]);
    write_file(file, before);
    Add("New", "http://new/", false, 0);
    const int outcome
        = run_in_child([&] { return Outcome(Export(file), fAlerts.seen, file, 0, 1); }, 60);
    EXPECT_EQ(outcome, 2 | 4 | 16);
    EXPECT_EQ(read_file(file), before);
    EXPECT_EQ(folder_names(At()), Lines { "bookmarks.html" });
}

}  // namespace
