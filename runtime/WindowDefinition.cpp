/*
 * Turns UTF-8 definition text into a flat list of entries with GBK strings, stopping at the first
 * fault. ParseWindowDefinition cuts the text into lines and Tokenise cuts a line into tokens. A
 * line starting at column 0 opens a new entry; an indented one goes to an EntryParser, which
 * writes into the entry opened last. After the last line, CheckEntries tests the rules that span
 * entries. Error texts travel up through a string reference, and ParseWindowDefinition adds the
 * line number; faults from CheckEntries carry none.
 */
#include "runtime/WindowDefinition.h"

#include <windows.h>

#include <cstdlib>
#include <map>
#include <set>

namespace runtime {

namespace {

constexpr UINT kGbkCodePage = 936;

// Returns a reference to one static map, so the caller may compare a find() from one call with the
// end() of another. A copy per call would break that comparison.
const std::map<std::string, ControlKind>& KindsByKeyword() {
  static const std::map<std::string, ControlKind> kinds = {
      {"window", ControlKind::Window},         {"label", ControlKind::Label},
      {"picture", ControlKind::PictureBox},    {"group", ControlKind::GroupBox},
      {"button", ControlKind::PushButton},     {"checkbox", ControlKind::CheckBox},
      {"radio", ControlKind::RadioButton},     {"edit", ControlKind::EditBox},
      {"combo", ControlKind::ComboBox},        {"list", ControlKind::ListView},
      {"tab", ControlKind::TabControl},        {"colourpicker", ControlKind::ColourPicker},
      {"timer", ControlKind::Timer},           {"dialog", ControlKind::CommonDialog},
      {"printer", ControlKind::Printer},       {"menu", ControlKind::Menu},
      {"menuentry", ControlKind::MenuEntry},
  };
  return kinds;
}

struct Token {
  std::string text;
  // Keeps "12" in quotes apart from a bare 12: numbers and names must be bare, texts must be
  // quoted.
  bool quoted = false;
};

// Splits one line into tokens; false on an unterminated text or a bad escape.
bool Tokenise(const std::string& line, std::vector<Token>& tokens, std::string& error) {
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    Token token;
    // A quote opens a text only at the start of a token: ab"c stays one bare token. After a
    // closing quote the next character starts a new token even without a space between.
    if (c == '"') {
      token.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        if (d != '\\') {
          token.text += d;
          continue;
        }
        // A backslash as the last character leaves closed false, so the line is reported as
        // unterminated.
        if (i >= line.size()) break;
        char e = line[i++];
        switch (e) {
          case 'r': token.text += '\r'; break;
          case 'n': token.text += '\n'; break;
          case 't': token.text += '\t'; break;
          case '"': token.text += '"'; break;
          case '\\': token.text += '\\'; break;
          default: error = std::string("unknown escape \\") + e; return false;
        }
      }
      if (!closed) {
        error = "unterminated text";
        return false;
      }
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') token.text += line[i++];
    }
    tokens.push_back(std::move(token));
  }
  return true;
}

// Base 0 makes strtoll read 0x1F4 as 500. The whole token must be used up, so 12px fails. A value
// too large for long long comes back clamped to its limit, which the range checks in Int and
// Unsigned then reject.
bool ParseInteger(const Token& token, long long& value) {
  if (token.quoted || token.text.empty()) return false;
  char* end = nullptr;
  const char* begin = token.text.c_str();
  value = std::strtoll(begin, &end, 0);
  return end && *end == '\0';
}

// Handles one property line for one entry. Needs at least one token, the property name; on failure
// Parse returns false with the error text set.
class EntryParser {
 public:
  EntryParser(DefinitionEntry& entry, const std::vector<Token>& tokens, std::string& error)
      : entry_(entry), tokens_(tokens), error_(error) {}

