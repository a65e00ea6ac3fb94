#include "bsd/bsd_import.h"

#include <cstring>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bsd/bsd_languages.h"
#include "dates/gregorian.h"
#include "events/entry_fields.h"
#include "text/ascii.h"

namespace orvo {

namespace {

// The least a text part must hold for its line, with the ten characters of
// kind, date, year and marker and its line feed, to be read by orvo.
constexpr std::size_t kMinTextLength = kMinEntryLength - kTextAt - 1;  // 2

// Days before or after Easter that a rule may name: up to a year, which
// calendar(1) shows in the year before or after.
constexpr std::int32_t kMaxFeastOffset = 366;

// Letters of the month names of other languages come as bytes above 0x7F
// (UTF-8 or Latin-1); they belong to the word.
bool IsWordByte(char c) {
  return IsAsciiLetter(c) || static_cast<unsigned char>(c) >= 0x80;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         text.compare(0, prefix.size(), prefix) == 0;
}

// Indexed by nth - 1; "last" is -1.
constexpr const char* kOrdinals[] = {"first", "second", "third", "fourth",
                                     "fifth"};

constexpr const char* kSunAndMoonWords[] = {
    "newmoon",     "fullmoon",    "marequinox",     "sepequinox",
    "junsolstice", "decsolstice", "chinesenewyear",
};

// "mon", "monday", "monsecond", "sundaylast", "lastsat", "nedjeljalast": a
// weekday of English or the file's language and an optional ordinal, in
// English as calendar reads it. False when the word is no such thing.
bool ParseWeekdayWord(std::string_view word, BsdLanguage language,
                      std::int32_t& weekday, std::int32_t& nth) {
  std::int32_t ordinal = 0;
  std::string_view name = word;
  if (StartsWith(name, "last") && name.size() > 4) {
    ordinal = -1;
    name.remove_prefix(4);
  } else {
    for (std::int32_t i = -1; i < 5; ++i) {
      const std::string_view suffix = i < 0 ? "last" : kOrdinals[i];
      if (name.size() > suffix.size() &&
          name.compare(name.size() - suffix.size(), suffix.size(), suffix) ==
              0) {
        ordinal = i < 0 ? -1 : i + 1;
        name.remove_suffix(suffix.size());
        break;
      }
    }
  }
  const std::int32_t day = WeekdayOfWord(name, language);
  if (day < 0) {
    return false;
  }
  weekday = day;
  nth = ordinal;
  return true;
}

enum class TokenType { kWord, kNumber, kOffset, kStar };

struct Token {
  TokenType type;
  std::string text;    // kWord: case-folded
  std::int32_t value;  // kNumber, kOffset
  std::size_t digits;  // kNumber
};

// Splits a date into words, numbers, signed offsets and stars; blanks, '/',
// ',' and '.' only separate. False for any other character.
bool Tokenize(std::string_view date, std::vector<Token>& tokens) {
  std::size_t i = 0;
  while (i < date.size()) {
    const char c = date[i];
    if (IsAsciiBlank(c) || c == '/' || c == ',' || c == '.') {
      ++i;
    } else if (c == '*') {
      tokens.push_back({TokenType::kStar, std::string(), 0, 0});
      ++i;
    } else if (IsWordByte(c)) {
      std::size_t j = i;
      // A word may hold an apostrophe or a hyphen between letters
      // (the Ukrainian Friday, "segunda-feira").
      while (j < date.size() &&
             (IsWordByte(date[j]) ||
              ((date[j] == '\'' || date[j] == '-') && j + 1 < date.size() &&
               IsWordByte(date[j + 1]) && j > i))) {
        ++j;
      }
      tokens.push_back(
          {TokenType::kWord, FoldWord(date.substr(i, j - i)), 0, 0});
      i = j;
    } else if (IsAsciiDigit(c) ||
               ((c == '+' || c == '-') && i + 1 < date.size() &&
                IsAsciiDigit(date[i + 1]))) {
      const bool offset = !IsAsciiDigit(c);
      std::size_t j = offset ? i + 1 : i;
      std::int32_t value = 0;
      const std::size_t first_digit = j;
      while (j < date.size() && IsAsciiDigit(date[j])) {
        if (value < 100000) {
          value = value * 10 + (date[j] - '0');
        }
        ++j;
      }
      if (offset) {
        tokens.push_back(
            {TokenType::kOffset, std::string(), c == '-' ? -value : value, 0});
      } else {
        tokens.push_back(
            {TokenType::kNumber, std::string(), value, j - first_digit});
      }
      i = j;
    } else {
      return false;
    }
  }
  return true;
}

BsdDate Skipped(const char* reason) {
  BsdDate date;
  date.form = BsdDateForm::kSkipped;
  date.reason = reason;
  return date;
}

// A fixed day; month 0 for that day of every month.
BsdDate Fixed(std::int32_t month, std::int32_t day) {
  if (month < 0 || month > 12 || day < 1 ||
      day > (month == 0 ? 31 : LongestMonthLength(month))) {
    return Skipped("invalid date");
  }
  BsdDate date;
  date.form = BsdDateForm::kFixed;
  date.month = month;
  date.day = day;
  return date;
}

// A weekday rule; month 0 for every month. Sunday, a count from the end of
// February and one that reaches past the month's start are rules too, though
// no database line of every year holds them.
BsdDate Rule(std::int32_t month, std::int32_t weekday, std::int32_t nth) {
  if (month < 0 || month > 12) {
    return Skipped("invalid date");
  }
  BsdDate date;
  date.form = BsdDateForm::kWeekdayRule;
  date.month = month;
  date.weekday = weekday;
  // calendar(1) shows a count beyond the fifth on the first such weekday.
  date.nth = nth < -5 || nth > 5 ? 1 : nth;
  return date;
}

// A day of one year alone, 1000..9999 (a year orvo's year folders hold).
BsdDate OneYear(std::int32_t month, std::int32_t day, std::int32_t year) {
  BsdDate date = Fixed(month, day);
  if (date.form != BsdDateForm::kFixed || month == 0) {
    return month == 0 ? Skipped("invalid date") : date;
  }
  if (year < 1000 || year > 9999 || IsValidDate(year, month, day) == 0) {
    return Skipped(year < 1000 || year > 9999 ? "one year only"
                                              : "invalid date");
  }
  date.form = BsdDateForm::kOneYear;
  date.year = year;
  return date;
}

// Easter or Paskha with an optional offset: "Easter", "Easter-2",
// "Ostern+1", "Пасха+49".
BsdDate FromFeast(BsdDateForm form, std::int32_t offset) {
  BsdDate date;
  date.form = form;
  date.offset = offset;
  return date;
}

// A year written out: digits without a leading zero, at most four.
bool ReadYearDigits(std::string_view digits, std::int32_t& value) {
  if (digits.empty() || digits.size() > 4 || digits[0] == '0') {
    return false;
  }
  value = 0;
  for (const char c : digits) {
    if (!IsAsciiDigit(c)) {
      return false;
    }
    value = value * 10 + (c - '0');
  }
  return true;
}

constexpr const char* kEraBefore[] = {"B.C.E.", "B.C.", "BCE", "BC"};
constexpr const char* kEraAfter[] = {"A.D.", "AD", "C.E.", "CE"};

// Words after which a year dates something else in the sentence ("the ship
// that sank in 1912"), not the entry.
constexpr const char* kPrepositions[] = {
    "in",     "since", "from",   "until", "till",  "by", "of",  "to",
    "before", "after", "around", "about", "circa", "c.", "ca.", "year",
};

// A year with its era at the end of text[0, end): "356 BC", "79 AD",
// "AD 79", or, when era_needed is false, four plain digits. Gives the start
// of the expression and the year (negative BC).
bool YearAtEnd(std::string_view text, bool era_needed, std::size_t& start,
               std::int32_t& year) {
  // Digits then an era: "356 BC", "356BC".
  const auto era_suffix = [&](std::int32_t sign,
                              std::span<const char* const> eras) {
    for (const char* era : eras) {
      const std::size_t length = std::strlen(era);
      if (text.size() < length ||
          text.compare(text.size() - length, length, era) != 0) {
        continue;
      }
      std::size_t digits_end = text.size() - length;
      if (digits_end > 0 && text[digits_end - 1] == ' ') {
        --digits_end;
      }
      std::size_t digits_begin = digits_end;
      while (digits_begin > 0 && IsAsciiDigit(text[digits_begin - 1])) {
        --digits_begin;
      }
      std::int32_t value = 0;
      if (!ReadYearDigits(text.substr(digits_begin, digits_end - digits_begin),
                          value)) {
        continue;
      }
      if (sign < 0 && value > 999) {
        return false;  // no room for the minus sign in the year field
      }
      start = digits_begin;
      year = sign * value;
      return true;
    }
    return false;
  };
  if (era_suffix(-1, kEraBefore) || era_suffix(1, kEraAfter)) {
    return true;
  }
  std::size_t digits_begin = text.size();
  while (digits_begin > 0 && IsAsciiDigit(text[digits_begin - 1])) {
    --digits_begin;
  }
  std::int32_t value = 0;
  if (!ReadYearDigits(text.substr(digits_begin), value)) {
    return false;
  }
  // An era in front: "AD 79", "A.D. 79".
  for (const char* era : {"A.D. ", "AD "}) {
    const std::size_t length = std::strlen(era);
    if (digits_begin >= length &&
        text.compare(digits_begin - length, length, era) == 0) {
      start = digits_begin - length;
      year = value;
      return true;
    }
  }
  if (era_needed || value < 1000) {
    return false;
  }
  start = digits_begin;
  year = value;
  return true;
}

// The text without a year cut at cut, and the full stop that stood after
// the year, if any.
std::string WithoutYear(std::string_view text, std::size_t cut,
                        bool full_stop) {
  while (cut > 0 && IsAsciiBlank(text[cut - 1])) {
    --cut;
  }
  std::string out(text.substr(0, cut));
  if (full_stop) {
    out += '.';
  }
  return out;
}

bool EnoughLeft(const std::string& rest) {
  std::size_t letters = 0;
  for (const char c : rest) {
    if (!IsAsciiBlank(c) && c != '.') {
      ++letters;
    }
  }
  return letters >= kMinTextLength;
}

// The tokens of one date, with the questions its forms ask of them.
struct DateTokens {
  std::vector<Token> tokens;
  BsdLanguage language;

