// The preview's listing.
#include "import/import_show.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "command/command_text.h"
#include "import/import_text.h"
#include "text/visible_name.h"

namespace tallimon {

namespace {

// Writes the preview of an import as text: the sources, a line for each row, the totals, a table
// of the months and at last the rules still to be written. ShowPreview walks the plans in step
// with the statement's rows and puts the brief rows between them where they stood in the file. The
// totals depend on a count gathered during that listing, so they must follow it. ShowRulesToWrite
// then goes through the plans again for rows without an account. The books' texts are turned from
// CP437 into UTF-8 before they are shown.
std::string AccountText(const LedgerState& state, EntryKind kind, int account) {
  const std::string title =
      Utf8FromCp437(TrimBlanks(kind == EntryKind::PE ? state.PETitles(account) : state.SITitles(account)));
  return std::string(kind == EntryKind::PE ? "P/E " : "S/I ") + std::to_string(account) + " " + title;
}

// A text cut to n characters (UTF-8 aware) and padded to n.
std::string Column(const std::string& utf8, std::size_t n) {
  std::string out;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    // Only a byte that starts a character is counted, and its following bytes go with it. For
    // "café" and n = 3 the loop stops at the first byte of "é", so no character is cut in two. The
    // count cannot pass n, which keeps the padding below from going under zero.
    if ((b & 0xC0) != 0x80) {
      if (chars == n) break;
      ++chars;
    }
    out += utf8[i];
  }
  out.append(n - chars, ' ');
  return out;
}

std::string Capitalized(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

std::string Right(const std::string& text, std::size_t n) {
  // A text too long is given whole: an amount may push its column out but does not lose digits.
  return text.size() >= n ? text : std::string(n - text.size(), ' ') + text;
}

// True when words stand as whole words in a payee's key.
bool HoldsWords(const std::string& key, const std::string& words) {
  // The added blanks make the match one of whole words: "art" is not found in "smart shop", but
  // "shop" is, though it is the last word.
  const std::string padded = " " + key + " ";
  return padded.find(" " + words + " ") != std::string::npos;
}

// The words of a payee rule that would take the row: the merchant's, when
// the rules (which see the bank's whole text) find them there and they
// would not take a row of the statement that has its account already;
// else the bank's whole text. taken is the first such row the words
// would take still, or plans.size().
std::string RuleWords(const std::vector<RowPlan>& plans, const RowPlan& p, std::size_t& taken) {
  // Gives the first New row of the same kind that the words would catch, or plans.size() when
  // there is none.
  const auto takes = [&](const std::string& words) {
    for (std::size_t q = 0; q < plans.size(); ++q)
      if (plans[q].state == RowState::New && plans[q].kind == p.kind && HoldsWords(plans[q].Entry().ruleKey, words)) return q;
    return plans.size();
  };
  // The merchant's words are tried first, being the narrower text, and are used only if they catch
  // no row that already has its account. The search sets taken within the condition; when the
  // result is not wanted, the fallback below overwrites it, so taken belongs to the words
  // returned.
  if (!p.Entry().merchantKey.empty() && HoldsWords(p.Entry().ruleKey, p.Entry().merchantKey) && (taken = takes(p.Entry().merchantKey)) == plans.size())
    return p.Entry().merchantKey;
  taken = takes(p.Entry().ruleKey);
  return p.Entry().ruleKey;
}

// A rule line ready to edit for each payee without an account (the first
// few of a long statement). A payee the books hold as it is under several
// accounts gets none, as a rule would send each of its rows to one
// account: such a row is named for the user to enter.
void ShowRulesToWrite(const Statement& statement, const std::vector<RowPlan>& plans, const LedgerState& state,
                      std::ostream& out) {
  constexpr std::size_t kShown = 20;
  std::vector<std::string> rules, byHand;
  std::size_t moreRules = 0, moreByHand = 0;
  // The kind is part of the key, as a payee with money both out and in needs one rule for P/E and
  // another for S/I.
  std::set<std::pair<EntryKind, std::string>> payees;
  for (std::size_t r = 0; r < plans.size(); ++r) {
    const RowPlan& p = plans[r];
    if (p.state != RowState::NeedsAccount) continue;
    // These rows go by hand and are counted one by one, not by payee, since each has to be entered
    // for itself.
    if (p.Entry().betweenAsIs) {
      if (byHand.size() == kShown) {
        ++moreByHand;
        continue;
      }
      std::string line = Utf8FromCp437(std::string(TrimBlanks(p.Entry().record.PaidTo)));
      line = Capitalized(statement.where) + " " + std::to_string(statement.rows[r].line) + " (" + line + ", " +
             GroupedCentsText(statement.rows[r].cents) + "): ";
      for (std::size_t k = 0; k < p.Entry().between.size(); ++k)
        line += (k == 0 ? "" : k + 1 == p.Entry().between.size() ? " or " : ", ") + AccountText(state, p.kind, p.Entry().between[k]);
      byHand.push_back(line + ", which its amount does not tell; enter it by hand and import with --skip-unknown.");
      continue;
    }
    // A row held back for a reason, with no accounts to choose between, is not one a rule line is
    // offered for; nor is a row without words to match.
    if ((!p.reason.empty() && p.Entry().between.empty()) || p.Entry().ruleKey.empty()) continue;
    // Entered before the limit is tested, so that the "payees more" count takes each payee once,
    // however many rows it has.
    if (!payees.insert({p.kind, p.Entry().merchantKey.empty() ? p.Entry().ruleKey : p.Entry().merchantKey}).second) continue;
    if (rules.size() == kShown) {
      ++moreRules;
      continue;
    }
    std::size_t taken = plans.size();
    const std::string words = RuleWords(plans, p, taken);
    std::string line;
    // The warning is a "#" line, which the rules reader passes over. The rule for the row it names
    // must come first because the first fitting rule wins.
    if (taken < plans.size())
      line = "# this rule takes " + statement.where + " " + std::to_string(statement.rows[taken].line) + " too (" +
             Utf8FromCp437(std::string(TrimBlanks(plans[taken].Entry().record.PaidTo))) + ", now " +
             AccountText(state, p.kind, plans[taken].Entry().record.Account) + "): a rule for it goes first\n";
    // The "?" is to be replaced by a number. Left as it is, the line is refused by the rules
    // reader, so no row can go to an account nobody chose.
    line += "payee " + words + (p.kind == EntryKind::PE ? " => P/E ?" : " => S/I ?");
    // Two merchants may fall back on the same bank text and so give the same line, which is shown
    // once.
    if (std::find(rules.begin(), rules.end(), line) == rules.end()) rules.push_back(line);
  }
  if (!rules.empty()) {
    out << "\nRules ready to edit into import.rules (tallimon accounts lists the accounts):\n";
    for (const std::string& line : rules) out << line << "\n";
    if (moreRules > 0) out << "... and " << moreRules << " payees more.\n";
  }
  if (!byHand.empty()) out << "\n";
  for (const std::string& line : byHand) out << line << "\n";
  if (moreByHand > 0) out << "... and " << moreByHand << " rows more.\n";
}

}  // namespace

// Expects one plan for each of the statement's rows, in the same order, and at least one line of
// description, as both are read by position.
void ShowPreview(const ShownSources& sources, const Statement& statement, const ImportRules& rules,
                 const std::vector<RowPlan>& plans, const ImportPlan& plan, const LedgerState& state,
                 std::ostream& out) {
  out << "Statement " << VisibleName(sources.statement) << ": " << statement.description[0] << "\n";
  for (std::size_t i = 1; i < statement.description.size(); ++i) out << "  " << statement.description[i] << "\n";
  out << "Rules: "
      << (sources.rulesFile.empty()
              ? std::string("none")
              : VisibleName(sources.rulesFile) + " (" + std::to_string(rules.payees.size()) + " payee rules)")
      << "\n\n";
  // Both titles are six characters wide, like the numbers printed under them.
  const std::string whereTitle = statement.where == "line" ? "  Line" : " Trans";
  out << whereTitle << "  Row            Date        Paid to / received from         Account or reason"
                       "                     Amount\n";
  char number[16];
  // A row outside the books' year that was never made a row (a CSV's
  // brief rows): left out, as PlanEntries leaves such a row.
  std::size_t outside = 0;
  const auto briefLine = [&](std::size_t i) {
    const BriefRow& row = statement.brief[i];
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", row.year, row.month, row.day);
    std::snprintf(number, sizeof number, "%6d", row.line);
    out << number << "  " << Column("left out", 13) << "  " << Column(date, 10) << "  "
        << Column(std::string(BriefPayee(statement, i)), 30) << "  " << Column("outside the fiscal year", 34) << " "
        << Right(GroupedCentsText(row.cents), 13) << "\n";
    // Counted as it is printed, for the "left out" total below: these rows have no plan and so are
    // not in plan.counts.
    ++outside;
  };
  std::size_t nextBrief = 0;  // the brief rows before it shown
  for (std::size_t r = 0; r < plans.size(); ++r) {
    // The brief list also holds the full rows, and briefOfRow gives each one's place in it. With
    // places 1 and 4 in a list of six, row 0 comes after brief 0, row 1 after briefs 2 and 3, and
    // brief 5 follows the loop. The step past the loop skips the full row's own entry, which would
    // otherwise be shown twice.
    if (statement.cells) {
      for (; nextBrief < statement.briefOfRow[r]; ++nextBrief) briefLine(nextBrief);
      ++nextBrief;
    }
    const StatementRow& row = statement.rows[r];
    const RowPlan& p = plans[r];
    char date[16];
    // Month 0 marks a row with no month in the books; its date is written in full, and its payee
    // below comes from the statement, not from a record.
    if (p.month != 0)
      std::snprintf(date, sizeof date, "%s %2d", state.MonthNames(p.month).c_str(), row.date.day);
    else
      std::snprintf(date, sizeof date, "%04d-%02d-%02d", row.date.year, row.date.month, row.date.day);
    std::string what, detail;
    switch (p.state) {
      case RowState::New:
        what = "new";
        detail = AccountText(state, p.kind, p.Entry().record.Account);
        break;
      case RowState::InBooks:
        what = "in the books";
        detail = std::string("as ") + (p.match->kind == EntryKind::PE ? "P/E" : "S/I") + " entry " +
                 std::to_string(p.match->slot) + " of " + state.MonthNames(p.match->month);
        break;
      case RowState::LeftOut:
        what = "left out";
        detail = p.reason;
        break;
      case RowState::NeedsAccount:
        what = "no account";
        // A stated reason is shown before the general text, as it says more.
        detail = !p.reason.empty() ? p.reason
                                   : std::string(p.kind == EntryKind::PE ? "P/E" : "S/I") + " account unknown";
        break;
    }
    std::snprintf(number, sizeof number, "%6d", row.line);
    const std::string payee = p.month != 0 ? Utf8FromCp437(TrimBlanks(p.Entry().record.PaidTo)) : row.payee;
    out << number << "  " << Column(what, 13) << "  " << Column(date, 10) << "  " << Column(payee, 30) << "  "
        << Column(detail, 34) << " " << Right(GroupedCentsText(row.cents), 13) << "\n";
  }
  // The brief rows after the last full one, or all of them when there are no plans.
  if (statement.cells)
    for (; nextBrief < statement.brief.size(); ++nextBrief) briefLine(nextBrief);
  // Read by position in the line below, so New, InBooks, LeftOut and NeedsAccount must keep the
  // values 0 to 3.
  const auto& counts = plan.counts;
  out << "\n" << RowCount(statement) << " rows: " << counts[0] << " new, " << counts[1] << " already in the books, "
      << counts[2] + outside << " left out, " << counts[3] << " without an account.\n";

  if (!plan.touched.empty()) {
    out << "\nMonth  New P/E          Total  New S/I          Total  Free P/E  Free S/I\n";
    for (int m : plan.touched) {
      const auto& a = plan.added[static_cast<std::size_t>(m)];
      const auto& c = plan.addedCents[static_cast<std::size_t>(m)];
      const auto& u = plan.used[static_cast<std::size_t>(m)];
      char line[160];
      // Free slots are what remains after both the books' entries and the new ones: with 10 used
      // and 3 new, kEntrySlots less 13. A number below zero marks a month for which CheckSlots
      // would throw.
      std::snprintf(line, sizeof line, "%-5s  %7d  %13s  %7d  %13s  %8d  %8d\n", state.MonthNames(m).c_str(), a[0],
                    GroupedCentsText(c[0]).c_str(), a[1], GroupedCentsText(c[1]).c_str(), kEntrySlots - u[0] - a[0],
                    kEntrySlots - u[1] - a[1]);
      out << line;
    }
  }
  ShowRulesToWrite(statement, plans, state, out);
}

}  // namespace tallimon
