#include "client/text/replace_all.h"

std::string replaceAll(std::string_view text, std::string_view placeholder, std::string_view replacement) {
  if (placeholder.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  // Searching only the original text keeps inserted text from being matched again.
  for (std::size_t at = text.find(placeholder); at != std::string_view::npos;
       at = text.find(placeholder, from)) {
    out.append(text, from, at - from);
    out.append(replacement);
    from = at + placeholder.size();
  }
  out.append(text, from);
  return out;
}
