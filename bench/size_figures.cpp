// Sizes from the linked viewer's positions, set beside the original image map: entry stub and
// banner 0x0100-0x023C, code 0x023D-0x07C0, data to the title field at 0x08ED, the second group
// 0x093D-0x09D5, the text from 0x09DC.
#include "bench/size_figures.h"

#include <viewer/viewer_layout.h>

#include <cstdio>
#include <optional>
#include <string>

#include "binary/hex.h"
#include "document/segment_limits.h"

namespace bench {
namespace {

struct original {
  static constexpr int stub_and_banner = 0x023D - 0x0100;       // 317
  static constexpr int code = 0x07C1 - 0x023D;                  // 1412
  static constexpr int first_data = 0x08ED - 0x07C1;            // 300, 22 of them never read
  static constexpr int second_group = 0x09D6 - 0x093D;          // 153
  static constexpr int fixed = 0x08ED - 0x0100 + second_group;  // 2182
  static constexpr int text = 0x09DC;
};

nlohmann::json compared(long bytes, std::optional<long> reference) {
  nlohmann::json v = {{"bytes", bytes}};
  if (reference) {
    v["original"] = *reference;
    v["difference"] = bytes - *reference;
  }
  return v;
}

using binary::hex;

struct reference_file {
  const char* name;
  long size;
};
constexpr reference_file original_files[] = {
    {"guide", 47821}, {"companion", 25705}, {"agreement", 17746}};

}  // namespace

section size_section(const std::vector<deliverable_result>& deliverables) {
  using namespace viewer_layout;
  section s{"size",
            "Size (bytes)",
            {{"bytes", "bytes"}, {"original", "original"}, {"difference", "difference"}},
            {}};
  const long code = viewer_code_end - viewer_code;
  const long first_data = title_text - viewer_code_end;
  const long second = document_header - second_group;
  const long fixed = (title_text - image_start) + second;

  s.rows.push_back({"fixed_viewer", "fixed viewer bytes", compared(fixed, original::fixed),
                    "0x0100 up to title_text, and second_group up to document_header"});
  s.rows.push_back({"first_group", "  0x0100 up to the title field",
                    compared(title_text - image_start, original::fixed - original::second_group),
                    ""});
  s.rows.push_back({"stub_and_banner", "    entry stub and banner",
                    compared(viewer_code - image_start, original::stub_and_banner), ""});
  s.rows.push_back(
      {"code", "    code", compared(code, original::code), "viewer_code up to viewer_code_end"});
  s.rows.push_back({"command_table", "      of it, command_table",
                    compared(write_prompt - command_table, std::nullopt), "13 near addresses"});
  s.rows.push_back({"data_first_group", "    data", compared(first_data, original::first_data),
                    "write_prompt to key_table; the original's holds 22 bytes it never reads"});
  s.rows.push_back({"second_group", "  second group", compared(second, original::second_group),
                    "search_record to paint_row"});

  // One line, two line-table entries: the most text an image can hold below the reserve.
  const long largest = long(document::largest_text_length());
  const long original_largest = long(document::stack_limit) - original::text - 2 * 2;
  s.rows.push_back({"largest_text", "largest text that fits", compared(largest, original_largest),
                    "one line; the image ends at or below " + hex(document::stack_limit) + ", " +
                        std::to_string(document::stack_reserve) +
                        " bytes of stack reserve below 0xFFFE"});

  for (const reference_file& ref : original_files) {
    const deliverable_result* found = nullptr;
    for (const auto& d : deliverables)
      if (d.name == ref.name) found = &d;
    std::string key = std::string(ref.name) + "_file";
    std::string label = std::string(ref.name) + " program file";
    if (!found || !found->built) {
      s.rows.push_back({key, label, nullptr, found ? found->problem : "not built"});
      continue;
    }
    const deliverable& d = *found->built;
    long entries = 1;
    for (std::size_t i = 0; i + 1 < d.text.size(); ++i)
      if (d.text[i] == '\r' && d.text[i + 1] == '\n') ++entries;
    long room = long(document::stack_limit) -
                long(document::image_end(d.text.size(), std::size_t(entries)));
    s.rows.push_back({key, label, compared(long(d.file.size()), ref.size),
                      "text " + std::to_string(d.text.size()) + " bytes, " +
                          std::to_string(entries) + " entries; " + std::to_string(room) +
                          " bytes free below the reserve"});
  }
  return s;
}

}  // namespace bench
