#pragma once
// Where a test process keeps the files it makes: a folder of the build tree,
// one per test program, so that no two programs' cases meet.

#include <string>

namespace gftest {

// <build>/scratch/<test program>, made on first use.
const std::string& test_scratch_root();

}  // namespace gftest
