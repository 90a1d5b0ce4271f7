/*
 * Lends the constant kOptionRows as a span, valid throughout the program's run.
 */
#include "cli/option_table.h"

namespace tallimon {

std::span<const OptionRow> OptionRows() { return kOptionRows; }

}  // namespace tallimon
