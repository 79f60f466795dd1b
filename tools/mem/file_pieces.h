#pragma once
// A plain file read in pieces, so that what a command holds does not grow with the file.

#include <functional>
#include <string>
#include <string_view>

namespace tq27 {

// Hands every byte of the file at path to piece, in order, a piece of up to 64 kB at a time.
// A device, a pipe or a folder is refused. False when the file cannot be read, with error
// naming the file and the system's reason.
bool read_file_in_pieces(const std::string& path,
                         const std::function<void(std::string_view)>& piece, std::string& error);

}  // namespace tq27
