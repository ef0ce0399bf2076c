// Runs a command as a Windows user would start it, for the tests of what the programs
// write to a console and what they show without one.
//
//   console_run screen|screen-nostreams CODEPAGE SCREEN_FILE COMMAND
//     Runs COMMAND on this program's console, set to code page CODEPAGE, with the console
//     as its standard streams (screen-nostreams: with none, as Windows starts a window
//     program from a console: it may attach to its parent's); then writes the console's screen, as
//     the console shows it, to SCREEN_FILE in UTF-8, one line per screen row up to the cursor's,
//     each without its trailing blanks. What a program wrote as bytes reads there in CODEPAGE, what
//     it wrote through the wide console API as it was meant.
//   console_run detached TEXT_FILE COMMAND
//     Runs COMMAND with no console and no standard streams, as the desktop starts a
//     program. The first window it shows is read (its title, then the text of each of its
//     controls, one a line, in UTF-8, into TEXT_FILE) and then answered with OK; nothing
//     is written when it shows none. Needs a display.
//
// Both exit with COMMAND's exit code (125 when this program itself fails). Under Wine this
// program needs a console to start with: Wine gives it one, with a screen buffer that can
// be read, when it is started on a terminal (a pseudo-terminal will do).
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int Failed = 125;

int fail(const char* what) {
  std::fprintf(stderr, "console_run: %s (error %lu)\n", what, GetLastError());
  return Failed;
}

std::string utf8(const wchar_t* text, int length) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
  return out;
}

// The command line after the first `skip` arguments, as it was given.
std::wstring commandAfter(int skip) {
  const wchar_t* line = GetCommandLineW();
  for (int i = 0; i < skip; ++i) {
    bool quoted = false;
    while (*line != L'\0' && (quoted || (*line != L' ' && *line != L'\t'))) {
      if (*line == L'"') quoted = !quoted;
      ++line;
    }
    while (*line == L' ' || *line == L'\t') ++line;
  }
  return line;
}

int run(std::wstring command, STARTUPINFOW& startup, BOOL inherit) {
  PROCESS_INFORMATION process{};
  if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, inherit, 0, nullptr, nullptr,
                     &startup, &process) == 0)
    return fail("cannot start the command");
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = Failed;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

int screen(UINT codePage, const wchar_t* screenFile, const std::wstring& command, bool streams) {
  if (SetConsoleOutputCP(codePage) == 0) return fail("no console, or no such code page");
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  const HANDLE console =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  &inherited, OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) return fail("no console screen");
  // A screen of its own, empty, so that only the command's text is read back.
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(console, &info) == 0) return fail("cannot read the console");
  const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  DWORD done = 0;
  FillConsoleOutputCharacterW(console, L' ', cells, COORD{0, 0}, &done);
  SetConsoleCursorPosition(console, COORD{0, 0});

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  if (streams) {
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = console;
    startup.hStdError = console;
  }
  const int code = run(command, startup, streams ? TRUE : FALSE);

  if (GetConsoleScreenBufferInfo(console, &info) == 0) return fail("cannot read the console");
  std::string text;
  std::vector<wchar_t> row(static_cast<std::size_t>(info.dwSize.X));
  // The cursor's row is read too when something stands on it (a text without a line end).
  for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
    DWORD read = 0;
    ReadConsoleOutputCharacterW(console, row.data(), static_cast<DWORD>(row.size()), COORD{0, y},
                                &read);
    while (read > 0 && row[read - 1] == L' ') --read;
    if (y == info.dwCursorPosition.Y && read == 0) break;
    text += utf8(row.data(), static_cast<int>(read));
    text += '\n';
  }
  FILE* out = _wfopen(screenFile, L"wb");
  if (out == nullptr) return fail("cannot write the screen's file");
  std::fwrite(text.data(), 1, text.size(), out);
  std::fclose(out);
  return code;
}

struct Shown {
  DWORD process;
  HWND window = nullptr;
};

BOOL CALLBACK findShown(HWND window, LPARAM param) {
  auto* shown = reinterpret_cast<Shown*>(param);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != shown->process || IsWindowVisible(window) == 0) return TRUE;
  shown->window = window;
  return FALSE;
}

void appendText(std::string& text, HWND window) {
  wchar_t buffer[4096];
  const int length = GetWindowTextW(window, buffer, 4096);
  text += utf8(buffer, length);
  text += '\n';
}

BOOL CALLBACK readControl(HWND control, LPARAM param) {
  appendText(*reinterpret_cast<std::string*>(param), control);
  return TRUE;
}

int detached(const wchar_t* textFile, std::wstring command) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;  // and none given: no standard streams
  FreeConsole();
  PROCESS_INFORMATION process{};
  if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                     nullptr, &startup, &process) == 0)
    return fail("cannot start the command");
  bool answered = false;
  while (WaitForSingleObject(process.hProcess, 100) == WAIT_TIMEOUT) {
    if (answered) continue;
    Shown shown{process.dwProcessId};
    EnumWindows(findShown, reinterpret_cast<LPARAM>(&shown));
    if (shown.window == nullptr) continue;
    std::string text;
    appendText(text, shown.window);
    EnumChildWindows(shown.window, readControl, reinterpret_cast<LPARAM>(&text));
    FILE* out = _wfopen(textFile, L"wb");
    if (out == nullptr) return fail("cannot write the window's file");
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
    PostMessageW(shown.window, WM_COMMAND, IDOK, 0);
    answered = true;
  }
  DWORD code = Failed;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  const std::wstring mode = argv != nullptr && argc >= 2 ? argv[1] : L"";
  if (argc >= 5 && (mode == L"screen" || mode == L"screen-nostreams"))
    return screen(static_cast<UINT>(_wtoi(argv[2])), argv[3], commandAfter(4), mode == L"screen");
  if (argc >= 4 && mode == L"detached") return detached(argv[2], commandAfter(3));
  std::fputs(
      "usage: console_run screen[-nostreams] CODEPAGE SCREEN_FILE COMMAND | detached TEXT_FILE "
      "COMMAND\n",
      stderr);
  return Failed;
}
