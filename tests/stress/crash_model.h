// The disk after a power cut, as a model: a change's steps (file_io.h's
// DiskStep) replayed over the files before it, and for a cut after any
// step the states the disk may then hold. A file's bytes are on disk only
// once flushed (until then a cut may keep them, lose them or keep a part);
// a folder's entries (names made, renamed, removed) only once the folder
// was flushed, and until then any of them may be lost, in any order. For
// the crash-state replay (crash_states.cpp) and the tests that replay a
// commit.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "datafiles/books_store.h"
#include "datafiles/file_io.h"

namespace tallimon::crash_model {

using Files = std::map<std::string, std::string>;

// The disk as the model sees it: names to file numbers, and each file's
// bytes as written and as flushed.
struct Change {
  enum Kind { kAdd, kRename, kRemove } kind;
  std::string name, to;
  int file = 0;
};
struct Cut {
  std::map<std::string, int> names;    // every change made
  std::map<std::string, int> durable;  // as last flushed
  std::map<int, std::string> written, flushed;
  std::vector<Change> pending;
  bool afterRecordRemoved = false;  // the step was a commit's end
  int begun = 0;    // commits whose record was written
  int decided = 0;  // ... and the folder flushed since
};

inline std::vector<Cut> Cuts(const Files& before, const std::vector<DiskStep>& steps) {
  Cut s;
  int next = 1;
  for (const auto& [name, bytes] : before) {
    s.names[name] = next;
    s.written[next] = s.flushed[next] = bytes;
    ++next;
  }
  s.durable = s.names;
  std::vector<Cut> cuts{s};
  for (const DiskStep& step : steps) {
    s.afterRecordRemoved = false;
    switch (step.kind) {
      case DiskStep::kCreate:
        s.names[step.name] = next;
        s.written[next] = step.bytes;
        s.flushed[next] = "";
        s.pending.push_back({Change::kAdd, step.name, "", next});
        if (step.name == kCommitRecordName) ++s.begun;
        ++next;
        break;
      case DiskStep::kAppend:
        s.written.at(s.names.at(step.name)) += step.bytes;
        break;
      case DiskStep::kTruncate: {
        std::string& bytes = s.written.at(s.names.at(step.name));
        bytes.resize(std::min<std::size_t>(std::stoul(step.bytes), bytes.size()));
        break;
      }
      case DiskStep::kSyncFile: {
        const int file = s.names.at(step.name);
        s.flushed[file] = s.written[file];
        break;
      }
      case DiskStep::kRename: {
        const int file = s.names.at(step.name);
        s.names.erase(step.name);
        s.names[step.to] = file;
        s.pending.push_back({Change::kRename, step.name, step.to, file});
        break;
      }
      case DiskStep::kRemove:
        if (s.names.erase(step.name) > 0) s.pending.push_back({Change::kRemove, step.name, "", 0});
        s.afterRecordRemoved = step.name == kCommitRecordName;
        break;
      case DiskStep::kSyncFolder:
        s.durable = s.names;
        s.pending.clear();
        s.decided = s.begun;
        break;
    }
    cuts.push_back(s);
  }
  return cuts;
}

enum class Writes { kLost, kKept, kTorn };

inline std::string Bytes(const Cut& cut, int file, Writes writes) {
  const std::string& written = cut.written.at(file);
  const std::string& flushed = cut.flushed.at(file);
  if (writes == Writes::kLost || written == flushed) return flushed;
  if (writes == Writes::kKept) return written;
  if (written.starts_with(flushed)) return flushed + written.substr(flushed.size(), (written.size() - flushed.size()) / 2);
  return flushed;
}

inline Files StateOf(const Cut& cut, const std::vector<bool>& kept, Writes writes) {
  std::map<std::string, int> names = cut.durable;
  for (std::size_t i = 0; i < cut.pending.size(); ++i) {
    if (!kept[i]) continue;
    const Change& c = cut.pending[i];
    if (c.kind == Change::kAdd) names[c.name] = c.file;
    if (c.kind == Change::kRename) {
      names.erase(c.name);
      names[c.to] = c.file;
    }
    if (c.kind == Change::kRemove) names.erase(c.name);
  }
  Files files;
  for (const auto& [name, file] : names) files[name] = Bytes(cut, file, writes);
  return files;
}

// The folder changes kept whose bits are set, as StateOf takes them.
inline std::vector<bool> KeptBits(std::size_t n, std::uint64_t bits) {
  std::vector<bool> kept(n);
  for (std::size_t i = 0; i < n; ++i) kept[i] = (bits >> i & 1) != 0;
  return kept;
}

inline Files WholeState(const Cut& cut) {
  return StateOf(cut, std::vector<bool>(cut.pending.size(), true), Writes::kKept);
}

}  // namespace tallimon::crash_model
