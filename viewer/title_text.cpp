// The title field's place in the image. The builder writes each deliverable's title over these
// bytes; this file is alone so that no reader of the field can see (and fold) the placeholder.
#include <stdint.h>

extern "C" [[gnu::section(".item.title_text"), gnu::used]] const uint8_t title_text[80] = {};
