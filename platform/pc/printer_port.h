// A printer port's connection to the host: the bytes a program writes to LPTn go, exactly as
// written, to a host file (appended to) or into the standard input of a shell command.
//
// A port that cannot take the bytes behaves as a printer that is off line: the write fails (DOS
// answers "not ready") and one warning is handed to the owner's list. Nothing waits for ever: a
// write that the file, FIFO or command has not taken within write_time_limit fails, and closing a
// port waits at most command_end_limit for its command to end before the command is stopped.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pc {

inline constexpr std::chrono::seconds write_time_limit{5};
inline constexpr std::chrono::seconds command_end_limit{5};

class printer_port {
 public:
  // target: "" is the port's own file, default_name (LPT1.OUT for LPT1) in the drive folder
  // (drive_folder, an open folder descriptor the port does not own), opened without following a
  // link and only when it is a regular file with no other name; "|command" pipes the bytes into
  // `sh -c command`; anything else is a host file the user chose (a path, relative to the current
  // folder of this process; a FIFO or a device works too), appended to. port names the port in
  // warnings, which are appended to warnings (a list that outlives the port, since closing it may
  // warn too), one line each without a newline: "LPT1 (target): why". Nothing is opened or started
  // before the first byte arrives.
  printer_port(std::string target, int drive_folder, std::string default_name, std::string port,
               std::vector<std::string>& warnings);
  ~printer_port();  // closes the file, or closes the pipe and waits (a bounded time) for the
                    // command
  printer_port(const printer_port&) = delete;
  printer_port& operator=(const printer_port&) = delete;

  // All of bytes, or false when the port is off line: the file cannot be opened or written, or
  // the command does not take them in time (it could not start, it ended, or it stopped reading).
  // After a failure every later write fails at once, without a second warning.
  bool write(std::span<const std::uint8_t> bytes);

 private:
  bool connect();
  void off_line(const std::string& why);  // a failure the program is told of
  void warn(const std::string& why);
  void finish_command();

  std::string target_;
  int drive_folder_;
  std::string default_name_;
  std::string port_;
  std::vector<std::string>& warnings_;
  int fd_ = -1;       // the open file, or the pipe into the command
  pid_t child_ = -1;  // the command's shell, leading its own process group
  bool failed_ = false;
};

}  // namespace pc
