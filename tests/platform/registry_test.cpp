// The settings store against the backend of the build: natively the file store, on
// Windows (and under Wine) the real registry. Every test works in a key of its own.

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/exceptions.h"
#include "platform/registry.h"
#include "registry_test_support.h"

namespace karvex {
namespace {

using test::dword;
using test::Planted;
using test::ScratchKey;
using test::sz;

constexpr std::uint32_t kSz = 1, kExpandSz = 2, kBinary = 3, kDword = 4, kMultiSz = 7, kQword = 11;

std::string testName() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "_" + info->name();
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return name;
}

// One outcome as text, so a table can say what a call gives: "int:42", "text:abc",
// "bool:true" or the registry error's message "error:...".
using Call = std::function<std::string(TRegistry&)>;

std::string outcome(TRegistry& reg, const Call& call) {
  try {
    return call(reg);
  } catch (const ERegistryException& e) {
    return std::string("error:") + e.what();
  }
}

Call readInteger(const std::string& name) {
  return [name](TRegistry& r) { return "int:" + std::to_string(r.ReadInteger(name)); };
}
Call readString(const std::string& name) {
  return [name](TRegistry& r) { return "text:" + r.ReadString(name); };
}
Call valueExists(const std::string& name) {
  return [name](TRegistry& r) {
    return std::string("bool:") + (r.ValueExists(name) ? "true" : "false");
  };
}
Call deleteValue(const std::string& name) {
  return [name](TRegistry& r) {
    return std::string("bool:") + (r.DeleteValue(name) ? "true" : "false");
  };
}
Call writeInteger(const std::string& name, std::int32_t v) {
  return [name, v](TRegistry& r) {
    r.WriteInteger(name, v);
    return std::string("done");
  };
}
Call writeString(const std::string& name, const std::string& v) {
  return [name, v](TRegistry& r) {
    r.WriteString(name, v);
    return std::string("done");
  };
}

struct ReadCase {
  const char* label;
  std::vector<Planted> planted;
  Call call;
  std::string expected;
};
void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << c.label;
}

class RegistryRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(RegistryRead, GivesTheStoredValueOrTheError) {
  const ReadCase& c = GetParam();
  ScratchKey key(testName());
  key.plant(c.planted);
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(key.path(), false)) << reg.OpenError();
  EXPECT_EQ(outcome(reg, c.call), c.expected);
}

const std::vector<std::uint8_t> kEightBytes = {1, 0, 0, 0, 0, 0, 0, 0};

INSTANTIATE_TEST_SUITE_P(
    Values, RegistryRead,
    ::testing::Values(
        ReadCase{
            "DwordPresent", {{"LRHeight", kDword, dword(329)}}, readInteger("LRHeight"), "int:329"},
        ReadCase{"DwordNegative",
                 {{"left", kDword, dword(0xFFFFFF85)}},
                 readInteger("left"),
                 "int:-123"},
        ReadCase{"ShortDwordZeroExtended",
                 {{"top", kDword, {0x2a, 0x01}}},
                 readInteger("top"),
                 "int:298"},
        ReadCase{"DwordNameInOtherCase",
                 {{"LRHeight", kDword, dword(7)}},
                 readInteger("lrheight"),
                 "int:7"},
        ReadCase{"IntegerAbsent",
                 {{"LRWidth", kDword, dword(1)}},
                 readInteger("LRHeight"),
                 "error:Failed to get data for 'LRHeight'"},
        ReadCase{"IntegerFromText",
                 {{"width", kSz, sz(u"497")}},
                 readInteger("width"),
                 "error:Invalid data type for 'width'"},
        ReadCase{"IntegerFromEmptyText",
                 {{"width", kSz, sz(u"")}},
                 readInteger("width"),
                 "error:Invalid data type for 'width'"},
        ReadCase{"IntegerFromFourBinaryBytes",
                 {{"top", kBinary, dword(5)}},
                 readInteger("top"),
                 "error:Invalid data type for 'top'"},
        ReadCase{"IntegerFromQword",
                 {{"top", kQword, kEightBytes}},
                 readInteger("top"),
                 "error:Invalid data type for 'top'"},
        ReadCase{"IntegerFromEightByteDword",
                 {{"top", kDword, kEightBytes}},
                 readInteger("top"),
                 "error:Failed to get data for 'top'"},
        ReadCase{"TextPresent",
                 {{"Log0", kSz, sz(u"C:\\logs\\session.log")}},
                 readString("Log0"),
                 "text:C:\\logs\\session.log"},
        ReadCase{"TextNonAscii",
                 {{"Log0", kSz, sz(u"D:\\\u0416\u0443\u0440\u043d\u0430\u043b\\\u00fc.log")}},
                 readString("Log0"),
                 "text:D:\\Журнал\\ü.log"},
        ReadCase{"TextAbsent", {{"Log1", kSz, sz(u"x")}}, readString("Log0"), "text:"},
        ReadCase{"TextEmpty", {{"Log0", kSz, sz(u"")}}, readString("Log0"), "text:"},
        ReadCase{"EmptyTextIsPresent", {{"Log0", kSz, sz(u"")}}, valueExists("Log0"), "bool:true"},
        ReadCase{"ExpandTextUnexpanded",
                 {{"Log0", kExpandSz, sz(u"%TEMP%\\a.log")}},
                 readString("Log0"),
                 "text:%TEMP%\\a.log"},
        ReadCase{"TextWithoutTerminatingZero",
                 {{"Log0", kSz, {'a', 0, 'b', 0}}},
                 readString("Log0"),
                 "text:ab"},
        ReadCase{"TextFromDword",
                 {{"Log0", kDword, dword(3)}},
                 readString("Log0"),
                 "error:Invalid data type for 'Log0'"},
        ReadCase{"TextFromMultiText",
                 {{"Log0", kMultiSz, {'a', 0, 0, 0, 0, 0}}},
                 readString("Log0"),
                 "error:Invalid data type for 'Log0'"},
        ReadCase{"TextFromBinary",
                 {{"Log0", kBinary, {'a', 0, 0, 0}}},
                 readString("Log0"),
                 "error:Invalid data type for 'Log0'"},
        ReadCase{"ExistsPresent", {{"left", kDword, dword(1)}}, valueExists("left"), "bool:true"},
        ReadCase{"ExistsOfOtherType", {{"left", kSz, sz(u"1")}}, valueExists("left"), "bool:true"},
        ReadCase{"ExistsAbsent", {{"left", kDword, dword(1)}}, valueExists("top"), "bool:false"},
        ReadCase{"DeletePresent", {{"Log2", kSz, sz(u"x")}}, deleteValue("Log2"), "bool:true"},
        ReadCase{"DeleteAbsent", {{"Log2", kSz, sz(u"x")}}, deleteValue("Log3"), "bool:false"}),
    [](const auto& p) { return std::string(p.param.label); });

