#pragma once
// The engine's tests: a scratch tree of the test's own, a fresh BookHandler,
// and every alert answered by script, with the helpers they write trees with.

#include <vector>

#include <SupportDefs.h>

#include "CapturedStdout.h"
#include "ScratchTree.h"
#include "ScriptedAlerts.h"
#include "TestFiles.h"
#include "UserXattrs.h"

struct Bookmark;

namespace gftest {

class EngineTest : public ScratchTree {
protected:
    void SetUp() override;
    void TearDown() override;

    // Fails the test loudly when the scratch tree's file system refuses user attributes.
    void RequireUserAttributes() const;

    std::vector<Bookmark*> Records() const;
    Bookmark* Add(const char* title, const char* url, bool isDir, uint32 level);
    void ClearRecords();

    // Alerts go on unless a test says otherwise.
    ScriptedAlerts fAlerts;

private:
    AlertsShownTo fAlertsShown { fAlerts };
};

}  // namespace gftest
