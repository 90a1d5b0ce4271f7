#include "cli/option_table.h"

namespace tallimon {

namespace {

using Options = CommandOptions;

const std::vector<OptionRow> kOptionRows = {
    {"--repair", false, [](Options& o, const char*) { o.repair = true; }, [](const Options& o) { return o.repair; }},
    {"--since", true, [](Options& o, const char* v) { o.since = v; },
     [](const Options& o) { return o.since.has_value(); }},
    {"--apply", false, [](Options& o, const char*) { o.apply = true; }, [](const Options& o) { return o.apply; }},
    {"--skip-unknown", false, [](Options& o, const char*) { o.skipUnknown = true; },
     [](const Options& o) { return o.skipUnknown; }},
    {"--rules", true, [](Options& o, const char* v) { o.rules = v; },
     [](const Options& o) { return o.rules.has_value(); }},
    {"--month", true, [](Options& o, const char* v) { o.month = v; },
     [](const Options& o) { return o.month.has_value(); }},
    {"--accounts", true, [](Options& o, const char* v) { o.accounts = v; },
     [](const Options& o) { return o.accounts.has_value(); }},
    {"--account", true, [](Options& o, const char* v) { o.account = v; },
     [](const Options& o) { return o.account.has_value(); }},
    {"--name", true, [](Options& o, const char* v) { o.name = v; },
     [](const Options& o) { return o.name.has_value(); }},
    {"--from", true, [](Options& o, const char* v) { o.from = v; },
     [](const Options& o) { return o.from.has_value(); }},
    {"--to", true, [](Options& o, const char* v) { o.to = v; }, [](const Options& o) { return o.to.has_value(); }},
    {"--date", true, [](Options& o, const char* v) { o.date = v; },
     [](const Options& o) { return o.date.has_value(); }},
    {"--cp437", false, [](Options& o, const char*) { o.cp437 = true; }, [](const Options& o) { return o.cp437; }},
};

}  // namespace

const std::vector<OptionRow>& OptionRows() { return kOptionRows; }

}  // namespace tallimon
