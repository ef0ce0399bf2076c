// The report under locales built for the test (localedef into a temporary folder, found
// through LOCPATH): whatever the user's locale, the sessions are those of the C locale, and
// a duration is hours, minutes and seconds with the locale's time separator.

#include <gtest/gtest.h>
#include <langinfo.h>
#include <locale.h>

#include <unistd.h>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "log_generator.h"
#include "platform/convert.h"
#include "run_report.h"

namespace {

namespace fs = std::filesystem;

struct LocaleCase {
  const char* name;
  const char* locale;      // LC_ALL
  const char* source;      // localedef's input; null for a locale every system has
  const char* charmap;     // localedef's character map
  const char* timeFormat;  // the locale's T_FMT: proves that the locale is the one in use
  char separator;
  bool leadingZero;
};
void PrintTo(const LocaleCase& c, std::ostream* os) {
  *os << c.name;
}

// A folder of compiled locales of the test's own, removed afterwards.
class LocaleFolder {
 public:
  explicit LocaleFolder(const LocaleCase& c) {
    path_ = fs::temp_directory_path() /
            ("karvex_locales_" + std::string(c.name) + "_" + std::to_string(::getpid()));
    fs::remove_all(path_);
    fs::create_directories(path_);
    if (c.source == nullptr) return;
    QProcess p;
    // -c: some locale sources give warnings that do not matter here.
    p.start("localedef", {"-c", "-i", c.source, "-f", c.charmap,
                          QString::fromStdString((path_ / c.locale).string())});
    p.waitForFinished(-1);
    error_ = p.readAllStandardError().toStdString();
    built_ = p.exitStatus() == QProcess::NormalExit && fs::is_directory(path_ / c.locale);
  }
  ~LocaleFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  LocaleFolder(const LocaleFolder&) = delete;
  LocaleFolder& operator=(const LocaleFolder&) = delete;

  bool built() const { return built_; }
  const std::string& error() const { return error_; }
  std::string path() const { return path_.string(); }

 private:
  fs::path path_;
  bool built_ = true;
  std::string error_;
};

using karvex::test::ReportRun;
using karvex::test::sourcePath;

ReportRun runReport(const std::vector<std::string>& args, const std::string& locale,
                    const std::string& locpath) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("LC_ALL", QString::fromStdString(locale));
  if (locpath.empty())
    env.remove("LOCPATH");
  else
    env.insert("LOCPATH", QString::fromStdString(locpath));
  p.setProcessEnvironment(env);
  return karvex::test::runReportIn(p, args);
}

std::vector<std::string> split(const std::string& text, char by) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(by, from)) != std::string::npos; from = at + 1)
    parts.push_back(text.substr(from, at - from));
  if (from < text.size()) parts.push_back(text.substr(from));
  return parts;
}

std::string durationOf(int seconds, char separator, bool leadingZero) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*d%c%02d%c%02d", leadingZero ? 2 : 1, seconds / 3600,
                separator, seconds / 60 % 60, separator, seconds % 60);
  return text;
}

bool onlyDigitsAnd(const std::string& text, char separator) {
  for (char c : text)
    if (!(c >= '0' && c <= '9') && c != separator) return false;
  return true;
}

// Sets the variables for this process's own locale reading, and puts them back.
class ScopedLocaleEnvironment {
 public:
  ScopedLocaleEnvironment(const std::string& locale, const std::string& locpath)
      : oldAll_(get("LC_ALL")), oldPath_(get("LOCPATH")) {
    ::setenv("LC_ALL", locale.c_str(), 1);
    ::setenv("LOCPATH", locpath.c_str(), 1);
  }
  ~ScopedLocaleEnvironment() {
    put("LC_ALL", oldAll_);
    put("LOCPATH", oldPath_);
  }
  ScopedLocaleEnvironment(const ScopedLocaleEnvironment&) = delete;
  ScopedLocaleEnvironment& operator=(const ScopedLocaleEnvironment&) = delete;

 private:
  static std::optional<std::string> get(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  }
  static void put(const char* name, const std::optional<std::string>& v) {
    if (v)
      ::setenv(name, v->c_str(), 1);
    else
      ::unsetenv(name);
  }
  std::optional<std::string> oldAll_, oldPath_;
};

class LocaleTest : public testing::TestWithParam<LocaleCase> {
 protected:
  void SetUp() override {
    folder_.emplace(GetParam());
    ASSERT_TRUE(folder_->built()) << "localedef failed: " << folder_->error();
  }
  std::string locpath() const { return GetParam().source ? folder_->path() : std::string(); }

  std::optional<LocaleFolder> folder_;
};

// What the program reads of the locale: its time picture, a separator that is ASCII, and
// whether the hours have a leading zero.
TEST_P(LocaleTest, SettingsComeFromTheLocale) {
  const LocaleCase& c = GetParam();
  const ScopedLocaleEnvironment env(c.locale, locpath());
  locale_t loc = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
  ASSERT_NE(loc, static_cast<locale_t>(nullptr)) << "the locale is not found";
  EXPECT_STREQ(nl_langinfo_l(T_FMT, loc), c.timeFormat);
  freelocale(loc);
  const karvex::FormatSettings settings = karvex::FormatSettings::fromUserLocale();
  EXPECT_EQ(settings.TimeSeparator, c.separator);
  EXPECT_EQ(karvex::hoursHaveLeadingZero(settings.LongTimeFormat), c.leadingZero);
}

