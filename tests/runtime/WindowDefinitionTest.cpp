/*
 * Checks the parser for the text form of windows, with a sample that must come out as a list of
 * entries and a table of faulty texts that must be refused with a fitting error. An entry starts
 * with a kind and a name, and the indented lines after it set its properties; a later entry can
 * name an earlier one as its parent. The input is UTF-8 and the parsed texts are GBK, so that
 * conversion is tested as well.
 */
#include <gtest/gtest.h>

#include "runtime/WindowDefinition.h"

namespace {

using runtime::ControlKind;
using runtime::WindowDefinition;

// The test finds the entries by their order here: W is 0, T 1, L 2, C 3, the label 4, K 5, M 6 and
// E 7. A new entry in the middle would shift the indexes after it.
const char kSample[] =
    "# a comment\n"
    "window W\r\n"
    "  rect 1 2 300 200\n"
    "  text \"  \xe6\x94\xb6\xe5\x85\xa5 \\\"q\\\"\\r\\n\"\n"
    "  centred\n"
    "  escclose\n"
    "  event 0 = Created\n"
    "  event -4 = RightClick\n"
    "\n"
    "tab T\n"
    "  rect 0 0 100 100\n"
    "  pages 2\n"
    "list L\n"
    "  parent T\n"
    "  page 1\n"
    "  rect 3 3 90 90\n"
    "  columns \"a\" 10 \"b\" 20\n"
    "combo C\n"
    "  rect 0 0 50 20\n"
    "  items \"x\" \"y\"\n"
    "  selected 1\n"
    "label \xe6\xa0\x87\xe7\xad\xbe\n"
    "  rect 0 0 10 10\n"
    "  textcolour 0xC0C0C0\n"
    "  font \"F\" 48 bold\n"
    "timer K\n"
    "  interval 1000\n"
    "menu M\n"
    "  hidden\n"
    "menuentry E\n"
    "  parent M\n"
    "  separator\n";

TEST(WindowDefinition, ParsesEntriesAndProperties) {
  WindowDefinition definition;
  std::string error;
  ASSERT_TRUE(runtime::ParseWindowDefinition(kSample, definition, error)) << error;
  // The comment and the blank line make no entry. The count is asserted because the lines below
  // index up to 7.
  ASSERT_EQ(definition.entries.size(), 8u);
  const auto& window = definition.entries[0];
  EXPECT_EQ(window.kind, ControlKind::Window);
  // The window line of the sample ends in \r\n, so this also shows that the \r is not taken into
  // the name.
  EXPECT_EQ(window.name, "W");
  EXPECT_EQ((std::vector<int>{window.x, window.y, window.width, window.height}), (std::vector<int>{1, 2, 300, 200}));
  EXPECT_EQ(window.text, "  \xca\xd5\xc8\xeb \"q\"\r\n");  // converted to GBK, escapes applied
  EXPECT_TRUE(window.centred && window.escapeCloses);
  ASSERT_EQ(window.events.size(), 2u);
  EXPECT_EQ(window.events[1].eventNumber, -4);
  EXPECT_EQ(window.events[1].handlerName, "RightClick");

  const auto& list = definition.entries[2];
  EXPECT_EQ(list.parent, "T");
  // The tab has two pages and page 1 is accepted, while the table of faulty texts has page 2
  // refused for such a tab: pages count from 0.
  EXPECT_EQ(list.page, 1);
  ASSERT_EQ(list.columns.size(), 2u);
  EXPECT_EQ(list.columns[1].title, "b");
  EXPECT_EQ(list.columns[1].width, 20);

  const auto& combo = definition.entries[3];
  EXPECT_EQ(combo.items, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(combo.selected, 1);

  const auto& label = definition.entries[4];
  EXPECT_EQ(label.name, "\xb1\xea\xc7\xa9");  // 标签 in GBK
  EXPECT_TRUE(label.hasTextColour);
  EXPECT_EQ(label.textColour, 0xC0C0C0u);
  EXPECT_EQ(label.fontFace, "F");
  EXPECT_EQ(label.fontHeight, 48);
  EXPECT_TRUE(label.fontBold);
  EXPECT_EQ(definition.entries[5].interval, 1000u);
  EXPECT_TRUE(definition.entries[7].separator);
  EXPECT_EQ(definition.entries[7].parent, "M");
}

// errorPart is only a piece of the message, either the line number or a telling word, so the
// wording around it can change.
struct BadDefinition {
  const char* what;
  const char* text;
  const char* errorPart;
};

// The rows also spell out rules. A parent must be defined earlier, which rules out an entry as its
// own parent and any cycle. A control on a tab must name one of its pages, and one elsewhere must
// name none. Event 1 and event -13 are out of range, while the sample's 0 and -4 are accepted.
// Broken UTF-8 gives the same error as a character that GBK lacks.
const BadDefinition kBadDefinitions[] = {
    {"empty", "", "first entry"},
    {"control first", "label L\n", "first entry"},
    {"two windows", "window A\nwindow B\n", "second window"},
    {"unknown kind", "window W\nslider S\n", "line 2"},
    {"unknown property", "window W\n  colour 3\n", "unknown property"},
    {"property first", "  rect 1 2 3 4\nwindow W\n", "line 1"},
    {"bad number", "window W\n  rect 1 2 x 4\n", "not a number"},
    {"too few values", "window W\n  rect 1 2 3\n", "line 2"},
    {"unterminated", "window W\n  text \"abc\n", "unterminated"},
    {"bad escape", "window W\n  text \"a\\qb\"\n", "escape"},
    {"unquoted text", "window W\n  text abc\n", "quoted"},
    {"no GBK form", "window W\n  text \"\xf0\x9f\x98\x80\"\n", "GBK"},
    {"not UTF-8", "window W\n  text \"\xff\xfe\"\n", "GBK"},
    {"duplicate", "window W\nlabel A\nlabel A\n", "duplicate"},
    {"parent later", "window W\nlabel A\n  parent B\ngroup B\n", "not defined before"},
    {"parent self", "window W\ngroup A\n  parent A\n", "not defined before"},
    {"page off tab", "window W\nlabel A\n  page 0\n", "page"},
    {"no page on tab", "window W\ntab T\n  pages 2\nlabel A\n  parent T\n", "page"},
    {"page too high", "window W\ntab T\n  pages 2\nlabel A\n  parent T\n  page 2\n", "page"},
    {"label holds label", "window W\nlabel A\nlabel B\n  parent A\n", "cannot hold"},
    {"entry outside menu", "window W\nmenuentry E\n", "cannot hold"},
    {"control in menu", "window W\nmenu M\nlabel A\n  parent M\n", "cannot hold"},
    {"event syntax", "window W\n  event 0 Created\n", "line 2"},
    {"event number", "window W\n  event -13 = X\n", "out of range"},
    {"positive event", "window W\n  event 1 = X\n", "out of range"},
    {"columns odd", "window W\nlist L\n  columns \"a\"\n", "pairs"},
};

TEST(WindowDefinition, RejectsFaultyDefinitionsWithTheirLine) {
  for (const auto& bad : kBadDefinitions) {
    // Made anew for each row, so that an error text left by the row before cannot satisfy the
    // search below.
    WindowDefinition definition;
    std::string error;
    EXPECT_FALSE(runtime::ParseWindowDefinition(bad.text, definition, error)) << bad.what;
    EXPECT_NE(error.find(bad.errorPart), std::string::npos) << bad.what << ": " << error;
  }
}

TEST(Utf8ToGbk, ConvertsTheInterfaceCharacters) {
  struct Case {
    const char* utf8;
    const char* gbk;
  } cases[] = {
      {"\xe7\xa1\xae\xe5\xae\x9a", "\xc8\xb7\xb6\xa8"},                // 确定
      {"O(\xe2\x88\xa9_\xe2\x88\xa9)O~", "O(\xa1\xc9_\xa1\xc9)O~"},      // ∩
      {"\xe2\x80\x94", "\xa1\xaa"},                                    // —
      {"\xef\xbc\xb0\xef\xbc\xaf\xef\xbc\xb0", "\xa3\xd0\xa3\xcf\xa3\xd0"},  // ＰＯＰ
      {"", ""},
  };
  for (const auto& c : cases) {
    std::string gbk;
    // The empty row must succeed too. MultiByteToWideChar returns 0 for an input of length zero
    // just as it does for an error, so a conversion built on it has to treat that case apart.
    ASSERT_TRUE(runtime::Utf8ToGbk(c.utf8, gbk)) << c.utf8;
    EXPECT_EQ(gbk, c.gbk);
  }
}

}  // namespace
