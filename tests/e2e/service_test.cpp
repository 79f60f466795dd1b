// The systemd service without systemd: the installed unit's own ExecStart (and the
// ExecStartPost that opens the screen socket to the operators), with %t, %i and the options
// filled in as systemd would, run with the built tq27 on the simulator and no terminal at
// all. Clients are served; the screens are attached in tmux with dtach -a, seen, and detached
// with dtach's key, and tq27 goes on serving; what tq27 tells on stderr reaches the journal.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "e2e/harness.h"

namespace tq27::e2e {
namespace {

// The settings of the installed unit that running it takes.
struct Unit {
  std::string exec_start;
  std::string exec_start_post;
  std::map<std::string, std::string> environment;
};

Unit installed_unit() {
  TempDir prefix("tq27-unit");
  const std::string install = shell_quote(TQ27_CMAKE) + " --install " +
                              shell_quote(TQ27_BUILD_DIR) + " --prefix " +
                              shell_quote(prefix.path()) + " >/dev/null 2>&1";
  if (std::system(install.c_str()) != 0) return {};
  std::istringstream lines(read_file(prefix.file("lib/systemd/system/tq27@.service")));
  Unit unit;
  for (std::string line; std::getline(lines, line);) {
    const auto value = [&line](std::string_view key) { return line.substr(key.size()); };
    if (line.starts_with("ExecStart=")) unit.exec_start = value("ExecStart=");
    if (line.starts_with("ExecStartPost=")) unit.exec_start_post = value("ExecStartPost=");
    if (line.starts_with("Environment=")) {
      std::string setting = value("Environment=");
      if (setting.size() >= 2 && setting.front() == '"' && setting.back() == '"') {
        setting = setting.substr(1, setting.size() - 2);
      }
      const std::size_t equals = setting.find('=');
      unit.environment[setting.substr(0, equals)] = setting.substr(equals + 1);
    }
  }
  return unit;
}

// systemd's specifiers and "$$" as it expands them, and the package's tq27 as the built one.
std::string expanded(std::string command, const std::string& runtime_dir,
                     const std::string& instance) {
  const std::map<std::string, std::string> replacements = {
      {"%t", runtime_dir}, {"%i", instance}, {"%I", instance}, {"$$", "$"},
      {"/usr/bin/tq27 ", std::string(TQ27_BINARY) + " "}};
  for (const auto& [from, to] : replacements) {
    for (std::size_t at = command.find(from); at != std::string::npos;
         at = command.find(from, at + to.size())) {
      command.replace(at, from.size(), to);
    }
  }
  return command;
}

std::string rigctl_frequency(int port) {
  std::string out = run_capture("timeout 20 rigctl -m 2 -r 127.0.0.1:" + std::to_string(port) +
                                " f 2>&1");
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

class Service : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { unit_ = new Unit(installed_unit()); }
  static void TearDownTestSuite() {
    delete unit_;
    unit_ = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(unit_->exec_start, "") << "no ExecStart in the installed unit";
    ASSERT_NE(unit_->environment.count("TERM"), 0u) << "the unit sets no TERM";
    ASSERT_EQ(unit_->environment["TQ27_COM1"], "/dev/%I");
  }

  // The unit's ExecStart as systemd runs it: in the state folder, the unit's environment with
  // the device and the options set, no terminal, stdout and stderr to the journal's file.
  void start(const Simulator& sim, const std::string& options) {
    std::map<std::string, std::string> env = unit_->environment;
    env["TQ27_COM1"] = sim.link_path();
    env["TQ27_OPTIONS"] = options;
    env["LANG"] = "C.UTF-8";
    std::string command = "cd " + shell_quote(state_.path()) + " && exec env -i PATH=/usr/bin:/bin";
    for (const auto& [name, value] : env) command += " " + shell_quote(name + "=" + value);
    command += " setsid " + expanded(unit_->exec_start, runtime_.path(), instance);
    service_ = testing::ChildProcess({"/bin/sh", "-c", command}, journal(), true);
  }
  std::string journal() const { return state_.file("journal"); }
  std::string socket() const { return runtime_.path() + "/tq27/" + instance; }

  static Unit* unit_;
  const std::string instance = "ttyUSB0";
  TempDir runtime_{"tq27-run"};
  TempDir state_{"tq27-state"};
  testing::ChildProcess service_;
};

Unit* Service::unit_ = nullptr;

TEST_F(Service, ServesWithNoTerminalAndTheScreensAttachAndDetach) {
  Simulator sim;
  const int port = free_local_port();
  // RuntimeDirectory=: systemd makes the folder before the start.
  ASSERT_EQ(::mkdir((runtime_.path() + "/tq27").c_str(), 0750), 0);
  start(sim, "--rigctld=127.0.0.1:" + std::to_string(port));
  ASSERT_TRUE(wait_until(default_deadline, [&] { return file_exists(socket()); }))
      << read_file(journal());
  // The operators' group may attach once the unit's ExecStartPost has run.
  const std::string post = expanded(unit_->exec_start_post, runtime_.path(), instance);
  ASSERT_EQ(std::system(post.c_str()), 0) << post;
  struct stat info {};
  ASSERT_EQ(::stat(socket().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0077, 0060u);

  // Served with nobody at a keyboard, past the greeting.
  EXPECT_TRUE(wait_until(default_deadline, [&] { return rigctl_frequency(port) == "14250000"; }))
      << read_file(journal());

  {
    TerminalSession attached("dtach -a " + shell_quote(socket()) + " -r winch");
    ASSERT_TRUE(attached.wait_for("ALT X to Exit to Dos")) << attached.screen_text();
    attached.key("M-d");
    ASSERT_TRUE(attached.wait_for("Alt X for Main Menu")) << attached.screen_text();
    attached.send_bytes("\x1c");  // Ctrl+\, dtach's detach key
    EXPECT_EQ(attached.wait_exit(), 0) << attached.screen_text();
  }
  EXPECT_FALSE(service_.has_ended());
  EXPECT_EQ(rigctl_frequency(port), "14250000");

  // Attached again, the screens are as they were left: the status display.
  TerminalSession again("dtach -a " + shell_quote(socket()) + " -r winch");
  ASSERT_TRUE(again.wait_for("Alt X for Main Menu")) << again.screen_text();
  again.key("M-x");
  ASSERT_TRUE(again.wait_for("ALT X to Exit to Dos"));
  // Alt X ends tq27, and dtach with it.
  again.key("M-x");
  EXPECT_GE(service_.wait_exit(default_deadline), 0);
  EXPECT_EQ(read_file(journal()), "");
}

// A radio that never answers: the report ends tq27 by itself, dtach ends with it (for
// systemd's Restart=on-failure), and the journal says why.
TEST_F(Service, ASilentRadioEndsTheServiceAndTheJournalSaysWhy) {
  Simulator sim({"--silent"});
  ASSERT_EQ(::mkdir((runtime_.path() + "/tq27").c_str(), 0750), 0);
  start(sim, "--rigctld=127.0.0.1:" + std::to_string(free_local_port()));
  EXPECT_NE(service_.wait_exit(30s), 0) << read_file(journal());
  const std::string told = read_file(journal());
  EXPECT_NE(told.find("tq27: no communications: COM1 is " + sim.link_path()), std::string::npos)
      << told;
}

}  // namespace
}  // namespace tq27::e2e
