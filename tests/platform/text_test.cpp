/*
 * Pins down the text helpers: number reading, trimming, case folding and the byte classes beneath
 * them. The answers must be those of plain ASCII whatever locale the client program has set, since
 * C library functions change theirs with it. For that reason the byte checks sit in a function of
 * their own, run once as the program stands and once under another locale.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>

namespace tarvo {
namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

struct IntegerCase {
  const char* text;
  std::int32_t expected;
};

TEST(Text, LeadingIntegerReadsAsTheCLibraryDoesAndSaturates) {
  // The rows cover skipped blanks, one optional sign, and a stop at the first byte that is no
  // digit. Without a digit straight after the sign the answer is 0, so "+-5" and "- 5" both give
  // 0. A value out of range stops at the nearest limit: 2147483648 gives 2147483647.
  const IntegerCase cases[] = {
      {" 0192", 192},
      {"\t\r\n+13 rows", 13},
      {"-40,10", -40},
      {"x1", 0},
      {"", 0},
      {"-", 0},
      {"+-5", 0},
      {"- 5", 0},
      {"2147483647", kMax},
      {"2147483648", kMax},
      {"99999999999999999999", kMax},
      {"-2147483648", kMin},
      {"-2147483649", kMin},
      {"\xA0"
       "5",
       0},  // a no-break space in Latin-1: no blank
  };
  for (const IntegerCase& c : cases) EXPECT_EQ(LeadingInteger(c.text), c.expected) << c.text;
}

TEST(Text, LeadingNumberReadsADecimalRealOrZero) {
  EXPECT_DOUBLE_EQ(LeadingNumber("0.25736 mm"), 0.25736);
  EXPECT_DOUBLE_EQ(LeadingNumber(" +1e-3"), 0.001);
  EXPECT_DOUBLE_EQ(LeadingNumber("-2.5,1"), -2.5);
  EXPECT_DOUBLE_EQ(LeadingNumber("mm"), 0.0);
  EXPECT_DOUBLE_EQ(LeadingNumber(""), 0.0);
}

TEST(Text, FirstNumberStartsAtTheFirstDigitAndIsZeroWhenItDoesNotFit) {
  EXPECT_EQ(FirstNumber<std::int32_t>("Version 12.4"), 12);
  EXPECT_EQ(FirstNumber<std::int32_t>("no digits"), 0);
  // The search goes to the first digit and drops what stands before it, a minus sign included.
  EXPECT_EQ(FirstNumber<std::int32_t>("-7"), 7);
  EXPECT_EQ(FirstNumber<std::uint32_t>("v4000000000"), 4000000000u);
  // 4000000000 is above 2147483647, so the signed read gives 0, where LeadingInteger would give
  // the limit. The unsigned read above has room for it.
  EXPECT_EQ(FirstNumber<std::int32_t>("v4000000000"), 0);
}

TEST(Text, TrimmingRemovesTheSixBlanksOnly) {
  const std::string text = " \t\r\n\v\fa b\f\v\n\r\t ";
  EXPECT_EQ(TrimBlanks(text), "a b");
  EXPECT_EQ(TrimLeadingBlanks(text), "a b\f\v\n\r\t ");
  EXPECT_EQ(TrimTrailingBlanks(text), " \t\r\n\v\fa b");
  EXPECT_EQ(TrimBlanks("\xA0x\xA0"), "\xA0x\xA0");
  EXPECT_EQ(TrimBlanks(" \t "), "");
}

TEST(Text, CaseIsIgnoredForAsciiLettersOnly) {
  EXPECT_TRUE(EqualsIgnoringCase("KolmAD2a", "kOLMad2A"));
  EXPECT_FALSE(EqualsIgnoringCase("ab", "abc"));
  EXPECT_FALSE(EqualsIgnoringCase("[", "{"));  // 0x5B and 0x7B differ by the case bit
  EXPECT_FALSE(EqualsIgnoringCase("\xE9", "\xC9"));
  // The characters @, ` and { lie right beside the letter ranges, so a range test that is off by
  // one would change them.
  EXPECT_EQ(ToUpperCase("2c\xE9z@`{"), "2C\xE9Z@`{");
  EXPECT_TRUE(Contains("USB Pryzm 2", "Pryzm"));
  EXPECT_FALSE(Contains("USB Pryzm 2", "pryzm"));
}

// What each helper answers for a byte: blank, digit, letter, upper, lower.
struct ByteCase {
  char byte;
  bool blank;
  bool digit;
  bool letter;
  char upper;
  char lower;
};

// Holds the ends of the digit range, letters from both cases and the neighbours of the letter
// ranges, where a wrong comparison would show first.
constexpr ByteCase kByteCases[] = {
    {' ', true, false, false, ' ', ' '},     {'\v', true, false, false, '\v', '\v'},
    {'0', false, true, false, '0', '0'},     {'9', false, true, false, '9', '9'},
    {'a', false, false, true, 'A', 'a'},     {'Z', false, false, true, 'Z', 'z'},
    {'@', false, false, false, '@', '@'},    {'[', false, false, false, '[', '['},
    {'`', false, false, false, '`', '`'},    {'{', false, false, false, '{', '{'},
    {'\0', false, false, false, '\0', '\0'},
};

void ExpectByteClasses() {
  for (const ByteCase& c : kByteCases) {
    // The byte is printed as a number, since a blank or a zero byte would be unreadable in the
    // message.
    EXPECT_EQ(IsAsciiBlank(c.byte), c.blank) << int{c.byte};
    EXPECT_EQ(IsAsciiDigit(c.byte), c.digit) << int{c.byte};
    EXPECT_EQ(IsAsciiLetter(c.byte), c.letter) << int{c.byte};
    EXPECT_EQ(ToUpperAscii(c.byte), c.upper) << int{c.byte};
    EXPECT_EQ(ToLowerAscii(c.byte), c.lower) << int{c.byte};
  }
  // No byte above 127 is a blank, a digit or a letter, and none changes case:
  // in a single-byte locale the C library would take 0xA0 as a blank and
  // 0xE9 as a letter with an upper case.
  for (int value = 128; value < 256; ++value) {
    // Where char is signed these values become negative, which a helper that used the byte as a
    // table index would not survive.
    const auto byte = static_cast<char>(value);
    EXPECT_FALSE(IsAsciiBlank(byte) || IsAsciiDigit(byte) || IsAsciiLetter(byte)) << value;
    EXPECT_EQ(ToUpperAscii(byte), byte) << value;
    EXPECT_EQ(ToLowerAscii(byte), byte) << value;
  }
  // The literal is in two pieces because a hex escape takes in every hex digit that follows, and 7
  // is one.
  EXPECT_EQ(LeadingInteger("\xA0"
                           "7"),
            0);
}

TEST(Text, BytesAreClassifiedAsAscii) { ExpectByteClasses(); }

// Sets the first of the given locales that is installed, and the "C" locale
// again when it goes.
class ClientLocale {
 public:
  ClientLocale() {
    // The single-byte locales come first, as bytes above 127 can be letters or blanks there; the
    // UTF-8 ones are a fallback.
    for (const char* name : {"en_US.ISO-8859-1", "de_DE.ISO-8859-1", "fr_FR.ISO-8859-1",
                             "English_United States.1252", ".1252", "C.UTF-8", "C.utf8"}) {
      // A failed setlocale returns null and leaves the locale as it was, so the next name can
      // simply be tried.
      if (std::setlocale(LC_ALL, name) != nullptr) {
        name_ = name;
        return;
      }
    }
  }
  ~ClientLocale() { std::setlocale(LC_ALL, "C"); }
  // A copy would set the "C" locale again when it went, while the first object was still in use.
  ClientLocale(const ClientLocale&) = delete;
  ClientLocale& operator=(const ClientLocale&) = delete;

  const char* name() const { return name_; }

 private:
  // Stays null when none of the names is installed; the test then skips itself.
  const char* name_ = nullptr;
};

TEST(Text, AnswersDoNotChangeWithTheClientsLocale) {
  // The locale belongs to the whole process, so this object must live until the checks are done.
  ClientLocale locale;
  if (locale.name() == nullptr) GTEST_SKIP() << "no locale other than C is installed";
  SCOPED_TRACE(locale.name());
  ExpectByteClasses();
}

}  // namespace
}  // namespace tarvo
