// The file that holds the settings where there is no registry: where it lives, what it
// looks like, what happens to a damaged one, and two processes writing at once.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/exceptions.h"
#include "platform/registry.h"
#include "platform/registry_utf16.h"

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

// UTF-16LE with its byte-order mark, as an export writes the file.
std::string utf16File(const std::string& utf8) {
  std::string out = "\xFF\xFE";
  for (const char16_t u : utf8ToUtf16(utf8)) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  }
  return out;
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
        ReadableCase{"Empty", "", "Log0", ""}, ReadableCase{"BlankLinesOnly", "\n\r\n", "Log0", ""},
        ReadableCase{
            "OtherKeyOnly",
            "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Other]\n"
            "\"Log0\"=\"not ours\"\n",
            "Log0", ""},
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
    // Every write is refused for the same cause, which names the file.
    try {
      reg.WriteString("Log0", "x");
      ADD_FAILURE() << "the write did not fail";
    } catch (const ESettingsNotWritable& e) {
      EXPECT_STREQ(e.what(), "Failed to set data for 'Log0'");
      EXPECT_EQ(e.why(), error);
    }
    EXPECT_FALSE(reg.DeleteValue("Log0"));
  }
  EXPECT_EQ(readFile(settingsFile()), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Syntax, FileStoreDamaged,
    ::testing::Values(
        DamagedCase{"NoHeader", "\"Log0\"=\"x\"\n", "1"},
        DamagedCase{"OtherHeader", "REGEDIT5\n\n[HKEY_CURRENT_USER\\Software\\Quillbeck\\Karvex]\n",
                    "1"},
        DamagedCase{"ValueBeforeKey", "Windows Registry Editor Version 5.00\n\"Log0\"=\"x\"\n",
                    "2"},
        DamagedCase{
            "RemoveOtherKey",
            "Windows Registry Editor Version 5.00\n\n[-HKEY_CURRENT_USER\\Software\\Other]\n", "3"},
        DamagedCase{"OtherKeysValueDamaged",
                    std::string(kHeader) + "\n[HKEY_CURRENT_USER\\Software\\Other]\n\"a\"=\"b\n",
                    "6"},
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
        DamagedCase{"Truncated", std::string(kHeader) + "\"Log0\"=\"/home/u/a.l", "4"},
        // A Latin-1 or Windows-1251 name typed in an editor: read as UTF-8 it would come
        // back as something else, so it is not read at all.
        DamagedCase{"Latin1Text", std::string(kHeader) + "\"Log0\"=\"/logs/caf\xE9.log\"\n", "4"},
        DamagedCase{"Cp1251Text",
                    std::string(kHeader) + "\"top\"=dword:1\n\"Log0\"=\"C:\\\\\xE6\xF3\xF0.log\"\n",
                    "5"},
        DamagedCase{"NotUtf8Name", std::string(kHeader) + "\"Log\xB0\"=\"x\"\n", "4"},
        DamagedCase{"CutUtf8Sequence", std::string(kHeader) + "\"Log0\"=\"a\xD0\"\n", "4"},
        // UTF-16 that UTF-8 cannot hold as it is: a write would change it.
        DamagedCase{"Utf16LoneSurrogate", std::string("\xFF\xFE\n\0\n\0\x00\xD8\n\0", 8), "3"},
        DamagedCase{"Utf16OddLength", std::string("\xFF\xFEW\0i\0n", 7), "1"},
        DamagedCase{"NarrowTextNotUtf8",
                    "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quillbeck\\Karvex]\n"
                    "\"Log0\"=hex(2):e6,f3,00\n",
                    "4"}),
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

// --- Hand edits ------------------------------------------------------------------------

// A write changes the lines of its value and nothing else.
struct EditCase {
  const char* label;
  std::string before;
  std::function<void(TRegistry&)> change;
  std::string after;
};
void PrintTo(const EditCase& c, std::ostream* os) {
  *os << c.label;
}

class FileStoreEdits : public FileStore, public ::testing::WithParamInterface<EditCase> {};

TEST_P(FileStoreEdits, KeepEverythingTheyDoNotChange) {
  const EditCase& c = GetParam();
  writeFile(settingsFile(), c.before);
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, false)) << reg.OpenError();
  c.change(reg);
  EXPECT_EQ(readFile(settingsFile()), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Writes, FileStoreEdits,
    ::testing::Values(
        EditCase{"ChangedValueStaysInItsPlace",
                 std::string(kHeader) + "; logs\n\"Log1\"=\"b\"\n\n; size\n\"LRWidth\"=dword:1\n"
                                        "\"Log0\"=\"a\"\n; end\n",
                 [](TRegistry& r) { r.WriteString("Log1", "c"); },
                 std::string(kHeader) + "; logs\n\"Log1\"=\"c\"\n\n; size\n\"LRWidth\"=dword:1\n"
                                        "\"Log0\"=\"a\"\n; end\n"},
        EditCase{"NewValueGoesBehindTheLastValue",
                 std::string(kHeader) + "\"Log0\"=\"a\"\n; caf\xE9, in Latin-1\n",
                 [](TRegistry& r) { r.WriteInteger("top", -2); },
                 std::string(kHeader) +
                     "\"Log0\"=\"a\"\n\"top\"=dword:fffffffe\n; caf\xE9, in Latin-1\n"},
        EditCase{"IndentedLineIsRewrittenWhole",
                 std::string(kHeader) + "; a\n  \"Log0\"=\"x\"  \n; b\n",
                 [](TRegistry& r) { r.WriteString("Log0", "y"); },
                 std::string(kHeader) + "; a\n\"Log0\"=\"y\"\n; b\n"},
        EditCase{"StoredNameKeepsItsSpelling", std::string(kHeader) + "\"LRWIDTH\"=dword:1\n",
                 [](TRegistry& r) { r.WriteInteger("LRWidth", 2); },
                 std::string(kHeader) + "\"LRWIDTH\"=dword:00000002\n"},
        EditCase{"RepeatedNameChangesWhereItCounts",
                 std::string(kHeader) + "\"Log0\"=\"a\"\n; then\n\"Log0\"=\"b\"\n",
                 [](TRegistry& r) { r.WriteString("Log0", "c"); },
                 std::string(kHeader) + "\"Log0\"=\"a\"\n; then\n\"Log0\"=\"c\"\n"},
        EditCase{"RemovalTakesEveryLineOfTheName",
                 std::string(kHeader) + "\"Log0\"=\"a\"\n; keep\n\"x\"=hex:01,\\\n  02\n"
                                        "\"LOG0\"=\"b\"\n",
                 [](TRegistry& r) { EXPECT_TRUE(r.DeleteValue("Log0")); },
                 std::string(kHeader) + "; keep\n\"x\"=hex:01,\\\n  02\n"},
        EditCase{"ValueOverSeveralLinesIsReplacedWhole",
                 std::string(kHeader) + "\"Log0\"=hex(2):25,00,54,00,\\\n  00,00\n; after\n",
                 [](TRegistry& r) { r.WriteString("Log0", "/a"); },
                 std::string(kHeader) + "\"Log0\"=\"/a\"\n; after\n"},
        EditCase{"CrLfFileWithMarkGetsCrLfLines",
                 "\xEF\xBB\xBF" + kCrlfHeader + "; mine\r\n\"Log0\"=\"a\"\r\n",
                 [](TRegistry& r) {
                   r.WriteString("Log1", std::string(40, 'b') + "\n");  // long enough to wrap
                 },
                 "\xEF\xBB\xBF" + kCrlfHeader +
                     "; mine\r\n\"Log0\"=\"a\"\r\n"
                     "\"Log1\"=hex(1):62,00,62,00,62,00,62,00,62,00,62,00,62,00,62,00,62,00,62,00,"
                     "62,00,62,\\\r\n"
                     "  00,62,00,62,00,62,00,62,00,62,00,62,00,62,00,62,00,62,00,62,00,62,00,62,00,"
                     "\\\r\n"
                     "  62,00,62,00,62,00,62,00,62,00,62,00,62,00,62,00,62,00,62,00,62,00,62,00,62,"
                     "\\\r\n"
                     "  00,62,00,62,00,62,00,0a,00,00,00\r\n"},
        EditCase{"LastLineWithoutItsEnd", std::string(kHeader) + "\"Log0\"=\"a\"",
                 [](TRegistry& r) { r.WriteInteger("top", 1); },
                 std::string(kHeader) + "\"Log0\"=\"a\"\n\"top\"=dword:00000001\n"},
        EditCase{"EmptyKeyGetsItsValueUnderTheSection", std::string(kHeader) + "; nothing yet\n",
                 [](TRegistry& r) { r.WriteInteger("top", 1); },
                 std::string(kHeader) + "\"top\"=dword:00000001\n; nothing yet\n"},
        EditCase{"HeaderAloneGetsTheSection", "Windows Registry Editor Version 5.00\n; by hand",
                 [](TRegistry& r) { r.WriteInteger("top", 1); },
                 "Windows Registry Editor Version 5.00\n; by hand\n\n"
                 "[HKEY_CURRENT_USER\\Software\\Quillbeck\\Karvex]\n\"top\"=dword:00000001\n"},
        EditCase{"OldFormatWritesNarrowHexTexts",
                 "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Quillbeck\\Karvex]\r\n",
                 [](TRegistry& r) { r.WriteString("Log0", "я\nb"); },
                 "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Quillbeck\\Karvex]\r\n"
                 "\"Log0\"=hex(1):d1,8f,0a,62,00\r\n"},
        EditCase{"EmptyFileGetsTheHeader", "", [](TRegistry& r) { r.WriteInteger("top", 1); },
                 std::string(kHeader) + "\"top\"=dword:00000001\n\n"},
        EditCase{"MarkAloneStaysUtf16", "\xFF\xFE", [](TRegistry& r) { r.WriteInteger("top", 1); },
                 utf16File(std::string(kHeader) + "\"top\"=dword:00000001\n\n")},
        EditCase{"NothingToRemoveChangesNothing", std::string(kHeader) + "; only this\n",
                 [](TRegistry& r) { EXPECT_FALSE(r.DeleteValue("Log0")); },
                 std::string(kHeader) + "; only this\n"}),
    [](const auto& p) { return std::string(p.param.label); });

