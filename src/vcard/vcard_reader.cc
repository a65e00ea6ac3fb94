#include "vcard/vcard_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dates/gregorian.h"
#include "text/ascii.h"
#include "text/utf8.h"

namespace orvo {

namespace {

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), IsAsciiDigit);
}

std::int32_t Number(std::string_view digits) {
  std::int32_t value = 0;
  for (char c : digits) {
    value = value * 10 + (c - '0');
  }
  return value;
}

// A physical line of the file: its bytes without the line end, and its
// number from 1.
struct PhysicalLine {
  std::string_view text;
  std::int32_t number;
};

// Lines end at LF, CR LF or a lone CR (old Mac exports).
std::vector<PhysicalLine> SplitLines(std::string_view data) {
  std::vector<PhysicalLine> lines;
  std::int32_t number = 1;
  std::size_t start = 0;
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (data[i] != '\n' && data[i] != '\r') {
      continue;
    }
    lines.push_back({data.substr(start, i - start), number++});
    if (data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n') {
      ++i;
    }
    start = i + 1;
  }
  if (start < data.size()) {
    lines.push_back({data.substr(start), number});
  }
  return lines;
}

struct Parameter {
  std::string name;  // upper case; empty for a 2.1 bare value
  std::string value;
};

// A content line after unfolding: group.NAME;params:value.
struct Property {
  std::string group;  // lower case
  std::string name;   // upper case
  std::vector<Parameter> parameters;
  std::string value;  // raw: not yet decoded or unescaped
  std::int32_t line = 0;
};

// Splits a logical line at its first colon outside a quoted parameter
// value. False for a line without one.
bool ParseProperty(std::string_view line, std::int32_t number,
                   Property& property) {
  bool quoted = false;
  std::size_t colon = std::string_view::npos;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') {
      quoted = !quoted;
    } else if (line[i] == ':' && !quoted) {
      colon = i;
      break;
    }
  }
  if (colon == std::string_view::npos) {
    return false;
  }
  std::string_view head = line.substr(0, colon);
  property = Property{};
  property.value = std::string(line.substr(colon + 1));
  property.line = number;
  // Parameters are separated by semicolons outside quotes.
  std::vector<std::string_view> pieces;
  quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= head.size(); ++i) {
    if (i < head.size() && head[i] == '"') {
      quoted = !quoted;
    }
    if (i == head.size() || (head[i] == ';' && !quoted)) {
      pieces.push_back(head.substr(start, i - start));
      start = i + 1;
    }
  }
  std::string_view name = StripAsciiBlanks(pieces.front());
  std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) {
    property.group = AsciiStrToLower(name.substr(0, dot));
    name.remove_prefix(dot + 1);
  }
  property.name = AsciiStrToUpper(name);
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    std::string_view piece = StripAsciiBlanks(pieces[i]);
    if (piece.empty()) {
      continue;
    }
    Parameter parameter;
    std::size_t equals = piece.find('=');
    if (equals == std::string_view::npos) {
      parameter.value = std::string(piece);
    } else {
      parameter.name =
          AsciiStrToUpper(StripAsciiBlanks(piece.substr(0, equals)));
      std::string_view value = StripAsciiBlanks(piece.substr(equals + 1));
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
      }
      parameter.value = std::string(value);
    }
    property.parameters.push_back(std::move(parameter));
  }
  return true;
}

// The value of the named parameter, or nullptr.
const std::string* FindParameter(const Property& property,
                                 std::string_view name) {
  for (const Parameter& parameter : property.parameters) {
    if (parameter.name == name) {
      return &parameter.value;
    }
  }
  return nullptr;
}

// ENCODING=QUOTED-PRINTABLE, or 2.1's bare QUOTED-PRINTABLE.
bool IsQuotedPrintable(const Property& property) {
  for (const Parameter& parameter : property.parameters) {
    if ((parameter.name.empty() || parameter.name == "ENCODING") &&
        EqualsIgnoringCase(parameter.value, "QUOTED-PRINTABLE")) {
      return true;
    }
  }
  return false;
}

