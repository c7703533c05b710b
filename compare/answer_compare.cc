#include "compare/answer_compare.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "compare/float_token.h"
#include "grading/testlib.h"
#include "grading/text_block.h"

namespace compare {

namespace {

// A message's room in the result file.
constexpr size_t kMessage = 80;
// Bytes of a contestant's token kept for the message, beyond those the
// comparison needs.
constexpr size_t kShown = 40;

// The C library's isspace in the C locale, which the validator splits by.
bool IsBlank(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

unsigned char Lower(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(static_cast<unsigned char>(a[i])) !=
        Lower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// One of the two files, read raw from the text reader's block, with the
// contestant's line and column for the messages.
class Side {
 public:
  explicit Side(testlib::TextFile& file) : file_(file) {}

  // The next byte, or -1 at the end (or after a failed read).
  int Peek() { return testlib::FillBlock(file_) ? file_.block[file_.pos] : -1; }
  bool Failed() const { return file_.error != 0; }
  int error() const { return file_.error; }
  int64_t line() const { return line_; }
  int64_t column() const { return column_; }
  // Tokens begun on the current line.
  int64_t words() const { return words_; }

  // Consumes the blank Peek showed; a CR LF is one LF.
  int TakeBlank() {
    int c = file_.block[file_.pos++];
    ++column_;
    if (c == '\r' && Peek() == '\n') {
      ++file_.pos;
      c = '\n';
    }
    if (c == '\n') {
      ++line_;
      column_ = 1;
      words_ = 0;
    }
    return c;
  }

  // Consumes the token at the read position, handing take its pieces while
  // take returns true; the rest is passed over, a hole unread (its zeros
  // would only lengthen a token already judged).
  template <typename Take>
  void TakeToken(Take take) {
    ++words_;
    bool wanted = true;
    for (;;) {
      if (!testlib::FillBlock(file_, /*skipping=*/!wanted)) return;
      const unsigned char* p = file_.block.get() + file_.pos;
      size_t avail = file_.len - file_.pos;
      size_t n = 0;
      while (n < avail && !IsBlank(p[n])) ++n;
      if (wanted && n > 0)
        wanted = take(std::string_view(reinterpret_cast<const char*>(p), n));
      file_.pos += n;
      column_ += static_cast<int64_t>(n);
      if (n < avail) return;
    }
  }

 private:
  testlib::TextFile& file_;
  int64_t line_ = 1;
  int64_t column_ = 1;
  int64_t words_ = 0;
};

// A token as a message shows it: its letters in the library's bytes, any
// other control byte as "?", "..." when it goes on beyond what was kept.
std::string Shown(std::string_view token, bool goes_on) {
  std::string shown = testlib::FromUtf8(token);
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  if (goes_on) shown += "...";
  return shown;
}

// text cut to size bytes, ending in "..." when cut.
std::string CutTo(const std::string& text, size_t size) {
  if (text.size() <= size) return text;
  if (size < 3) return text.substr(0, size);
  return text.substr(0, size - 3) + "...";
}

// head a middle b (head and middle in UTF-8, a and b already shown), with a
// and b cut to share what the 80 bytes leave.
std::string Fit(const std::string& head, const std::string& a,
                const std::string& middle = "", const std::string& b = "") {
  std::string start = testlib::FromUtf8(head);
  std::string between = testlib::FromUtf8(middle);
  size_t fixed = start.size() + between.size();
  size_t room = fixed < kMessage ? kMessage - fixed : 0;
  size_t for_a = a.size(), for_b = b.size();
  if (for_a + for_b > room) {
    size_t half = room / 2;
    if (for_a <= half)
      for_b = room - for_a;
    else if (for_b <= room - half)
      for_a = room - for_b;
    else
      for_a = half, for_b = room - half;
  }
  return CutTo(start + CutTo(a, for_a) + between + CutTo(b, for_b), kMessage);
}

// The contestant's line and the token's place in it: the token last taken,
// or (next) the one that would follow.
std::string Where(const Side& side, bool next = false) {
  return "HIBA: " + std::to_string(side.line()) + ". sor, " +
         std::to_string(side.words() + (next ? 1 : 0)) + ". szó";
}

// What a blank, the end or a token's first byte is called in a message.
std::string Name(int c) {
  switch (c) {
    case -1:
      return "vége";
    case ' ':
      return "szóköz";
    case '\n':
      return "sorvég";
    case '\t':
      return "tabulátor";
    case '\r':
      return "CR";
    case '\v':
      return "VT";
    case '\f':
      return "FF";
    default:
      return "szó";
  }
}

}  // namespace

Comparison CompareAnswers(testlib::TextFile& expected,
                          testlib::TextFile& answer,
                          const CompareFlags& flags) {
  Side jury(expected);
  Side contestant(answer);
  // Every verdict passes here: a failed read is the verdict, whatever the
  // comparison found after it.
  auto verdict = [&](std::string message) {
    Comparison result;
    if (jury.Failed()) {
      result.outcome = Comparison::Outcome::kExpectedUnreadable;
      result.error = jury.error();
    } else if (contestant.Failed()) {
      result.outcome = Comparison::Outcome::kWrong;
      result.message = testlib::FromUtf8("HIBA: a kimenet nem olvasható");
    } else if (!message.empty()) {
      result.outcome = Comparison::Outcome::kWrong;
      result.message = std::move(message);
    }
    return result;
  };
  // Where the contestant's blanks part from the jury's: the byte at line
  // and column is got (-1: the end), the jury has want there.
  auto blank_differs = [&](int64_t line, int64_t column, int got, int want) {
    return verdict(Fit("HIBA: " + std::to_string(line) + ". sor, " +
                           std::to_string(column) + ". bájt: " + Name(got) +
                           ", várt: " + Name(want),
                       ""));
  };

  std::string judge;  // the jury's token, whole
  std::string team;   // the contestant's, as far as it is kept
  for (;;) {
    while (IsBlank(jury.Peek())) {
      const int c = jury.TakeBlank();
      if (!flags.space_change_sensitive) continue;
      const int64_t line = contestant.line(), column = contestant.column();
      const int d = IsBlank(contestant.Peek()) ? contestant.TakeBlank()
                                               : contestant.Peek();
      if (d != c) return blank_differs(line, column, d, c);
    }
    while (IsBlank(contestant.Peek())) {
      if (flags.space_change_sensitive)
        return blank_differs(contestant.line(), contestant.column(),
                             contestant.Peek(), jury.Peek());
      contestant.TakeBlank();
    }
    if (jury.Peek() < 0) break;
    judge.clear();
    jury.TakeToken([&judge](std::string_view piece) {
      judge += piece;
      return true;
    });
    if (contestant.Peek() < 0)
      return verdict(
          Fit(Where(contestant, /*next=*/true) + ": hiányzik, várt: ", "", "",
              Shown(judge, false)));
    team.clear();
    bool goes_on = false;
    // Kept as far as the comparison and the message need.
    auto keep = [&team, &goes_on](std::string_view piece, size_t limit) {
      size_t room = limit - team.size();
      if (piece.size() > room) {
        team.append(piece.substr(0, room));
        goes_on = true;
        return false;
      }
      team.append(piece);
      return true;
    };
    double judge_value;
    if (flags.UsesFloats() && ReadsAsFloat(judge, &judge_value)) {
      FloatToken number;
      contestant.TakeToken([&](std::string_view piece) {
        number.Feed(piece);
        if (!goes_on) keep(piece, kShown);
        // Once the number is wrong and the message has its bytes, the rest
        // cannot change the verdict.
        return !(number.Failed() && goes_on);
      });
      double team_value;
      if (!number.Value(&team_value))
        return verdict(Fit(Where(contestant) + ": ", Shown(team, goes_on),
                           ", várt: szám"));
      const double difference = std::fabs(judge_value - team_value);
      if (!(difference <= flags.float_absolute_tolerance) &&
          !(difference <=
            flags.float_relative_tolerance * std::fabs(judge_value)))
        return verdict(Fit(Where(contestant) + ": ", Shown(team, goes_on),
                           ", várt: ", Shown(judge, false)));
    } else {
      const size_t limit = std::max(judge.size() + 1, kShown);
      contestant.TakeToken(
          [&](std::string_view piece) { return keep(piece, limit); });
      bool same =
          flags.case_sensitive ? team == judge : EqualIgnoringCase(team, judge);
      if (goes_on || !same)
        return verdict(Fit(Where(contestant) + ": ", Shown(team, goes_on),
                           ", várt: ", Shown(judge, false)));
    }
  }
  if (contestant.Peek() >= 0) {
    team.clear();
    bool goes_on = false;
    contestant.TakeToken([&](std::string_view piece) {
      size_t room = kShown - team.size();
      team.append(piece.substr(0, room));
      goes_on = piece.size() > room;
      return !goes_on;
    });
    return verdict(
        Fit(Where(contestant) + " fölösleges: ", Shown(team, goes_on)));
  }
  return verdict("");
}

}  // namespace compare
