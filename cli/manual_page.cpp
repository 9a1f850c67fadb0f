// foliant(1) in roff, written from the commands' own option definitions.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstdio>
#include <sstream>

#include "cli/command_line.h"
#include "cli/exit_status.h"
#include "cli/option_facts.h"

namespace cli {
namespace {

// A character past ASCII in roff: groff's names for those it can also show in plain ASCII (an
// ellipsis it cannot, so it is three dots), else \[uXXXX].
std::string roff_character(std::uint32_t code) {
  switch (code) {
    case 0x2014:
      return "\\[em]";
    case 0x2013:
      return "\\[en]";
    case 0x201C:
      return "\\[lq]";
    case 0x201D:
      return "\\[rq]";
    case 0x2018:
      return "\\[oq]";
    case 0x2019:
      return "\\[cq]";
    case 0x2026:
      return "...";
    case 0x00D7:
      return "\\[mu]";
  }
  char escape[16];
  std::snprintf(escape, sizeof escape, "\\[u%04X]", code);
  return escape;
}

// Text as roff shows it: backslashes and hyphens escaped, no line taken for a request, and every
// character past ASCII as roff_character writes it, so the page is plain ASCII and groff finds a
// glyph for each in any locale.
std::string roff(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else if (c < 0x80) {
      out += char(c);
    } else {
      // The descriptions are UTF-8 of our own writing: a lead byte and its continuation bytes.
      std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
      std::uint32_t code = c & (0x7F >> length);
      for (std::size_t k = 1; k < length && i + 1 < text.size(); ++k)
        code = code << 6 | (static_cast<unsigned char>(text[++i]) & 0x3F);
      out += roff_character(code);
    }
  }
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
  return out;
}

std::string option_heading(const option_facts& o) {
  std::string heading;
  for (const auto& name : o.names) {
    heading += (heading.empty() ? "" : ", ") + std::string("\\fB") + roff(name) + "\\fR";
  }
  if (o.positional) return "\\fI" + roff(o.names.front()) + "\\fR";
  if (o.takes_value) {
    std::string value = o.value_name;
    if (!o.choices.empty()) {
      value.clear();
      for (const auto& c : o.choices) value += (value.empty() ? "" : "|") + c;
    }
    heading += " \\fI" + roff(value) + "\\fR";
  }
  return heading;
}

void describe_options(std::ostream& out, const CLI::App& command) {
  for (const auto& o : visible_options(command)) {
    out << ".TP\n" << option_heading(o) << '\n' << roff(o.description);
    if (!o.default_value.empty()) out << " (default: " << roff(o.default_value) << ")";
    if (o.repeats) out << " May be given more than once.";
    out << '\n';
  }
}

}  // namespace

std::string manual_page(const CLI::App& app) {
  std::ostringstream out;
  out << ".TH FOLIANT 1 \"\" \"foliant " << FOLIANT_VERSION << "\" \"User Commands\"\n"
      << ".SH NAME\n"
      << "foliant \\- build self\\-displaying MS\\-DOS documents and run them on Linux\n"
      << ".SH SYNOPSIS\n"
      // Ragged synopses, as man pages keep them: a justified one widens its first blanks.
      << ".na\n";
  for (const CLI::App* sub : subcommands_of(app)) {
    out << ".HP\n" << roff(usage_line(*sub)) << '\n';
  }
  out << ".HP\nfoliant \\-\\-version\n"
      << ".ad\n"
      << ".SH DESCRIPTION\n"
      << roff(app.get_description()) << '\n'
      << ".PP\nErrors are written to standard error as \\fIfile\\fB:\\fIline\\fB:\\fIcolumn\\fB: "
         "\\fRmessage, warnings as \\fIfile\\fB:\\fIline\\fB:\\fIcolumn\\fB: warning: "
         "\\fRmessage; lines and columns count from 1.\n"
      << ".SH OPTIONS\n";
  describe_options(out, app);
  for (const CLI::App* sub : subcommands_of(app)) {
    out << ".SH \"" << roff(command_path(*sub)) << "\"\n"
        << roff(usage_line(*sub)) << "\n.PP\n"
        << roff(sub->get_description()) << '\n';
    describe_options(out, *sub);
  }
  out << ".SH \"EXIT STATUS\"\n";
  for (const auto& row : exit_status_table) {
    out << ".TP\n.B " << roff(row.status) << '\n' << roff(row.meaning) << '\n';
  }
  out << ".SH FILES\n"
      << ".TP\n.I share/foliant/GUIDE.EXE, share/foliant/COMPANIO.EXE, "
         "share/foliant/AGREEMNT.EXE\n"
      << "The product guide, the guide to \\fBfoliant run\\fR and the licence agreement, under "
         "the installation prefix; read one with \\fBfoliant run\\fR.\n"
      << ".SH EXAMPLES\n"
      << ".nf\n"
      << "foliant build \\-\\-title \"Notes\" notes.txt \\-o NOTES.EXE\n"
      << "man ls | col \\-b | foliant build \\-\\-title ls \\- \\-o LS.EXE\n"
      << "foliant run NOTES.EXE\n"
      << "foliant run NOTES.EXE \\-\\-keys 'PgDn F1' \\-\\-dump text\n"
      << "foliant info NOTES.EXE\n"
      << ".fi\n";
  return out.str();
}

}  // namespace cli
