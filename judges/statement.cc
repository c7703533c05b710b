/*
 * Holds the task statement as LaTeX and converts it in stages. ParseStatement runs a one-pass
 * Parser that turns the text into blocks of styled runs, or stops at the first fault it reports.
 * StatementHtml renders those blocks directly as a page, while StatementLines flattens them to
 * wrapped ASCII. TextPdf knows nothing of blocks: it takes finished lines, so StatementLines has
 * to come first when a PDF of the statement is wanted. Styles and Unicode relations survive into
 * the HTML but not into the lines.
 */
#include "judges/statement.h"

#include <cstdio>

#include "common/markup.h"

namespace judges {

// The extern declaration in the header gives this const array external linkage. An edit must stay
// within what Parser reads, and must not contain a closing parenthesis directly followed by a
// double quote, which would end the raw string.
const char kStatementTex[] = R"(\problemname{Railway shunting}

A train of $N$ cars arrives at a shunting yard, one car after the other.
Every car carries a number. The yard has three side tracks and an outgoing
track, and two kinds of move:
\begin{itemize}
\item \texttt{B1}, \texttt{B2}, \texttt{B3}: the next car of the incoming
  train moves to the back of side track 1, 2 or 3;
\item \texttt{K1}, \texttt{K2}, \texttt{K3}: the front car of side track 1,
  2 or 3 moves to the end of the outgoing train.
\end{itemize}
A side track is first in, first out: its cars leave it in the order in
which they came onto it. Every car must end up in the outgoing train, and
the numbers of the outgoing train must never decrease (equal numbers may
follow each other).

Decide whether the train can be shunted this way, and if it can, give a
list of moves that does it.

\section*{Input}
The first line holds $N$ ($0 \le N \le 1000$), the number of cars. The
following lines hold the $N$ numbers of the cars in the order of their
arrival, each an integer from $0$ to $127$, separated by spaces and line
ends.

\section*{Output}
If the train cannot be shunted, output the single word \texttt{NEM}
(Hungarian for ``no''). Otherwise output the moves, one per line, that take
every car through a side track to the outgoing train in an order that never
decreases. Any such list of moves is accepted.
)";

namespace {

using Style = TextRun::Style;
using Kind = StatementBlock::Kind;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Reads the text in one forward pass. Run handles whatever starts or ends a block, Inline the text
// within one. The parser keeps only a view of the text, while the runs it builds own their
// strings.
class Parser {
 public:
  Parser(std::string_view tex, std::string* fault) : tex_(tex), fault_(fault) {}

  // Tries the block commands at the current position and treats anything else as inline text,
  // which joins the open block or starts a new one. Call it once, since it moves the blocks out.
  std::optional<std::vector<StatementBlock>> Run() {
    while (at_ < tex_.size()) {
      const char c = tex_[at_];
      if (IsBlank(c)) {
        Blanks();
      } else if (Command("\\problemname{")) {
        if (!Heading(Kind::kTitle)) return std::nullopt;
      } else if (Command("\\section*{")) {
        if (!Heading(Kind::kHeading)) return std::nullopt;
      } else if (Command("\\begin{itemize}")) {
        if (in_list_) return Failed("a list inside a list");
        in_list_ = true;
        open_ = nullptr;
      } else if (Command("\\item")) {
        if (!in_list_) return Failed("\\item outside a list");
        Open(Kind::kItem);
      } else if (Command("\\end{itemize}")) {
        if (!in_list_) return Failed("\\end{itemize} without its list");
        in_list_ = false;
        open_ = nullptr;
      } else {
        if (open_ == nullptr) Open(in_list_ ? Kind::kItem : Kind::kParagraph);
        if (!Inline(&open_->runs, '\0')) return std::nullopt;
      }
    }
    if (in_list_) return Failed("a list without \\end{itemize}");
    // Line ends next to a command leave stray spaces in the runs, as after "two kinds of move:"
    // before the list, so the ends are trimmed once all blocks are complete.
    for (StatementBlock& block : blocks_) Trim(&block.runs);
    return std::move(blocks_);
  }

 private:
  // Derives the line number from the newlines before at_, so a caller must report before moving
  // on. Returns false so that a bool method can fail in one statement.
  bool Fail(const std::string& what) {
    size_t line = 1;
    for (size_t i = 0; i < at_ && i < tex_.size(); ++i) line += tex_[i] == '\n';
    *fault_ = "statement line " + std::to_string(line) + ": " + what +
              "; keep to the statement's LaTeX subset";
    return false;
  }

  // The same for Run, whose optional result is built from nullopt.
  std::nullopt_t Failed(const std::string& what) {
    Fail(what);
    return std::nullopt;
  }

