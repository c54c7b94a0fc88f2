// Window definitions: the readable text form from which windows are built.
//
// A definition is UTF-8 text. Each entry starts at column 0 with its kind and
// name; the indented lines under it are its properties:
//
//   window MainWindow
//     rect 50 50 790 464
//     text "    Quenlark  "
//     event 0 = OnMainWindowCreated
//   button 按钮2
//     parent 分组框1
//     rect 456 40 112 24
//     text "决定了，就这样"
//     event 0 = CommitEntry
//
// Texts are double-quoted with the escapes \r \n \t \" \\ and are converted to
// GBK when parsed. Numbers are decimal or 0x hexadecimal. '#' starts a
// comment line. The first entry is the window; controls name their parent
// (the window when omitted) and, on a tab control, their page; menu entries
// name their menu as parent, in order.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "runtime/Controls.h"

namespace runtime {

struct ColumnDefinition {
  std::string title;
  int width = 0;
};

struct EventBinding {
  int eventNumber = 0;
  std::string handlerName;
};

// One entry: the window, a control, a non-visual entry, a menu or a menu entry.
struct DefinitionEntry {
  ControlKind kind = ControlKind::Window;
  std::string name;
  std::string parent;          // empty: the window
  int page = -1;               // page of the parent tab control, -1 none
  int x = 0, y = 0, width = 0, height = 0;
  bool hasRect = false;
  std::string text;            // GBK
  bool hidden = false;
  bool disabled = false;
  bool checked = false;
  std::vector<std::string> items;   // combo items, GBK
  int selected = -1;                // combo selection
  int pageCount = 0;                // tab control
  std::vector<ColumnDefinition> columns;  // list view
  bool multiline = false;      // edit box
  bool verticalScroll = false; // edit box
  bool wordWrap = false;       // label
  bool separator = false;      // menu entry
  bool hasTextColour = false;
  unsigned textColour = 0;     // COLORREF
  std::string fontFace;        // GBK; empty: the default font
  int fontHeight = 0;          // pixels
  bool fontBold = false;
  unsigned interval = 0;       // timer, ms
  std::string pictureResource; // picture box
  std::string iconResource;    // window
  bool centred = false;        // window
  bool escapeCloses = false;   // window
  bool controlBox = false;     // window
  bool minimizeBox = false;    // window
  bool maximizeBox = false;    // window
  std::vector<EventBinding> events;
};

struct WindowDefinition {
  std::vector<DefinitionEntry> entries;  // entries[0] is the window
};

// Parses definition text. On failure returns false and sets `error` to the
// line number and what is wrong; `definition` is then unspecified.
bool ParseWindowDefinition(const std::string& utf8Text, WindowDefinition& definition, std::string& error);

// Converts UTF-8 text to GBK (code page 936); false when a character has no
// GBK form or the input is not UTF-8.
bool Utf8ToGbk(const std::string& utf8, std::string& gbk);

}  // namespace runtime
