#include "log_generator.h"

#include <array>
#include <ostream>
#include <string_view>

namespace karvex {

namespace {

// A generator of our own rather than <random>: the distributions there differ between
// standard libraries, and a seed must give the same log everywhere.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) {
    for (auto& s : s_) s = splitmix(seed);
  }
  std::uint64_t next() {
    const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
  }
  // Uniform in [lo, hi].
  std::uint64_t range(std::uint64_t lo, std::uint64_t hi) { return lo + next() % (hi - lo + 1); }
  bool chance(unsigned percent) { return range(0, 99) < percent; }
  // Spread over several orders of magnitude, as file sizes are.
  std::uint64_t logUniform(unsigned minDigits, unsigned maxDigits) {
    const auto digits = static_cast<unsigned>(range(minDigits, maxDigits));
    std::uint64_t lo = 1;
    for (unsigned i = 1; i < digits; ++i) lo *= 10;
    return range(lo, lo * 10 - 1);
  }

 private:
  static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  static std::uint64_t splitmix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::array<std::uint64_t, 4> s_{};
};

constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<std::string_view, 10> kExtensions = {"ZIP", "ARC", "PKT", "TIC", "LZH",
                                                          "RAR", "TXT", "MO0", "TU1", "7Z"};
constexpr std::array<std::string_view, 3> kOutbound = {"OUT\\", "C:\\MAIL\\OUTBOUND\\",
                                                       "D:\\SPOOL\\"};
constexpr std::array<std::string_view, 6> kCities = {"Lakeside",  "Northgate", "Old Harbour",
                                                     "Pinecrest", "Riverbend", "Stonebridge"};
constexpr std::string_view kAlnum = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// Wall clock of the log: a calendar day and the second within it.
struct Clock {
  int year = 2026, month = 1, day = 1;
  unsigned second = 0;

  void advance(std::uint64_t seconds) {
    std::uint64_t s = second + seconds;
    while (s >= 86400) {
      s -= 86400;
      nextDay();
    }
    second = static_cast<unsigned>(s);
  }
  void nextDay() {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int last = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
    if (++day > last) {
      day = 1;
      if (++month > 12) {
        month = 1;
        ++year;
      }
    }
  }
};

class Writer {
 public:
  Writer(std::string& out, const GeneratorOptions& options)
      : out_(out), rng_(options.seed), crlf_(options.crlf), emptyLines_(options.emptyLines) {
    clock_.second = static_cast<unsigned>(rng_.range(0, 86399));
  }

  void preamble() {
    text("Session log of station-0001.example.net");
    endLine();
    text("Opened ");
    dateTime();
    endLine();
    endLine();
  }