  // Takes name if the text continues with it; otherwise at_ stays put, so callers can try one name
  // after another.
  bool Command(std::string_view name) {
    if (tex_.substr(at_, name.size()) != name) return false;
    // "\item" is not the start of "\itemize" or any longer name.
    const size_t end = at_ + name.size();
    // Names ending in a brace are complete in themselves. The others must not run on into a
    // letter: "\le" does not match the start of "\left", which Math then refuses.
    if (name.back() != '{' && name.back() != '}' && end < tex_.size() &&
        ((tex_[end] >= 'a' && tex_[end] <= 'z') ||
         (tex_[end] >= 'A' && tex_[end] <= 'Z')))
      return false;
    at_ = end;
    return true;
  }

  // push_back may move the blocks, so open_ is set again here; an older pointer into blocks_ must
  // not be kept across this call.
  void Open(Kind kind) {
    blocks_.push_back(StatementBlock{kind, {}});
    open_ = &blocks_.back();
  }

  // Whitespace between words is one space; a blank line ends a paragraph.
  void Blanks() {
    int lines = 0;
    while (at_ < tex_.size() && IsBlank(tex_[at_]))
      lines += tex_[at_++] == '\n';
    if (open_ == nullptr) return;
    // "a\nb" has one line end and stays one paragraph, "a\n\nb" has two and is split. An item
    // stays open across blank lines until the next command closes or replaces it.
    if (lines >= 2 && open_->kind == Kind::kParagraph) {
      open_ = nullptr;
    } else {
      Append(&open_->runs, Style::kPlain, " ");
    }
  }

  // Closes the block after its brace, so that text following on the same line starts a paragraph
  // rather than extending the heading.
  bool Heading(Kind kind) {
    Open(kind);
    bool ok = Inline(&open_->runs, '}');
    open_ = nullptr;
    return ok;
  }

  static void Append(std::vector<TextRun>* runs, Style style,
                     std::string_view text) {
    // Collapses a space after a space, even when the previous one ended a run of another style.
    if (text == " " && !runs->empty() && !runs->back().text.empty() &&
        runs->back().text.back() == ' ')
      return;
    // Text of the same style extends the last run. Inline relies on this, as it appends plain text
    // one byte at a time, which also puts multi-byte UTF-8 letters together again.
    if (runs->empty() || runs->back().style != style)
      runs->push_back(TextRun{style, ""});
    runs->back().text += text;
  }

  // Text up to the closing character (which is taken), or for '\0' up to
  // a blank line or a command that starts a block.
  bool Inline(std::vector<TextRun>* runs, char close) {
    while (at_ < tex_.size()) {
      const char c = tex_[at_];
      // Block text stops before a line end without taking it, because Blanks must see all the line
      // ends in a row to recognise a blank line. In a heading a line end is just a space.
      if (close == '\0' &&
          (c == '\n' || tex_.substr(at_, 7) == "\\begin{" ||
           tex_.substr(at_, 5) == "\\end{" || tex_.substr(at_, 5) == "\\item" ||
           tex_.substr(at_, 9) == "\\section*"))
        return true;
      if (c == close) {
        ++at_;
        return true;
      }
      if (IsBlank(c)) {
        while (at_ < tex_.size() && IsBlank(tex_[at_])) {
          if (tex_[at_] == '\n' && close == '\0') break;
          ++at_;
        }
        Append(runs, Style::kPlain, " ");
      } else if (Command("\\texttt{")) {
        const size_t end = tex_.find('}', at_);
        if (end == std::string_view::npos) return Fail("\\texttt{ unclosed");
        const std::string_view code = tex_.substr(at_, end - at_);
        // The code ends at the first closing brace, so a nested opening brace would cut it short;
        // it is refused along with other markup.
        if (code.find_first_of("\\{$") != std::string_view::npos)
          return Fail("markup inside \\texttt");
        Append(runs, Style::kCode, code);
        at_ = end + 1;
      } else if (c == '$') {
        if (!Math(runs)) return false;
      } else if (tex_.substr(at_, 2) == "``") {
        Append(runs, Style::kPlain, "\u201c");
        at_ += 2;
      } else if (tex_.substr(at_, 2) == "''") {
        Append(runs, Style::kPlain, "\u201d");
        at_ += 2;
      } else if (c == '\\' || c == '{' || c == '}' || c == '%' || c == '~' ||
                 c == '&' || c == '#' || c == '_' || c == '^') {
        // These characters have a meaning in LaTeX, so showing them literally would differ from
        // the typeset statement.
        return Fail(std::string("\"") + c + "\" is outside the subset");
      } else {
        Append(runs, Style::kPlain, std::string_view(&tex_[at_], 1));
        ++at_;
      }
    }
    if (close != '\0') return Fail(std::string("no closing \"") + close + "\"");
    return true;
  }