// A written value reads back the same, through the same object and through a new one.
struct RoundTripCase {
  const char* label;
  Call write;
  Call read;
  std::string expected;
};
void PrintTo(const RoundTripCase& c, std::ostream* os) {
  *os << c.label;
}

class RegistryRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RegistryRoundTrip, ReadsBackWhatWasWritten) {
  const RoundTripCase& c = GetParam();
  ScratchKey key(testName());
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(key.path(), true)) << reg.OpenError();
    ASSERT_EQ(outcome(reg, c.write), "done");
    EXPECT_EQ(outcome(reg, c.read), c.expected);
  }
  TRegistry again;
  ASSERT_TRUE(again.OpenKey(key.path(), false)) << again.OpenError();
  EXPECT_EQ(outcome(again, c.read), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, RegistryRoundTrip,
    ::testing::Values(
        RoundTripCase{"Zero", writeInteger("LRWidth", 0), readInteger("LRWidth"), "int:0"},
        RoundTripCase{"Minus", writeInteger("left", -8), readInteger("left"), "int:-8"},
        RoundTripCase{"Smallest", writeInteger("top", INT_MIN), readInteger("top"),
                      "int:" + std::to_string(INT_MIN)},
        RoundTripCase{"Largest", writeInteger("top", INT_MAX), readInteger("top"),
                      "int:" + std::to_string(INT_MAX)},
        RoundTripCase{"IntegerIsNoText", writeInteger("Log0", 1), readString("Log0"),
                      "error:Invalid data type for 'Log0'"},
        RoundTripCase{"EmptyText", writeString("Log0", ""), valueExists("Log0"), "bool:true"},
        RoundTripCase{"QuotesAndBackslashes", writeString("Log0", "C:\\a \"b\"\\\\c\\"),
                      readString("Log0"), "text:C:\\a \"b\"\\\\c\\"},
        RoundTripCase{"Cyrillic", writeString("Log0", "/home/пользователь/журнал.log"),
                      readString("Log0"), "text:/home/пользователь/журнал.log"},
        RoundTripCase{"OutsideTheBasicPlane", writeString("Log1", "日本 ✓ 😀.log"),
                      readString("Log1"), "text:日本 ✓ 😀.log"},
        RoundTripCase{"LineBreak", writeString("Log1", "a\r\nb"), readString("Log1"),
                      "text:a\r\nb"},
        RoundTripCase{"TextIsNoInteger", writeString("width", "497"), readInteger("width"),
                      "error:Invalid data type for 'width'"}),
    [](const auto& p) { return std::string(p.param.label); });

class Registry : public ::testing::Test {
 protected:
  ScratchKey key{testName()};
};

