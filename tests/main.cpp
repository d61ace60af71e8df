#include <gtest/gtest.h>

#include "platform/core/Log.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  hv::Log::setEchoLevel(hv::LogLevel::Error);
  return RUN_ALL_TESTS();
}
