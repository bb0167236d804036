/*
 * Runs the open and save dialogs as a terminal form over the dialog state's path, filters and
 * flags. The name field drives the form: Refresh splits it into directory and rest and lists that
 * directory through the chosen filter. chosen_ is the entry chosen in the list, with -1 meaning
 * the field. Enter on a chosen entry copies it into the field, and Tab completes the rest from the
 * directory. Enter in the field checks the name in Accept, which closes with OK and writes the
 * name back to the state.
 */
#include "host/forms/file_form.h"

#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/utf.h"
#include "platform/window.h"

namespace host {

namespace {

// The patterns of a filter ("*.ziruroz;*.txt") and whether `name` matches one.
bool Matches(const std::u16string& patterns, const std::string& name) {
  std::string list = utf::ToUtf8(patterns);
  for (size_t start = 0;;) {
    size_t end = list.find(';', start);
    std::string pattern = list.substr(start, end - start);
    // Blanks around a pattern are the list's, not the name's.
    size_t first = pattern.find_first_not_of(' ');
    pattern = first == std::string::npos
                  ? ""
                  : pattern.substr(first, pattern.find_last_not_of(' ') - first + 1);
    // Each pattern is tried with fnmatch, ignoring case, and empty patterns are skipped: "*.txt;
    // *.md" matches "A.TXT".
    if (!pattern.empty() && fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
    // The text after the last ";" is the last pattern.
    if (end == std::string::npos) return false;
    start = end + 1;
  }
}

// The entries of `directory` the form lists: its directories (".." among
// them) first, then the files that match `patterns` and do not begin with
// "."; each part sorted by name.
std::vector<DirectoryEntry> Listing(const std::string& directory, const std::u16string& patterns) {
  std::vector<DirectoryEntry> entries = ListDirectory(directory);
  std::erase_if(entries, [&](const DirectoryEntry& entry) {
    // Directories stay whatever the filter; a file goes when no pattern matches it or its name
    // begins with ".".
    return !entry.directory && (!Matches(patterns, entry.name) || entry.name[0] == '.');
  });
  std::sort(entries.begin(), entries.end(), [](const DirectoryEntry& a, const DirectoryEntry& b) {
    // Directories sort before files, and names within each group sort by byte value.
    return a.directory != b.directory ? a.directory : a.name < b.name;
  });
  return entries;
}

// A typed name as the terminal's file system reads it.
std::string OnDisk(const std::u16string& typed) {
  std::string path = utf::ToUtf8(typed);
  // Backslashes become "/" for stat.
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

}  // namespace

FileForm::FileForm(sim::CommonDialog& state, std::u16string title, int viewRows, int viewColumns)
    : state_(state),
      title_(std::move(title)),
      width_(std::min(72, viewColumns)),
      height_(std::min(19, viewRows)) {
  Needs(72, 19, viewRows, viewColumns);
  // The field starts with the state's name, unselected, and the cursor at its end.
  field_.Set(state.path, false);
  Refresh();
}

void FileForm::Refresh() {
  TypedName split = SplitTypedName(utf::ToUtf8(field_.text));
  directory_ = split.directory;
  rest_ = split.rest;
  std::u16string patterns = u"*";
  if (!state_.filters.empty()) {
    // filterIndex counts from 1. A value of 0 or one past the list is clamped into range and
    // written back to the state. Without filters, "*" lists every file.
    state_.filterIndex =
        std::clamp<unsigned>(state_.filterIndex, 1, static_cast<unsigned>(state_.filters.size()));
    patterns = state_.filters[state_.filterIndex - 1].second;
  }
  entries_ = Listing(directory_, patterns);
  // The choice stays inside the new listing; an empty listing sets it to -1, which gives the focus
  // back to the field.
  if (chosen_ >= static_cast<int>(entries_.size())) chosen_ = static_cast<int>(entries_.size()) - 1;
  if (chosen_ < 0) first_ = 0;
}

void FileForm::Complete() {
  // As far as every name that begins with the typed one agrees.
  std::string common;
  bool any = false;
  for (const DirectoryEntry& entry : ListDirectory(directory_)) {
    // rfind at 0 tests whether the name begins with the rest; ".." is never completed.
    if (entry.name.rfind(rest_, 0) != 0 || entry.name == "..") continue;
    // Hidden names only for a name that begins with ".".
    if (entry.name[0] == '.' && (rest_.empty() || rest_[0] != '.')) continue;
    // A directory gets "/": "rep" with "report/" and "reports.txt" completes to "report", and a
    // single match "report/" completes into that directory.
    std::string full = entry.name + (entry.directory ? "/" : "");
    if (!any) {
      common = full;
      any = true;
    } else {
      KeepSharedBeginning(common, full);
    }
  }
  if (!any) {
    note_ = u"No name begins so.";
    return;
  }
  // Refresh then lists the directory the completed name points into.
  field_.Set(utf::FromUtf8(directory_ + common), false);
  Refresh();
}

FormResult FileForm::Accept() {
  const std::u16string& typed = field_.text;
  // An empty name does nothing.
  if (typed.empty()) return FormResult::kOpen;
  struct stat info {};
  bool exists = stat(OnDisk(typed).c_str(), &info) == 0;
  if (exists && S_ISDIR(info.st_mode)) {
    // A directory is opened, as the system's dialog does.
    if (typed.back() != u'/' && typed.back() != u'\\') field_.Set(typed + u"/", false);
    Refresh();
    return FormResult::kOpen;
  }
  // A name ending in a separator that is not an existing directory.
  if (typed.back() == u'/' || typed.back() == u'\\') {
    note_ = u"There is no such folder.";
    return FormResult::kOpen;
  }
  // Only with the must-exist flag; otherwise a new name is accepted.
  if ((state_.flags & win::kOfnFileMustExist) != 0 && !exists) {
    note_ = u"There is no such file.";
    return FormResult::kOpen;
  }
  // The name is stored as typed, with its backslashes, not as OnDisk gives it.
  state_.path = typed;
  return Close(win::kIdOk);
}

FormResult FileForm::Press(FormKey key) {
  // A note lasts until the next key.
  note_.clear();
  if (Cancels(key)) return Close(win::kIdCancel);
  switch (key.kind) {
    case FormKeyKind::kF2:
      if (!state_.filters.empty()) {
        // Steps through the filters, counting from 1: with three filters, 3 goes to 1.
        state_.filterIndex = state_.filterIndex % static_cast<unsigned>(state_.filters.size()) + 1;
        Refresh();
      }
      return FormResult::kOpen;
    case FormKeyKind::kDown:
      // From -1, Down enters the list at its first entry; Up from 0 returns to the field.
      if (chosen_ + 1 < static_cast<int>(entries_.size())) ++chosen_;
      break;
    case FormKeyKind::kUp:
      if (chosen_ >= 0) --chosen_;
      break;
    case FormKeyKind::kPageDown:
      // From the field this lands on entry 9. With an empty list it stays at -1.
      chosen_ = std::min(chosen_ + kListRows, static_cast<int>(entries_.size()) - 1);
      break;
    case FormKeyKind::kPageUp:
      // PageUp stops at the first entry and does not leave the list.
      if (chosen_ >= 0) chosen_ = std::max(0, chosen_ - kListRows);
      break;
    case FormKeyKind::kEnter:
      if (chosen_ >= 0) {
        // The chosen entry becomes the name: a directory is opened, a file
        // waits in the field for a second Enter.
        const DirectoryEntry& entry = entries_[static_cast<size_t>(chosen_)];
        field_.Set(utf::FromUtf8(directory_ + entry.name + (entry.directory ? "/" : "")), false);
        chosen_ = -1;
        Refresh();
        return FormResult::kOpen;
      }
      // With no entry chosen, the typed name itself is checked.
      return Accept();
    case FormKeyKind::kTab: Complete(); return FormResult::kOpen;
    default: {
      bool changed = false;
      // Any key the field takes gives the focus back to it, and the directory is relisted only
      // when the text changed.
      if (field_.Press(key, changed)) chosen_ = -1;
      if (changed) Refresh();
      return FormResult::kOpen;
    }
  }
  // Keeps the choice inside the ten rows in sight: choosing entry 12 with first_ at 0 moves first_
  // to 3.
  if (chosen_ >= 0 && chosen_ < first_) first_ = chosen_;
  if (chosen_ >= first_ + kListRows) first_ = chosen_ - kListRows + 1;
  return FormResult::kOpen;
}

void FileForm::Draw(FormCanvas& canvas) const {
  std::u16string filterText = u"(none)";
  if (!state_.filters.empty()) {
    const auto& filter =
        state_.filters[std::clamp<size_t>(state_.filterIndex, 1, state_.filters.size()) - 1];
    filterText = filter.first + u" (" + filter.second + u")";
  }
  canvas.Frame(title_);
  canvas.Text(2, 2, u"Name:");
  // The field shows its cursor only while no entry is chosen.
  field_.Draw(canvas, 2, 8, width_ - 10, chosen_ < 0);
  canvas.Text(3, 2, u"Filter: " + filterText + u"   F2: next filter");
  canvas.Text(5, 2, utf::FromUtf8(directory_.empty() ? "(the current directory)" : directory_));
  for (int i = 0; i < kListRows && first_ + i < static_cast<int>(entries_.size()); ++i) {
    const DirectoryEntry& entry = entries_[static_cast<size_t>(first_ + i)];
    std::u16string shown = utf::FromUtf8(entry.name + (entry.directory ? "/" : ""));
    canvas.Text(6 + i, 4, shown, kFormInk, first_ + i == chosen_ ? kFormFocus : kFormFace);
  }
  canvas.Text(16, 2, note_, kFormNote);
  canvas.Text(17, 2, u"Tab: complete. Up/Down: choose. Enter: OK. Esc: Cancel.");
}

}  // namespace host
