#include "platform/mesh/IsolatedWorker.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <string>

namespace {

using platform::mesh::IsolatedWorker;

// Echoes the request with the helper's process id; "crash" kills the helper,
// "hang" never answers.
std::string Work(std::string_view request) {
  if (request == "crash") std::raise(SIGSEGV);
  if (request == "hang") ::pause();
  return std::string(request) + " " + std::to_string(::getpid());
}

TEST(IsolatedWorkerTest, AnswersRunApartAndAHelperThatDiesIsReplaced) {
  IsolatedWorker worker(&Work);
  std::string first, second, third;
  ASSERT_TRUE(worker.Run("a", first, 10));
  ASSERT_TRUE(worker.Run("b", second, 10));
  std::string helper = first.substr(2);
  EXPECT_NE(std::to_string(::getpid()), helper);
  EXPECT_EQ("b " + helper, second);  // one helper serves both

  std::string answer;
  bool started = false;
  EXPECT_FALSE(worker.Run("crash", answer, 10, &started));
  EXPECT_TRUE(started);
  ASSERT_TRUE(worker.Run("c", third, 10));
  EXPECT_NE("c " + helper, third);  // a new helper

  EXPECT_FALSE(worker.Run("hang", answer, 1));
  ASSERT_TRUE(worker.Run(std::string(300000, 'x'), answer, 10));  // larger than a socket's buffer
  EXPECT_EQ(300000u + 1, answer.find(' ') + 1);
}

}  // namespace
