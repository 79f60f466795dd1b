// How a run that cannot start, or that fails in a way no report covers, is told on stderr:
// "no terminal" is never said of a fault of the program or the host.

#include "shell/program.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <new>
#include <string>

#include "base/failure.h"
#include "support/case_names.h"

namespace tq27 {
namespace {

struct Told {
  int status;
  std::string on_stderr;
};

// Runs the session with stderr caught in a pipe.
Told run_catching_stderr(const std::function<Afterword()>& session) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return {-1, "no pipe"};
  const int saved = dup(STDERR_FILENO);
  dup2(pipe_ends[1], STDERR_FILENO);
  close(pipe_ends[1]);
  const int status = run_session(session);
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  std::string text;
  char buffer[512];
  ssize_t got = 0;
  while ((got = read(pipe_ends[0], buffer, sizeof buffer)) > 0) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  close(pipe_ends[0]);
  return {status, text};
}

struct EndingCase {
  const char* name;
  std::function<Afterword()> session;
  std::string told;
};

void PrintTo(const EndingCase& ending, std::ostream* out) { *out << ending.name; }

class FailedRun : public ::testing::TestWithParam<EndingCase> {};

TEST_P(FailedRun, IsToldOnStderrWithStatusOne) {
  const Told told = run_catching_stderr(GetParam().session);
  EXPECT_EQ(told.status, 1);
  EXPECT_EQ(told.on_stderr, GetParam().told);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, FailedRun,
    ::testing::Values(
        EndingCase{"NoTerminal",
                   []() -> Afterword { throw TerminalUnavailable("standard input is not a terminal"); },
                   "tq27: standard input is not a terminal\n"},
        EndingCase{"OutOfMemoryMidRun", []() -> Afterword { throw std::bad_alloc(); },
                   "tq27: unexpected failure, the program has ended: std::bad_alloc\n"},
        // TERM comes from outside: none of its bytes reaches the terminal as a control code.
        EndingCase{"ControlBytesInTheTermName",
                   []() -> Afterword {
                     throw TerminalUnavailable("cannot use the terminal (TERM=\x1b[2J)");
                   },
                   "tq27: cannot use the terminal (TERM=\\x1B[2J)\n"}),
    tq27::testing::CaseName());

// How the run ended, as the session hands it back, gives the exit status a shell, a script or
// a service manager sees.
struct StatusCase {
  const char* name;
  Afterword afterword;
  int status;
};

void PrintTo(const StatusCase& ending, std::ostream* out) { *out << ending.name; }

class RunEnding : public ::testing::TestWithParam<StatusCase> {};

TEST_P(RunEnding, GivesItsExitStatus) {
  const Afterword afterword = GetParam().afterword;
  const Told told = run_catching_stderr([&afterword] { return afterword; });
  EXPECT_EQ(told.status, GetParam().status);
  // The report's line and its detail are told whatever the status.
  if (!afterword.report.empty()) {
    EXPECT_EQ(told.on_stderr,
              "tq27: " + afterword.report + "\ntq27: " + afterword.host_detail + "\n");
  }
}

Afterword after_report() {
  Afterword afterword;
  afterword.report = "Device I/O error in module LINK     at address 0002:0039";
  afterword.host_detail = "/dev/ttyUSB0: the line has hung up";
  return afterword;
}

Afterword after_no_communications() {
  Afterword afterword;
  afterword.note = "no communications: COM1 is /dev/ttyS0";
  return afterword;
}

Afterword after_break() {
  Afterword afterword;
  afterword.broke_off = true;
  return afterword;
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, RunEnding,
    ::testing::Values(StatusCase{"AltX", Afterword{}, 0},
                      StatusCase{"NoCommunications", after_no_communications(), 1},
                      StatusCase{"Report", after_report(), 1},
                      StatusCase{"Break", after_break(), 130}),
    tq27::testing::CaseName());

}  // namespace
}  // namespace tq27
