// The settings file against the registry tools of Wine: what `regedit /E` exports is read
// as the key, and the file after our writes imports with `regedit /S` to exactly the
// texts we wrote, as `reg query` shows them.
//
// Runs in the Wine prefix and Russian locale of its CTest fixture (WINEPREFIX, LANG...):
// reg.exe writes to a pipe or file in the OEM code page, CP866 there, which holds
// every character these paths use.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/registry.h"

extern char** environ;

namespace karvex {
namespace {

namespace fs = std::filesystem;

constexpr const char* kKey = "\\Software\\Quillbeck\\Karvex";
constexpr const char* kWineKey = "HKEY_CURRENT_USER\\Software\\Quillbeck\\Karvex";
constexpr const char* kWineParent = "HKEY_CURRENT_USER\\Software\\Quillbeck";

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string fromCp866(const std::string& text) {
  iconv_t cd = ::iconv_open("UTF-8", "CP866");
  if (cd == reinterpret_cast<iconv_t>(-1)) return "(no CP866 converter)";
  std::string in = text;
  std::string out(4 * text.size() + 4, '\0');
  char* inp = in.data();
  char* outp = out.data();
  std::size_t inLeft = in.size();
  std::size_t outLeft = out.size();
  const std::size_t r = ::iconv(cd, &inp, &inLeft, &outp, &outLeft);
  ::iconv_close(cd);
  if (r == static_cast<std::size_t>(-1)) return "(not CP866)";
  out.resize(out.size() - outLeft);
  return out;
}

class Regedit : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "karvex-regedit-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
    ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    fs::create_directories(settingsFile().parent_path());
    // The prefix is the fixture's, shared: start from a key of ours that is not there.
    wine({"reg", "delete", kWineParent, "/f"});
  }
  void TearDown() override {
    wine({"reg", "delete", kWineParent, "/f"});
    run({"wineserver", "-w"});
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  fs::path settingsFile() const { return root_ / "config" / "Quillbeck" / "Karvex.reg"; }

  // Runs argv in root_ with its standard output in a file, returned in out; the exit code.
  // Not a pipe: the Wine server a command starts outlives it and would hold a pipe open.
  int run(const std::vector<std::string>& args, std::string* out = nullptr) const {
    const fs::path outFile = root_ / "stdout";
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addchdir_np(&actions, root_.c_str());
    ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                       0600);
    ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    if (out != nullptr) *out = readFile(outFile);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  int wine(std::vector<std::string> args, std::string* out = nullptr) const {
    args.insert(args.begin(), "wine");
    return run(args, out);
  }

  // The values of our key as `reg query` lists them: "NAME    TYPE    DATA" lines.
  std::string query() const {
    std::string out;
    EXPECT_EQ(wine({"reg", "query", kWineKey}, &out), 0);
    std::string lines;
    std::istringstream in(fromCp866(out));
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind("    ", 0) == 0) lines += line.substr(4) + "\n";
    }
    return lines;
  }

  fs::path root_;
};

TEST_F(Regedit, ItsExportOfTheParentKeyIsReadAsOurKey) {
  ASSERT_EQ(wine({"reg", "add", kWineKey, "/v", "Log0", "/t", "REG_SZ", "/d",
                  "C:\\журнал\\\"q\".log", "/f"}),
            0);
  ASSERT_EQ(wine({"reg", "add", kWineKey, "/v", "Log1", "/t", "REG_EXPAND_SZ", "/d",
                  "%TEMP%\\лог.log", "/f"}),
            0);
  ASSERT_EQ(wine({"reg", "add", kWineKey, "/v", "LRHeight", "/t", "REG_DWORD", "/d", "329", "/f"}),
            0);
  ASSERT_EQ(wine({"reg", "add", kWineParent, "/v", "Log2", "/t", "REG_SZ", "/d", "parent", "/f"}),
            0);
  ASSERT_EQ(wine({"reg", "add", std::string(kWineKey) + "\\Sub", "/v", "Log2", "/t", "REG_SZ", "/d",
                  "sub", "/f"}),
            0);
  ASSERT_EQ(wine({"regedit", "/E", "export.reg", kWineParent}), 0);
  fs::copy_file(root_ / "export.reg", settingsFile());
  ASSERT_EQ(readFile(settingsFile()).substr(0, 2), "\xFF\xFE");

  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, true)) << reg.OpenError();
  EXPECT_EQ(reg.ReadString("Log0"), "C:\\журнал\\\"q\".log");
  EXPECT_EQ(reg.ReadString("Log1"), "%TEMP%\\лог.log");  // unexpanded
  EXPECT_EQ(reg.ReadInteger("LRHeight"), 329);
  EXPECT_FALSE(reg.ValueExists("Log2"));
}

TEST_F(Regedit, OurWritesToItsExportImportBackExactly) {
  // The file as an export left it, then written by us, then imported again.
  ASSERT_EQ(wine({"reg", "add", kWineKey, "/v", "Log0", "/t", "REG_SZ", "/d", "old", "/f"}), 0);
  ASSERT_EQ(wine({"reg", "add", kWineParent, "/v", "Other", "/t", "REG_SZ", "/d", "kept", "/f"}),
            0);
  ASSERT_EQ(wine({"regedit", "/E", "export.reg", kWineParent}), 0);
  fs::copy_file(root_ / "export.reg", settingsFile());
  const std::vector<std::string> paths = {"C:\\Логи\\\"сессии\" 2026\\a.log",
                                          "\\\\server\\share\\журнал.log", "/home/u/ё\\\\x\"",
                                          "C:\\"};
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, false)) << reg.OpenError();
    for (std::size_t i = 0; i < paths.size(); ++i)
      reg.WriteString("Log" + std::to_string(i), paths[i]);
    reg.WriteInteger("LRWidth", 500);
  }
  ASSERT_EQ(readFile(settingsFile()).substr(0, 2), "\xFF\xFE");

  ASSERT_EQ(wine({"reg", "delete", kWineParent, "/f"}), 0);
  ASSERT_EQ(wine({"regedit", "/S", "config/Quillbeck/Karvex.reg"}), 0);
  std::string expected;
  for (std::size_t i = 0; i < paths.size(); ++i)
    expected += "Log" + std::to_string(i) + "    REG_SZ    " + paths[i] + "\n";
  expected += "LRWidth    REG_DWORD    0x1f4\n";
  EXPECT_EQ(query(), expected);
  std::string other;
  EXPECT_EQ(wine({"reg", "query", kWineParent, "/v", "Other"}, &other), 0);
  EXPECT_NE(other.find("kept"), std::string::npos) << other;
}

}  // namespace
}  // namespace karvex
