#include "judges/judge_core.h"

#include <cerrno>
#include <cstring>

#include "grading/code_page.h"
#include "grading/number_token.h"

namespace judges {

namespace {

// A token as far as the check needs it: its first bytes and its length.
// Every word the check knows is at most 3 bytes long, so 4 kept bytes tell
// any longer token from all of them without holding it whole.
struct Token {
  char bytes[32];
  size_t kept = 0;
  size_t size = 0;
  std::string_view View() const { return std::string_view(bytes, kept); }
};

// Skips whitespace, then takes the next token, keeping at most limit bytes.
// False when the file ends (or a read fails) before a token starts.
bool NextToken(ByteReader& in, Token* token, size_t limit) {
  int c;
  while ((c = in.Peek()) >= 0 && IsSpace(c)) in.Skip();
  if (c < 0) return false;
  token->kept = token->size = 0;
  while ((c = in.Peek()) >= 0 && !IsSpace(c)) {
    if (token->kept < limit) token->bytes[token->kept++] = static_cast<char>(c);
    ++token->size;
    in.Skip();
  }
  return true;
}

// "name: " and the reason a read failed.
std::string ReadFault(const std::string& name, int error) {
  return name + ": cannot be read (" + std::strerror(error) +
         "); check the path passed";
}

// A token for a message: printable ASCII as it is, other bytes as \xNN.
std::string Quoted(const Token& token) {
  std::string text = "\"";
  for (size_t i = 0; i < token.kept; ++i) {
    unsigned char c = static_cast<unsigned char>(token.bytes[i]);
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      text += static_cast<char>(c);
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      text += "\\x";
      text += kHex[c >> 4];
      text += kHex[c & 15];
    }
  }
  if (token.size > token.kept) text += "...";
  return text + "\"";
}

constexpr char kInputFix[] =
    "; a test input is the car count on its line, then that many integers";

// Opens a file the judge system passed by path; nullptr, with a message
// naming it (what: "test input") and the fix, when it cannot be opened.
std::FILE* OpenPassed(const std::string& what, const std::string& path,
                      std::string* message) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr)
    *message = what + " " + path + ": cannot be opened (" +
               std::strerror(errno) + "); check the path passed";
  return file;
}

}  // namespace

int ByteReader::Peek() {
  if (pos_ < len_) return block_[pos_];
  if (end_ || error_ != 0) return -1;
  pos_ = 0;
  len_ = std::fread(block_.data(), 1, block_.size(), file_);
  if (len_ == 0) {
    if (std::ferror(file_))
      error_ = errno != 0 ? errno : EIO;
    else
      end_ = true;
    return -1;
  }
  return block_[pos_];
}

bool IsSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

bool ReadTrain(ByteReader& input, const std::string& name, Train* train,
               std::string* fault) {
  // The grading program's reader takes at most 32 bytes as one number; a
  // longer token is no number here.
  constexpr size_t kLimit = sizeof Token::bytes;
  Token token;
  train->n = 0;
  if (NextToken(input, &token, kLimit)) {
    int64_t count;
    if (token.size > kLimit ||
        !testlib::ParseInteger(token.View(), 32, &count)) {
      *fault = name + ": the car count " + Quoted(token) + " is not a number" +
               kInputFix;
      return false;
    }
    train->n = static_cast<int32_t>(count);
    // The rest of the count's line is skipped, as the grading program does.
    int c;
    while ((c = input.Peek()) >= 0 && c != '\n') input.Skip();
    if (c == '\n') input.Skip();
  }
  if (input.error() != 0) {
    *fault = ReadFault(name, input.error());
    return false;
  }
  if (train->n > shunting::kMaxCars) {
    *fault = name + ": " + std::to_string(train->n) +
             " cars, more than the check's 1000; split the test";
    return false;
  }
  for (int32_t i = 1; i <= train->n; ++i) {
    if (!NextToken(input, &token, kLimit)) {
      if (input.error() != 0)
        *fault = ReadFault(name, input.error());
      else
        *fault = name + ": ends after " + std::to_string(i - 1) + " of " +
                 std::to_string(train->n) + " cars" + kInputFix;
      return false;
    }
    int64_t value;
    if (token.size > kLimit ||
        !testlib::ParseInteger(token.View(), 32, &value)) {
      *fault = name + ": car " + std::to_string(i) + ", " + Quoted(token) +
               ", is not a number" + kInputFix;
      return false;
    }
    train->values[i] = static_cast<int8_t>(value);
  }
  return true;
}

bool ReadExpected(ByteReader& answer, const std::string& name, bool* no_answer,
                  std::string* fault) {
  // Only whether the line is exactly "NEM" matters, so a few bytes do.
  std::string line;
  int c;
  while ((c = answer.Peek()) >= 0 && c != '\n') {
    if (line.size() < 8) line += static_cast<char>(c);
    answer.Skip();
  }
  if (answer.error() != 0) {
    *fault = ReadFault(name, answer.error());
    return false;
  }
  if (c == '\n' && !line.empty() && line.back() == '\r') line.pop_back();
  *no_answer = line == shunting::kNoAnswer;
  return true;
}

const char* JudgeOutput(ByteReader& output, const Train& train,
                        bool no_answer) {
  constexpr size_t kLimit = 4;
  Token token;
  if (no_answer) {
    bool any = NextToken(output, &token, kLimit);
    if (output.error() != 0) return shunting::kFormatError;
    return shunting::NoAnswerVerdict(any ? token.View() : std::string_view());
  }
  shunting::TrackReplay replay(train.values, train.n);
  while (NextToken(output, &token, kLimit)) {
    // A token cut by a failed read is not the contestant's.
    if (output.error() != 0) return shunting::kFormatError;
    if (const char* verdict = replay.Move(token.View())) return verdict;
  }
  if (output.error() != 0) return shunting::kFormatError;
  return replay.End();
}

Verdict Judge(const std::string& input_path, const std::string& answer_path,
              std::FILE* output) {
  Verdict verdict;
  Train train;
  bool no_answer = false;
  {
    std::FILE* file = OpenPassed("test input", input_path, &verdict.message);
    if (file == nullptr) return verdict;
    ByteReader input(file);
    bool ok =
        ReadTrain(input, "test input " + input_path, &train, &verdict.message);
    std::fclose(file);
    if (!ok) return verdict;
  }
  {
    std::FILE* file = OpenPassed("answer file", answer_path, &verdict.message);
    if (file == nullptr) return verdict;
    ByteReader answer(file);
    bool ok = ReadExpected(answer, "answer file " + answer_path, &no_answer,
                           &verdict.message);
    std::fclose(file);
    if (!ok) return verdict;
  }
  if (output == nullptr) {
    verdict.check_text = shunting::kFormatError;
  } else {
    ByteReader reader(output);
    verdict.check_text = JudgeOutput(reader, train, no_answer);
  }
  const std::string_view text = verdict.check_text;
  verdict.outcome = text == shunting::kCorrect       ? Outcome::kCorrect
                    : text == shunting::kFormatError ? Outcome::kFormatError
                                                     : Outcome::kWrong;
  verdict.message = testlib::ResultTextToUtf8(text);
  return verdict;
}

}  // namespace judges
