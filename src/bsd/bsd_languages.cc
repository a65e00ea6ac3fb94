#include "bsd/bsd_languages.h"

#include <iterator>

#include "text/utf8.h"

namespace orvo {

namespace {

// Written out rather than taken from the system's locale data: a machine
// needs no generated locale to import a file, and the spellings calendar
// files use (the Russian "февр." and "сент.", ASCII forms such as "maerz")
// are not all in that data anyway.
constexpr BsdLanguageNames kLanguages[] = {
    {"en",
     "english",
     {"january|jan", "february|feb", "march|mar", "april|apr", "may",
      "june|jun", "july|jul", "august|aug", "september|sept|sep", "october|oct",
      "november|nov", "december|dec"},
     {"sunday|sun", "monday|mon", "tuesday|tues|tue", "wednesday|wed",
      "thursday|thurs|thur|thu", "friday|fri", "saturday|sat"}},
    {"de",
     "german",
     {"januar|j\xc3\xa4nner|jan|j\xc3\xa4n", "februar|feber|feb",
      "m\xc3\xa4rz|maerz|m\xc3\xa4r|mrz", "april|apr", "mai", "juni|jun",
      "juli|jul", "august|aug", "september|sept|sep", "oktober|okt",
      "november|nov", "dezember|dez"},
     {"sonntag|son", "montag|mon", "dienstag|die", "mittwoch|mit",
      "donnerstag|don", "freitag|fre", "samstag|sonnabend|sam"}},
    {"fr",
     "french",
     {"janvier|janv", "f\xc3\xa9vrier|fevrier|f\xc3\xa9vr|fevr", "mars",
      "avril|avr", "mai", "juin", "juillet|juil", "ao\xc3\xbbt|aout",
      "septembre|sept", "octobre|oct", "novembre|nov",
      "d\xc3\xa9"
      "cembre|decembre|d\xc3\xa9"
      "c|dec"},
     {"dimanche|dim", "lundi|lun", "mardi|mar", "mercredi|mer", "jeudi|jeu",
      "vendredi|ven", "samedi|sam"}},
    {"nl",
     "dutch",
     {"januari|jan", "februari|feb", "maart|mrt", "april|apr", "mei",
      "juni|jun", "juli|jul", "augustus|aug", "september|sept|sep",
      "oktober|okt", "november|nov", "december|dec"},
     {"zondag|zon", "maandag|maa", "dinsdag|din", "woensdag|woe",
      "donderdag|don", "vrijdag|vri", "zaterdag|zat"}},
    {"ru",
     "russian",
     {"\xd1\x8f\xd0\xbd\xd0\xb2\xd0\xb0\xd1\x80\xd1\x8c|"
      "\xd1\x8f\xd0\xbd\xd0\xb2\xd0\xb0\xd1\x80\xd1\x8f",
      "\xd1\x84\xd0\xb5\xd0\xb2\xd1\x80\xd0\xb0\xd0\xbb\xd1\x8c|"
      "\xd1\x84\xd0\xb5\xd0\xb2\xd1\x80\xd0\xb0\xd0\xbb\xd1\x8f",
      "\xd0\xbc\xd0\xb0\xd1\x80\xd1\x82|"
      "\xd0\xbc\xd0\xb0\xd1\x80\xd1\x82\xd0\xb0",
      "\xd0\xb0\xd0\xbf\xd1\x80\xd0\xb5\xd0\xbb\xd1\x8c|"
      "\xd0\xb0\xd0\xbf\xd1\x80\xd0\xb5\xd0\xbb\xd1\x8f",
      "\xd0\xbc\xd0\xb0\xd0\xb9|\xd0\xbc\xd0\xb0\xd1\x8f",
      "\xd0\xb8\xd1\x8e\xd0\xbd\xd1\x8c|\xd0\xb8\xd1\x8e\xd0\xbd\xd1\x8f",
      "\xd0\xb8\xd1\x8e\xd0\xbb\xd1\x8c|\xd0\xb8\xd1\x8e\xd0\xbb\xd1\x8f",
      "\xd0\xb0\xd0\xb2\xd0\xb3\xd1\x83\xd1\x81\xd1\x82|"
      "\xd0\xb0\xd0\xb2\xd0\xb3\xd1\x83\xd1\x81\xd1\x82\xd0\xb0",
      "\xd1\x81\xd0\xb5\xd0\xbd\xd1\x82\xd1\x8f\xd0\xb1\xd1\x80\xd1\x8c|"
      "\xd1\x81\xd0\xb5\xd0\xbd\xd1\x82\xd1\x8f\xd0\xb1\xd1\x80\xd1\x8f",
      "\xd0\xbe\xd0\xba\xd1\x82\xd1\x8f\xd0\xb1\xd1\x80\xd1\x8c|"
      "\xd0\xbe\xd0\xba\xd1\x82\xd1\x8f\xd0\xb1\xd1\x80\xd1\x8f",
      "\xd0\xbd\xd0\xbe\xd1\x8f\xd0\xb1\xd1\x80\xd1\x8c|"
      "\xd0\xbd\xd0\xbe\xd1\x8f\xd0\xb1\xd1\x80\xd1\x8f",
      "\xd0\xb4\xd0\xb5\xd0\xba\xd0\xb0\xd0\xb1\xd1\x80\xd1\x8c|"
      "\xd0\xb4\xd0\xb5\xd0\xba\xd0\xb0\xd0\xb1\xd1\x80\xd1\x8f"},
     {"\xd0\xb2\xd0\xbe\xd1\x81\xd0\xba\xd1\x80\xd0\xb5\xd1\x81\xd0\xb5\xd0\xbd"
      "\xd1\x8c\xd0\xb5",
      "\xd0\xbf\xd0\xbe\xd0\xbd\xd0\xb5\xd0\xb4\xd0\xb5\xd0\xbb\xd1\x8c\xd0\xbd"
      "\xd0\xb8\xd0\xba",
      "\xd0\xb2\xd1\x82\xd0\xbe\xd1\x80\xd0\xbd\xd0\xb8\xd0\xba",
      "\xd1\x81\xd1\x80\xd0\xb5\xd0\xb4\xd0\xb0",
      "\xd1\x87\xd0\xb5\xd1\x82\xd0\xb2\xd0\xb5\xd1\x80\xd0\xb3",
      "\xd0\xbf\xd1\x8f\xd1\x82\xd0\xbd\xd0\xb8\xd1\x86\xd0\xb0",
      "\xd1\x81\xd1\x83\xd0\xb1\xd0\xb1\xd0\xbe\xd1\x82\xd0\xb0"}},
    {"uk",
     "ukrainian",
     {"\xd1\x81\xd1\x96\xd1\x87\xd0\xb5\xd0\xbd\xd1\x8c|"
      "\xd1\x81\xd1\x96\xd1\x87\xd0\xbd\xd1\x8f",
      "\xd0\xbb\xd1\x8e\xd1\x82\xd0\xb8\xd0\xb9|"
      "\xd0\xbb\xd1\x8e\xd1\x82\xd0\xbe\xd0\xb3\xd0\xbe",
      "\xd0\xb1\xd0\xb5\xd1\x80\xd0\xb5\xd0\xb7\xd0\xb5\xd0\xbd\xd1\x8c|"
      "\xd0\xb1\xd0\xb5\xd1\x80\xd0\xb5\xd0\xb7\xd0\xbd\xd1\x8f",
      "\xd0\xba\xd0\xb2\xd1\x96\xd1\x82\xd0\xb5\xd0\xbd\xd1\x8c|"
      "\xd0\xba\xd0\xb2\xd1\x96\xd1\x82\xd0\xbd\xd1\x8f",
      "\xd1\x82\xd1\x80\xd0\xb0\xd0\xb2\xd0\xb5\xd0\xbd\xd1\x8c|"
      "\xd1\x82\xd1\x80\xd0\xb0\xd0\xb2\xd0\xbd\xd1\x8f",
      "\xd1\x87\xd0\xb5\xd1\x80\xd0\xb2\xd0\xb5\xd0\xbd\xd1\x8c|"
      "\xd1\x87\xd0\xb5\xd1\x80\xd0\xb2\xd0\xbd\xd1\x8f",
      "\xd0\xbb\xd0\xb8\xd0\xbf\xd0\xb5\xd0\xbd\xd1\x8c|"
      "\xd0\xbb\xd0\xb8\xd0\xbf\xd0\xbd\xd1\x8f",
      "\xd1\x81\xd0\xb5\xd1\x80\xd0\xbf\xd0\xb5\xd0\xbd\xd1\x8c|"
      "\xd1\x81\xd0\xb5\xd1\x80\xd0\xbf\xd0\xbd\xd1\x8f",
      "\xd0\xb2\xd0\xb5\xd1\x80\xd0\xb5\xd1\x81\xd0\xb5\xd0\xbd\xd1\x8c|"
      "\xd0\xb2\xd0\xb5\xd1\x80\xd0\xb5\xd1\x81\xd0\xbd\xd1\x8f",
      "\xd0\xb6\xd0\xbe\xd0\xb2\xd1\x82\xd0\xb5\xd0\xbd\xd1\x8c|"
      "\xd0\xb6\xd0\xbe\xd0\xb2\xd1\x82\xd0\xbd\xd1\x8f",
      "\xd0\xbb\xd0\xb8\xd1\x81\xd1\x82\xd0\xbe\xd0\xbf\xd0\xb0\xd0\xb4|"
      "\xd0\xbb\xd0\xb8\xd1\x81\xd1\x82\xd0\xbe\xd0\xbf\xd0\xb0\xd0\xb4\xd0"
      "\xb0",
      "\xd0\xb3\xd1\x80\xd1\x83\xd0\xb4\xd0\xb5\xd0\xbd\xd1\x8c|"
      "\xd0\xb3\xd1\x80\xd1\x83\xd0\xb4\xd0\xbd\xd1\x8f"},
     {"\xd0\xbd\xd0\xb5\xd0\xb4\xd1\x96\xd0\xbb\xd1\x8f",
      "\xd0\xbf\xd0\xbe\xd0\xbd\xd0\xb5\xd0\xb4\xd1\x96\xd0\xbb\xd0\xbe\xd0"
      "\xba",
      "\xd0\xb2\xd1\x96\xd0\xb2\xd1\x82\xd0\xbe\xd1\x80\xd0\xbe\xd0\xba",
      "\xd1\x81\xd0\xb5\xd1\x80\xd0\xb5\xd0\xb4\xd0\xb0",
      "\xd1\x87\xd0\xb5\xd1\x82\xd0\xb2\xd0\xb5\xd1\x80",
      "\xd0\xbf'\xd1\x8f\xd1\x82\xd0\xbd\xd0\xb8\xd1\x86\xd1\x8f|"
      "\xd0\xbf\xe2\x80\x99\xd1\x8f\xd1\x82\xd0\xbd\xd0\xb8\xd1\x86\xd1\x8f",
      "\xd1\x81\xd1\x83\xd0\xb1\xd0\xbe\xd1\x82\xd0\xb0"}},
    {"hu",
     "hungarian",
     {"janu\xc3\xa1r|jan", "febru\xc3\xa1r|febr|feb",
      "m\xc3\xa1rcius|m\xc3\xa1rc|m\xc3\xa1r", "\xc3\xa1prilis|\xc3\xa1pr",
      "m\xc3\xa1jus|m\xc3\xa1j", "j\xc3\xbanius|j\xc3\xban",
      "j\xc3\xbalius|j\xc3\xbal", "augusztus|aug", "szeptember|szept|szep",
      "okt\xc3\xb3"
      "ber|okt",
      "november|nov", "december|dec"},
     {"vas\xc3\xa1rnap|vas",
      "h\xc3\xa9tf\xc5\x91|h\xc3\xa9tf\xc3\xb5|h\xc3\xa9t", "kedd",
      "szerda|sze", "cs\xc3\xbct\xc3\xb6rt\xc3\xb6k|cs\xc3\xbc",
      "p\xc3\xa9ntek|p\xc3\xa9n", "szombat|szo"}},
    {"hr",
     "croatian",
     {"sije\xc4\x8d"
      "anj|sije\xc4\x8dnja|sij",
      "velja\xc4\x8d"
      "a|velja\xc4\x8d"
      "e|velj|vel",
      "o\xc5\xbeujak|o\xc5\xbeujka|o\xc5\xbeu", "travanj|travnja|tra",
      "svibanj|svibnja|svi", "lipanj|lipnja|lip", "srpanj|srpnja|srp",
      "kolovoz|kolovoza|kol", "rujan|rujna|ruj", "listopad|listopada|lis",
      "studeni|studenoga|stu", "prosinac|prosinca|pro"},
     {"nedjelja|ned", "ponedjeljak|pon", "utorak|uto", "srijeda|sri",
      "\xc4\x8d"
      "etvrtak|\xc4\x8d"
      "et",
      "petak|pet", "subota|sub"}},
    {"pt",
     "portuguese",
     {"janeiro|jan", "fevereiro|fev", "mar\xc3\xa7o|marco|mar", "abril|abr",
      "maio|mai", "junho|jun", "julho|jul", "agosto|ago", "setembro|set",
      "outubro|out", "novembro|nov", "dezembro|dez"},
     {"domingo|dom", "segunda-feira|segunda|seg",
      "ter\xc3\xa7"
      "a-feira|ter\xc3\xa7"
      "a|ter",
      "quarta-feira|quarta|qua", "quinta-feira|quinta|qui",
      "sexta-feira|sexta|sex",
      "s\xc3\xa1"
      "bado|sabado|s\xc3\xa1"
      "b|sab"}},
};

const BsdLanguageNames& English() { return kLanguages[0]; }

char32_t FoldCodePoint(char32_t c) {
  if (c >= U'A' && c <= U'Z') {
    return c + 0x20;
  }
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) {
    return c + 0x20;
  }
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) {
    return c | 1;
  }
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) {
    return (c & 1) != 0 ? c + 1 : c;
  }
  if (c >= 0x410 && c <= 0x42F) {
    return c + 0x20;
  }
  if (c >= 0x400 && c <= 0x40F) {
    return c + 0x50;
  }
  if (c == 0x490) {
    return 0x491;
  }
  return c;
}