// Whether the head of a logical line (before its colon) declares
// quoted-printable; needed before the line is whole, for soft breaks.
bool HeadIsQuotedPrintable(std::string_view line) {
  Property property;
  return ParseProperty(line, 0, property) && IsQuotedPrintable(property);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  c = AsciiToLower(c);
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  return -1;
}

// Windows-1252's characters at 0x80..0x9F; 0 where it has none (those bytes
// are taken as the C1 controls, as ISO-8859-1 has them).
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
static_assert(std::size(kWindows1252High) == 32);

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string NormalCharset(std::string_view charset) {
  std::string out;
  for (char c : StripAsciiBlanks(charset)) {
    if (c != '-' && c != '_' && c != ' ') {
      out.push_back(AsciiToLower(c));
    }
  }
  return out;
}

bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    Utf8Char c = DecodeUtf8(text.data() + i, text.size() - i);
    if (c.fault != Utf8Fault::kNone) {
      return false;
    }
    i += c.length;
  }
  return true;
}

// Undoes the escapes of a text value: \\ \, \; and \n (a line break, which
// a name shows as a blank). A backslash before anything else stays.
std::string Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      char next = text[i + 1];
      if (next == '\\' || next == ',' || next == ';') {
        out.push_back(next);
        ++i;
        continue;
      }
      if (next == 'n' || next == 'N') {
        out.push_back(' ');
        ++i;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

// Splits at each separator that no backslash escapes.
std::vector<std::string_view> SplitUnescaped(std::string_view text,
                                             char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == separator) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  parts.push_back(text.substr(std::min(start, text.size())));
  return parts;
}

// A date property waiting for the card's name.
struct PendingDate {
  enum class Which { kBirthday, kAnniversary, kLabelled } which;
  Property property;
  // Android's X-ANDROID-CUSTOM events carry the date and the label inside
  // the value: those, where it is one.
  bool android = false;
  std::string date;
  std::string label;
};

// Android's event row: vnd.android.cursor.item/contact_event, then the
// date, the type (1 anniversary, 2 other, 3 birthday, 0 the label's own)
// and the label, separated by semicolons.
constexpr std::string_view kAndroidEvent =
    "vnd.android.cursor.item/contact_event";

class CardReader {
 public:
  CardReader(VcardResult& result, const std::string& file)
      : result_(result), file_(file) {}

  void Begin(std::int32_t line) {
    open_ = true;
    begin_line_ = line;
    version_.clear();
    formatted_name_.clear();
    structured_name_.clear();
    have_formatted_name_ = false;
    dates_.clear();
    labels_.clear();
    ++result_.cards;
  }

  bool open() const { return open_; }
  const std::string& version() const { return version_; }

  void Add(const Property& property) {
    const std::string& name = property.name;
    if (name == "VERSION") {
      version_ = std::string(StripAsciiBlanks(property.value));
      if (version_ != "2.1" && version_ != "3.0" && version_ != "4.0") {
        pending_notes_.push_back({"unknown vCard version \"" + version_ +
                                      "\"; read as the versions it knows",
                                  property.line});
      }
    } else if (name == "FN") {
      if (!have_formatted_name_) {
        std::string text = Text(property);
        if (!text.empty()) {
          formatted_name_ = text;
          have_formatted_name_ = true;
        }
      }
    } else if (name == "N") {
      if (structured_name_.empty()) {
        structured_name_ = StructuredName(property);
      }
    } else if (name == "BDAY") {
      dates_.push_back(
          {PendingDate::Which::kBirthday, property, false, {}, {}});
    } else if (name == "ANNIVERSARY" || name == "X-ANNIVERSARY" ||
               name == "X-EVOLUTION-ANNIVERSARY" ||
               name == "X-MS-ANNIVERSARY") {
      dates_.push_back(
          {PendingDate::Which::kAnniversary, property, false, {}, {}});
    } else if (name == "X-ABDATE") {
      dates_.push_back(
          {PendingDate::Which::kLabelled, property, false, {}, {}});
    } else if (name == "X-ANDROID-CUSTOM") {
      AddAndroidEvent(property);
    } else if (name == "X-ABLABEL" && !property.group.empty()) {
      labels_.emplace_back(property.group, Text(property));
    }
  }

