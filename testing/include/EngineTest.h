#pragma once
// The engine's tests: a scratch tree of the test's own, a fresh BookHandler,
// and every alert recorded as told, with the helpers they write trees with.

#include <vector>

#include <SupportDefs.h>

#include "CapturedStdout.h"
#include "ScratchTree.h"
#include "TestFiles.h"
#include "ToldAlerts.h"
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

    // Every alert the engine told, in order.
    ToldAlerts fAlerts;

private:
    AlertsToldTo fAlertsTold { fAlerts };
};

}  // namespace gftest