// --- Headers and encodings ---------------------------------------------------------------

// The file as the registry tools write it: an export of the parent key with ours and a
// subkey of ours among it, in each encoding and header they use. A read finds our values
// only; a write changes its lines and keeps every other byte in the file's encoding.
struct EncodingCase {
  const char* label;
  std::function<std::string(const std::string&)> encode;
  std::string header;
  std::string eol;
  std::string expandData;  // "%T\" as the header's hex(2) data hold it
};
void PrintTo(const EncodingCase& c, std::ostream* os) {
  *os << c.label;
}

class FileStoreEncodings : public FileStore, public ::testing::WithParamInterface<EncodingCase> {
 protected:
  // The export, with our key's values in the lines given.
  std::string exportText(const std::vector<std::string>& ours) const {
    const EncodingCase& c = GetParam();
    std::string t = c.header + c.eol + c.eol + "[HKEY_CURRENT_USER\\Software\\Quillbeck]" + c.eol +
                    "\"Name\"=\"the parent's\"" + c.eol + c.eol +
                    "[HKEY_CURRENT_USER\\Software\\Quillbeck\\Karvex]" + c.eol;
    for (const std::string& line : ours) t += line + c.eol;
    t += c.eol + "[HKEY_CURRENT_USER\\Software\\Quillbeck\\Karvex\\Sub]" + c.eol +
         "\"Log5\"=\"a subkey's\"" + c.eol + "\"Bin\"=hex:01,02,\\" + c.eol + "  03" + c.eol +
         c.eol;
    return c.encode(t);
  }
};