  // The card ends: with END:VCARD (closed) or with the file or a new card.
  void End(bool closed) {
    open_ = false;
    std::string card =
        have_formatted_name_ ? formatted_name_ : structured_name_;
    for (auto& [message, line] : pending_notes_) {
      result_.notes.push_back({{file_, line}, std::move(message), card});
    }
    pending_notes_.clear();
    if (!closed) {
      if (dates_.empty()) {
        result_.notes.push_back({{file_, begin_line_},
                                 "card not ended (the file may be cut short)",
                                 card});
      }
      for (const PendingDate& date : dates_) {
        Skip("card not ended", card, date.property);
      }
      return;
    }
    std::vector<ImportEntry> entries;
    for (const PendingDate& date : dates_) {
      ImportEntry entry;
      if (!ReadDate(date, card, entry)) {
        continue;
      }
      bool seen = std::any_of(
          entries.begin(), entries.end(), [&](const ImportEntry& other) {
            return other.kind == entry.kind && other.month == entry.month &&
                   other.day == entry.day && other.year == entry.year &&
                   other.text == entry.text;
          });
      if (!seen) {
        entries.push_back(std::move(entry));
      }
    }
    for (ImportEntry& entry : entries) {
      result_.entries.push_back(std::move(entry));
    }
  }

 private:
  void Skip(std::string reason, const std::string& card,
            const Property& property) {
    result_.skips.push_back(
        {{file_, property.line}, std::move(reason), card, property.value});
  }

  // The value as UTF-8 text: quoted-printable decoded, the charset
  // converted, escapes undone, on one line.
  std::string Text(const Property& property) {
    return TextLine(Unescape(Decoded(property)));
  }

  // The value's bytes as UTF-8, escapes not yet undone.
  std::string Decoded(const Property& property) {
    std::string text = IsQuotedPrintable(property)
                           ? vcard::DecodeQuotedPrintable(property.value)
                           : property.value;
    const std::string* charset = FindParameter(property, "CHARSET");
    if (charset != nullptr) {
      if (!vcard::ToUtf8(*charset, text)) {
        pending_notes_.push_back({"charset \"" + *charset +
                                      "\" not converted; the text is kept "
                                      "as it is",
                                  property.line});
      }
    } else if (!IsUtf8(text)) {
      pending_notes_.push_back(
          {"text is not UTF-8 and names no charset; kept as it is",
           property.line});
    }
    return text;
  }

  // N: Family;Given;Additional;Prefix;Suffix, shown "Given Family".
  std::string StructuredName(const Property& property) {
    std::string decoded = Decoded(property);
    std::vector<std::string_view> parts = SplitUnescaped(decoded, ';');
    std::string name;
    for (std::size_t index : {std::size_t{1}, std::size_t{0}}) {
      if (index >= parts.size()) {
        continue;
      }
      for (std::string_view piece : SplitUnescaped(parts[index], ',')) {
        std::string text = TextLine(Unescape(piece));
        if (!text.empty()) {
          if (!name.empty()) {
            name.push_back(' ');
          }
          name += text;
        }
      }
    }
    return name;
  }

  void AddAndroidEvent(const Property& property) {
    std::string decoded = Decoded(property);
    std::vector<std::string_view> parts = SplitUnescaped(decoded, ';');
    if (parts.size() < 2 ||
        !EqualsIgnoringCase(StripAsciiBlanks(parts[0]), kAndroidEvent)) {
      return;
    }
    std::string_view type = parts.size() > 2 ? StripAsciiBlanks(parts[2]) : "";
    PendingDate date{PendingDate::Which::kLabelled,
                     property,
                     true,
                     std::string(StripAsciiBlanks(parts[1])),
                     {}};
    if (type == "3") {
      date.which = PendingDate::Which::kBirthday;
    } else if (type == "1") {
      date.which = PendingDate::Which::kAnniversary;
    } else if (type == "0" && parts.size() > 3) {
      date.label = TextLine(Unescape(parts[3]));
    }
    dates_.push_back(std::move(date));
  }

