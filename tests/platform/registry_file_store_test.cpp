// The file that holds the settings where there is no registry: where it lives, what it
// looks like, what happens to a damaged one, and two processes writing at once.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/exceptions.h"
#include "platform/registry.h"

extern char** environ;

namespace karvex {
namespace {

namespace fs = std::filesystem;

constexpr const char* kKey = "\\Software\\Quillbeck\\Karvex";
constexpr const char* kHeader =
    "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Quillbeck\\Karvex]\n";

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> folderContents(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void writeFile(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

// A fresh config folder for each test, with HOME pointed at it too.
class FileStore : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "karvex-store-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
    oldHome_ = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    ::setenv("HOME", (root_ / "home").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("HOME", oldHome_.c_str(), 1);
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  fs::path settingsFile() const { return root_ / "config" / "Quillbeck" / "Karvex.reg"; }

  fs::path root_;
  std::string oldHome_;
};

TEST_F(FileStore, OpenWithCreateMakesTheFolderAndAnEmptyKey) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, true)) << reg.OpenError();
  EXPECT_EQ(readFile(settingsFile()), std::string(kHeader) + "\n");
}

TEST_F(FileStore, WithoutXdgConfigHomeTheFileIsUnderHomeConfig) {
  for (const char* xdg : {static_cast<const char*>(nullptr), "", "relative/folder"}) {
    if (xdg == nullptr) {
      ::unsetenv("XDG_CONFIG_HOME");
    } else {
      ::setenv("XDG_CONFIG_HOME", xdg, 1);
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, true)) << reg.OpenError();
    reg.WriteInteger("LRWidth", 423);
    EXPECT_NE(readFile(root_ / "home" / ".config" / "Quillbeck" / "Karvex.reg")
                  .find("\"LRWidth\"=dword:000001a7\n"),
              std::string::npos)
        << (xdg ? xdg : "unset");
    fs::remove_all(root_ / "home");
  }
}

TEST_F(FileStore, WritesTheExportFormatInWriteOrder) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, true)) << reg.OpenError();
  reg.WriteInteger("LRHeight", 329);
  reg.WriteInteger("left", -1);
  reg.WriteString("Log0", "C:\\logs\\a \"b\".log");
  reg.WriteString("Log1", "/home/u/журнал.log");
  reg.WriteString("Log2", "");
  reg.WriteString("Log3", "a\nb");
  reg.WriteInteger("LRHeight", 330);
  EXPECT_EQ(readFile(settingsFile()), std::string(kHeader) +
                                          "\"LRHeight\"=dword:0000014a\n"
                                          "\"left\"=dword:ffffffff\n"
                                          "\"Log0\"=\"C:\\\\logs\\\\a \\\"b\\\".log\"\n"
                                          "\"Log1\"=\"/home/u/журнал.log\"\n"
                                          "\"Log2\"=\"\"\n"
                                          "\"Log3\"=hex(1):61,00,0a,00,62,00,00,00\n"
                                          "\n");
}

TEST_F(FileStore, LeavesNoTemporaryFilesBehind) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, true)) << reg.OpenError();
  for (int i = 0; i < 20; ++i) reg.WriteInteger("v" + std::to_string(i), i);
  EXPECT_TRUE(reg.DeleteValue("v3"));
  EXPECT_EQ(folderContents(settingsFile().parent_path()),
            (std::vector<std::string>{"Karvex.reg", "Karvex.reg.lock"}));
}

TEST_F(FileStore, KeepsTheFileModeOnReplace) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, true)) << reg.OpenError();
  fs::permissions(settingsFile(), fs::perms(0640));
  reg.WriteInteger("top", 1);
  EXPECT_EQ(fs::status(settingsFile()).permissions(), fs::perms(0640));
}

// Files as a user or another program may have written them.
struct ReadableCase {
  const char* label;
  std::string text;
  std::string name;
  std::string expected;  // ReadString's text, or "int:" and ReadInteger's value
};
void PrintTo(const ReadableCase& c, std::ostream* os) {
  *os << c.label;
}

class FileStoreReads : public FileStore, public ::testing::WithParamInterface<ReadableCase> {};

TEST_P(FileStoreReads, AcceptsTheFormatsVariants) {
  const ReadableCase& c = GetParam();
  writeFile(settingsFile(), c.text);
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, false)) << reg.OpenError();
  if (c.expected.rfind("int:", 0) == 0) {
    EXPECT_EQ("int:" + std::to_string(reg.ReadInteger(c.name)), c.expected);
  } else {
    EXPECT_EQ(reg.ReadString(c.name), c.expected);
  }
}

const std::string kCrlfHeader =
    "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Quillbeck\\Karvex]"
    "\r\n";

