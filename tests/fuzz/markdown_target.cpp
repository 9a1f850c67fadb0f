// The Markdown layer under random sources: whatever the bytes, converting never crashes or runs
// away, a refused source says why and where, and an accepted one gives document text that breaks
// none of the viewer's rules but its size (a long source may make more than one program file
// holds, which building reports).
#include <cstdint>
#include <string>
#include <string_view>

#include "authoring/markdown_document.h"
#include "document/validation.h"
#include "tests/fuzz/fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Byte 0 picks strict characters, as front matter may.
  if (size == 0) return 0;
  authoring::conversion_options options;
  options.strict_characters = data[0] & 1;
  std::string_view source(reinterpret_cast<const char*>(data + 1), size - 1);
  authoring::converted_document result = authoring::convert_markdown(source, options);
  for (const document::diagnostic& problem : result.problems)
    fuzz::check_refusal("a Markdown source", problem);
  if (!result.ok()) return 0;
  for (const document::diagnostic& problem : document::validate_document(
           {reinterpret_cast<const std::uint8_t*>(result.text.data()), result.text.size()}))
    if (problem.kind == document::severity::error &&
        problem.message.find("too large") == std::string::npos)
      fuzz::fail("converted text that breaks a rule of the viewer: " + problem.message);
  return 0;
}

// See builder_target.cpp: much allocated briefly, and a finding replayed in full.
extern "C" const char* __asan_default_options() {
  return "malloc_context_size=4:quarantine_size_mb=16";
}
