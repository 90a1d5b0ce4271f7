// The Purchases/Expenses menu and the Detailed Sales/Income menu: one
// screen, the differences of kind held as data.
#pragma once

#include "shell/program.h"

namespace tallimon {

void PurchasesExpensesMenu(Program& program);
void DetailedSalesIncomeMenu(Program& program);

}  // namespace tallimon
