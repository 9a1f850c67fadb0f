// Reading the text screen out of the PC's memory.
#include "screens/text_screen.h"

namespace screens {

text_screen read_screen(const pc::machine& m) {
  text_screen s;
  auto memory = m.memory();
  for (int i = 0; i < rows * columns; ++i) {
    s.characters[i] = memory[pc::screen_address + i * 2];
    s.attributes[i] = memory[pc::screen_address + i * 2 + 1];
  }
  s.cursor_row = m.cursor_row();
  s.cursor_column = m.cursor_column();
  return s;
}

}  // namespace screens
