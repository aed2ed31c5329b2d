#include "tools/printer-sim/gbk_text.h"

#include <iconv.h>

#include <cerrno>

namespace printersim {

std::string GbkToUtf8(const Bytes& gbk) {
  iconv_t cd = iconv_open("UTF-8", "GBK");
  if (cd == reinterpret_cast<iconv_t>(-1)) return "?";
  std::string out;
  char* in = reinterpret_cast<char*>(const_cast<std::uint8_t*>(gbk.data()));
  std::size_t in_left = gbk.size();
  char buf[256];
  while (in_left > 0) {
    char* dst = buf;
    std::size_t dst_left = sizeof buf;
    std::size_t r = iconv(cd, &in, &in_left, &dst, &dst_left);
    out.append(buf, static_cast<std::size_t>(dst - buf));
    if (r == static_cast<std::size_t>(-1)) {
      if (errno == E2BIG) continue;
      // EILSEQ or a sequence cut off at the end: show one '?' and go on after the bad byte.
      out.push_back('?');
      ++in;
      --in_left;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}

}  // namespace printersim
