// A printer port's connection to the host: the bytes a program writes to LPTn go, exactly as
// written, to a host file (appended to) or into the standard input of a shell command.
//
// A port that cannot take the bytes behaves as a printer that is off line: the write fails (DOS
// answers "not ready") and a warning is handed to the owner's list. Nothing waits for ever: a
// write that the file, FIFO or command has not taken within the write limit fails, and closing a
// port waits at most the end limit for its command to end before the command is stopped. Both
// waits end sooner when the run's own time is up or the run is asked to stop (service_waits.h).
//
// A command's standard output and standard error go to a log of its own (an unnamed temporary
// file), never to this process's outputs; when the command fails, its first lines show in the
// warning.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <span>
#include <string>

#include "platform/pc/printer_warnings.h"
#include "platform/pc/service_waits.h"

namespace pc {

struct printer_limits {
  std::chrono::milliseconds write_limit{5000};  // a write the target does not take in this fails
  std::chrono::milliseconds end_limit{5000};    // a command not ended this long after its input
};

class printer_port {
 public:
  // target: "" is the port's own file, default_name (LPT1.OUT for LPT1) in the drive folder
  // (drive_folder, an open folder descriptor the port does not own), opened without following a
  // link and only when it is a regular file with no other name; "|command" pipes the bytes into
  // `sh -c command`; anything else is a host file the user chose (a path, relative to the current
  // folder of this process; a FIFO or a device works too), appended to. port names the port in
  // warnings, which go to warnings (a list that outlives the port, since closing it may warn too),
  // one line each without a newline: "LPT1 (target): why". waits, when given, bounds every wait by
  // the run's (it must outlive the port). Nothing is opened or started before the first byte.
  printer_port(std::string target, int drive_folder, std::string default_name, std::string port,
               printer_warnings& warnings, printer_limits limits = {},
               service_waits* waits = nullptr);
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
  bool start_command();
  // A failure the program is told of; kind groups the warnings that only count.
  void off_line(const std::string& kind, const std::string& why);
  void warn(const std::string& kind, const std::string& why);
  std::string write_all(std::span<const std::uint8_t> bytes);
  void finish_command();
  std::string command_said() const;  // the first lines of the log, for a warning

  std::string target_;
  int drive_folder_;
  std::string default_name_;
  std::string port_;
  printer_warnings& warnings_;
  printer_limits limits_;
  service_waits own_waits_;  // when the owner gives none: bounded by the limits alone
  service_waits& waits_;
  int fd_ = -1;       // the open file, or the pipe into the command
  int log_ = -1;      // the command's standard output and standard error
  pid_t child_ = -1;  // the command's shell, leading its own process group
  bool failed_ = false;
};

}  // namespace pc
