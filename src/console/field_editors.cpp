// The field editors: one editing core that all three share, differing only
// in the characters they accept and in EditAmount's minus, point and
// decimals rules.
#include "console/field_editors.h"

#include <climits>
#include <cstdlib>

namespace tallimon {
namespace {

constexpr int kEditFg = 15;
constexpr int kNormalFg = 7;

enum class FieldKind { Number, Text, Amount };

bool Accepts(FieldKind kind, unsigned char c) {
  switch (kind) {
    case FieldKind::Number: return c >= '0' && c <= '9';
    // Every glyph of the code page but the controls and the double quote,
    // which the books' files cannot hold inside a text.
    case FieldKind::Text: return c == ' ' || c == '!' || c >= '#';
    case FieldKind::Amount: return (c >= '0' && c <= '9') || c == '.';
  }
  return false;
}

// Digits after the first point; blanks and anything else are not counted.
int DecimalsAfterPoint(const std::string& buffer) {
  const auto point = buffer.find('.');
  if (point == std::string::npos) return 0;
  int count = 0;
  for (auto i = point + 1; i < buffer.size(); ++i) {
    if (buffer[i] >= '0' && buffer[i] <= '9') ++count;
  }
  return count;
}

class FieldEditor {
 public:
  FieldEditor(TextScreen& screen, int row, int col, int length, std::string& buffer, FieldEdit& edit,
              FieldKind kind)
      : screen_(screen), row_(row), col_(col), length_(length), buffer_(buffer), edit_(edit), kind_(kind) {
    // The caller promises a buffer of exactly the field's length; hold it
    // to that so no key can reach past either end.
    if (length_ < 1) length_ = 1;
    buffer_.resize(static_cast<std::size_t>(length_), ' ');
  }

  void Run() {
    edit_.changed = false;
    edit_.exitKey = ExitKey::No;
    screen_.SetColour(kEditFg);
    screen_.PlaceCursor(row_, col_);
    screen_.ShowCursor(true, 7, 7);
    for (;;) {
      Pass();
      if (kind_ != FieldKind::Amount || edit_.exitKey == ExitKey::Esc || DecimalsAfterPoint(buffer_) < 3) break;
      // Too many decimals: refuse to leave and edit on where the cursor is.
      screen_.Beep();
      edit_.exitKey = ExitKey::No;
    }
    screen_.SetColour(kNormalFg);
  }

 private:
  char& CellAt(int p) { return buffer_[static_cast<std::size_t>(p - 1)]; }

  void MoveCursor() { screen_.PlaceCursor(row_, col_ + p_ - 1); }

  void Redraw() {
    screen_.PlaceCursor(row_, col_);
    screen_.Write(buffer_);
    MoveCursor();
  }

  // Editing until a key leaves the field.
  void Pass() {
    point_ = buffer_.find('.') != std::string::npos;
    while (edit_.exitKey == ExitKey::No) {
      const std::string key = screen_.WaitKey();
      if (keys::IsExtended(key)) {
        ExtendedKey(key);
      } else {
        PlainKey(static_cast<unsigned char>(key[0]));
      }
    }
  }

  void ExtendedKey(const std::string& key) {
    if (key == keys::kUp) {
      edit_.exitKey = ExitKey::Up;
    } else if (key == keys::kDown) {
      edit_.exitKey = ExitKey::Down;
    } else if (key == keys::kLeft) {
      if (p_ == 1) {
        screen_.Beep();
      } else {
        --p_;
        MoveCursor();
      }
    } else if (key == keys::kRight) {
      if (p_ > length_) {
        screen_.Beep();
      } else {
        ++p_;
        MoveCursor();
      }
    } else if (key == keys::kDelete) {
      if (p_ <= length_) {
        if (CellAt(p_) == '.') point_ = false;
        buffer_.erase(static_cast<std::size_t>(p_ - 1), 1);
        buffer_.push_back(' ');
        Redraw();
      }
    } else if (key == keys::kInsert) {
      insert_ = !insert_;
      screen_.ShowCursor(true, insert_ ? 0 : 7, 7);
    } else {
      screen_.Beep();
    }
  }

  void PlainKey(unsigned char c) {
    if (c == 13) {
      edit_.exitKey = ExitKey::Ret;
    } else if (c == 27) {
      edit_.exitKey = ExitKey::Esc;
    } else if (c == 8) {
      if (p_ == 1) {
        screen_.Beep();
      } else {
        if (CellAt(p_ - 1) == '.') point_ = false;
        CellAt(p_ - 1) = ' ';
        --p_;
        Redraw();
      }
    } else if (kind_ == FieldKind::Amount && c == '-') {
      Minus();
    } else if (kind_ == FieldKind::Amount && c == '.' && point_ &&
               (insert_ || p_ > length_ || CellAt(p_) != '.')) {
      screen_.Beep();
    } else if (Accepts(kind_, c)) {
      edit_.changed = true;
      Type(static_cast<char>(c));
    } else {
      screen_.Beep();
    }
  }

  // A minus sign only as the first thing typed, over cell 1.
  void Minus() {
    if (insert_ || p_ != 1 || edit_.changed) {
      screen_.Beep();
      return;
    }
    if (CellAt(1) == '.') point_ = false;
    CellAt(1) = '-';
    p_ = 2;
    Redraw();
  }

  void Type(char c) {
    if (p_ > length_) {
      screen_.Beep();
      return;
    }
    if (insert_) {
      // The last cell's character falls off the end; the cursor stops on
      // the last cell.
      buffer_.insert(static_cast<std::size_t>(p_ - 1), 1, c);
      buffer_.pop_back();
      if (p_ < length_) ++p_;
    } else {
      if (CellAt(p_) == '.') point_ = false;
      CellAt(p_) = c;
      ++p_;
    }
    if (c == '.') point_ = true;
    Redraw();
  }

  TextScreen& screen_;
  int row_;
  int col_;
  int length_;
  std::string& buffer_;
  FieldEdit& edit_;
  FieldKind kind_;
  int p_ = 1;
  bool insert_ = false;
  bool point_ = false;
};

}  // namespace

double NumericValue(const std::string& text) {
  // Gather the number's characters, skipping blanks, up to the first
  // character that cannot continue it; then let strtod round it.
  std::string number;
  bool digits = false;
  bool point = false;
  for (char c : text) {
    if (c == ' ') continue;
    if ((c == '-' || c == '+') && number.empty()) {
      number.push_back(c);
    } else if (c >= '0' && c <= '9') {
      number.push_back(c);
      digits = true;
    } else if (c == '.' && !point) {
      number.push_back(c);
      point = true;
    } else {
      break;
    }
  }
  if (!digits) return 0.0;
  // Adding 0.0 turns a "-0" into a plain 0.
  return std::strtod(number.c_str(), nullptr) + 0.0;
}

int EditNumber(TextScreen& screen, int row, int col, int length, std::string& buffer, FieldEdit& edit) {
  FieldEditor(screen, row, col, length, buffer, edit, FieldKind::Number).Run();
  const double value = NumericValue(buffer);
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);
}

void EditText(TextScreen& screen, int row, int col, int length, std::string& buffer, FieldEdit& edit) {
  FieldEditor(screen, row, col, length, buffer, edit, FieldKind::Text).Run();
}

double EditAmount(TextScreen& screen, int row, int col, int length, std::string& buffer, FieldEdit& edit) {
  FieldEditor(screen, row, col, length, buffer, edit, FieldKind::Amount).Run();
  return NumericValue(buffer);
}

}  // namespace tallimon