INSTANTIATE_TEST_SUITE_P(
    Variants, FileStoreReads,
    ::testing::Values(
        ReadableCase{"CrLf", kCrlfHeader + "\"Log0\"=\"a\\\\b\"\r\n", "Log0", "a\\b"},
        ReadableCase{"Utf8Bom", "\xEF\xBB\xBF" + std::string(kHeader) + "\"Log0\"=\"x\"\n", "Log0",
                     "x"},
        ReadableCase{"CommentsAndBlankLines",
                     std::string(kHeader) + "; written by hand\n\n  \"Log0\"=\"x\"  \n", "Log0",
                     "x"},
        ReadableCase{"KeyNameInOtherCase",
                     "Windows Registry Editor Version 5.00\n\n"
                     "[HKEY_CURRENT_USER\\software\\quillbeck\\KARVEX]\n\"Log0\"=\"x\"\n",
                     "Log0", "x"},
        ReadableCase{"ShortDword", std::string(kHeader) + "\"top\"=dword:1F\n", "top", "int:31"},
        ReadableCase{"ExpandTextAsExported",
                     std::string(kHeader) +
                         "\"Log0\"=hex(2):25,00,54,00,45,00,4d,00,50,00,25,00,5c,00,\\\n"
                         "  61,00,00,00\n",
                     "Log0", "%TEMP%\\a"},
        ReadableCase{"LastOfARepeatedName",
                     std::string(kHeader) + "\"Log0\"=\"old\"\n\"LOG0\"=\"new\"\n", "Log0", "new"},
        ReadableCase{"HeaderOnly", "Windows Registry Editor Version 5.00\n", "Log0", ""},
        ReadableCase{"KeyRepeated",
                     std::string(kHeader) +
                         "\"Log0\"=\"a\"\n"
                         "[HKEY_CURRENT_USER\\Software\\Quillbeck\\Karvex]\n\"Log1\"=\"b\"\n",
                     "Log1", "b"}),
    [](const auto& p) { return std::string(p.param.label); });

struct DamagedCase {
  const char* label;
  std::string text;
  std::string line;  // the line the message names
};
void PrintTo(const DamagedCase& c, std::ostream* os) {
  *os << c.label;
}

class FileStoreDamaged : public FileStore, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(FileStoreDamaged, IsReportedAndLeftAsItWas) {
  const DamagedCase& c = GetParam();
  writeFile(settingsFile(), c.text);
  for (const bool canCreate : {false, true}) {
    TRegistry reg;
    EXPECT_FALSE(reg.OpenKey(kKey, canCreate));
    const std::string& error = reg.OpenError();
    EXPECT_NE(error.find(settingsFile().string()), std::string::npos) << error;
    EXPECT_NE(error.find("is damaged (line " + c.line + ":"), std::string::npos) << error;
    EXPECT_NE(error.find("left unchanged"), std::string::npos) << error;
    EXPECT_THROW(reg.WriteString("Log0", "x"), ERegistryException);
    EXPECT_FALSE(reg.DeleteValue("Log0"));
  }
  EXPECT_EQ(readFile(settingsFile()), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Syntax, FileStoreDamaged,
    ::testing::Values(
        DamagedCase{"Empty", "", "1"}, DamagedCase{"NoHeader", "\"Log0\"=\"x\"\n", "1"},
        DamagedCase{"OldHeader", "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quillbeck\\Karvex]\n",
                    "1"},
        DamagedCase{"ValueBeforeKey", "Windows Registry Editor Version 5.00\n\"Log0\"=\"x\"\n",
                    "2"},
        DamagedCase{
            "OtherKey",
            "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Other]\n", "3"},
        DamagedCase{"RemoveKey",
                    "Windows Registry Editor Version 5.00\n\n"
                    "[-HKEY_CURRENT_USER\\Software\\Quillbeck\\Karvex]\n",
                    "3"},
        DamagedCase{"UnclosedBracket",
                    "Windows Registry Editor Version 5.00\n\n"
                    "[HKEY_CURRENT_USER\\Software\\Quillbeck\\Karvex\n",
                    "3"},
        DamagedCase{"UnclosedText", std::string(kHeader) + "\"Log0\"=\"C:\\\\a\n", "4"},
        DamagedCase{"UnclosedName", std::string(kHeader) + "\"Log0=\"x\"\n", "4"},
        DamagedCase{"LoneBackslash", std::string(kHeader) + "\"Log0\"=\"C:\\a\"\n", "4"},
        DamagedCase{"TextAfterText", std::string(kHeader) + "\"Log0\"=\"a\" b\n", "4"},
        DamagedCase{"NoEquals", std::string(kHeader) + "\"a\"=\"1\"\n\"Log0\" \"x\"\n", "5"},
        DamagedCase{"LongDword", std::string(kHeader) + "\"top\"=dword:000000001\n", "4"},
        DamagedCase{"NonHexDword", std::string(kHeader) + "\"top\"=dword:12g4\n", "4"},
        DamagedCase{"EmptyDword", std::string(kHeader) + "\"top\"=dword:\n", "4"},
        DamagedCase{"BadHexByte", std::string(kHeader) + "\"top\"=hex:01,2x\n", "4"},
        DamagedCase{"HexByteTooLong", std::string(kHeader) + "\"top\"=hex:012\n", "4"},
        DamagedCase{"EmptyHexByte", std::string(kHeader) + "\"top\"=hex:01,,02\n", "4"},
        DamagedCase{"BadHexType", std::string(kHeader) + "\"top\"=hex(z):01\n", "4"},
        DamagedCase{"HexWithoutColon", std::string(kHeader) + "\"top\"=hex(4)01\n", "4"},
        DamagedCase{"ContinuationAtEnd", std::string(kHeader) + "\"top\"=hex:01,\\\n", "4"},
        DamagedCase{"RemoveValue", std::string(kHeader) + "\"top\"=-\n", "4"},
        DamagedCase{"UnknownData", std::string(kHeader) + "\"top\"=qword:1\n", "4"},
        DamagedCase{"StrayText", std::string(kHeader) + "\"top\"=dword:1\nLRWidth=3\n", "5"},
        DamagedCase{"Truncated", std::string(kHeader) + "\"Log0\"=\"/home/u/a.l", "4"}),
    [](const auto& p) { return std::string(p.param.label); });

TEST_F(FileStore, FileDamagedAfterOpeningIsNotWritten) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, true)) << reg.OpenError();
  reg.WriteString("Log0", "a");
  const std::string damaged = std::string(kHeader) + "\"Log0\"=\"a\n";
  writeFile(settingsFile(), damaged);
  EXPECT_THROW(reg.WriteString("Log1", "b"), ERegistryException);
  EXPECT_FALSE(reg.DeleteValue("Log0"));
  EXPECT_EQ(reg.ReadString("Log0"), "");
  EXPECT_EQ(readFile(settingsFile()), damaged);
}

