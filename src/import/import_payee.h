// A bank's payee text made plain: the merchant, without what the bank
// writes around it ("PURCHASE AUTHORIZED ON 05/13", card and reference
// numbers, store numbers, dates).
#pragma once

#include <string>
#include <string_view>

namespace tallimon {

// The merchant of a payee text; the text itself when nothing is left out
// or nothing would be left.
std::string PlainPayee(std::string_view text);

}  // namespace tallimon
