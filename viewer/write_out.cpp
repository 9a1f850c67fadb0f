// T: writing the document text, byte for byte as the image holds it, to a file or a printer device.
#include "platform/dos/bios.h"
#include "platform/dos/dos.h"
#include "viewer/commands.h"
#include "viewer/document_image.h"
#include "viewer/fixed_text.h"
#include "viewer/painting.h"

extern "C" {
[[gnu::section(".item.write_prompt")]] extern const fixed_text<118> write_prompt = without_nul(
    "  If you want to write to a file enter the file name.\r\n"
    "  If you want to print the file enter LPT1 or LPT2\r\n\n"
    "  ENTER: $");
// Capacity 64, count, then the characters; keeps the last entry from one T to the next.
[[gnu::section(".item.file_name_record")]] uint8_t file_name_record[67] = {64};
}

namespace {

constexpr uint8_t shortest_name = 2;  // an entry shorter than this writes nothing
constexpr uint8_t read_write = 2;     // the open mode

}  // namespace

extern "C" resume write_text_out(uint8_t) {
  clear_and_title();
  bios::set_cursor(bios::position(2, 0));
  dos::print_string(&write_prompt);
  dos::read_line(file_name_record);
  if (file_name_record[1] < shortest_name) return resume::full_redraw;
  const uint8_t* name = file_name_record + 2;
  dos::end_entry_with_nul(file_name_record);
  uint16_t handle;
  if (!dos::create_file(name, handle)) {
    if (!dos::open_file(name, read_write, handle)) return resume::full_redraw;
    // An opened file would keep what lay beyond the text: a write of 0 bytes at its start first
    // cuts it to nothing, as the create does.
    dos::cut(handle, text);
  }
  dos::write(handle, text, text_length);
  dos::close(handle);
  return resume::full_redraw;
}
