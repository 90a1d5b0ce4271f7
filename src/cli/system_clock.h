// Today's date from the system, as the report headings print it.
#pragma once

#include "books/devices.h"

namespace tallimon {

class SystemClock : public Clock {
 public:
  // mm-dd-yyyy in local time.
  std::string DateText() override;
};

}  // namespace tallimon
