// The shunting task's short statement, written once as the LaTeX body a
// Kattis package carries, and the other forms judge systems show made from
// that same text: HTML for DOMjudge, which shows no .tex, and a PDF for
// CMS, which shows only PDF statements.
#ifndef JUDGES_STATEMENT_H_
#define JUDGES_STATEMENT_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace judges {

// The statement's LaTeX body: \problemname, paragraphs, an itemize list,
// \section*{Input} and \section*{Output}.
extern const char kStatementTex[];

// One stretch of text of one style, in UTF-8.
struct TextRun {
  enum class Style { kPlain, kMath, kCode };
  Style style = Style::kPlain;
  std::string text;
};

struct StatementBlock {
  enum class Kind { kTitle, kHeading, kParagraph, kItem };
  Kind kind = Kind::kParagraph;
  std::vector<TextRun> runs;
};

// Reads the LaTeX subset the statement is written in: \problemname{...},
// \section*{...}, paragraphs parted by blank lines, itemize with \item,
// \texttt{...}, $...$ math with \le and \ge, ``quotes''. nullopt, with
// *fault naming the place, for anything else, so a statement edited beyond
// the subset is refused rather than shown wrong.
std::optional<std::vector<StatementBlock>> ParseStatement(std::string_view tex,
                                                          std::string* fault);

// A whole HTML page (UTF-8) of the blocks.
std::string StatementHtml(const std::vector<StatementBlock>& blocks);

// The blocks as plain ASCII lines of at most width columns: the title, the
// headings and paragraphs after a blank line, each item after "- ".
std::vector<std::string> StatementLines(
    const std::vector<StatementBlock>& blocks, size_t width);

// A PDF of ASCII lines in a fixed-width font, as many A4 pages as needed.
std::string TextPdf(const std::string& title,
                    const std::vector<std::string>& lines);

}  // namespace judges

#endif  // JUDGES_STATEMENT_H_