TEST_P(FileStoreEncodings, ReadsOurKeyAndWritesInTheFilesOwnForm) {
  const EncodingCase& c = GetParam();
  const std::string log0 = "\"Log0\"=\"C:\\\\журнал\\\\\\\"q\\\".log\"";
  const std::string exp = "\"Exp\"=hex(2):" + c.expandData;
  const std::string height = "\"LRHeight\"=dword:00000149";
  writeFile(settingsFile(), exportText({log0, exp, height}));

  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, true)) << reg.OpenError();
  EXPECT_EQ(reg.ReadString("Log0"), "C:\\журнал\\\"q\".log");
  EXPECT_EQ(reg.ReadString("Exp"), "%T\\");
  EXPECT_EQ(reg.ReadInteger("LRHeight"), 329);
  EXPECT_FALSE(reg.ValueExists("Name"));
  EXPECT_FALSE(reg.ValueExists("Log5"));

  reg.WriteString("Log0", "D:\\новый \"лог\".log");
  reg.WriteString("Log1", "/home/u/ü");
  EXPECT_EQ(readFile(settingsFile()), exportText({"\"Log0\"=\"D:\\\\новый \\\"лог\\\".log\"", exp,
                                                  height, "\"Log1\"=\"/home/u/ü\""}));
  EXPECT_TRUE(reg.DeleteValue("Exp"));
  EXPECT_EQ(readFile(settingsFile()), exportText({"\"Log0\"=\"D:\\\\новый \\\"лог\\\".log\"",
                                                  height, "\"Log1\"=\"/home/u/ü\""}));
}

