// Reading a line of the document image in place: where it starts.
#include "viewer/document_image.h"

extern "C" const uint8_t* line_start(int i) {
  return reinterpret_cast<const uint8_t*>(reinterpret_cast<const uint16_t*>(line_table_address)[i]);
}
