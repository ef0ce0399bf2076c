#pragma once
// A log file of the test's own in a fresh temporary folder, removed afterwards.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace karvex::test {

class TempLogFile {
 public:
  explicit TempLogFile(const std::string& content = {}) {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& ch : name)
      if (ch == '/') ch = '_';
    // A random part as well: another run of the same test, from another checkout of the
    // machine, may be at work at the same time.
    dir_ = std::filesystem::temp_directory_path() /
           ("karvex_log_" + name + "_" + std::to_string(std::random_device{}()));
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
