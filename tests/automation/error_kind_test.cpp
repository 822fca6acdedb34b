// The one exception type: its kind follows from its code unless it is given.
#include <gtest/gtest.h>

#include "kelda/platform/automation/error.h"

namespace kelda::test {
namespace {

// Each row pairs an Error with the kind and code it has to report. The first and last rows share
// E_INVALIDARG: alone it yields Argument, while the kind given in the last row wins and leaves the
// code as it is.
TEST(ErrorKind, FollowsTheCodeUnlessGiven) {
  struct Case {
    Error error;
    ErrorKind kind;
    HRESULT code;
  } cases[] = {
      {Error(E_INVALIDARG, "a"), ErrorKind::Argument, E_INVALIDARG},
      {Error(DISP_E_TYPEMISMATCH, "b"), ErrorKind::Argument, DISP_E_TYPEMISMATCH},
      {Error(E_OUTOFMEMORY, "c"), ErrorKind::Memory, E_OUTOFMEMORY},
      {Error(E_UNEXPECTED, "d"), ErrorKind::Internal, E_UNEXPECTED},
      {Error(STG_E_FILENOTFOUND, "e"), ErrorKind::File, STG_E_FILENOTFOUND},
      {Error(STG_E_MEDIUMFULL, "f"), ErrorKind::File, STG_E_MEDIUMFULL},
      {Error(ErrorKind::Data, E_INVALIDARG, "g"), ErrorKind::Data, E_INVALIDARG},
  };
  for (const Case& c : cases) {
    // The message text, a different letter in each row, tells which row failed.
    EXPECT_EQ(c.error.kind(), c.kind) << c.error.what();
    EXPECT_EQ(c.error.code(), c.code) << c.error.what();
  }
  try {
    // throwDataError has to produce the same pair as the last row.
    throwDataError("record LABELSST at 0x1A2C is 4 bytes, 10 expected");
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::Data);
    EXPECT_EQ(e.code(), E_INVALIDARG);
  }
}

}  // namespace
}  // namespace kelda::test
