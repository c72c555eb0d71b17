// Writes the filled intro page to a file, for the browser tests.
//   write_intro_page OUTPUT.html            the page with the compiled-in logo
//   write_intro_page OUTPUT.html LOGO_FILE  the page with the logo read from LOGO_FILE
//                                           (an empty file gives a page without an image)
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "client/assets.h"
#include "client/intro.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s OUTPUT.html [LOGO_FILE]\n", argv[0]);
    return 2;
  }
  std::vector<std::uint8_t> logo(logoPNG.begin(), logoPNG.end());
  if (argc == 3) {
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", argv[2]);
      return 1;
    }
    logo.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const std::string page = introHTML(logo);
  std::ofstream out(argv[1], std::ios::binary);
  out.write(page.data(), static_cast<std::streamsize>(page.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