void Append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes one UTF-8 sequence at text[i]; false for an invalid one.
bool Decode(std::string_view text, std::size_t& i, char32_t& c) {
  const Utf8Char decoded = DecodeUtf8(text.data() + i, text.size() - i);
  if (decoded.fault != Utf8Fault::kNone) {
    return false;
  }
  c = decoded.code_point;
  i += decoded.length;
  return true;
}

std::size_t CountCharacters(std::string_view utf8) {
  std::size_t count = 0;
  for (const char c : utf8) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      ++count;
    }
  }
  return count;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         text.compare(0, prefix.size(), prefix) == 0;
}

// Calls look(spelling, is_first) for each spelling in a '|' list.
template <typename Look>
void ForEachSpelling(const char* list, Look look) {
  std::string_view rest(list);
  bool first = true;
  while (!rest.empty()) {
    const std::size_t bar = rest.find('|');
    look(rest.substr(0, bar), first);
    first = false;
    if (bar == std::string_view::npos) {
      break;
    }
    rest.remove_prefix(bar + 1);
  }
}

// The one index (0-based) whose spellings the word fits, -1 for none or
// several. fits(spelling, is_full) judges one spelling.
template <std::size_t N, typename Fits>
std::int32_t FindName(BsdLanguage language,
                      const char* const (BsdLanguageNames::*table)[N],
                      Fits fits) {
  std::int32_t found = -1;
  bool ambiguous = false;
  const auto look_in = [&](const BsdLanguageNames& names) {
    for (std::size_t i = 0; i < N; ++i) {
      bool hit = false;
      ForEachSpelling((names.*table)[i],
                      [&](std::string_view spelling, bool is_full) {
                        hit = hit || fits(spelling, is_full);
                      });
      if (hit) {
        if (found >= 0 && found != static_cast<std::int32_t>(i)) {
          ambiguous = true;
        }
        found = static_cast<std::int32_t>(i);
      }
    }
  };
  look_in(English());
  if (language != nullptr && language != &English()) {
    look_in(*language);
  }
  return ambiguous ? -1 : found;
}

}  // namespace