  // Expects at_ on the opening $. Source spaces are dropped first and put back only around
  // relations: "0 \le N \le 1000" becomes "0≤N≤1000", then "0 ≤ N ≤ 1000".
  bool Math(std::vector<TextRun>* runs) {
    ++at_;
    std::string text;
    while (at_ < tex_.size() && tex_[at_] != '$') {
      if (Command("\\le")) {
        text += "\u2264";
      } else if (Command("\\ge")) {
        text += "\u2265";
      } else if (tex_[at_] == '\\' || tex_[at_] == '{' || tex_[at_] == '}' ||
                 tex_[at_] == '^' || tex_[at_] == '_') {
        return Fail("math beyond \\le and \\ge");
      } else if (IsBlank(tex_[at_])) {
        // Spaces in math only part the tokens; a relation gets its own.
        ++at_;
      } else {
        text += tex_[at_++];
      }
    }
    if (at_ >= tex_.size()) return Fail("$ unclosed");
    ++at_;
    // The relations are set off by spaces, as TeX sets them.
    std::string spaced;
    for (size_t i = 0; i < text.size();) {
      const std::string_view rest = std::string_view(text).substr(i);
      // Each relation takes three bytes in UTF-8.
      if (rest.substr(0, 3) == "\u2264" || rest.substr(0, 3) == "\u2265") {
        spaced += " " + std::string(rest.substr(0, 3)) + " ";
        i += 3;
      } else {
        spaced += text[i++];
      }
    }
    Append(runs, Style::kMath, spaced);
    return true;
  }

  // Drops all-space plain runs at both ends first, so the erasures below find a letter to stop at.
  // "\item \texttt{B1}" starts with such a run. Code and math runs are left untouched.
  static void Trim(std::vector<TextRun>* runs) {
    while (!runs->empty() && runs->front().style == Style::kPlain &&
           runs->front().text.find_first_not_of(' ') == std::string::npos)
      runs->erase(runs->begin());
    while (!runs->empty() && runs->back().style == Style::kPlain &&
           runs->back().text.find_first_not_of(' ') == std::string::npos)
      runs->pop_back();
    if (!runs->empty() && runs->front().style == Style::kPlain)
      runs->front().text.erase(0, runs->front().text.find_first_not_of(' '));
    if (!runs->empty() && runs->back().style == Style::kPlain)
      runs->back().text.erase(runs->back().text.find_last_not_of(' ') + 1);
  }

  std::string_view tex_;
  std::string* fault_;
  size_t at_ = 0;
  bool in_list_ = false;
  std::vector<StatementBlock> blocks_;
  StatementBlock* open_ = nullptr;
};

std::string HtmlEscaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (const char* entity =
            common::MarkupEntity(static_cast<unsigned char>(c))) {
      out += entity;
    } else {
      out += c;
    }
  }
  return out;
}

std::string HtmlRuns(const std::vector<TextRun>& runs) {
  std::string out;
  for (const TextRun& run : runs) {
    switch (run.style) {
      case Style::kPlain:
        out += HtmlEscaped(run.text);
        break;
      case Style::kMath:
        out += "<i>" + HtmlEscaped(run.text) + "</i>";
        break;
      case Style::kCode:
        out += "<code>" + HtmlEscaped(run.text) + "</code>";
        break;
    }
  }
  return out;
}

// The ASCII form of a run's text: the relations and quotes spelt out.
std::string Ascii(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const std::string_view rest = std::string_view(text).substr(i);
    if (rest.substr(0, 3) == "\u2264") {
      out += "<=";
      i += 3;
    } else if (rest.substr(0, 3) == "\u2265") {
      out += ">=";
      i += 3;
    } else if (rest.substr(0, 3) == "\u201c" || rest.substr(0, 3) == "\u201d") {
      out += '"';
      i += 3;
    } else {
      const unsigned char c = static_cast<unsigned char>(text[i++]);
      out += c < 0x80 ? static_cast<char>(c) : '?';
    }
  }
  return out;
}

// Fills lines greedily; first and rest are the prefixes of the first and later lines. With width
// 12 and the item prefixes, "the front car" gives "  - the", "    front" and "    car", since each
// further word would reach 13. A word too long for the width still gets a line of its own, uncut,
// and text without words adds no line.
void Wrap(const std::string& text, const std::string& first,
          const std::string& rest, size_t width,
          std::vector<std::string>* lines) {
  std::string line = first;
  bool empty = true;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    if (!empty && line.size() + 1 + word.size() > width) {
      lines->push_back(line);
      line = rest;
      empty = true;
    }
    if (!empty) line += ' ';
    line += word;
    empty = false;
  }
  if (!empty) lines->push_back(line);
}

