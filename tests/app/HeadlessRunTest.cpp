// The game as its own process: a short headless run ends by itself with its status line.
#include <gtest/gtest.h>

#include "support/RunGame.h"
#include "support/TestWorld.h"

TEST(HeadlessRun, a_short_headless_run_prints_its_status_line_and_exits_zero) {
  auto data = hvtest::freshDir("headless-run");
  auto r = hvtest::runGame({"--headless", "--frames", "3", "--seed", "1", "--data-dir", data});
  EXPECT_TRUE(r.ok()) << r.err;
  EXPECT_NE(r.out.find("frames=3 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("errors=0"), std::string::npos) << r.out;
}