  bool Parse() {
    const std::string& property = tokens_[0].text;
    // Maps a property word to the bool member it switches on, so a further plain flag needs just a
    // member and a row here.
    static const std::map<std::string, bool DefinitionEntry::*> flags = {
        {"hidden", &DefinitionEntry::hidden},          {"disabled", &DefinitionEntry::disabled},
        {"checked", &DefinitionEntry::checked},        {"multiline", &DefinitionEntry::multiline},
        {"vscroll", &DefinitionEntry::verticalScroll}, {"wordwrap", &DefinitionEntry::wordWrap},
        {"separator", &DefinitionEntry::separator},    {"centred", &DefinitionEntry::centred},
        {"escclose", &DefinitionEntry::escapeCloses},  {"controlbox", &DefinitionEntry::controlBox},
        {"minimizebox", &DefinitionEntry::minimizeBox}, {"maximizebox", &DefinitionEntry::maximizeBox},
    };
    if (auto flag = flags.find(property); flag != flags.end()) {
      entry_.*(flag->second) = true;
      return Count(1);
    }
    // Count has to come first in these chains: Name, Int, Unsigned and Text index the tokens
    // without a bounds check, and && stops before them when the number of tokens is wrong.
    if (property == "parent") return Count(2) && Name(1, entry_.parent);
    if (property == "page") return Count(2) && Int(1, entry_.page);
    if (property == "rect") {
      entry_.hasRect = true;
      return Count(5) && Int(1, entry_.x) && Int(2, entry_.y) && Int(3, entry_.width) && Int(4, entry_.height);
    }
    if (property == "text") return Count(2) && Text(1, entry_.text);
    if (property == "items") {
      // Items are appended, so a second items line extends the list and a bare one adds nothing.
      for (size_t i = 1; i < tokens_.size(); ++i) {
        std::string item;
        if (!Text(i, item)) return false;
        entry_.items.push_back(item);
      }
      return true;
    }
    if (property == "selected") return Count(2) && Int(1, entry_.selected);
    if (property == "pages") return Count(2) && Int(1, entry_.pageCount);
    if (property == "columns") {
      // The property name plus pairs makes an odd count: two columns give 1 + 2 * 2 = 5 tokens.
      // This also keeps i + 1 below within range.
      if (tokens_.size() < 3 || tokens_.size() % 2 == 0) return Fail("columns takes pairs of title and width");
      for (size_t i = 1; i < tokens_.size(); i += 2) {
        ColumnDefinition column;
        if (!Text(i, column.title) || !Int(i + 1, column.width)) return false;
        entry_.columns.push_back(column);
      }
      return true;
    }
    if (property == "textcolour") {
      entry_.hasTextColour = true;
      return Count(2) && Unsigned(1, entry_.textColour);
    }
    if (property == "font") {
      if (tokens_.size() != 3 && !(tokens_.size() == 4 && tokens_[3].text == "bold"))
        return Fail("font takes a face, a height in pixels and optionally bold");
      entry_.fontBold = tokens_.size() == 4;
      return Text(1, entry_.fontFace) && Int(2, entry_.fontHeight);
    }
    if (property == "interval") return Count(2) && Unsigned(1, entry_.interval);
    if (property == "picture") return Count(2) && Name(1, entry_.pictureResource);
    if (property == "icon") return Count(2) && Name(1, entry_.iconResource);
    if (property == "event") {
      EventBinding binding;
      // "event 0 = CommitEntry" gives four tokens. The spaces around the equals sign matter:
      // "0=CommitEntry" would be a single token and fail the count.
      if (!Count(4) || !Int(1, binding.eventNumber)) return false;
      if (tokens_[2].quoted || tokens_[2].text != "=") return Fail("event takes: number = handler");
      // Accepted numbers run from -12 to 0, both included.
      if (binding.eventNumber > 0 || binding.eventNumber < -12) return Fail("event number out of range");
      if (!Name(3, binding.handlerName)) return false;
      entry_.events.push_back(binding);
      return true;
    }
    return Fail("unknown property " + property);
  }

 private:
  bool Fail(const std::string& message) {
    error_ = message;
    return false;
  }
  // Counts the property name too, while the message leaves it out: rect calls Count(5) and reports
  // "rect takes 4 value(s)".
  bool Count(size_t count) {
    return tokens_.size() == count || Fail(tokens_[0].text + " takes " + std::to_string(count - 1) + " value(s)");
  }
  bool Int(size_t i, int& value) {
    long long v = 0;
    // The range is tested on the wide value, before the cast could cut it down to an int.
    if (!ParseInteger(tokens_[i], v) || v < INT_MIN || v > INT_MAX) return Fail("not a number: " + tokens_[i].text);
    value = static_cast<int>(v);
    return true;
  }
  // Takes 0 to 4294967295, so values above INT_MAX, which Int refuses, still fit here.
  bool Unsigned(size_t i, unsigned& value) {
    long long v = 0;
    if (!ParseInteger(tokens_[i], v) || v < 0 || v > 0xFFFFFFFFLL) return Fail("not a number: " + tokens_[i].text);
    value = static_cast<unsigned>(v);
    return true;
  }
  bool Text(size_t i, std::string& value) {
    if (!tokens_[i].quoted) return Fail("expected a quoted text");
    return Utf8ToGbk(tokens_[i].text, value) || Fail("text has no GBK form");
  }
  bool Name(size_t i, std::string& value) {
    if (tokens_[i].quoted) return Fail("expected a name");
    return Utf8ToGbk(tokens_[i].text, value) || Fail("name has no GBK form");
  }

  // Refers to an element of the entries vector, so the parser must be finished before the next
  // push_back, which may move the elements.
  DefinitionEntry& entry_;
  const std::vector<Token>& tokens_;
  std::string& error_;
};

