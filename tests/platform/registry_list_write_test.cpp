// The settings file's list write (Setup's Ok): the list's values as one change of the
// file, however long the list. Every replace of the file is seen through inotify: a list
// write is exactly one, so a kill leaves the old list or the new one, never a mix.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/exceptions.h"
#include "platform/registry.h"

namespace karvex {
namespace {

namespace fs = std::filesystem;

constexpr const char* kKey = "\\Software\\Quillbeck\\Karvex";

// Counts the temporaries made beside a file (".NAME.XXXXXX", one per write of it) while it
// lives; their names differ, so no two events are merged into one.
class Replaces {
 public:
  explicit Replaces(const fs::path& folder)
      : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
        watch_(inotify_add_watch(fd_, folder.c_str(), IN_CREATE)) {}
  ~Replaces() { ::close(fd_); }
  Replaces(const Replaces&) = delete;
  Replaces& operator=(const Replaces&) = delete;
  bool watching() const { return fd_ >= 0 && watch_ >= 0; }

  // How many times `name` was written since the last call.
  int of(const std::string& name) {
    int count = 0;
    alignas(inotify_event) char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n <= 0) return count;
      for (ssize_t at = 0; at < n;) {
        inotify_event event{};
        std::memcpy(&event, buffer + at, sizeof event);
        if (event.len > 0 &&
            std::string(buffer + at + sizeof event).rfind("." + name + ".", 0) == 0)
          ++count;
        at += static_cast<ssize_t>(sizeof event + event.len);
      }
    }
  }

 private:
  int fd_;
  int watch_;
};

class ListWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "karvex-list-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
    ::setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
    ASSERT_TRUE(registry_.OpenKey(kKey, true));
  }
  void TearDown() override {
    registry_.CloseKey();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  fs::path file() const { return root_ / "Quillbeck" / "Karvex.reg"; }
  static std::vector<std::string> logs(std::size_t n, const std::string& tag) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < n; ++i) out.push_back("/logs/" + tag + std::to_string(i) + ".log");
    return out;
  }
  // Log0, Log1, ... up to the first one absent, as LoadSettings reads them.
  std::vector<std::string> stored() {
    std::vector<std::string> out;
    for (int i = 0; registry_.ValueExists("Log" + std::to_string(i)); ++i)
      out.push_back(registry_.ReadString("Log" + std::to_string(i)));
    return out;
  }

  fs::path root_;
  TRegistry registry_;
};

struct ListCase {
  const char* name;
  std::size_t before;
  std::size_t after;
};
void PrintTo(const ListCase& c, std::ostream* os) {
  *os << c.name;
}

class ListLengths : public ListWrite, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ListLengths, AreStoredInOneReplaceOfTheFile) {
  const ListCase& c = GetParam();
  // The file as writing the old list, a value beyond a gap (never read, never written) and
  // another value one by one leaves it, written at once: each of ten thousand writes would
  // read and replace the whole file.
  std::ostringstream before;
  before << "Windows Registry Editor Version 5.00\n\n"
            "[HKEY_CURRENT_USER\\Software\\Quillbeck\\Karvex]\n";
  for (std::size_t i = 0; i < c.before; ++i) before << "\"Log" << i << "\"=\"/old/" << i << "\"\n";
  before << "\"Log" << c.before + 1 << "\"=\"/beyond/the/gap\"\n\"LRWidth\"=dword:0000023b\n";
  fs::create_directories(file().parent_path());
  std::ofstream(file(), std::ios::binary) << before.str();
  ASSERT_EQ(stored().size(), c.before);
  Replaces replaces(file().parent_path());
  ASSERT_TRUE(replaces.watching());
  const std::vector<std::string> list = logs(c.after, "new");
  registry_.WriteStringList("Log", list);
  EXPECT_EQ(replaces.of("Karvex.reg"), c.before == 0 && c.after == 0 ? 0 : 1);
  EXPECT_EQ(stored(), list);
  EXPECT_FALSE(registry_.ValueExists("Log" + std::to_string(c.after)));
  EXPECT_EQ(registry_.ReadString("Log" + std::to_string(c.before + 1)),
            c.before + 1 < c.after ? list[c.before + 1] : "/beyond/the/gap");
  EXPECT_EQ(registry_.ReadInteger("LRWidth"), 571);
}

INSTANTIATE_TEST_SUITE_P(Setup, ListLengths,
                         ::testing::Values(ListCase{"unchanged_length", 3, 3},
                                           ListCase{"last_deleted", 3, 2},
                                           ListCase{"all_deleted", 3, 0},
                                           ListCase{"two_added", 2, 4},
                                           ListCase{"first_of_ten_thousand_deleted", 10000, 9999},
                                           ListCase{"nothing_to_nothing", 0, 0}),
                         [](const auto& param) { return std::string(param.param.name); });

// The first-run prompt's write: the list in one replace, the values past it as they were.
TEST_F(ListWrite, KeepingTheTailLeavesTheValuesPastTheList) {
  registry_.WriteString("Log0", "");
  registry_.WriteString("Log2", "/old/2");
  Replaces replaces(file().parent_path());
  ASSERT_TRUE(replaces.watching());
  registry_.WriteStringList("Log", {"/a.log", "/b.log"}, TRegistry::ListTail::Keep);
  EXPECT_EQ(replaces.of("Karvex.reg"), 1);
  EXPECT_EQ(stored(), (std::vector<std::string>{"/a.log", "/b.log", "/old/2"}));
  registry_.WriteStringList("Log", {}, TRegistry::ListTail::Keep);
  EXPECT_EQ(replaces.of("Karvex.reg"), 0);
  EXPECT_EQ(stored().size(), 3U);
}

TEST_F(ListWrite, TheCommentsAndTheOrderOfTheFileStay) {
  registry_.WriteString("Log0", "/a.log");
  registry_.WriteString("Log1", "/b.log");
  registry_.WriteString("Log2", "/c.log");
  std::ofstream(file(), std::ios::app) << "; kept\n";
  registry_.WriteInteger("LRHeight", 343);
  registry_.WriteStringList("Log", {"/b.log", "/d.log"});
  std::ifstream in(file(), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(),
            "Windows Registry Editor Version 5.00\n\n"
            "[HKEY_CURRENT_USER\\Software\\Quillbeck\\Karvex]\n"
            "\"Log0\"=\"/b.log\"\n\"Log1\"=\"/d.log\"\n\"LRHeight\"=dword:00000157\n\n; kept\n");
}

TEST_F(ListWrite, AKeyThatWentFailsOnTheFirstEntryAsItsWriteWould) {
  fs::remove(file());
  try {
    registry_.WriteStringList("Log", {"/a.log"});
    ADD_FAILURE() << "stored";
  } catch (const ERegistryException& e) {
    EXPECT_STREQ(e.what(), "Failed to set data for 'Log0'");
  }
  // With an empty list nothing is written, and nothing fails.
  EXPECT_NO_THROW(registry_.WriteStringList("Log", {}));
  EXPECT_FALSE(fs::exists(file()));
}

}  // namespace
}  // namespace karvex