TEST_F(FileStore, KeyRemovedWhileOpenIsNotMadeAgainByAWrite) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, true)) << reg.OpenError();
  fs::remove(settingsFile());
  try {
    reg.WriteString("Log0", "a");
    ADD_FAILURE() << "the write did not fail";
  } catch (const ERegistryException& e) {
    EXPECT_STREQ(e.what(), "Failed to set data for 'Log0'");
  }
  EXPECT_FALSE(fs::exists(settingsFile()));
}

TEST_F(FileStore, MalformedKeyPathsCannotBeOpened) {
  for (const char* key : {"", "\\", "\\Software", "\\Software\\..\\x", "\\Software\\a/b",
                          "\\Software\\\\Karvex", "\\Software\\Quillbeck\\"}) {
    TRegistry reg;
    EXPECT_FALSE(reg.OpenKey(key, true)) << key;
    EXPECT_NE(reg.OpenError(), "") << key;
  }
  EXPECT_FALSE(fs::exists(root_ / "config"));
}

pid_t spawnWriter(const std::vector<std::string>& args) {
  std::vector<std::string> all = {KARVEX_REGISTRY_WRITER};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

int waitExit(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(FileStore, TwoProcessesWritingAtOnceLoseNoValue) {
  constexpr int kCount = 500;
  const pid_t a = spawnWriter({"many", kKey, "a", std::to_string(kCount)});
  const pid_t b = spawnWriter({"many", kKey, "b", std::to_string(kCount)});
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  EXPECT_EQ(waitExit(a), 0);
  EXPECT_EQ(waitExit(b), 0);
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, false)) << reg.OpenError();
  int missing = 0;
  for (const char* prefix : {"a", "b"}) {
    for (int i = 0; i < kCount; ++i) {
      const std::string name = prefix + std::to_string(i);
      if (!reg.ValueExists(name)) {
        ++missing;
      } else {
        EXPECT_EQ(reg.ReadInteger(name), i) << name;
      }
    }
  }
  EXPECT_EQ(missing, 0);
}

// The writer changes Counter, then Mirror, over and over, in a file made large by
// Padding so that each replacement takes a while; wherever it is killed, the file holds
// one of the states between two writes.
TEST_F(FileStore, WriterKilledMidWriteLeavesAWholeEarlierFile) {
  const std::string padding(300000, 'p');
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, true)) << reg.OpenError();
    reg.WriteString("Padding", padding);
    reg.WriteInteger("Counter", 0);
    reg.WriteString("Mirror", "0");
  }
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> pause(0, 40);
  for (int round = 0; round < 20; ++round) {
    const pid_t pid = spawnWriter({"loop", kKey});
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
    ::kill(pid, SIGKILL);
    ASSERT_EQ(waitExit(pid), 128 + SIGKILL);

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, false)) << reg.OpenError();
    const int counter = reg.ReadInteger("Counter");
    const int mirror = std::stoi(reg.ReadString("Mirror"));
    EXPECT_TRUE(mirror == counter || mirror == counter - 1) << counter << " " << mirror;
    EXPECT_EQ(reg.ReadString("Padding"), padding);
  }
  // The next write clears away what the killed writes left behind.
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, false)) << reg.OpenError();
  reg.WriteInteger("Counter", 0);
  EXPECT_EQ(folderContents(settingsFile().parent_path()),
            (std::vector<std::string>{"Karvex.reg", "Karvex.reg.lock"}));
}

}  // namespace
}  // namespace karvex