const std::string kWideExpand = "25,00,54,00,5c,00,00,00";
const auto kAsItIs = [](const std::string& s) { return s; };

INSTANTIATE_TEST_SUITE_P(
    Tools, FileStoreEncodings,
    ::testing::Values(
        EncodingCase{"Utf16Export", utf16File, "Windows Registry Editor Version 5.00", "\r\n",
                     kWideExpand},
        EncodingCase{"Utf8", kAsItIs, "Windows Registry Editor Version 5.00", "\n", kWideExpand},
        EncodingCase{"Utf8WithMark", [](const std::string& s) { return "\xEF\xBB\xBF" + s; },
                     "Windows Registry Editor Version 5.00", "\r\n", kWideExpand},
        // The older format's texts in hex data are narrow.
        EncodingCase{"Regedit4", kAsItIs, "REGEDIT4", "\r\n", "25,54,5c,00"},
        EncodingCase{"Regedit4Utf16", utf16File, "REGEDIT4", "\r\n", "25,54,5c,00"}),
    [](const auto& p) { return std::string(p.param.label); });

// --- Through a symbolic link -------------------------------------------------------------

struct LinkCase {
  const char* label;
  // Makes the settings path a link (maybe over further links) to the returned file.
  std::function<fs::path(const fs::path& settings, const fs::path& elsewhere)> link;
};
void PrintTo(const LinkCase& c, std::ostream* os) {
  *os << c.label;
}

