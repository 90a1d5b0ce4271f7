/*
 * Passes one owned copy of the words to write, either directly or inside RetryStep.
 */
#include "month/screen_save.h"

#include <string>

#include "shell/error_trap.h"

namespace tallimon {

void SaveFromScreen(Program& program, std::string_view what, const std::function<void(std::string_view words)>& write,
                    SaveWay way) {
  const std::string words(what);
  if (way == SaveWay::kScreenGone) {
    write(words);
    return;
  }
  // A failed write runs again from its start, so it must bear repeating.
  RetryStep(program, [&] { write(words); });
}

}  // namespace tallimon
