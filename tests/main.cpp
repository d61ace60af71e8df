/*
 * Runs all the tests of the program, with the log's echo limited to errors; Google Test owns the
 * appended listener.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "support/TestWorld.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new hvtest::RemoveTestFolders);
  hv::Log::setEchoLevel(hv::LogLevel::Error);
  return RUN_ALL_TESTS();
}
