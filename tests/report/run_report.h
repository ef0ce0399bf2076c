#pragma once
// Runs the built karvex-report with the time format pinned (LC_ALL=C: hh:mm:ss).

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <string>
#include <vector>

namespace karvex::test {

struct ReportRun {
  int exitCode = -1;
  std::string out, err;
};

inline std::string sourcePath(const std::string& relative) {
  return std::string(KARVEX_SOURCE_DIR) + "/" + relative;
}

// input, when given, is written to the command's standard input, which is then closed.
// extraEnv holds NAME=VALUE pairs.
inline ReportRun runReport(const std::vector<std::string>& args, const std::string* input = nullptr,
                           const std::vector<std::pair<QString, QString>>& extraEnv = {}) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("LC_ALL", "C");
  for (const auto& [name, value] : extraEnv) env.insert(name, value);
  p.setProcessEnvironment(env);
  QStringList list;
  for (const std::string& a : args) list << QString::fromStdString(a);
  p.start(KARVEX_REPORT, list);
  p.waitForStarted(-1);
  if (input) p.write(input->data(), static_cast<qint64>(input->size()));
  p.closeWriteChannel();
  p.waitForFinished(-1);
  ReportRun r;
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = p.readAllStandardOutput().toStdString();
  r.err = p.readAllStandardError().toStdString();
  return r;
}

}  // namespace karvex::test
