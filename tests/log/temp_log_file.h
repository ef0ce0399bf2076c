#pragma once
// A log file of the test's own in a fresh temporary folder, removed afterwards.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace karvex::test {

inline std::string processNumber() {
#ifdef _WIN32
  return std::to_string(_getpid());
#else
  return std::to_string(getpid());
#endif
}

class TempLogFile {
 public:
  explicit TempLogFile(const std::string& content = {}) {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& ch : name)
      if (ch == '/') ch = '_';
    // With the process's number: the same tests of other builds may run at the same time.
    name += "_" + processNumber();
    dir_ = std::filesystem::temp_directory_path() / ("karvex_log_" + name);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    path_ = dir_ / "session.log";
    write(content);
  }
  ~TempLogFile() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  TempLogFile(const TempLogFile&) = delete;
  TempLogFile& operator=(const TempLogFile&) = delete;

  void write(const std::string& content) const {
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << content;
  }
  void append(const std::string& content) const {
    std::ofstream(path_, std::ios::binary | std::ios::app) << content;
  }
  std::string name() const { return path_.string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path dir_;
  std::filesystem::path path_;
};

}  // namespace karvex::test
