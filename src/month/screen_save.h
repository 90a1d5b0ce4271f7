// The one way a screen saves the books: every save the screens make (a
// month's, the titles editor's, the new year's, the one when the program
// is closed) comes here with the words of what made it, which the books'
// history records; so what a change is called, and what follows every
// save, is decided in this one place.
#pragma once

#include <functional>
#include <string_view>

#include "shell/program.h"

namespace tallimon {

enum class SaveWay {
  // Through the error trap: a failing write is reported on the screen and
  // tried again after a key.
  kOnScreen,
  // With no screen left (the window closed, the program told to stop): the
  // write is made once, and a failure goes up to the caller.
  kScreenGone,
};

// Runs write with the history's words for what made the change; write
// hands them to the data layer's commit.
void SaveFromScreen(Program& program, std::string_view what, const std::function<void(std::string_view words)>& write,
                    SaveWay way = SaveWay::kOnScreen);

}  // namespace tallimon
