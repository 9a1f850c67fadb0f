// Reading a line of the document image in place: where it starts, and the one pass over its first
// bytes that the page painter and the search share.
#include "viewer/document_image.h"

#include "platform/dos/scan.h"

extern "C" const uint8_t* pass_over(const uint8_t* p, uint16_t count) {
  return scan::pass_bytes(p, count);
}

extern "C" const uint8_t* line_start(int i) {
  return reinterpret_cast<const uint8_t*>(reinterpret_cast<const uint16_t*>(line_table_address)[i]);
}
