// The import command, a pipeline: the statement's rows read and made
// plain, each row decided against the rules and the books, the plan shown
// and, with apply, written as one commit.
#include "import/import_command.h"

#include <malloc.h>

#include <memory>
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
// why --apply would have to wait.
struct Decided {
  std::unique_ptr<CommandBooks> books;
  BooksView view;
  std::vector<RowPlan> plans;
  ImportPlan plan;
  std::vector<std::string> refusals;
};

void Decide(const std::filesystem::path& dir, BooksAccess access, const Statement& statement,
            const ImportRules& rules, std::ostream& out, Decided& d) {
  d.books = std::make_unique<CommandBooks>(dir, access);
  const LedgerState& state = d.books->State();
  d.view = ReadBooksView(state, dir, out);
  d.plans = PlanEntries(statement, d.view.calendar);
  SkipByRules(statement, rules, d.plans);
  MatchBooks(statement, d.view.entries, d.plans);
  ChooseAccounts(statement, rules, d.view.learned, d.plans);
  d.plan = MakePlan(d.plans, d.view.used);
  // Signs that look inverted are for a rule to settle, never for a guess.
  d.refusals = statement.refusals;
  // Where the statement cannot tell which way its amounts go, the payees
  // the books know point to the rule; where it tells them itself, turning
  // them would go against it: the rows are for a person to look at.
  const SignCheck signs = CheckSigns(statement, rules, d.view.learned, d.plans);
  if (!statement.signsAsked.empty() && !rules.negate)
    d.refusals.push_back(statement.signsAsked + (signs.disagree > signs.agree ? " The payees the books know say "
                                                   "they are turned: put 'amounts negate' in the rules."
                                               : signs.agree > signs.disagree ? " The payees the books know say "
                                                   "they are not: put 'amounts as written' in the rules."
                                               : " Say which with 'amounts negate' (charges positive) or 'amounts "
                                                 "as written' in the rules."));
  else if (signs.Inverted() && !rules.negate)
    d.refusals.push_back("The signs look inverted: " + std::to_string(signs.disagree) + " rows of payees the books "
                         "know go the other way (" + std::to_string(signs.agree) + " agree)" +
                         (statement.signsBy.empty()
                              ? ": say which way the amounts go with 'amounts negate' or 'amounts as written' in "
                                "the rules."
                              : "; here " + statement.signsBy + " tells the signs, not a rule: settle what is asked "
                                "of it, and look at those rows."));
}

}  // namespace

int ImportStatement(const ImportOptions& options, std::ostream& out) {
  // The rules and the statement are read whole before the books are
  // opened: a pipe or standard input may keep the import waiting, and a
  // writer must not hold the books' lock while it waits.
  ImportRules rules;
  std::filesystem::path rulesFile;
  if (options.rules) {
    rulesFile = *options.rules;
  } else if (std::error_code ec; options.apply ? std::filesystem::is_regular_file(options.books / "import.rules", ec)
                                               : std::filesystem::exists(options.books / "import.rules", ec)) {
    // The preview reads whatever stands under the name (and names what is
    // wrong with it); --apply only a file.
    rulesFile = options.books / "import.rules";
  }
  if (!rulesFile.empty()) rules = ReadImportRules(rulesFile);
  Statement statement = ReadStatement(options.statement, rules);
  // Reading a CSV made and let go of its records, many small blocks in the
  // middle of the heap, which the allocator keeps unless told: given back
  // here, before the books and the plan are made, what the import holds at
  // its peak is the statement's rows and their plan, not those too.
  ::malloc_trim(0);
  ChooseOfxAccount(statement, options.account, options.statement.string());
  if (rules.negate.value_or(false)) {
    for (StatementRow& row : statement.rows) row.cents = -row.cents;
    statement.description.push_back("amounts negated by the rule 'amounts negate'");
  }

  // With apply the import writes and holds the books as any writer does.
  // The preview reads one whole committed set (run again when a writer
  // saved meanwhile), and only what reading the books told is held until
  // then: the listing, as long as the statement, is written out as it is
  // made, once the set was read.
  Decided d;
  if (options.apply) {
    Decide(options.books, BooksAccess::kWrite, statement, rules, out, d);
  } else {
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
  LedgerState& state = d.books->State();
  const std::vector<RowPlan>& plans = d.plans;
  const ImportPlan& plan = d.plan;
  const std::vector<std::string>& refusals = d.refusals;

  ShowPreview({options.statement.string(), rulesFile.string()}, statement, rules, plans, plan, state, out);
  CheckSlots(plan, state);

  const int newRows = plan.counts[static_cast<int>(RowState::New)];
  const int unknown = plan.counts[static_cast<int>(RowState::NeedsAccount)];
  out << "\n";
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
  // What is about to be written is out before the books change, as with
  // check --repair: an import whose report could not be written is not made.
  FlushOutput(out);
  const std::vector<std::string> written =
      ApplyPlan(state, options.books, plans, plan, "import " + options.statement.filename().string());
  std::string names;
  for (std::size_t i = 0; i + 1 < written.size(); ++i) names += (i == 0 ? "" : ", ") + written[i];
  out << "Written: " << newRows << " new " << (newRows == 1 ? "entry" : "entries") << " in " << names << " and "
      << written.back() << ".\n";
  return exit_status::kOk;
}

}  // namespace tallimon
