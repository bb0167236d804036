// The open and save dialogs as a form: the name field with Tab completion,
// the filter (F2 switches it), and the files of the typed name's directory
// that the filter shows, to choose with the arrows.
#pragma once

#include <string>
#include <vector>

#include "host/file_names.h"
#include "host/forms/form.h"
#include "platform/sim/world.h"

namespace host {

class FileForm : public Form {
 public:
  // Works on `state`: its name (the chosen one when closed with OK), its
  // filters and the chosen filter, its flags.
  FileForm(sim::CommonDialog& state, std::u16string title, int viewRows, int viewColumns);

  FormResult Press(FormKey key) override;
  void Draw(FormCanvas& canvas) const override;
  int Width() const override { return width_; }
  int Height() const override { return height_; }

  const EditField& Field() const { return field_; }
  const std::vector<DirectoryEntry>& Entries() const { return entries_; }
  // The entry chosen in the list; -1 while the name field has the focus.
  int Chosen() const { return chosen_; }
  const std::u16string& Note() const { return note_; }

 private:
  static constexpr int kListRows = 10;

  // The listing, after the name or the filter changed.
  void Refresh();
  void Complete();
  FormResult Accept();

  sim::CommonDialog& state_;
  std::u16string title_;
  int width_;
  int height_;
  EditField field_;
  std::string directory_;  // of the typed name, with its last separator
  std::string rest_;       // the typed name after it
  std::vector<DirectoryEntry> entries_;
  int chosen_ = -1;
  int first_ = 0;  // the first entry in sight
  std::u16string note_;
};

}  // namespace host
