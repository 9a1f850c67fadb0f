// A printer port's connection to the host: the bytes a program writes to LPTn go, exactly as
// written, to a host file (appended to) or into the standard input of a shell command.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace pc {

class printer_port {
 public:
  // target: "" swallows the bytes; "|command" pipes them into `sh -c command`; anything else is a
  // host file path, relative to the current folder of this process, appended to. Nothing is
  // opened before the first byte arrives.
  explicit printer_port(std::string target);
  ~printer_port();  // closes the file, or closes the pipe and waits for the command to end
  printer_port(const printer_port&) = delete;
  printer_port& operator=(const printer_port&) = delete;

  // All of bytes, or false when the file cannot be opened or written or the command does not
  // take them (it could not start, or it ended).
  bool write(std::span<const std::uint8_t> bytes);

 private:
  bool connect();
  std::string target_;
  int fd_ = -1;                // the open file, or the pipe's end in pipe_
  std::FILE* pipe_ = nullptr;  // from popen, for "|command"
  bool failed_ = false;        // the connection broke; later writes fail without trying again
};

}  // namespace pc