  void session() {
    const unsigned kind = static_cast<unsigned>(rng_.range(0, 99));
    const std::string_view address = makeAddress();

    line('^');
    text(" Calling ");
    text(address);
    endLine();
    step(1, 8);

    if (kind < 5) {  // nobody answers: failed without a marker and without an address
      line(' ');
      text(" No answer");
      endLine();
      return;
    }
    line('+');
    text(" Connected at ");
    number(rng_.range(1, 6) * 9600);
    text(" bps");
    endLine();
    // Drawn only when asked, so that a seed gives the same log without the option as before.
    if (emptyLines_ && rng_.chance(20)) endLine();
    step(1, 4);
    line(' ');
    text("    Address : ");
    text(address);
    endLine();
    line(' ');
    text(" System : Station ");
    text(address.substr(8, 4));
    text(", ");
    text(kCities[rng_.range(0, kCities.size() - 1)]);
    endLine();
    step(0, 3);

    if (kind < 12) {  // handshake fails: failed, no marker
      line('!');
      text(" Handshake failed, remote hung up");
      endLine();
      return;
    }
    if (kind >= 70 && kind < 90) {
      line(' ');
      text(" Password-protected session");
      endLine();
    }

    const auto transfers = static_cast<unsigned>(rng_.range(0, 6));
    const bool aborted = kind >= 90;
    const unsigned abortAt = aborted ? static_cast<unsigned>(rng_.range(0, transfers)) : ~0u;
    for (unsigned i = 0; i < transfers; ++i) {
      if (i == abortAt) break;
      if (kind >= 12 && kind < 20 && i + 1 == transfers) {  // the line drops mid-file
        receiving(makeName(), rng_.logUniform(3, 7));
        step(5, 60);
        line('!');
        text(" Carrier lost");
        endLine();
        return;
      }
      if (rng_.chance(55))
        receiveFile();
      else
        sendFile();
      step(0, 2);
    }

    if (aborted) {
      line('!');
      text(" Session aborted by remote");
      endLine();
      // Rarely the mailer still reports success afterwards; the session stays failed.
      if (rng_.chance(10)) {
        step(0, 1);
        line(' ');
        text(" Session completed successfully");
        endLine();
      }
      return;
    }
    line(' ');
    text(" Session completed successfully");
    if (rng_.chance(30)) text(", 0 files pending");
    endLine();
    if (rng_.chance(25)) {
      step(0, 1);
      line(' ');
      text(" Hangup");
      endLine();
    }
  }

  // Time between two calls; sometimes hours, so that sessions run across midnight.
  void pause() { clock_.advance(rng_.chance(5) ? rng_.range(3600, 20000) : rng_.range(5, 900)); }

 private:
  void receiveFile() {
    const std::string_view name = makeName();
    const std::uint64_t size = fileSize();
    const std::uint64_t cps = speed();
    receiving(name, size);
    if (rng_.chance(20)) {
      line(' ');
      text("  Resuming at offset 0");
      endLine();
    }
    clock_.advance(size / cps);
    finished(" Received '", name, cps);
  }

  void sendFile() {
    const std::string_view name = makeName();
    const std::uint64_t size = fileSize();
    const std::uint64_t cps = speed();
    const std::string_view path = kOutbound[rng_.range(0, kOutbound.size() - 1)];
    line(' ');
    text(" Sending '");
    text(path);
    text(name);
    text("' (");
    sizeText(size);
    text("b)");
    endLine();
    clock_.advance(size / cps);
    // The confirmation names the file as sent, usually without its folder.
    if (rng_.chance(85)) {
      finished(" Sent '", name, cps);
    } else {
      std::string full(path);
      full += name;
      finished(" Sent '", full, cps);
    }
  }

  void receiving(std::string_view name, std::uint64_t size) {
    line(' ');
    text(" Receiving '");
    text(name);
    text("' (");
    sizeText(size);
    text("b)");
    endLine();
  }

  // A completed transfer, reported either with the speed first (the keyword then stands
  // well inside the line) or alone.
  void finished(std::string_view keyword, std::string_view name, std::uint64_t cps) {
    line(' ');
    if (rng_.chance(35)) {
      out_ += ' ';
      number(cps);
      text(" cps,");
    }
    text(keyword);
    text(name);
    out_ += '\'';
    endLine();
  }

  std::uint64_t fileSize() {
    if (rng_.chance(1)) return rng_.range(2'200'000'000ull, 4'000'000'000ull);  // past 2 GiB
    if (rng_.chance(3)) return rng_.range(1, 9);
    return rng_.logUniform(3, 7);
  }
  // Mostly what a line of that time gives; a few fast links pass 65535 bytes a second.
  std::uint64_t speed() {
    return rng_.chance(4) ? rng_.range(65536, 250000) : rng_.range(300, 60000);
  }

  std::string_view makeAddress() {
    address_ = "station-";
    for (int i = 0; i < 4; ++i) address_ += static_cast<char>('0' + rng_.range(0, 9));
    address_ += ".example.net";
    return address_;
  }