TEST_F(Registry, MissingKeyReadsAsAbsentAndRefusesWrites) {
  TRegistry reg;
  EXPECT_FALSE(reg.OpenKey(key.path(), false));
  EXPECT_NE(reg.OpenError(), "");
  EXPECT_EQ(outcome(reg, readInteger("LRHeight")), "error:Failed to get data for 'LRHeight'");
  EXPECT_EQ(outcome(reg, readString("Log0")), "text:");
  EXPECT_EQ(outcome(reg, valueExists("Log0")), "bool:false");
  EXPECT_EQ(outcome(reg, writeInteger("LRWidth", 1)), "error:Failed to set data for 'LRWidth'");
  EXPECT_EQ(outcome(reg, writeString("Log0", "a")), "error:Failed to set data for 'Log0'");
  EXPECT_EQ(outcome(reg, deleteValue("Log0")), "bool:false");
  EXPECT_FALSE(key.exists());
}

TEST_F(Registry, OpenWithCreateMakesTheKeyForLaterOpens) {
  TRegistry first;
  ASSERT_TRUE(first.OpenKey(key.path(), true)) << first.OpenError();
  EXPECT_EQ(first.OpenError(), "");
  EXPECT_TRUE(key.exists());
  TRegistry second;
  EXPECT_TRUE(second.OpenKey(key.path(), false)) << second.OpenError();
  EXPECT_EQ(outcome(second, valueExists("Log0")), "bool:false");
}

TEST_F(Registry, OpenKeepsTheValuesOfAnExistingKey) {
  key.plant({{"LRWidth", kDword, dword(500)}});
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(key.path(), true)) << reg.OpenError();
  EXPECT_EQ(outcome(reg, readInteger("LRWidth")), "int:500");
}

TEST_F(Registry, ClosedKeyReadsAsAbsentAndRefusesWrites) {
  key.plant({{"LRWidth", kDword, dword(500)}});
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(key.path(), false)) << reg.OpenError();
  reg.CloseKey();
  EXPECT_EQ(outcome(reg, readInteger("LRWidth")), "error:Failed to get data for 'LRWidth'");
  EXPECT_EQ(outcome(reg, writeInteger("LRWidth", 1)), "error:Failed to set data for 'LRWidth'");
  TRegistry check;
  ASSERT_TRUE(check.OpenKey(key.path(), false));
  EXPECT_EQ(outcome(check, readInteger("LRWidth")), "int:500");
}

TEST_F(Registry, WriteReplacesValueAndType) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(key.path(), true)) << reg.OpenError();
  reg.WriteString("height", "285");
  reg.WriteInteger("height", 285);
  EXPECT_EQ(outcome(reg, readInteger("height")), "int:285");
  EXPECT_EQ(outcome(reg, readString("height")), "error:Invalid data type for 'height'");
  reg.WriteInteger("HEIGHT", 300);
  EXPECT_EQ(outcome(reg, readInteger("height")), "int:300");
}

TEST_F(Registry, DeletedValueIsGoneAndOnlyIt) {
  key.plant({{"Log0", kSz, sz(u"a")}, {"Log1", kSz, sz(u"b")}});
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(key.path(), false)) << reg.OpenError();
  EXPECT_TRUE(reg.DeleteValue("Log0"));
  EXPECT_FALSE(reg.ValueExists("Log0"));
  EXPECT_FALSE(reg.DeleteValue("Log0"));
  EXPECT_EQ(outcome(reg, readString("Log1")), "text:b");
}

TEST_F(Registry, ChangesOfAnotherObjectAreSeenAtOnce) {
  TRegistry one;
  TRegistry two;
  ASSERT_TRUE(one.OpenKey(key.path(), true)) << one.OpenError();
  ASSERT_TRUE(two.OpenKey(key.path(), false)) << two.OpenError();
  one.WriteInteger("left", 10);
  EXPECT_EQ(outcome(two, readInteger("left")), "int:10");
  two.WriteInteger("top", 20);
  EXPECT_EQ(outcome(one, readInteger("top")), "int:20");
  EXPECT_EQ(outcome(one, readInteger("left")), "int:10");
}

std::string logName(int place) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "Log%d", place);
  return buf;
}

// Log1 and Log10 share a prefix; the list is read and trimmed by number.
TEST_F(Registry, LogEntriesUpToLog10) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(key.path(), true)) << reg.OpenError();
  for (int j = 0; j <= 10; ++j) reg.WriteString(logName(j), "/logs/" + std::to_string(j) + ".log");

  std::vector<std::string> list;
  for (int j = 0;; ++j) {
    const std::string text = reg.ReadString(logName(j));
    if (text.empty()) break;
    list.push_back(text);
  }
  ASSERT_EQ(list.size(), 11u);
  for (int j = 0; j <= 10; ++j) EXPECT_EQ(list[j], "/logs/" + std::to_string(j) + ".log");

  int removed = 0;
  for (int j = 3; reg.DeleteValue(logName(j)); ++j) ++removed;
  EXPECT_EQ(removed, 8);
  EXPECT_FALSE(reg.ValueExists("Log10"));
  EXPECT_EQ(reg.ReadString("Log1"), "/logs/1.log");
  EXPECT_EQ(reg.ReadString("Log2"), "/logs/2.log");
}

}  // namespace
}  // namespace karvex
