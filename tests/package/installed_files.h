#pragma once
// What `cmake --install` puts under its prefix, one file a line. A program that installs a
// file of its own adds its line here; the Debian package holds the same files under /usr,
// with the manual pages gzipped.

#include <string>
#include <vector>

namespace tq27::package {

inline const std::vector<std::string> installed_files = {
    "bin/tq27",
    "bin/tq27-mem",
    "bin/tq27-sim",
    "lib/systemd/system/tq27@.service",
    "lib/sysusers.d/tq27.conf",
    "share/doc/tq27/README.md",
    "share/doc/tq27/README.tq27-sim.md",
    "share/man/man1/tq27-mem.1",
    "share/man/man1/tq27-sim.1",
    "share/man/man1/tq27.1",
};

inline bool is_manual_page(const std::string& path) { return path.rfind("share/man/", 0) == 0; }

}  // namespace tq27::package