  std::string LabelOf(const std::string& group) const {
    for (const auto& [label_group, label] : labels_) {
      if (label_group == group) {
        return label;
      }
    }
    return {};
  }

  bool ReadDate(const PendingDate& date, const std::string& card,
                ImportEntry& entry) {
    const Property& property = date.property;
    if (card.empty()) {
      Skip("card without a name", card, property);
      return false;
    }
    const std::string* type = FindParameter(property, "VALUE");
    if (type != nullptr && EqualsIgnoringCase(*type, "text")) {
      Skip("date given as text", card, property);
      return false;
    }
    const std::string* scale = FindParameter(property, "CALSCALE");
    if (scale != nullptr && !EqualsIgnoringCase(*scale, "gregorian")) {
      Skip("calendar other than the Gregorian", card, property);
      return false;
    }
    vcard::CardDate parsed;
    std::string reason;
    const std::string value = date.android ? date.date : Decoded(property);
    if (!vcard::ParseCardDate(StripAsciiBlanks(value), parsed, reason)) {
      Skip(reason, card, property);
      return false;
    }
    const std::string* omit = FindParameter(property, "X-APPLE-OMIT-YEAR");
    if (omit != nullptr && AllDigits(*omit) && omit->size() <= 4 &&
        Number(*omit) == parsed.year) {
      parsed.year = 0;
    }
    entry.rule = DateRule::kFixedDay;
    entry.month = parsed.month;
    entry.day = parsed.day;
    entry.year = parsed.year;
    entry.source = {file_, property.line};
    switch (date.which) {
      case PendingDate::Which::kBirthday:
        entry.kind = 'B';
        entry.text = card;
        break;
      case PendingDate::Which::kAnniversary:
        entry.kind = 'S';
        entry.text = "Anniversary of " + card;
        break;
      case PendingDate::Which::kLabelled: {
        entry.kind = 'S';
        std::string label =
            date.android ? date.label
                         : TextLine(vcard::ShownLabel(LabelOf(property.group)));
        if (label.empty() || EqualsIgnoringCase(label, "Other")) {
          label = "Other date";
        }
        entry.text = label + " of " + card;
        break;
      }
    }
    return true;
  }

  VcardResult& result_;
  const std::string& file_;
  bool open_ = false;
  std::int32_t begin_line_ = 0;
  std::string version_;
  std::string formatted_name_;
  bool have_formatted_name_ = false;
  std::string structured_name_;
  std::vector<PendingDate> dates_;
  std::vector<std::pair<std::string, std::string>> labels_;
  std::vector<std::pair<std::string, std::int32_t>> pending_notes_;
};

bool IsBeginCard(const Property& property) {
  return property.name == "BEGIN" && property.group.empty() &&
         EqualsIgnoringCase(StripAsciiBlanks(property.value), "VCARD");
}

bool IsEndCard(const Property& property) {
  return property.name == "END" && property.group.empty() &&
         EqualsIgnoringCase(StripAsciiBlanks(property.value), "VCARD");
}

// A line that closes or opens a card is never the rest of a value, even
// after a quoted-printable line that ends in a stray "=".
bool EndsOrBeginsCard(const PhysicalLine& line) {
  Property property;
  return ParseProperty(StripAsciiBlanks(line.text), line.number, property) &&
         (IsBeginCard(property) || IsEndCard(property));
}

}  // namespace