  bool IsNumber(std::size_t i) const {
    return i < tokens.size() && tokens[i].type == TokenType::kNumber &&
           tokens[i].digits <= 3;
  }
  bool IsWord(std::size_t i) const {
    return i < tokens.size() && tokens[i].type == TokenType::kWord;
  }
  std::int32_t MonthAt(std::size_t i) const {
    if (i >= tokens.size()) {
      return 0;
    }
    if (tokens[i].type == TokenType::kWord) {
      return MonthOfWord(tokens[i].text, language);
    }
    // A number too large for a month is still one, and no date: "037".
    return IsNumber(i) ? (tokens[i].value > 0 ? tokens[i].value : -1) : 0;
  }
  bool WeekdayAt(std::size_t i, std::int32_t& weekday,
                 std::int32_t& nth) const {
    return IsWord(i) &&
           ParseWeekdayWord(tokens[i].text, language, weekday, nth);
  }
};

// Easter and Paskha with an offset or alone, or skipped in any other
// company; the sun's and the moon's days skipped.
std::optional<BsdDate> FeastDate(const std::vector<Token>& tokens,
                                 const BsdAliases& aliases) {
  for (const Token& token : tokens) {
    if (token.type != TokenType::kWord) {
      continue;
    }
    const bool easter =
        token.text == "easter" || aliases.easter.count(token.text) != 0;
    const bool paskha =
        token.text == "paskha" || aliases.paskha.count(token.text) != 0;
    if (easter || paskha) {
      const BsdDateForm form =
          easter ? BsdDateForm::kEaster : BsdDateForm::kPaskha;
      if (tokens.size() == 1 && &token == &tokens[0]) {
        return FromFeast(form, 0);
      }
      if (tokens.size() == 2 && &token == &tokens[0] &&
          tokens[1].type == TokenType::kOffset &&
          tokens[1].value >= -kMaxFeastOffset &&
          tokens[1].value <= kMaxFeastOffset) {
        return FromFeast(form, tokens[1].value);
      }
      return Skipped(easter ? "easter-relative" : "paskha-relative");
    }
    for (const char* word : kSunAndMoonWords) {
      if (token.text == word) {
        return Skipped("sun or moon rule");
      }
    }
  }
  return std::nullopt;
}

// A star in place of the month stands for every month ("15 *"); "07/*"
// would be every day of July, which orvo cannot say in a line.
std::optional<BsdDate> StarDate(const std::vector<Token>& tokens,
                                std::string_view date) {
  std::size_t stars = 0;
  for (const Token& token : tokens) {
    stars += token.type == TokenType::kStar ? 1 : 0;
  }
  if (stars == 0) {
    return std::nullopt;
  }
  if (tokens.size() == 2 && stars == 1 &&
      date.find('/') == std::string_view::npos) {
    const Token& day =
        tokens[0].type == TokenType::kStar ? tokens[1] : tokens[0];
    if (day.type == TokenType::kNumber && day.digits <= 2) {
      return Fixed(0, day.value);
    }
  }
  return Skipped("wildcard");
}

// Fixed days: 07/20, Jul 20, July 20, 20 Jul, 20. Juli, mei/05; a month
// alone is its first day; with a third number a year, which makes the day
// one of that year only; and 1969/07/20.
std::optional<BsdDate> FixedDate(const DateTokens& date) {
  const std::vector<Token>& tokens = date.tokens;
  const std::size_t n = tokens.size();
  std::int32_t month = 0;
  std::int32_t day = 0;
  const bool word0 = date.IsWord(0);
  const bool word1 = date.IsWord(1);
  if (n >= 2 && date.IsNumber(0) && date.IsNumber(1)) {
    month = tokens[0].value > 0 ? tokens[0].value : -1;
    day = tokens[1].value;
  } else if (n >= 2 && word0 && date.IsNumber(1)) {
    month = MonthOfWord(tokens[0].text, date.language);
    day = tokens[1].value;
  } else if (n >= 2 && date.IsNumber(0) && word1) {
    month = MonthOfWord(tokens[1].text, date.language);
    day = tokens[0].value;
  } else if (n == 1 && (date.IsNumber(0) || word0)) {
    month =
        word0 ? MonthOfWord(tokens[0].text, date.language) : tokens[0].value;
    day = 1;
    if (month == 0 && date.IsNumber(0)) {
      month = -1;
    }
  }
  if (month != 0 && n <= 3) {
    if (n == 3) {
      if (tokens[2].type != TokenType::kNumber) {
        return Skipped("unrecognised date");
      }
      return tokens[2].digits == 4
                 ? OneYear(month, day, tokens[2].value)
                 : Skipped("one year only");  // which century is not said
    }
    return month < 0 ? Skipped("invalid date") : Fixed(month, day);
  }
  if (n == 3 && tokens[0].type == TokenType::kNumber && tokens[0].digits == 4) {
    return date.IsNumber(1) && date.IsNumber(2)
               ? OneYear(tokens[1].value, tokens[2].value, tokens[0].value)
               : Skipped("one year only");
  }
  return std::nullopt;
}

// Weekday rules: the month first or last, the weekday with an ordinal
// (MonSecond, SatLast, LastSat) or an offset (Mon+2, Sat-1), or neither
// for every such weekday of the month; no month for every month.
BsdDate WeekdayRuleDate(const DateTokens& date) {
  const std::vector<Token>& tokens = date.tokens;
  const std::size_t n = tokens.size();
  std::int32_t weekday = 0;
  std::int32_t nth = 0;
  std::size_t at = n;
  std::int32_t month = 0;
  if (n >= 2 && date.MonthAt(0) != 0 && date.WeekdayAt(1, weekday, nth)) {
    at = 1;
    month = date.MonthAt(0);
  } else if (date.WeekdayAt(0, weekday, nth)) {
    at = 0;
    const std::size_t after =
        n >= 2 && tokens[1].type == TokenType::kOffset ? 2 : 1;
    if (after < n) {
      if (after + 1 != n || date.MonthAt(after) == 0) {
        return Skipped("unrecognised date");
      }
      month = date.MonthAt(after);
    }
  }
  if (at == n) {
    return Skipped("unrecognised date");
  }
  const std::size_t rule_end = month != 0 && at == 0 ? n - 1 : n;
  if (at + 2 == rule_end) {
    if (tokens[at + 1].type != TokenType::kOffset) {
      return Skipped("unrecognised date");
    }
    if (tokens[at + 1].value == 0) {
      return Skipped("unrecognised date");
    }
    // "SatSecond-2": calendar(1) takes the count after the sign and drops
    // the ordinal, the second Saturday from the end.
    nth = tokens[at + 1].value;
  } else if (at + 1 != rule_end) {
    return Skipped("unrecognised date");
  }
  return Rule(month < 0 ? 13 : month, weekday, nth);
}

}  // namespace

BsdDate ParseBsdDate(std::string_view date, BsdLanguage language,
                     const BsdAliases& aliases) {
  DateTokens tokens{{}, language};
  if (!Tokenize(date, tokens.tokens) || tokens.tokens.empty()) {
    return Skipped("unrecognised date");
  }
  // A star after a whole date ("05/25*", "Easter-2*") says that it moves
  // from year to year; calendar(1) shows the date as it stands.
  std::vector<Token>& list = tokens.tokens;
  if (list.size() >= 3 && list.back().type == TokenType::kStar &&
      list[list.size() - 2].type != TokenType::kStar) {
    list.pop_back();
  }
  if (std::optional<BsdDate> feast = FeastDate(list, aliases)) {
    return *std::move(feast);
  }
  if (std::optional<BsdDate> star = StarDate(list, date)) {
    return *std::move(star);
  }
  if (std::optional<BsdDate> fixed = FixedDate(tokens)) {
    return *std::move(fixed);
  }
  return WeekdayRuleDate(tokens);
}

std::int32_t TakeTrailingYear(std::string& text) {
  std::size_t end = text.size();
  while (end > 0 && IsAsciiBlank(text[end - 1])) {
    --end;
  }
  const std::string_view all(text.data(), end);
  // "(1969)", "(356 BC)", before an optional full stop.
  {
    std::size_t close = end;
    const bool full_stop = close > 0 && all[close - 1] == '.';
    if (full_stop) {
      --close;
    }
    if (close > 0 && all[close - 1] == ')') {
      const std::size_t open = all.rfind('(', close - 1);
      if (open != std::string_view::npos && open > 0 &&
          IsAsciiBlank(all[open - 1])) {
        const std::string_view inner = all.substr(open + 1, close - 2 - open);
        std::size_t start = 0;
        std::int32_t year = 0;
        if (YearAtEnd(inner, false, start, year) && start == 0) {
          std::string rest = WithoutYear(all, open, full_stop);
          if (EnoughLeft(rest)) {
            text = rest;
            return year;
          }
        }
      }
      return 0;
    }
  }
  // ", 1969", ", 356 BC", "753 BC": the year as it stands, or before a full
  // stop of the sentence.
  for (const bool full_stop : {false, true}) {
    if (full_stop && (end == 0 || all[end - 1] != '.')) {
      continue;
    }
    const std::string_view body = all.substr(0, full_stop ? end - 1 : end);
    std::size_t start = 0;
    std::int32_t year = 0;
    if (!YearAtEnd(body, false, start, year)) {
      continue;
    }
    std::size_t before = start;
    while (before > 0 && body[before - 1] == ' ') {
      --before;
    }
    if (before == start || before == 0) {
      continue;  // glued to the word before it, or nothing before it
    }
    bool moved = false;
    if (body[before - 1] == ',') {
      moved = true;
      before -= 1;
    } else {
      // Without a comma only a year with its era is plainly a year, and
      // only when no preposition ties it to a part of the sentence.
      std::size_t era_start = 0;
      std::int32_t era_year = 0;
      if (YearAtEnd(body, true, era_start, era_year)) {
        std::size_t word_start = before;
        while (word_start > 0 && !IsAsciiBlank(body[word_start - 1])) {
          --word_start;
        }
        const std::string word =
            AsciiStrToLower(body.substr(word_start, before - word_start));
        moved = true;
        for (const char* preposition : kPrepositions) {
          if (word == preposition) {
            moved = false;
          }
        }
      }
    }
    if (!moved) {
      return 0;
    }
    std::string rest = WithoutYear(body, before, full_stop);
    if (!EnoughLeft(rest)) {
      return 0;
    }
    text = rest;
    return year;
  }
  return 0;
}

bool IsBirth(std::string_view text) {
  const auto is_word_char = [](char c) {
    return IsWordByte(c) || IsAsciiDigit(c) || c == '-' || c == '\'';
  };
  std::size_t i = 0;
  while (i < text.size()) {
    if (!is_word_char(text[i])) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < text.size() && is_word_char(text[j])) {
      ++j;
    }
    const std::string word = AsciiStrToLower(text.substr(i, j - i));
    if (word == "born" || word == "geboren" || word == "naissance") {
      return true;
    }
    i = j;
  }
  return false;
}

}  // namespace orvo