std::string FoldWord(std::string_view word) {
  std::string out;
  out.reserve(word.size());
  std::size_t i = 0;
  bool valid = true;
  for (std::size_t k = 0; k < word.size();) {
    char32_t c = 0;
    if (!Decode(word, k, c)) {
      valid = false;
      break;
    }
  }
  while (i < word.size()) {
    char32_t c = 0;
    if (valid) {
      Decode(word, i, c);
    } else {
      c = static_cast<unsigned char>(word[i]);  // Latin-1
      ++i;
    }
    Append(out, FoldCodePoint(c));
  }
  return out;
}

BsdLanguage LanguageOf(std::string_view locale_name) {
  if (locale_name.size() < 2 ||
      (locale_name.size() > 2 && locale_name[2] != '_' &&
       locale_name[2] != '.' && locale_name[2] != '@')) {
    return nullptr;
  }
  const std::string code = FoldWord(locale_name.substr(0, 2));
  for (const BsdLanguageNames& names : kLanguages) {
    if (code == names.code) {
      return &names;
    }
  }
  return nullptr;
}

BsdLanguage LanguageOfPath(std::string_view path) {
  std::size_t end = path.size();
  // The file's own name first: calendar.dutch.
  std::size_t slash = path.find_last_of("/\\");
  const std::string_view file =
      slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (StartsWith(file, "calendar.")) {
    const std::string_view rest = file.substr(9);
    for (const BsdLanguageNames& names : kLanguages) {
      if (rest == names.name) {
        return &names;
      }
    }
  }
  // Then the folders it lies in, nearest first: de_DE/calendar.feiertag.
  end = slash == std::string_view::npos ? 0 : slash;
  while (end > 0) {
    const std::size_t before = path.find_last_of("/\\", end - 1);
    const std::size_t begin = before == std::string_view::npos ? 0 : before + 1;
    const std::string_view folder = path.substr(begin, end - begin);
    if (folder.size() >= 5 && folder[2] == '_') {
      if (BsdLanguage language = LanguageOf(folder); language != nullptr) {
        return language;
      }
    }
    if (before == std::string_view::npos) {
      break;
    }
    end = before;
  }
  return nullptr;
}

std::int32_t MonthOfWord(std::string_view folded, BsdLanguage language) {
  if (CountCharacters(folded) < 3) {
    return 0;
  }
  const std::int32_t index = FindName(
      language, &BsdLanguageNames::months,
      [&](std::string_view spelling, bool) {
        return StartsWith(spelling, folded) ||
               (CountCharacters(spelling) >= 3 && StartsWith(folded, spelling));
      });
  return index + 1;
}

std::int32_t WeekdayOfWord(std::string_view folded, BsdLanguage language) {
  if (CountCharacters(folded) < 3) {
    return -1;
  }
  return FindName(language, &BsdLanguageNames::weekdays,
                  [&](std::string_view spelling, bool is_full) {
                    return spelling == folded ||
                           (is_full && StartsWith(spelling, folded));
                  });
}

}  // namespace orvo
