// The system's date for report headings.
#include "cli/system_clock.h"

#include <ctime>

namespace tallimon {

std::string SystemClock::DateText() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  if (std::strftime(text, sizeof text, "%m-%d-%Y", &local) == 0) return "00-00-0000";
  return text;
}

}  // namespace tallimon
