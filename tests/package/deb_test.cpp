// The Debian package that scripts/package built: its control fields, exactly the installed
// files under /usr (manual pages gzipped, the copyright and changelog beside the READMEs),
// programs that run from the unpacked tree, and lintian's verdict without errors.

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "package/installed_files.h"
#include "package/shell_command.h"

namespace tq27::package {
namespace {

const std::string deb = TQ27_DEB;

class DebianPackage : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(run("test -f " + shell_quote(deb)).status, 0)
        << deb << " is missing: scripts/package did not build it";
  }
  static std::string field(const std::string& name) {
    std::string value = run("dpkg-deb -f " + shell_quote(deb) + " " + name).output;
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }
};

TEST_F(DebianPackage, ControlFields) {
  EXPECT_EQ(field("Package"), "tq27");
  EXPECT_EQ(field("Version"), TQ27_VERSION);
  EXPECT_EQ(field("Architecture"), TQ27_DEB_ARCH);
  EXPECT_EQ(field("Section"), "hamradio");
  EXPECT_NE(field("Maintainer").find('@'), std::string::npos);
  EXPECT_NE(field("Description").find("TS-440S"), std::string::npos);
  // Found from the binaries, not written by hand.
  const std::string depends = field("Depends");
  for (const char* library : {"libc6 (>=", "libncursesw6", "libstdc++6"}) {
    EXPECT_NE(depends.find(library), std::string::npos) << depends;
  }
  // The service's screens run inside dtach.
  EXPECT_NE(depends.find(", dtach"), std::string::npos) << depends;
}

TEST_F(DebianPackage, HoldsTheInstalledFilesUnderUsr) {
  // Nothing under etc/systemd: the package enables no unit itself.
  std::set<std::string> expected = {"usr/share/doc/tq27/copyright",
                                    "usr/share/doc/tq27/changelog.gz", "etc/default/tq27",
                                    "usr/share/lintian/overrides/tq27"};
  for (const std::string& file : installed_files) {
    expected.insert("usr/" + file + (is_manual_page(file) ? ".gz" : ""));
  }
  ScratchFolder unpacked;
  const CommandResult unpack =
      run("dpkg-deb -x " + shell_quote(deb) + " " + shell_quote(unpacked.path()));
  ASSERT_EQ(unpack.status, 0) << unpack.output;
  EXPECT_EQ(files_under(unpacked.path()), expected);

  // Every entry belongs to root, whoever built the package.
  std::istringstream listing(run("dpkg-deb -c " + shell_quote(deb)).output);
  std::string line;
  while (std::getline(listing, line)) {
    EXPECT_NE(line.find(" root/root "), std::string::npos) << line;
  }
}

TEST_F(DebianPackage, ProgramsAndPagesWorkFromTheUnpackedTree) {
  ScratchFolder unpacked;
  ASSERT_EQ(run("dpkg-deb -x " + shell_quote(deb) + " " + shell_quote(unpacked.path())).status, 0);
  const std::string usr = unpacked.path() + "/usr";
  EXPECT_EQ(run(shell_quote(usr + "/bin/tq27") + " --version").output, "tq27 " TQ27_VERSION "\n");
  EXPECT_EQ(run(shell_quote(usr + "/bin/tq27-sim") + " --version").output,
            "tq27-sim " TQ27_VERSION "\n");
  const CommandResult name = run("lexgrog " + shell_quote(usr + "/share/man/man1/tq27.1.gz"));
  EXPECT_NE(name.output.find("tq27 - control a Kenwood TS-440S"), std::string::npos) << name.output;
}

TEST_F(DebianPackage, LintianFindsNoErrors) {
  const CommandResult verdict = run("lintian --fail-on error --pedantic " + shell_quote(deb));
  std::istringstream lines(verdict.output);
  std::string line;
  while (std::getline(lines, line)) {
    EXPECT_NE(line.rfind("E: ", 0), 0u) << line;
  }
  EXPECT_EQ(verdict.status, 0) << verdict.output;
  // The rest of the verdict, for the log.
  std::cout << verdict.output;
}

// The service as the package ships it: the unit that systemd-analyze finds nothing wrong with
// (its manual page found in the package), and the user it runs as, a member of dialout, made
// by the package's own sysusers entry in a scratch root that has the host's users and groups.
class DebianPackageService : public DebianPackage {
 protected:
  void SetUp() override {
    DebianPackage::SetUp();
    ASSERT_EQ(run("dpkg-deb -x " + shell_quote(deb) + " " + shell_quote(unpacked.path())).status, 0);
    ASSERT_EQ(run("dpkg-deb -e " + shell_quote(deb) + " " + shell_quote(unpacked.path() + "/DEBIAN"))
                  .status,
              0);
  }
  std::string path(const std::string& file) const { return unpacked.path() + "/" + file; }
  ScratchFolder unpacked;
};

TEST_F(DebianPackageService, TheUnitVerifies) {
  const CommandResult verdict =
      run("MANPATH=" + shell_quote(path("usr/share/man")) + " systemd-analyze verify " +
          shell_quote(path("usr/lib/systemd/system/tq27@.service")) + " 2>&1");
  EXPECT_EQ(verdict.status, 0) << verdict.output;
  EXPECT_EQ(verdict.output, "");
}

TEST_F(DebianPackageService, TheSysusersEntryMakesTheUserInDialout) {
  ScratchFolder root;
  ASSERT_EQ(run("mkdir -p " + shell_quote(root.path() + "/etc") + " && cp /etc/passwd /etc/group " +
                shell_quote(root.path() + "/etc/"))
                .status,
            0);
  const CommandResult made =
      run("systemd-sysusers --root=" + shell_quote(root.path()) + " " +
          shell_quote(path("usr/lib/sysusers.d/tq27.conf")) + " 2>&1");
  ASSERT_EQ(made.status, 0) << made.output;
  const std::string passwd = run("grep '^tq27:' " + shell_quote(root.path() + "/etc/passwd")).output;
  EXPECT_NE(passwd.find(":/var/lib/tq27:"), std::string::npos) << passwd;
  const std::string group = root.path() + "/etc/group";
  EXPECT_EQ(run("grep -c '^tq27:' " + shell_quote(group)).output, "1\n");
  const std::string dialout = run("grep '^dialout:' " + shell_quote(group)).output;
  EXPECT_NE(dialout.find("tq27"), std::string::npos) << dialout;
}

TEST_F(DebianPackageService, TheOptionsAreAConfigurationFileWithTheServersOnLoopback) {
  EXPECT_EQ(testing::read_file(path("DEBIAN/conffiles")), "/etc/default/tq27\n");
  EXPECT_NE(testing::read_file(path("etc/default/tq27")).find("\nTQ27_OPTIONS=\"--rigctld --flrig\"\n"),
            std::string::npos);
}

}  // namespace
}  // namespace tq27::package
