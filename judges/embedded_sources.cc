/*
 * Joins embedded files, found by a linear search on their exact path, into one source text; a
 * single unknown path discards the whole bundle.
 */
#include "judges/embedded_sources.h"

namespace judges {

const char* EmbeddedText(std::string_view path) {
  for (size_t i = 0; i < kEmbeddedFileCount; ++i)
    if (path == kEmbeddedFiles[i].path) return kEmbeddedFiles[i].text;
  return nullptr;
}

std::optional<std::string> Bundle(const std::vector<std::string>& paths) {
  std::string out;
  for (const std::string& path : paths) {
    const char* text = EmbeddedText(path);
    if (text == nullptr) return std::nullopt;
    out += "// ---- " + path + " ----\n";
    std::string_view rest = text;
    while (!rest.empty()) {
      size_t end = rest.find('\n');
      // The line keeps its LF, so each pass removes at least one byte.
      std::string_view line =
          rest.substr(0, end == std::string_view::npos ? rest.size() : end + 1);
      rest.remove_prefix(line.size());
      // The 10 characters include the opening quote, so <...> includes stay.
      if (line.substr(0, 10) == "#include \"") continue;
      out += line;
    }
    // Keeps the next heading off an unterminated last line.
    if (!out.empty() && out.back() != '\n') out += '\n';
  }
  return out;
}

}  // namespace judges