  std::string_view makeName() {
    name_.clear();
    if (rng_.chance(10)) {
      name_ = "report-";
      number(rng_.range(2020, 2026), name_);
      name_ += "-q";
      number(rng_.range(1, 4), name_);
      name_ += ".tar.gz";
      return name_;
    }
    const auto length = rng_.range(4, 8);
    for (std::uint64_t i = 0; i < length; ++i) name_ += kAlnum[rng_.range(0, kAlnum.size() - 1)];
    name_ += '.';
    name_ += kExtensions[rng_.range(0, kExtensions.size() - 1)];
    return name_;
  }

  void step(unsigned lo, unsigned hi) { clock_.advance(rng_.range(lo, hi)); }

  // The first 22 columns of every line: a lead character (the caret on a session's first
  // line), the date in columns 2-12 and the clock time in columns 14-21.
  void line(char lead) {
    out_ += lead;
    out_ += ' ';
    dateTime();
  }

  void dateTime() {
    char d[20];
    d[0] = static_cast<char>('0' + clock_.day / 10);
    d[1] = static_cast<char>('0' + clock_.day % 10);
    d[2] = ' ';
    const std::string_view mon = kMonths[static_cast<std::size_t>(clock_.month - 1)];
    d[3] = mon[0];
    d[4] = mon[1];
    d[5] = mon[2];
    d[6] = ' ';
    int y = clock_.year;
    for (int i = 10; i >= 7; --i) {
      d[i] = static_cast<char>('0' + y % 10);
      y /= 10;
    }
    d[11] = ' ';
    const unsigned h = clock_.second / 3600, m = clock_.second / 60 % 60, s = clock_.second % 60;
    d[12] = static_cast<char>('0' + h / 10);
    d[13] = static_cast<char>('0' + h % 10);
    d[14] = ':';
    d[15] = static_cast<char>('0' + m / 10);
    d[16] = static_cast<char>('0' + m % 10);
    d[17] = ':';
    d[18] = static_cast<char>('0' + s / 10);
    d[19] = static_cast<char>('0' + s % 10);
    out_.append(d, sizeof d);
  }

  void text(std::string_view t) { out_.append(t); }
  void endLine() { out_.append(crlf_ ? "\r\n" : "\n"); }
  void number(std::uint64_t v) { number(v, out_); }
  static void number(std::uint64_t v, std::string& to) {
    char d[20];
    int n = 0;
    do {
      d[n++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v != 0);
    while (n > 0) to += d[--n];
  }
  // Thousands separated by commas, as the mailer writes sizes.
  void sizeText(std::uint64_t v) {
    char d[32];
    int n = 0, digits = 0;
    do {
      if (digits > 0 && digits % 3 == 0) d[n++] = ',';
      d[n++] = static_cast<char>('0' + v % 10);
      v /= 10;
      ++digits;
    } while (v != 0);
    while (n > 0) out_ += d[--n];
  }

  std::string& out_;
  Rng rng_;
  Clock clock_;
  bool crlf_;
  bool emptyLines_;
  std::string address_;
  std::string name_;
};

}  // namespace

void generateLog(std::ostream& out, std::uint64_t targetBytes, const GeneratorOptions& options) {
  constexpr std::size_t kChunk = 1 << 20;
  std::string buffer;
  buffer.reserve(kChunk + 4096);
  Writer w(buffer, options);
  w.preamble();
  std::uint64_t written = 0;
  while (written + buffer.size() < targetBytes) {
    w.session();
    w.pause();
    if (buffer.size() >= kChunk) {
      out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      written += buffer.size();
      buffer.clear();
    }
  }
  out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
}

std::string generateSessions(std::size_t sessions, const GeneratorOptions& options) {
  std::string out;
  Writer w(out, options);
  w.preamble();
  for (std::size_t i = 0; i < sessions; ++i) {
    w.session();
    w.pause();
  }
  return out;
}

}  // namespace karvex
