// The statement's forms: the LaTeX subset read into blocks, the HTML page
// DOMjudge shows and the PDF CMS shows, each made from the one text.
#include "judges/statement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks one parsed statement in three forms: the HTML page, plain wrapped lines and a PDF. Html
// runs the parser and the HTML writer and keeps only what lies between the body tags; a parse
// failure comes back as "refused: " plus the fault, so one table can hold both accepted and
// refused inputs. The packaged statement then goes through the same parser into a whole page and
// into lines of at most 80 bytes. The PDF test builds its own lines and follows the file's byte
// offsets the way a reader would.
std::string Html(const std::string& tex) {
  std::string fault;
  auto blocks = judges::ParseStatement(tex, &fault);
  if (!blocks) return "refused: " + fault;
  const std::string page = judges::StatementHtml(*blocks);
  // The 7 used below is the length of "<body>" and its newline, so the result starts at the first
  // block.
  const size_t body = page.find("<body>\n");
  const size_t end = page.find("</body>");
  return page.substr(body + 7, end - body - 7);
}

TEST(Statement, TheSubsetAsHtml) {
  struct {
    const char* tex;
    const char* html;
  } cases[] = {
      {"\\problemname{Rails}\n\nText <here>.\n",
       "<h1>Rails</h1>\n<p>Text &lt;here&gt;.</p>\n"},
      {"A & B",
       "refused: statement line 1: \"&\" is outside the subset; "
       "keep to the statement's LaTeX subset"},
      {"One\nline,  two\n\n\nThen another.\n",
       "<p>One line, two</p>\n<p>Then another.</p>\n"},
      {"$0 \\le N\\le 9$ and $x \\ge 1$",
       "<p><i>0 \u2264 N \u2264 9</i> and <i>x \u2265 1</i></p>\n"},
      {"Say \\texttt{NEM} (``no'').",
       "<p>Say <code>NEM</code> (\u201cno\u201d).</p>\n"},
      {"Moves:\n\\begin{itemize}\n\\item \\texttt{B1}: in\n  the back;\n"
       "\\item out.\n\\end{itemize}\nAfter.\n\n\\section*{Input}\nN.",
       "<p>Moves:</p>\n<ul>\n<li><code>B1</code>: in the back;</li>\n"
       "<li>out.</li>\n</ul>\n<p>After.</p>\n<h2>Input</h2>\n<p>N.</p>\n"},
      {"50\\% off",
       "refused: statement line 1: \"\\\" is outside the subset; "
       "keep to the statement's LaTeX subset"},
      {"a\n$x^2$",
       "refused: statement line 2: math beyond \\le and \\ge; "
       "keep to the statement's LaTeX subset"},
      {"\\begin{itemize}\n\\item a\n",
       "refused: statement line 3: a list "
       "without \\end{itemize}; keep to the "
       "statement's LaTeX subset"},
      {"\\item a",
       "refused: statement line 1: \\item outside a list; keep "
       "to the statement's LaTeX subset"},
      {"$x",
       "refused: statement line 1: $ unclosed; keep to the "
       "statement's LaTeX subset"},
  };
  for (const auto& c : cases) EXPECT_EQ(Html(c.tex), c.html) << c.tex;
}

TEST(Statement, ThePackagesStatementIsInTheSubset) {
  std::string fault;
  auto blocks = judges::ParseStatement(judges::kStatementTex, &fault);
  // Stops here on a refusal, since blocks is dereferenced from here on.
  ASSERT_TRUE(blocks) << fault;
  const std::string page = judges::StatementHtml(*blocks);
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta "
                       "charset=\"utf-8\">\n<title>Railway shunting</title>\n",
                       0),
            0u);
  for (const char* part :
       {"<h1>Railway shunting</h1>", "<h2>Input</h2>", "<h2>Output</h2>",
        "<li><code>B1</code>, <code>B2</code>, <code>B3</code>: the next car",
        "(<i>0 \u2264 N \u2264 1000</i>)", "word <code>NEM</code>",
        "(Hungarian for \u201cno\u201d)"})
    EXPECT_NE(page.find(part), std::string::npos) << part;
  const std::vector<std::string> lines = judges::StatementLines(*blocks, 80);
  // Must stop the test when it fails, because lines[0] and lines[1] are read next.
  ASSERT_GT(lines.size(), 10u);
  EXPECT_EQ(lines[0], "Railway shunting");
  EXPECT_EQ(lines[1], "");
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), 80u) << line;
    for (char c : line) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << line;
  }
  // The relation must come out as "<=" and stand unbroken on a single line; which line does not
  // matter.
  bool relation = false;
  for (const std::string& line : lines)
    relation = relation || line.find("(0 <= N <= 1000)") != std::string::npos;
  EXPECT_TRUE(relation);
}

// Every object where the cross-reference table says it is, every line on
// a page, and the text escaped where PDF strings need it.
TEST(Statement, PdfIsWellFormed) {
  std::vector<std::string> lines;
  // With the line added below, the pages hold 56, 56 and 19 lines, so the last page is a partly
  // filled one.
  for (int i = 0; i < 130; ++i) lines.push_back("line " + std::to_string(i));
  lines.push_back("a (paren) and \\ back");
  const std::string pdf = judges::TextPdf("T", lines);
  ASSERT_EQ(pdf.rfind("%PDF-1.4\n", 0), 0u);
  ASSERT_EQ(pdf.substr(pdf.size() - 6), "%%EOF\n");
  const size_t startxref = pdf.rfind("startxref\n");
  ASSERT_NE(startxref, std::string::npos);
  // Skips the 10 bytes of "startxref" and its newline; stoul stops at the first byte that is no
  // digit.
  const size_t xref = std::stoul(pdf.substr(startxref + 10));
  ASSERT_EQ(pdf.compare(xref, 5, "xref\n"), 0);
  // 131 lines at 56 a page: 3 pages, 4 + 2 * 3 objects.
  ASSERT_EQ(pdf.compare(xref + 5, 5, "0 11\n"), 0);
  for (int object = 1; object <= 10; ++object) {
    // The two header lines take 5 bytes each and every entry takes 20. Entry 0 heads the free
    // list, so object 1 is at xref + 30; an entry's first 10 digits are the offset.
    const size_t offset = std::stoul(pdf.substr(xref + 10 + 20 * object, 10));
    EXPECT_EQ(pdf.compare(offset, std::to_string(object).size() + 6,
                          std::to_string(object) + " 0 obj"),
              0)
        << object;
  }
  EXPECT_NE(pdf.find("/Count 3"), std::string::npos);
  EXPECT_NE(pdf.find("(line 0) Tj T*"), std::string::npos);
  EXPECT_NE(pdf.find("(line 129) Tj T*"), std::string::npos);
  // In the file itself each parenthesis has one backslash before it and the single backslash is
  // doubled.
  EXPECT_NE(pdf.find("(a \\(paren\\) and \\\\ back) Tj T*"), std::string::npos);
  // Each stream's length is the bytes between "stream\n" and "endstream".
  for (size_t at = pdf.find("/Length "); at != std::string::npos;
       at = pdf.find("/Length ", at + 1)) {
    const size_t length = std::stoul(pdf.substr(at + 8));
    // The search starts at this /Length because "endstream" also contains "stream": from further
    // back it could stop at the previous stream's end.
    const size_t begin = pdf.find("stream\n", at) + 7;
    EXPECT_EQ(pdf.compare(begin + length, 9, "endstream"), 0);
  }
}

}  // namespace
