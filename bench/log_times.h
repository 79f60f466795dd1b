#pragma once
// When the simulator received what: times read from its byte log.

#include <string>
#include <vector>

namespace tq27::bench {

// Times (seconds from the simulator's start) of the log's "in" chunks that hold `text`.
std::vector<double> received_at(const std::string& log_text, const std::string& text);

}  // namespace tq27::bench