namespace vcard {

bool ParseCardDate(std::string_view value, CardDate& date,
                   std::string& reason) {
  date = CardDate{};
  std::size_t time = value.find_first_of("Tt");
  if (time != std::string_view::npos) {
    value = value.substr(0, time);
  }
  std::string_view year;
  std::string_view month;
  std::string_view day;
  if (value.size() == 10 && value[4] == '-' && value[7] == '-') {
    year = value.substr(0, 4);  // YYYY-MM-DD
    month = value.substr(5, 2);
    day = value.substr(8, 2);
  } else if (value.size() == 8 && AllDigits(value)) {
    year = value.substr(0, 4);  // YYYYMMDD
    month = value.substr(4, 2);
    day = value.substr(6, 2);
  } else if (value.size() == 7 && value.substr(0, 2) == "--" &&
             value[4] == '-') {
    month = value.substr(2, 2);  // --MM-DD
    day = value.substr(5, 2);
  } else if (value.size() == 6 && value.substr(0, 2) == "--" &&
             AllDigits(value.substr(2))) {
    month = value.substr(2, 2);  // --MMDD
    day = value.substr(4, 2);
  } else if ((value.size() == 7 && value[4] == '-' &&
              AllDigits(value.substr(0, 4)) && AllDigits(value.substr(5))) ||
             (value.size() == 4 && AllDigits(value)) ||
             (value.size() == 4 && value.substr(0, 2) == "--" &&
              AllDigits(value.substr(2)))) {
    reason = "date without a day";  // YYYY-MM, YYYY, --MM
    return false;
  } else if (value.size() == 5 && value.substr(0, 3) == "---" &&
             AllDigits(value.substr(3))) {
    reason = "date without a month";  // ---DD
    return false;
  } else {
    reason = "unreadable date";
    return false;
  }
  if ((!year.empty() && !AllDigits(year)) || !AllDigits(month) ||
      !AllDigits(day)) {
    reason = "unreadable date";
    return false;
  }
  date.year = year.empty() ? 0 : Number(year);
  date.month = Number(month);
  date.day = Number(day);
  // Without a year, 29 February is a day the month has.
  bool valid = date.year == 0
                   ? date.month >= 1 && date.month <= 12 && date.day >= 1 &&
                         date.day <= LongestMonthLength(date.month)
                   : IsValidDate(date.year, date.month, date.day) != 0;
  if (!valid) {
    reason = "invalid date";
    return false;
  }
  return true;
}

std::string DecodeQuotedPrintable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '=') {
      out.push_back(text[i]);
      continue;
    }
    if (i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
        HexDigit(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexDigit(text[i + 1]) * 16 +
                                      HexDigit(text[i + 2])));
      i += 2;
      continue;
    }
    if (i + 1 == text.size()) {
      break;  // a soft break at the very end
    }
    if (text[i + 1] == '\n' || text[i + 1] == '\r') {
      ++i;
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
        ++i;
      }
      continue;
    }
    out.push_back('=');
  }
  return out;
}

bool ToUtf8(std::string_view charset, std::string& text) {
  std::string name = NormalCharset(charset);
  if (name == "utf8" || name == "usascii" || name == "ascii") {
    return true;
  }
  bool latin1 = name == "iso88591" || name == "latin1" || name == "l1" ||
                name == "iso885915" || name == "latin9";
  bool windows = name == "windows1252" || name == "cp1252";
  if (!latin1 && !windows) {
    return false;
  }
  bool euro = name == "iso885915" || name == "latin9";
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    char32_t code = byte;
    if (windows && byte >= 0x80 && byte < 0xA0 &&
        kWindows1252High[byte - 0x80] != 0) {
      code = kWindows1252High[byte - 0x80];
    }
    if (euro) {
      // ISO-8859-15 differs from Latin-1 in eight places.
      switch (byte) {
        case 0xA4:
          code = 0x20AC;
          break;
        case 0xA6:
          code = 0x0160;
          break;
        case 0xA8:
          code = 0x0161;
          break;
        case 0xB4:
          code = 0x017D;
          break;
        case 0xB8:
          code = 0x017E;
          break;
        case 0xBC:
          code = 0x0152;
          break;
        case 0xBD:
          code = 0x0153;
          break;
        case 0xBE:
          code = 0x0178;
          break;
        default:
          break;
      }
    }
    AppendUtf8(out, code);
  }
  text = std::move(out);
  return true;
}

std::string ShownLabel(std::string_view label) {
  label = StripAsciiBlanks(label);
  if (label.size() > 8 && label.substr(0, 4) == "_$!<" &&
      label.substr(label.size() - 4) == ">!$_") {
    return std::string(label.substr(4, label.size() - 8));
  }
  return std::string(label);
}

}  // namespace vcard

