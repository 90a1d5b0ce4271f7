// The import command, a pipeline: the statement's rows read and made
// plain, each row decided against the rules and the books, the plan shown
// and, with apply, written as one commit.
#include "import/import_command.h"

#include <malloc.h>

#include <memory>
#include <optional>
#include <sstream>

#include "datafiles/books_lock.h"

#include "command/books_access.h"
#include "command/command_text.h"
#include "import/import_apply.h"
#include "import/import_books.h"
#include "import/import_decide.h"
#include "import/import_ofx.h"
#include "import/import_plan.h"
#include "import/import_rules.h"
#include "import/import_show.h"
#include "import/import_statement.h"

namespace tallimon {

namespace {

// What the books make of the statement: each row decided, the plan, and
// why --apply would have to wait. The books may turn rows' signs (a
// direction word, a card's balance): what was turned is kept so that a
// second reading of the books (a writer saved meanwhile) starts again from
// the statement as it was read.
struct Decided {
  std::unique_ptr<CommandBooks> books;
  BooksView view;
  std::vector<RowPlan> plans;
  ImportPlan plan;
  std::vector<std::string> refusals;
  std::vector<std::size_t> turned;  // rows whose sign the books turned
  std::vector<std::size_t> turnedBrief;  // ... and brief rows (outside the books' year)
  std::size_t descriptions = 0;     // the statement's description before
  std::string signsAsked;           // the statement's question before
  bool decided = false;
};

void Turn(Statement& statement, Decided& d, std::size_t r) {
  statement.rows[r].cents = -statement.rows[r].cents;
  d.turned.push_back(r);
}

// A row outside the books' year shows its amount turned as the others.
void TurnBrief(Statement& statement, Decided& d, std::size_t i) {
  statement.brief[i].cents = -statement.brief[i].cents;
  d.turnedBrief.push_back(i);
}

// A second reading of the books starts again from the statement as it was
// read: the signs the first turned are turned back, and what it told of
// them taken away.
void StartAgain(Statement& statement, Decided& d) {
  if (d.decided) {
    for (const std::size_t r : d.turned) statement.rows[r].cents = -statement.rows[r].cents;
    for (const std::size_t i : d.turnedBrief) statement.brief[i].cents = -statement.brief[i].cents;
    statement.description.resize(d.descriptions);
    statement.signsAsked = d.signsAsked;
  }
  d.decided = true, d.turned.clear(), d.turnedBrief.clear();
  d.descriptions = statement.description.size(), d.signsAsked = statement.signsAsked;
}

// Each row planned against the books: its entry, the rules that skip it,
// the entry it matches and its account.
void PlanRows(Statement& statement, const ImportRules& rules, Decided& d) {
  d.plans = PlanEntries(statement, d.view.calendar);
  SkipByRules(statement, rules, d.plans);
  MatchBooks(statement, d.view.entries, d.plans);
  ChooseAccounts(statement, rules, d.view.learned, d.plans);
}

// A direction word nothing in the statement tells: its rows were read as
// money out; the payees the books hold only one way tell it when none of
// its rows goes against the rest, else the user is asked, both rules
// reading the statement. Returns what is asked.
std::vector<std::string> SettleDirections(Statement& statement, const ImportRules& rules, Decided& d) {
  std::vector<std::string> directionRefusals;
  for (const Statement::OpenDirection& open : statement.directionsAsked) {
    int outs = 0, ins = 0;
    for (const std::size_t r : open.rows) {
      bool pe = false, si = false;
      for (const auto& [kindAccount, use] : PayeeHistory(d.view.learned, d.plans[r]))
        (kindAccount.first == EntryKind::PE ? pe : si) = true;
      outs += pe && !si, ins += si && !pe;
    }
    const std::string rows = std::to_string(open.Count()) + (open.Count() == 1 ? " row" : " rows");
    if (outs > 0 && ins == 0) {
      statement.description.push_back("direction: '" + open.word + "' is money out, as the books hold " +
                                      std::to_string(outs) + " of its payees as expenses");
    } else if (ins > 0 && outs == 0) {
      for (const std::size_t r : open.rows) Turn(statement, d, r);
      for (const std::size_t i : open.outside) TurnBrief(statement, d, i);
      statement.description.push_back("direction: '" + open.word + "' is money in, as the books hold " +
                                      std::to_string(ins) + " of its payees as income");
      PlanRows(statement, rules, d);
    } else {
      directionRefusals.push_back(
          "'" + open.word + "' in " + open.column + " (" + rows + ") is neither money out nor in, and neither a "
          "balance, the amounts' signs nor the payees the books know tell which; the statement reads either way: "
          "say which with 'direction out " + open.word + "' (the " + rows + " paid out) or 'direction in " +
          open.word + "' (received) in the rules.");
    }
  }
  return directionRefusals;
}

// The balance says only how the amounts run with it; the account's kind,
// which the statement does not tell, decides their signs. Payees the books
// hold only one way tell it when two at least, and more than twice as many
// as go against them (a refund from a shop), say the same; else the user
// is asked.
void SettleSignsByBooks(Statement& statement, const ImportRules& rules, Decided& d, SignCheck& signs) {
  if (signs.disagree >= 2 && signs.disagree > 2 * signs.agree) {
    for (std::size_t r = 0; r < statement.rows.size(); ++r) Turn(statement, d, r);
    if (statement.cells) {
      std::size_t made = 0;  // the brief rows made rows, in briefOfRow's order
      for (std::size_t i = 0; i < statement.brief.size(); ++i) {
        if (made < statement.briefOfRow.size() && statement.briefOfRow[made] == i) {
          ++made;
          continue;
        }
        TurnBrief(statement, d, i);
      }
    }
    statement.description.push_back("signs: the payees the books know (" + std::to_string(signs.disagree) +
                                    " rows) go the other way: a card's balance, counting what is owed; the "
                                    "amounts negated");
    PlanRows(statement, rules, d);
    signs = CheckSigns(statement, rules, d.view.learned, d.plans);
    statement.signsAsked.clear();
  } else if (signs.agree >= 2 && signs.agree > 2 * signs.disagree && !statement.signsAsked.empty()) {
    statement.description.push_back("signs: the payees the books know (" + std::to_string(signs.agree) +
                                    " rows) go the way the amounts are written");
    statement.signsAsked.clear();
  } else if (signs.disagree > 0 && signs.disagree >= signs.agree && statement.signsAsked.empty()) {
    statement.signsAsked = "The balance moves with the amounts as written, as a bank account's does and a card's "
                           "that counts what is owed with charges positive; the statement does not tell which.";
  }
}

// Why --apply would have to wait: the statement's own refusals, the
// directions asked, and the signs.
std::vector<std::string> Refusals(const Statement& statement, const ImportRules& rules, const SignCheck& signs,
                                  const std::vector<std::string>& directionRefusals) {
  // Signs that look inverted are for a rule to settle, never for a guess.
  std::vector<std::string> refusals = statement.refusals;
  refusals.insert(refusals.end(), directionRefusals.begin(), directionRefusals.end());
  // Where the statement cannot tell which way its amounts go, the payees
  // the books know point to the rule; where it tells them itself, turning
  // them would go against it: the rows are for a person to look at.
  if (!statement.signsAsked.empty() && !rules.negate)
    // The books point to one rule only where they would tell it: two rows
    // at least, and more than twice as many as go against them.
    refusals.push_back(statement.signsAsked + (signs.disagree >= 2 && signs.disagree > 2 * signs.agree
                                                   ? " The payees the books know say "
                                                     "they are turned: put 'amounts negate' in the rules."
                                               : signs.agree >= 2 && signs.agree > 2 * signs.disagree
                                                   ? " The payees the books know say "
                                                     "they are not: put 'amounts as written' in the rules."
                                               : " Say which with 'amounts negate' (charges positive) or 'amounts "
                                                 "as written' in the rules."));
  else if (signs.Inverted() && !rules.negate)
    refusals.push_back("The signs look inverted: " + std::to_string(signs.disagree) + " rows of payees the books "
                       "know go the other way (" + std::to_string(signs.agree) + " agree)" +
                       (statement.signsBy.empty()
                            ? ": say which way the amounts go with 'amounts negate' or 'amounts as written' in "
                              "the rules."
                            : "; here " + statement.signsBy + " tells the signs, not a rule: settle what is asked "
                              "of it, and look at those rows."));
  return refusals;
}

void Decide(const std::filesystem::path& dir, BooksAccess access, Statement& statement, const ImportRules& rules,
            std::ostream& out, Decided& d) {
  StartAgain(statement, d);
  d.books = std::make_unique<CommandBooks>(dir, access);
  const LedgerState& state = d.books->State();
  d.view = ReadBooksView(state, dir, out);
  // A CSV's rows of the books' year are made; the others stay brief, left
  // out as outside it (as PlanEntries leaves them).
  const auto& calendar = d.view.calendar;
  UnfoldRows(statement, [&](const StatementDate& date) {
    for (int m = 1; m <= 12; ++m)
      if (calendar[static_cast<std::size_t>(m)].year == date.year &&
          calendar[static_cast<std::size_t>(m)].month == date.month)
        return true;
    return false;
  });
  PlanRows(statement, rules, d);
  const std::vector<std::string> directionRefusals = SettleDirections(statement, rules, d);
  SignCheck signs = CheckSigns(statement, rules, d.view.learned, d.plans);
  if (statement.kindByBooks && !rules.negate) SettleSignsByBooks(statement, rules, d, signs);
  d.plan = MakePlan(d.plans, d.view.used);
  d.refusals = Refusals(statement, rules, signs, directionRefusals);
}

// The rules file: the one named, else import.rules in the books' folder
// when there is one; empty for none.
std::filesystem::path RulesFile(const ImportOptions& options) {
  if (options.rules) return *options.rules;
  if (std::error_code ec; options.apply ? std::filesystem::is_regular_file(options.books / "import.rules", ec)
                                        : std::filesystem::exists(options.books / "import.rules", ec)) {
    // The preview reads whatever stands under the name (and names what is
    // wrong with it); --apply only a file.
    return options.books / "import.rules";
  }
  return {};
}

// The statement as read, of the account chosen, with the rules' negation.
Statement ReadForImport(const ImportOptions& options, const ImportRules& rules) {
  Statement statement = ReadStatement(options.statement, rules, true);
  // Reading a CSV made and let go of its records, many small blocks in the
  // middle of the heap, which the allocator keeps unless told: given back
  // here, before the books and the plan are made, what the import holds at
  // its peak is the statement's rows and their plan, not those too.
  ::malloc_trim(0);
  ChooseOfxAccount(statement, options.account, options.statement.string());
  if (rules.negate.value_or(false)) {
    for (StatementRow& row : statement.rows) row.cents = -row.cents;
    for (BriefRow& row : statement.brief) row.cents = -row.cents;
    statement.description.push_back("amounts negated by the rule 'amounts negate'");
  }
  return statement;
}

// With apply the import writes and holds the books as any writer does.
// The preview reads one whole committed set (run again when a writer
// saved meanwhile), and only what reading the books told is held until
// then: the listing, as long as the statement, is written out as it is
// made, once the set was read.
void DecideWithBooks(const ImportOptions& options, Statement& statement, const ImportRules& rules, std::ostream& out,
                     Decided& d) {
  if (options.apply) {
    Decide(options.books, BooksAccess::kWrite, statement, rules, out, d);
    return;
  }
  std::string told;
  ReadCommittedSet(options.books, [&](const std::filesystem::path& dir) {
    std::ostringstream buffer;
    Decide(dir, BooksAccess::kRead, statement, rules, buffer, d);
    told = std::move(buffer).str();
  });
  // A plan that does not fit shows no listing, only why.
  CheckSlots(d.plan, d.books->State());
  WriteOutput(out, told);
}

// Why nothing is written, told, with the status to end with; none when
// --apply goes on to write.
std::optional<int> NothingWritten(const ImportOptions& options, const ImportPlan& plan,
                                  const std::vector<std::string>& refusals, std::ostream& out) {
  const int newRows = plan.counts[static_cast<int>(RowState::New)];
  const int unknown = plan.counts[static_cast<int>(RowState::NeedsAccount)];
  if (!refusals.empty()) {
    for (const std::string& refusal : refusals) out << refusal << "\n";
    out << "Nothing was written.\n";
    FlushOutput(out);
    return exit_status::kBooksDisagree;
  }
  if (unknown > 0 && !options.skipUnknown) {
    out << unknown << (unknown == 1 ? " row needs" : " rows need")
        << " an account: name it with a payee rule in import.rules (man tallimon), or --skip-unknown leaves "
        << (unknown == 1 ? "it" : "them") << " out. Nothing was written.\n";
    FlushOutput(out);
    return exit_status::kBooksDisagree;
  }
  if (!options.apply && newRows == 0) {
    out << "A preview: nothing new to write.\n";
    FlushOutput(out);
    return exit_status::kOk;
  }
  if (!options.apply) {
    out << "A preview: nothing was written. --apply writes the " << newRows << " new "
        << (newRows == 1 ? "entry" : "entries") << ".\n";
    FlushOutput(out);
    return exit_status::kOk;
  }
  if (plan.touched.empty()) {
    out << "Nothing new: the books were not changed.\n";
    return exit_status::kOk;
  }
  return std::nullopt;
}

}  // namespace

int ImportStatement(const ImportOptions& options, std::ostream& out) {
  // The rules and the statement are read whole before the books are
  // opened: a pipe or standard input may keep the import waiting, and a
  // writer must not hold the books' lock while it waits.
  ImportRules rules;
  const std::filesystem::path rulesFile = RulesFile(options);
  if (!rulesFile.empty()) rules = ReadImportRules(rulesFile);
  Statement statement = ReadForImport(options, rules);
  Decided d;
  DecideWithBooks(options, statement, rules, out, d);
  LedgerState& state = d.books->State();
  const std::vector<RowPlan>& plans = d.plans;
  const ImportPlan& plan = d.plan;

  ShowPreview({options.statement.string(), rulesFile.string()}, statement, rules, plans, plan, state, out);
  CheckSlots(plan, state);
  out << "\n";
  if (const std::optional<int> status = NothingWritten(options, plan, d.refusals, out)) return *status;
  // What is about to be written is out before the books change, as with
  // check --repair: an import whose report could not be written is not made.
  FlushOutput(out);
  const std::vector<std::string> written =
      ApplyPlan(state, options.books, plans, plan, "import " + options.statement.filename().string());
  const int newRows = plan.counts[static_cast<int>(RowState::New)];
  std::string names;
  for (std::size_t i = 0; i + 1 < written.size(); ++i) names += (i == 0 ? "" : ", ") + written[i];
  out << "Written: " << newRows << " new " << (newRows == 1 ? "entry" : "entries") << " in " << names << " and "
      << written.back() << ".\n";
  return exit_status::kOk;
}

}  // namespace tallimon