class FileStoreLinks : public FileStore, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(FileStoreLinks, WritesReplaceTheFileTheLinkNames) {
  const fs::path elsewhere = root_ / "dotfiles";
  fs::create_directories(elsewhere);
  fs::create_directories(settingsFile().parent_path());
  const fs::path target = GetParam().link(settingsFile(), elsewhere);
  writeFile(target, std::string(kHeader) + "; mine\n\"Log0\"=\"a\"\n");
  fs::permissions(target, fs::perms(0600));
  const fs::path linkTo = fs::read_symlink(settingsFile());

  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, true)) << reg.OpenError();
  EXPECT_EQ(reg.ReadString("Log0"), "a");
  reg.WriteString("Log1", "b");
  EXPECT_TRUE(reg.DeleteValue("Log0"));

  EXPECT_TRUE(fs::is_symlink(settingsFile()));
  EXPECT_EQ(fs::read_symlink(settingsFile()), linkTo);
  EXPECT_EQ(readFile(target), std::string(kHeader) + "; mine\n\"Log1\"=\"b\"\n");
  EXPECT_EQ(fs::status(target).permissions(), fs::perms(0600));
  // The temporary file was made beside the target and renamed over it.
  EXPECT_EQ(folderContents(target.parent_path()),
            (std::vector<std::string>{target.filename().string()}));
  EXPECT_EQ(reg.ReadString("Log1"), "b");
}

INSTANTIATE_TEST_SUITE_P(
    Links, FileStoreLinks,
    ::testing::Values(LinkCase{"Absolute",
                               [](const fs::path& settings, const fs::path& elsewhere) {
                                 fs::create_symlink(elsewhere / "karvex.reg", settings);
                                 return elsewhere / "karvex.reg";
                               }},
                      LinkCase{"Relative",
                               [](const fs::path& settings, const fs::path&) {
                                 fs::create_symlink("../../dotfiles/k.reg", settings);
                                 return settings.parent_path() / "../../dotfiles/k.reg";
                               }},
                      LinkCase{"LinkToALink",
                               [](const fs::path& settings, const fs::path& elsewhere) {
                                 fs::create_directories(elsewhere / "real");
                                 fs::create_symlink(elsewhere / "real" / "k.reg",
                                                    elsewhere / "k.reg");
                                 fs::create_symlink(elsewhere / "k.reg", settings);
                                 return elsewhere / "real" / "k.reg";
                               }}),
    [](const auto& p) { return std::string(p.param.label); });

// --- Files that cannot be written, or are no files ---------------------------------------

struct UnusableCase {
  const char* label;
  std::function<void(const fs::path& settings)> make;
  bool opens;          // readable: the key opens and reads its values
  const char* reason;  // in the message, after the file's name
};
void PrintTo(const UnusableCase& c, std::ostream* os) {
  *os << c.label;
}

// How the file looked: its type and mode, and its bytes when it is a regular file (read
// only then: a FIFO would block the reader).
std::string fingerprint(const fs::path& p) {
  const fs::file_status st = fs::symlink_status(p);
  std::string print = std::to_string(static_cast<int>(st.type())) + " " +
                      std::to_string(static_cast<int>(st.permissions()));
  if (fs::is_symlink(st)) print += " -> " + fs::read_symlink(p).string();
  if (fs::is_regular_file(st)) print += " " + readFile(p);
  return print;
}

class FileStoreUnusable : public FileStore, public ::testing::WithParamInterface<UnusableCase> {};

TEST_P(FileStoreUnusable, IsNeverWrittenAndTheRefusalSaysWhy) {
  const UnusableCase& c = GetParam();
  fs::create_directories(settingsFile().parent_path());
  c.make(settingsFile());
  const std::string before = fingerprint(settingsFile());

  for (const bool canCreate : {false, true}) {
    TRegistry reg;
    ASSERT_EQ(reg.OpenKey(kKey, canCreate), c.opens) << reg.OpenError();
    if (c.opens) {
      EXPECT_EQ(reg.ReadString("Log0"), "/logs/a.log");
    } else {
      EXPECT_NE(reg.OpenError().find(settingsFile().string() + " " + c.reason), std::string::npos)
          << reg.OpenError();
      EXPECT_FALSE(reg.ValueExists("Log0"));
    }
    for (const std::string name : {"Log0", "LRWidth"}) {
      try {
        reg.WriteString(name, "/logs/b.log");
        ADD_FAILURE() << "the write did not fail";
      } catch (const ESettingsNotWritable& e) {
        EXPECT_EQ(e.what(), "Failed to set data for '" + name + "'");
        EXPECT_NE(e.why().find(settingsFile().string() + " " + c.reason), std::string::npos)
            << e.why();
      }
    }
    EXPECT_FALSE(reg.DeleteValue("Log0"));
  }
  EXPECT_EQ(fingerprint(settingsFile()), before);
  EXPECT_EQ(folderContents(settingsFile().parent_path()).front(), "Karvex.reg");
}