// Parentheses delimit a PDF string and the backslash escapes, so all three need a backslash.
std::string PdfString(const std::string& text) {
  std::string out = "(";
  for (char c : text) {
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  return out + ")";
}

}  // namespace

std::optional<std::vector<StatementBlock>> ParseStatement(std::string_view tex,
                                                          std::string* fault) {
  return Parser(tex, fault).Run();
}

std::string StatementHtml(const std::vector<StatementBlock>& blocks) {
  std::string title;
  for (const StatementBlock& block : blocks)
    if (block.kind == Kind::kTitle && title.empty())
      title = HtmlRuns(block.runs);
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>" +
      title + "</title>\n</head>\n<body>\n";
  // Blocks carry no list markers: a list opens at the first item and closes at the next other
  // block or at the end.
  bool in_list = false;
  for (const StatementBlock& block : blocks) {
    if (in_list && block.kind != Kind::kItem) {
      out += "</ul>\n";
      in_list = false;
    }
    const std::string text = HtmlRuns(block.runs);
    switch (block.kind) {
      case Kind::kTitle:
        out += "<h1>" + text + "</h1>\n";
        break;
      case Kind::kHeading:
        out += "<h2>" + text + "</h2>\n";
        break;
      case Kind::kParagraph:
        out += "<p>" + text + "</p>\n";
        break;
      case Kind::kItem:
        if (!in_list) out += "<ul>\n";
        in_list = true;
        out += "<li>" + text + "</li>\n";
        break;
    }
  }
  if (in_list) out += "</ul>\n";
  return out + "</body>\n</html>\n";
}

std::vector<std::string> StatementLines(
    const std::vector<StatementBlock>& blocks, size_t width) {
  std::vector<std::string> lines;
  Kind last = Kind::kTitle;
  for (const StatementBlock& block : blocks) {
    std::string text;
    for (const TextRun& run : block.runs) text += Ascii(run.text);
    // Items of one list stay together; other blocks are set apart by an empty line, except at the
    // very top.
    if (!lines.empty() && !(block.kind == Kind::kItem && last == Kind::kItem))
      lines.push_back("");
    if (block.kind == Kind::kItem) {
      Wrap(text, "  - ", "    ", width, &lines);
    } else {
      Wrap(text, "", "", width, &lines);
    }
    last = block.kind;
  }
  return lines;
}

// Builds the objects first, then writes them while noting byte offsets for the cross-reference
// table. References are fixed numbers, so the order of the push_back calls must not change.
std::string TextPdf(const std::string& title,
                    const std::vector<std::string>& lines) {
  // A4 in points; 10-point Courier, 6 points a letter, 80 letters a line.
  constexpr int kLinesPerPage = 56;
  // Rounds up: 56 lines fill one page, 57 need two. No lines still give one blank page.
  const size_t pages =
      lines.empty() ? 1 : (lines.size() + kLinesPerPage - 1) / kLinesPerPage;
  // Objects: 1 catalog, 2 page tree, 3 font, 4 info, then a page and its
  // contents for each page.
  std::vector<std::string> objects;
  std::string kids;
  for (size_t p = 0; p < pages; ++p)
    kids += (p ? " " : "") + std::to_string(5 + 2 * p) + " 0 R";
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " +
                    std::to_string(pages) + " >>");
  objects.push_back(
      "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding "
      "/WinAnsiEncoding >>");
  objects.push_back("<< /Title " + PdfString(title) +
                    " /Producer (shunt-package) >>");
  for (size_t p = 0; p < pages; ++p) {
    // Starts 57 points from the left, which centres 480 points of text on 595. With 13 points a
    // line, the 56th baseline lies at 785 - 55 * 13 = 70.
    std::string stream = "BT\n/F1 10 Tf\n13 TL\n57 785 Td\n";
    for (size_t i = p * kLinesPerPage;
         i < lines.size() && i < (p + 1) * kLinesPerPage; ++i)
      stream += PdfString(lines[i]) + " Tj T*\n";
    stream += "ET\n";
    objects.push_back(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources "
        "<< /Font << /F1 3 0 R >> >> /Contents " +
        std::to_string(6 + 2 * p) + " 0 R >>");
    // Length must match the stream's bytes exactly, including the line end after ET.
    objects.push_back("<< /Length " + std::to_string(stream.size()) +
                      " >>\nstream\n" + stream + "endstream");
  }
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    // Taken before the object is appended, so it points at the object's number.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  // One more than the objects, as entry 0 is the head of the free list.
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) +
         "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    char entry[24];
    // Each entry must be exactly 20 bytes; the space before the line end is part of that.
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    pdf += entry;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R /Info 4 0 R >>\nstartxref\n" + std::to_string(xref) +
         "\n%%EOF\n";
  return pdf;
}

}  // namespace judges
