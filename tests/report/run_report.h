#pragma once
// Runs the built karvex-report, by default with the time format pinned (LC_ALL=C: hh:mm:ss).

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <string>
#include <utility>
#include <vector>

namespace karvex::test {

struct ReportRun {
  int exitCode = -1;
  std::string out, err;
};

inline std::string sourcePath(const std::string& relative) {
  return std::string(KARVEX_SOURCE_DIR) + "/" + relative;
}

// A settings folder with nothing in it: the report reads the viewer's stored code page,
// and the user's settings are not the tests'.
inline QString emptyConfigHome() {
  static const QTemporaryDir dir;
  return dir.path();
}

// The caller's environment with the time format pinned and no settings.
inline QProcessEnvironment pinnedEnvironment() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("LC_ALL", "C");
  env.insert("XDG_CONFIG_HOME", emptyConfigHome());
  return env;
}

inline QStringList argumentList(const std::vector<std::string>& args) {
  QStringList list;
  for (const std::string& a : args) list << QString::fromStdString(a);
  return list;
}

// Runs the command in p, whose environment the caller has set, until it ends. input, when
// given, is written to the command's standard input, which is then closed; standard output
// goes to outFile when one is named (then r.out stays empty).
//
// On Windows both outputs go through files: under Wine the end of a short-lived child can be
// seen before its last bytes show in the pipe, and they were lost now and then.
inline ReportRun runReportIn(QProcess& p, const std::vector<std::string>& args,
                             const std::string* input = nullptr, const QString& outFile = {}) {
#ifdef _WIN32
  const QTemporaryDir outputs;
  const QString outPath = outFile.isEmpty() ? outputs.filePath("out") : outFile;
  p.setStandardOutputFile(outPath);
  p.setStandardErrorFile(outputs.filePath("err"));
#else
  if (!outFile.isEmpty()) p.setStandardOutputFile(outFile);
#endif
  p.start(KARVEX_REPORT, argumentList(args));
  p.waitForStarted(-1);
  if (input) p.write(input->data(), static_cast<qint64>(input->size()));
  p.closeWriteChannel();
  p.waitForFinished(-1);
  ReportRun r;
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
#ifdef _WIN32
  const auto contents = [](const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
  };
  if (outFile.isEmpty()) r.out = contents(outPath);
  r.err = contents(outputs.filePath("err"));
#else
  r.out = p.readAllStandardOutput().toStdString();
  r.err = p.readAllStandardError().toStdString();
#endif
  return r;
}

// In the pinned environment; extraEnv holds NAME=VALUE pairs set on top of it.
inline ReportRun runReport(const std::vector<std::string>& args, const std::string* input = nullptr,
                           const std::vector<std::pair<QString, QString>>& extraEnv = {}) {
  QProcess p;
  QProcessEnvironment env = pinnedEnvironment();
  for (const auto& [name, value] : extraEnv) env.insert(name, value);
  p.setProcessEnvironment(env);
  return runReportIn(p, args, input);
}

}  // namespace karvex::test