// The report of each log under the locale is the report under C but for the durations'
// separator and leading zero: the same sessions, counts, speeds and errors.
TEST_P(LocaleTest, ReportIsTheCLocalesWithTheLocalesDurations) {
  const LocaleCase& c = GetParam();
  const fs::path generated = fs::path(folder_->path()) / "generated.log";
  std::ofstream(generated, std::ios::binary)
      << karvex::generateSessions(400, {.seed = 9, .crlf = true});
  const std::vector<std::string> logs = {
      sourcePath("tests/fixtures/report/durations.log"), sourcePath("samples/sample.log"),
      sourcePath("tests/fixtures/report/lf_only.log"), generated.string()};
  for (const std::string& log : logs) {
    SCOPED_TRACE(log);
    const ReportRun cJson = runReport({"--json", log}, "C", "");
    const ReportRun json = runReport({"--json", log}, c.locale, locpath());
    const ReportRun cTsv = runReport({"--tsv", log}, "C", "");
    const ReportRun tsv = runReport({"--tsv", log}, c.locale, locpath());
    ASSERT_EQ(json.exitCode, 0) << json.err;
    ASSERT_EQ(cJson.exitCode, 0) << cJson.err;
    ASSERT_EQ(tsv.exitCode, 0) << tsv.err;

    const std::vector<std::string> cRows = split(cJson.out, '\n'), rows = split(json.out, '\n');
    const std::vector<std::string> cGrid = split(cTsv.out, '\n'), grid = split(tsv.out, '\n');
    ASSERT_EQ(rows.size(), cRows.size());
    ASSERT_EQ(grid.size(), cGrid.size());
    ASSERT_EQ(grid.size(), rows.size() + 1);  // the heading line
    EXPECT_EQ(grid[0], cGrid[0]);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE("row " + std::to_string(i + 1));
      QJsonObject row = QJsonDocument::fromJson(QByteArray::fromStdString(rows[i])).object();
      QJsonObject cRow = QJsonDocument::fromJson(QByteArray::fromStdString(cRows[i])).object();
      ASSERT_FALSE(row.isEmpty());
      const std::string duration = row.take("duration").toString().toStdString();
      const std::string cDuration = cRow.take("duration").toString().toStdString();
      EXPECT_EQ(row, cRow) << rows[i] << "\n" << cRows[i];
      if (cDuration.empty()) {
        EXPECT_EQ(duration, "");
      } else {
        const int seconds = row.value("duration_seconds").toInt(-1);
        EXPECT_EQ(duration, durationOf(seconds, c.separator, c.leadingZero));
        EXPECT_TRUE(onlyDigitsAnd(duration, c.separator)) << duration;
      }
      // The grid's columns: all as under C, the duration the one of the JSON line.
      std::vector<std::string> cells = split(grid[i + 1], '\t');
      std::vector<std::string> cCells = split(cGrid[i + 1], '\t');
      ASSERT_GT(cells.size(), 5u) << grid[i + 1];
      ASSERT_EQ(cells.size(), cCells.size());
      EXPECT_EQ(cells[5], duration);
      cells[5] = cCells[5];
      EXPECT_EQ(cells, cCells);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Locales, LocaleTest,
    testing::Values(
        LocaleCase{"C", "C", nullptr, nullptr, "%H:%M:%S", ':', true},
        LocaleCase{"en_US", "en_US.UTF-8", "en_US", "UTF-8", "%r", ':', true},
        LocaleCase{"de_DE", "de_DE.UTF-8", "de_DE", "UTF-8", "%T", ':', true},
        LocaleCase{"fi_FI", "fi_FI.UTF-8", "fi_FI", "UTF-8", "%H.%M.%S", '.', true},
        LocaleCase{"ja_JP", "ja_JP.UTF-8", "ja_JP", "UTF-8", "%H時%M分%S秒", ':', true},
        LocaleCase{"ko_KR", "ko_KR.UTF-8", "ko_KR", "UTF-8", "%H시 %M분 %S초", ':', true},
        LocaleCase{"el_GR", "el_GR.UTF-8", "el_GR", "UTF-8", "%r", ':', true},
        LocaleCase{"hi_IN", "hi_IN.UTF-8", "hi_IN", "UTF-8", "%I:%M:%S %p %Z", ':', true},
        LocaleCase{"bg_BG", "bg_BG.UTF-8", "bg_BG", "UTF-8", "%k:%M:%S", ':', false},
        LocaleCase{"nb_NO", "nb_NO.UTF-8", "nb_NO", "UTF-8", "kl. %H.%M %z", '.', true},
        LocaleCase{"en_US_Latin1", "en_US.ISO-8859-1", "en_US", "ISO-8859-1", "%r", ':', true}),
    [](const auto& tp) { return std::string(tp.param.name); });

}  // namespace