// Checks what lies across entries: one window first, unique names, parents
// defined before their children, pages within the tab's page count.
bool CheckEntries(const WindowDefinition& definition, std::string& error) {
  const auto& entries = definition.entries;
  if (entries.empty() || entries[0].kind != ControlKind::Window) {
    error = "the first entry must be the window";
    return false;
  }
  // Pointers into the vector stay valid here because parsing is over and it no longer grows.
  std::map<std::string, const DefinitionEntry*> byName;
  for (const DefinitionEntry& entry : entries) {
    if (&entry != &entries[0] && entry.kind == ControlKind::Window) {
      error = "a second window entry: " + entry.name;
      return false;
    }
    if (!byName.emplace(entry.name, &entry).second) {
      error = "duplicate name " + entry.name;
      return false;
    }
    if (&entry == &entries[0]) continue;
    // An entry without a parent property belongs to the window, entries[0].
    const DefinitionEntry* parent = entries.data();
    if (!entry.parent.empty()) {
      auto found = byName.find(entry.parent);
      // The entry is already in the map at this point, so one naming itself would be found; the
      // second test rejects that.
      if (found == byName.end() || found->second == &entry) {
        error = entry.name + ": parent " + entry.parent + " is not defined before it";
        return false;
      }
      parent = found->second;
    }
    bool wantsMenu = entry.kind == ControlKind::MenuEntry;
    // A menu entry must sit under a menu, and nothing else may. Other kinds need the window, a tab
    // control or a group box, so a button under a label is refused.
    if (wantsMenu != (parent->kind == ControlKind::Menu) ||
        (!wantsMenu && parent->kind != ControlKind::Window && parent->kind != ControlKind::TabControl &&
         parent->kind != ControlKind::GroupBox)) {
      error = entry.name + ": parent " + parent->name + " cannot hold it";
      return false;
    }
    if (entry.kind == ControlKind::Menu && !entry.parent.empty()) {
      error = entry.name + ": a menu belongs to the window";
      return false;
    }
    bool onTab = parent->kind == ControlKind::TabControl;
    // A page is required under a tab control, and a page of 0 or more is refused elsewhere. With
    // pages 3, the valid pages are 0 to 2. The parent's page count is known by now, wherever it
    // stood among its properties.
    if (onTab != (entry.page >= 0) || (onTab && entry.page >= parent->pageCount)) {
      error = entry.name + ": page does not fit its parent";
      return false;
    }
  }
  return true;
}

}  // namespace

// Goes through UTF-16, calling each conversion first for the length and then for the data: 按钮2 is
// 7 bytes of UTF-8, 3 wide characters and 5 bytes of GBK. The two arguments must be different
// strings, since the output is cleared before the input is read.
bool Utf8ToGbk(const std::string& utf8, std::string& gbk) {
  gbk.clear();
  // MultiByteToWideChar fails on a length of zero, so an empty text has to succeed here.
  if (utf8.empty()) return true;
  int wideLength = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  if (wideLength <= 0) return false;
  std::wstring wide(static_cast<size_t>(wideLength), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), wide.data(), wideLength);
  BOOL usedDefault = FALSE;
  // Without best-fit mapping, a character that GBK lacks sets usedDefault instead of quietly
  // turning into a similar one.
  int length = WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength, nullptr, 0, nullptr, &usedDefault);
  if (length <= 0 || usedDefault) return false;
  gbk.resize(static_cast<size_t>(length));
  WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength, gbk.data(), length, nullptr, nullptr);
  return true;
}

bool ParseWindowDefinition(const std::string& utf8Text, WindowDefinition& definition, std::string& error) {
  definition.entries.clear();
  size_t start = 0;
  int lineNumber = 0;
  std::string text = utf8Text;
  // Drops a UTF-8 byte order mark, which would otherwise become part of the first keyword and make
  // it unknown.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // When the text ends without a line feed, end is text.size() and start moves past it, so the
    // loop also stops if the last line is skipped as blank or a comment.
    start = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t first = line.find_first_not_of(" \t");
    // Comment lines may be indented. A line that gets past this has a non-blank character, so
    // Tokenise yields at least one token for it, which the tokens[0] accesses rely on.
    if (first == std::string::npos || line[first] == '#') continue;

    std::vector<Token> tokens;
    std::string lineError;
    bool ok = Tokenise(line, tokens, lineError);
    if (ok && first == 0) {
      auto kind = KindsByKeyword().find(tokens[0].text);
      if (kind == KindsByKeyword().end() || tokens.size() != 2 || tokens[1].quoted) {
        ok = false;
        lineError = "expected: kind name";
      } else {
        DefinitionEntry entry;
        entry.kind = kind->second;
        // Entry names and parent names both pass through this conversion, so CheckEntries compares
        // like with like.
        ok = Utf8ToGbk(tokens[1].text, entry.name);
        if (!ok) lineError = "name has no GBK form";
        definition.entries.push_back(std::move(entry));
      }
    } else if (ok) {
      if (definition.entries.empty()) {
        ok = false;
        lineError = "property before the first entry";
      } else {
        ok = EntryParser(definition.entries.back(), tokens, lineError).Parse();
      }
    }
    if (!ok) {
      error = "line " + std::to_string(lineNumber) + ": " + lineError;
      return false;
    }
    if (end == text.size()) break;
  }
  return CheckEntries(definition, error);
}

}  // namespace runtime
