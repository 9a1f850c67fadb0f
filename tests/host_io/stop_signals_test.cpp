// The stop signals in a process of their own: a staging file is removed whatever the moment, and a
// run that asked to stop in order sees the first signal as a request and dies only at the second.
#include "host_io/stop_signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace host_io_test {
namespace {

namespace fs = std::filesystem;

// How the child ended: its exit status, or 128 + the signal that ended it.
int ending(pid_t child) {
  int raw = 0;
  while (waitpid(child, &raw, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

class stop_signals : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/foliant_signals_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    staged = dir / ".OUT.EXE.abcdef";
    std::ofstream(staged) << "half written";
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir, staged;
};

TEST_F(stop_signals, a_signal_removes_the_staging_file_and_ends_the_process_as_it_would) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    std::ofstream(staged) << "half written";
    pid_t child = fork();
    if (child == 0) {
      host_io::install_stop_signals();
      host_io::staging_name name;
      {
        host_io::signals_held held;
        name.remember(staged.c_str());
      }
      raise(signal);
      _exit(0);  // not reached: the signal ends the process
    }
    EXPECT_EQ(ending(child), 128 + signal);
    EXPECT_FALSE(fs::exists(staged));
  }
}

TEST_F(stop_signals, a_forgotten_name_is_left_alone) {
  pid_t child = fork();
  if (child == 0) {
    host_io::install_stop_signals();
    host_io::staging_name name;
    {
      host_io::signals_held held;
      name.remember(staged.c_str());
    }
    name.forget();  // renamed into place: the name is the output now
    raise(SIGTERM);
    _exit(0);
  }
  EXPECT_EQ(ending(child), 128 + SIGTERM);
  EXPECT_TRUE(fs::exists(staged));
}

TEST_F(stop_signals, in_order_the_first_signal_is_a_request_and_the_second_ends_the_process) {
  pid_t child = fork();
  if (child == 0) {
    host_io::install_stop_signals();
    host_io::staging_name name;
    {
      host_io::signals_held held;
      name.remember(staged.c_str());
    }
    host_io::stop_in_order in_order;
    raise(SIGTERM);
    if (host_io::stop_signal() != SIGTERM) _exit(10);
    if (!fs::exists(staged)) _exit(11);  // the owner ends in order and removes it itself
    raise(SIGINT);
    _exit(12);  // not reached
  }
  EXPECT_EQ(ending(child), 128 + SIGINT);
  EXPECT_FALSE(fs::exists(staged));
}

TEST_F(stop_signals, a_signal_held_back_arrives_when_the_hold_ends) {
  pid_t child = fork();
  if (child == 0) {
    host_io::install_stop_signals();
    {
      host_io::signals_held held;
      raise(SIGTERM);
      if (host_io::stop_signal() != 0) _exit(10);  // still held
    }
    _exit(11);  // not reached: it arrived as the hold ended
  }
  EXPECT_EQ(ending(child), 128 + SIGTERM);
}

}  // namespace
}  // namespace host_io_test