const std::string kValid = std::string(kHeader) + "\"Log0\"=\"/logs/a.log\"\n";

INSTANTIATE_TEST_SUITE_P(
    Files, FileStoreUnusable,
    ::testing::Values(
        // Writable by root all the same: the owner's read-only mark is honoured.
        UnusableCase{"ReadOnly",
                     [](const fs::path& p) {
                       writeFile(p, kValid);
                       fs::permissions(p, fs::perms(0444));
                     },
                     true, "is read-only"},
        UnusableCase{"ReadOnlyThroughALink",
                     [](const fs::path& p) {
                       writeFile(p.parent_path() / "real.reg", kValid);
                       fs::permissions(p.parent_path() / "real.reg", fs::perms(0400));
                       fs::create_symlink("real.reg", p);
                     },
                     true, "is read-only"},
        UnusableCase{"FifoWithoutAWriter",
                     [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, false,
                     "is damaged (it is a FIFO, not a file)"},
        UnusableCase{"DeviceWithoutEnd",
                     [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, false,
                     "is damaged (it is a device, not a file)"},
        UnusableCase{"Folder", [](const fs::path& p) { fs::create_directory(p); }, false,
                     "is damaged (it is a folder, not a file)"},
        UnusableCase{"DanglingLink", [](const fs::path& p) { fs::create_symlink("gone.reg", p); },
                     false, "is damaged (it is a symbolic link to a file that does not exist)"},
        // Sparse: 16 MiB and one byte without writing them.
        UnusableCase{"LargerThan16MB",
                     [](const fs::path& p) {
                       writeFile(p, kValid);
                       fs::resize_file(p, (std::uintmax_t{16} << 20) + 1);
                     },
                     false, "is damaged (it is larger than 16 MB)"}),
    [](const auto& p) { return std::string(p.param.label); });

TEST_F(FileStore, AFileOf16MBIsStillRead) {
  std::string text = kValid + ";";
  text.resize(std::size_t{16} << 20, 'x');
  text.back() = '\n';
  writeFile(settingsFile(), text);
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, false)) << reg.OpenError();
  EXPECT_EQ(reg.ReadString("Log0"), "/logs/a.log");
  // A write that would take it past the limit is refused: the next start could not read it.
  try {
    reg.WriteString("Log1", "/logs/b.log");
    ADD_FAILURE() << "the write did not fail";
  } catch (const ESettingsNotWritable& e) {
    EXPECT_NE(e.why().find("would grow past 16 MB"), std::string::npos) << e.why();
  }
  EXPECT_EQ(readFile(settingsFile()), text);
}

// Reads keep the parsed file while it is unchanged, and see a change made by anyone.
TEST_F(FileStore, ReadsSeeWhatAnotherCopyWrote) {
  TRegistry mine;
  ASSERT_TRUE(mine.OpenKey(kKey, true)) << mine.OpenError();
  mine.WriteString("Log0", "a");
  EXPECT_EQ(mine.ReadString("Log0"), "a");
  for (const char* text : {"b", "a much longer text than before", "c"}) {
    TRegistry other;
    ASSERT_TRUE(other.OpenKey(kKey, false)) << other.OpenError();
    other.WriteString("Log0", text);
    EXPECT_EQ(mine.ReadString("Log0"), text);
  }
  TRegistry other;
  ASSERT_TRUE(other.OpenKey(kKey, false)) << other.OpenError();
  EXPECT_TRUE(other.DeleteValue("Log0"));
  EXPECT_FALSE(mine.ValueExists("Log0"));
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
