// karvex_fuzz_seeds OUTDIR: writes OUTDIR/{parse,index,convert,settings,grid}/ seed files.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "log_generator.h"

namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: karvex_fuzz_seeds OUTDIR\n";
    return 2;
  }
  const fs::path root = argv[1];
  for (const char* sub : {"parse", "index", "convert", "settings", "grid"})
    fs::create_directories(root / sub);

  int n = 0;
  for (bool crlf : {true, false}) {
    karvex::GeneratorOptions options;
    options.crlf = crlf;
    options.seed = crlf ? 7 : 8;
    const std::string log = karvex::generateSessions(60, options);
    writeFile(root / "index" / ("log" + std::to_string(n++)), log.substr(0, 8192));
    // One file per session, from its caret up to the next one.
    std::size_t at = log.find('^');
    while (at != std::string::npos) {
      const std::size_t next = log.find('^', at + 1);
      const std::string_view session =
          std::string_view(log).substr(at, next == std::string::npos ? next : next - at);
      writeFile(root / "parse" / ("s" + std::to_string(n++)), session);
      at = next;
    }
  }
  const std::string_view texts[] = {"23:58:10",
                                    "00:00:01",
                                    "  7 : 05 ",
                                    "12:00 PM",
                                    "1:30 am",
                                    "10:00:00.250",
                                    "12,000",
                                    "350000",
                                    "$7FFFFFFF",
                                    "-0x10",
                                    "x1A",
                                    "  -2147483648",
                                    "9223372036854775807",
                                    ""};
  for (std::string_view t : texts) writeFile(root / "convert" / ("t" + std::to_string(n++)), t);

  // Settings files as the program writes them and as a user may edit them.
  const std::string header =
      "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Quillbeck\\Karvex]\n";
  const std::string settings[] = {
      header +
          "\"LRHeight\"=dword:00000149\n\"LRWidth\"=dword:000001a7\n"
          "\"Log0\"=\"C:\\\\logs\\\\a \\\"b\\\".log\"\n\"left\"=dword:ffffff85\n\n",
      header + "; my logs\n\"Log0\"=\"/home/u/журнал.log\"\n\n; the viewer\n  \"top\"=dword:1F\n",
      "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\Quillbeck\\Karvex]\r\n"
      "\"Log0\"=hex(2):25,00,54,00,45,00,4d,00,50,00,25,00,5c,00,\\\r\n  61,00,00,00\r\n",
      header +
          "\"Log0\"=\"old\"\n[HKEY_CURRENT_USER\\Software\\Quillbeck\\Karvex]\n"
          "\"LOG0\"=\"new\"\n@=hex:01,02\n\"Log1\"=hex(1):61,00,0a,00,62,00,00,00",
      "Windows Registry Editor Version 5.00\n",
  };
  for (const std::string& s : settings)
    writeFile(root / "settings" / ("r" + std::to_string(n++)), s);

  // The grid's texts: a code page's number (4: UTF-8, 0: Windows-1251), then a session
  // whose address holds direction marks, zero-width characters or markup.
  const std::string grid[] = {
      "\x04^ 21 Dec 2026 10:00:00 Calling 2:5020/1\r\n"
      "+ 21 Dec 2026 10:00:01    Address : 2:5020/\xE2\x80\xAE/3\xE2\x80\x8B\r\n"
      "+ 21 Dec 2026 10:00:52 Session completed successfully\r\n",
      "\x04^ 21 Dec 2026 10:00:00 Calling 2:5020/1\r\n"
      "+ 21 Dec 2026 10:00:01    Address : <a href=\"x\">2:5020/1</a>&amp;\xC2\xA0\t\r\n"
      "- 21 Dec 2026 10:00:52 Session aborted\r\n",
      "\x00^ 21 Dec 2026 10:00:00 Calling 2:5020/1\r\n"
      "+ 21 Dec 2026 10:00:01    Address : \xC0\xE4\xF0\xE5\xF1 \x98\xAD\r\n"
      "+ 21 Dec 2026 10:00:02 Password-protected session\r\n",
  };
  for (const std::string& s : grid) writeFile(root / "grid" / ("g" + std::to_string(n++)), s);
  return 0;
}
