// A tmux server of the test's own (its own socket and no configuration file) running a plain shell
// in a detached session: keys are sent with send-keys and the screen read with capture-pane.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace terminal_test {

inline std::string shell_quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline std::string command_output(const std::string& command) {
  std::string out;
  if (std::FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

inline bool tmux_available() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

class tmux_session {
 public:
  // Starts the shell in a session of the given size, in folder dir, with TERM set to type.
  tmux_session(const std::filesystem::path& dir, int columns, int rows,
               const std::string& type = "tmux-256color")
      : socket_((dir / ("tmux-" + std::to_string(next_number()) + ".sock")).string()) {
    std::string shell =
        "env -i PATH=" + shell_quoted(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin") +
        " HOME=" + shell_quoted(dir.string()) + " TERM=" + type + " PS1='$ ' sh";
    tmux("new-session -d -s e2e -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
         " -c " + shell_quoted(dir.string()) + " " + shell_quoted(shell));
    wait_for(
        [](const std::vector<std::string>& s) { return !s.empty() && s[0].rfind("$", 0) == 0; },
        "the shell's prompt");
  }

  ~tmux_session() { tmux("kill-server"); }

  std::string tmux(const std::string& arguments) const {
    return command_output("tmux -u -S " + shell_quoted(socket_) + " -f /dev/null " + arguments +
                          " 2>&1");
  }

  // Keys by tmux's names (NPage, F1, Escape, Enter).
  void keys(const std::string& names) const { tmux("send-keys -t e2e " + names); }
  // Text typed as it is.
  void type(const std::string& text) const { tmux("send-keys -t e2e -l " + shell_quoted(text)); }

  std::vector<std::string> screen() const {
    std::vector<std::string> lines;
    std::istringstream in(tmux("capture-pane -p -t e2e"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // The pane's scroll-back and screen, oldest line first.
  std::vector<std::string> history() const {
    std::vector<std::string> lines;
    std::istringstream in(tmux("capture-pane -p -S - -E - -t e2e"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // Everything the pane's program writes from now on, appended to file as raw bytes.
  void record_output(const std::filesystem::path& file) const {
    tmux("pipe-pane -o -t e2e " + shell_quoted("cat >> " + shell_quoted(file.string())));
  }

  std::string format(const std::string& f) const {
    std::string s = tmux("display-message -p -t e2e " + shell_quoted(f));
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
  }

  // Polls the screen until the condition holds; a failure shows the screen last seen. The limit
  // only keeps a broken run from hanging the test.
  bool wait_for(const std::function<bool(const std::vector<std::string>&)>& condition,
                const std::string& what) const {
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::vector<std::string> s;
    while (std::chrono::steady_clock::now() < limit) {
      s = screen();
      if (condition(s)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::string shown;
    for (const auto& line : s) shown += "|" + line + "\n";
    ADD_FAILURE() << "never saw " << what << "; the screen:\n" << shown;
    return false;
  }

  bool wait_for_row(int row, const std::string& text) const {
    return wait_for(
        [&](const std::vector<std::string>& s) {
          return static_cast<int>(s.size()) > row && s[row] == text;
        },
        "row " + std::to_string(row) + " \"" + text + "\"");
  }

  bool wait_for_text(const std::string& text) const {
    return wait_for(
        [&](const std::vector<std::string>& s) {
          for (const auto& line : s)
            if (line.find(text) != std::string::npos) return true;
          return false;
        },
        "\"" + text + "\"");
  }

 private:
  // Each session gets a server of its own: a server told to quit may still hold its socket.
  static int next_number() {
    static int n = 0;
    return ++n;
  }

  std::string socket_;
};

}  // namespace terminal_test
