// `cmake --install` into a fresh prefix: exactly the expected files, programs that answer
// --help and --version there without starting the screen, manual pages that man and lexgrog read.

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>

#include "package/installed_files.h"
#include "package/shell_command.h"
#include "support/case_names.h"

namespace tq27::package {
namespace {

class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    prefix_ = new ScratchFolder;
    const CommandResult install =
        run(shell_quote(TQ27_CMAKE) + " --install " + shell_quote(TQ27_BUILD_DIR) + " --prefix " +
            shell_quote(prefix_->path()));
    ASSERT_EQ(install.status, 0) << install.output;
  }
  static void TearDownTestSuite() {
    delete prefix_;
    prefix_ = nullptr;
  }
  static std::string path(const std::string& file) { return prefix_->path() + "/" + file; }

  static ScratchFolder* prefix_;
};

ScratchFolder* Installed::prefix_ = nullptr;

TEST_F(Installed, ExactlyTheProgramsTheirPagesAndTheReadmes) {
  const std::set<std::string> expected(installed_files.begin(), installed_files.end());
  EXPECT_EQ(files_under(prefix_->path()), expected);
}

struct ProgramRun {
  const char* command;  // under the prefix
  int status;
  const char* output;  // the whole output, or a part of it when `whole` is false
  bool whole;
};

void PrintTo(const ProgramRun& program_run, std::ostream* out) { *out << program_run.command; }

class InstalledPrograms : public Installed, public ::testing::WithParamInterface<ProgramRun> {};

TEST_P(InstalledPrograms, AnswerTheirCommandLine) {
  const CommandResult result =
      run("cd " + shell_quote(prefix_->path()) + " && " + GetParam().command);
  EXPECT_EQ(result.status, GetParam().status) << result.output;
  if (GetParam().whole) {
    EXPECT_EQ(result.output, GetParam().output);
  } else {
    EXPECT_NE(result.output.find(GetParam().output), std::string::npos) << result.output;
  }
  // Nothing of the full-screen program: no terminal control sequence came out.
  EXPECT_EQ(result.output.find('\x1b'), std::string::npos) << result.output;
}

INSTANTIATE_TEST_SUITE_P(
    Table, InstalledPrograms,
    ::testing::Values(ProgramRun{"bin/tq27 --version", 0, "tq27 " TQ27_VERSION "\n", true},
                      ProgramRun{"bin/tq27-sim --version", 0, "tq27-sim " TQ27_VERSION "\n", true},
                      ProgramRun{"bin/tq27-mem --version", 0, "tq27-mem " TQ27_VERSION "\n", true},
                      ProgramRun{"bin/tq27 --help", 0, "takes no other arguments", false},
                      ProgramRun{"bin/tq27 --help >/dev/full", 1, "tq27: cannot write", false},
                      ProgramRun{"bin/tq27-sim --help", 0, "--drop-after N", false},
                      ProgramRun{"bin/tq27 COM1", 2, "(see tq27 --help)\n", false},
                      ProgramRun{"bin/tq27 --help --version", 2, "(see tq27 --help)\n", false},
                      ProgramRun{"bin/tq27-sim --link", 2, "(see tq27-sim --help)\n", false}),
    tq27::testing::CaseName(&ProgramRun::command));

class InstalledManualPages : public Installed, public ::testing::WithParamInterface<std::string> {};

TEST_P(InstalledManualPages, RenderWithoutWarningsAndHaveAName) {
  const std::string page = path(GetParam());
  const CommandResult warnings =
      run("MANWIDTH=80 man --warnings -l " + shell_quote(page) + " 2>&1 >/dev/null");
  EXPECT_EQ(warnings.output, "") << GetParam();
  const CommandResult name = run("lexgrog " + shell_quote(page));
  EXPECT_EQ(name.status, 0) << name.output;
  EXPECT_NE(name.output.find(" - "), std::string::npos) << name.output;
  const CommandResult text = run("MANWIDTH=80 man -l " + shell_quote(page));
  for (const char* section :
       {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "EXAMPLES", "SEE ALSO"}) {
    EXPECT_NE(text.output.find(std::string("\n") + section + "\n"), std::string::npos)
        << GetParam() << " has no " << section;
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, InstalledManualPages,
                         ::testing::Values("share/man/man1/tq27.1", "share/man/man1/tq27-sim.1"),
                         tq27::testing::CaseName());

TEST_F(Installed, TheProgramsPageNamesItsKeysPortsAndFile) {
  const CommandResult text = run("MANWIDTH=80 man -l " + shell_quote(path("share/man/man1/tq27.1")));
  for (const char* part : {"\nKEYS\n", "\nENVIRONMENT\n", "\nFILES\n", "TQ27_COM1", "TQ27_COM2",
                           "PVN440.MEM", "Alt D", "F3", "tq27-mem(1)", "--port 1|2",
                           "tq27@.service", "/etc/default/tq27"}) {
    EXPECT_NE(text.output.find(part), std::string::npos) << part;
  }
}

}  // namespace
}  // namespace tq27::package