bool LooksLikeVcard(std::string_view data) {
  data = SkipByteOrderMark(data);
  // Only up to the first line that is not blank: a calendar file of any
  // size is not split into lines to be told from a card.
  while (!data.empty()) {
    std::size_t end = data.find_first_of("\r\n");
    std::string_view text = StripAsciiBlanks(data.substr(0, end));
    if (!text.empty()) {
      Property property;
      return ParseProperty(text, 1, property) && IsBeginCard(property);
    }
    if (end == std::string_view::npos) {
      break;
    }
    data.remove_prefix(end + 1);
  }
  return false;
}

VcardResult ReadVcards(std::string_view data, const std::string& file) {
  VcardResult result;
  data = SkipByteOrderMark(data);
  std::vector<PhysicalLine> lines = SplitLines(data);
  CardReader card(result, file);
  int nested = 0;            // depth of vCards inside AGENT properties
  bool after_agent = false;  // the last property was an empty AGENT
  for (std::size_t i = 0; i < lines.size();) {
    std::int32_t number = lines[i].number;
    std::string logical(lines[i].text);
    ++i;
    // vCard 2.1 folds only before blanks and keeps them; 3.0 and 4.0 drop
    // the one blank that starts the folded part.
    bool keep_blank = card.version() == "2.1";
    // Asked once a line: the head before the colon stays as it is while
    // the value grows, and parsing the whole line again at each soft break
    // would cost the square of its length.
    int quoted_printable = -1;  // not yet known
    const auto head_is_quoted_printable = [&] {
      if (quoted_printable < 0) {
        quoted_printable = HeadIsQuotedPrintable(logical) ? 1 : 0;
      }
      return quoted_printable == 1;
    };
    for (;;) {
      if (i < lines.size() && !lines[i].text.empty() &&
          IsAsciiBlank(lines[i].text.front())) {
        logical.append(lines[i].text.substr(keep_blank ? 0 : 1));
        ++i;
      } else if (i < lines.size() && !logical.empty() &&
                 logical.back() == '=' && head_is_quoted_printable() &&
                 !EndsOrBeginsCard(lines[i])) {
        logical.pop_back();  // a quoted-printable soft break
        logical.append(lines[i].text);
        ++i;
      } else {
        break;
      }
    }
    // Two exports joined (cat a.vcf b.vcf) keep the second one's byte
    // order mark before its BEGIN line.
    if (logical.compare(0, 3, "\xEF\xBB\xBF") == 0 &&
        StartsWithIgnoringCase(StripAsciiBlanks(logical.substr(3)), "BEGIN")) {
      logical.erase(0, 3);
    }
    if (StripAsciiBlanks(logical).empty()) {
      continue;
    }
    Property property;
    if (!ParseProperty(logical, number, property)) {
      if (!card.open() && nested == 0) {
        result.skips.push_back({{file, number}, kOutsideCard, {}, logical});
      }
      continue;
    }
    if (nested > 0) {
      if (IsBeginCard(property)) {
        ++nested;
      } else if (IsEndCard(property)) {
        --nested;
      }
      continue;
    }
    if (IsBeginCard(property)) {
      if (card.open() && after_agent) {
        nested = 1;
        after_agent = false;
        continue;
      }
      if (card.open()) {
        card.End(false);
      }
      card.Begin(number);
      after_agent = false;
      continue;
    }
    if (!card.open()) {
      result.skips.push_back({{file, number}, kOutsideCard, {}, logical});
      continue;
    }
    if (IsEndCard(property)) {
      card.End(true);
      continue;
    }
    if (property.name == "AGENT") {
      std::string_view value = StripAsciiBlanks(property.value);
      // 2.1 begins the agent's card on the AGENT line and goes on in lines
      // of its own; 3.0 writes it whole in the value, line ends escaped.
      if (StartsWithIgnoringCase(value, "BEGIN:VCARD") &&
          AsciiStrToUpper(value).find("END:VCARD") == std::string::npos) {
        nested = 1;
      }
      after_agent = value.empty();
      continue;
    }
    after_agent = false;
    card.Add(property);
  }
  if (card.open()) {
    card.End(false);
  }
  return result;
}

}  // namespace orvo
