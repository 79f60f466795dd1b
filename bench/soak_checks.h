#pragma once
// How the soak judges a read that follows a client's own set: against the frequencies the radio
// was set to on its line, in the order they went out.

#include <cstddef>
#include <string>
#include <vector>

namespace tq27::bench {

// The frequencies (Hz) of every "FA" command in the bytes the radio received, in order.
std::vector<long long> vfo_a_sets(const std::string& received);

// Whether a read that gave `read_hz`, asked after the client's set of `set_hz` was answered,
// is in step: the radio held that frequency at some time from that set on, so it is `set_hz`
// itself or a frequency set on the line after it. A set used more than once counts from its
// first use; one never on the line leaves only `set_hz` in step.
bool read_after_set_in_step(const std::vector<long long>& line_sets, long long set_hz,
                            long long read_hz);

// The saved memory file's lines (from 0) that differ from the radio's: every line when nothing
// was saved.
std::vector<std::size_t> damaged_lines(const std::string& saved, const std::string& radio);

// A file's lines without their line ends (CR LF or LF).
std::vector<std::string> lines_of(const std::string& text);

}  // namespace tq27::bench
