// Pieces the two reports menus share: the title row with the working
// month and the sub-menu of the selected-entries search (the bounded
// chooser loop comes from console/menu_box.h).
#pragma once

#include <functional>
#include <string_view>

#include "console/menu_box.h"
#include "console/menu_loop.h"
#include "reports/selected_search.h"
#include "shell/program.h"

namespace tallimon {

// Row 3: the title from column 15 in colour 14, then from column 50
// "Working Month:" and the month in a black-on-white bar; colours 7 on 0.
void DrawReportsTitleRow(Program& program, std::string_view title);

// The selected-entries sub-menu for the P/E or the detailed S/I entries:
// search by account number or by name until the user goes back. menuTitle names the reports menu it belongs to
// and returnLine is its third line. The memory lives while the reports
// menu is open; it brings the highlight back only after a name search.
void SelectedEntriesSubMenu(Program& program, std::string_view menuTitle, std::string_view returnLine,
                            EntryKind entries, MenuMemory& memory, const std::function<void(SearchBy by)>& search);

}  // namespace tallimon
