// The colour picker and the stored background colour, the portrait and the
// about box, on the real main window.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "LedgerWindowFixture.h"
#include "PrivateMachineRegistry.h"
#include "ledger/Appearance.h"
#include "ledger/Globals.h"
#include "ledger/Pages.h"
#include "runtime/Controls.h"
#include "runtime/FileDialog.h"
#include "runtime/Files.h"
#include "runtime/Registry.h"
#include "runtime/Resources.h"
#include "runtime/Settings.h"
#include "runtime/Window.h"

namespace ledger_test {
namespace {

constexpr char kPicker[] = "颜色选择器1";
constexpr char kPortrait[] = "图片框2";
constexpr char kColourItem[] = "SYSTEM\\Quenlark\\ys";
// The bar separates the text shown to the user from the file pattern. The Chinese part is given as
// bytes, so the comparison does not depend on the source encoding.
constexpr char kPortraitFilter[] = "Quenlark\xCD\xB7\xCF\xF1\xB8\xFC\xBB\xBB.jpg|*.jpg";  // Quenlark头像更换.jpg|*.jpg

// The pixels of a window's client area as the screen shows them.
std::vector<DWORD> ClientPixels(HWND hwnd) {
  // Carries out any pending paint first; otherwise the copy could show the state before the last
  // change.
  UpdateWindow(hwnd);
  RECT client;
  GetClientRect(hwnd, &client);
  const int width = client.right, height = client.bottom;
  BITMAPINFO info{};
  // The negative height makes the rows run from the top down. At 32 bits a pixel they need no
  // padding, so the bits form one run of width * height DWORDs.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB};
  void* bits = nullptr;
  HDC screen = GetDC(hwnd);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
  // GDI may queue drawing calls, so the queue has to be emptied before the bits are read directly.
  GdiFlush();
  // Copied out now, because deleting the bitmap below frees the memory behind bits.
  std::vector<DWORD> pixels(static_cast<DWORD*>(bits), static_cast<DWORD*>(bits) + width * height);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(hwnd, screen);
  return pixels;
}

class AppearanceTest : public LedgerWindowFixture {
 protected:
  void SetUp() override {
    LedgerWindowFixture::SetUp();
    // Stops the test before the window starts if the private registry is not in effect, since the
    // tests write colour values.
    ASSERT_TRUE(registry_.Active());
    // Replaces the file dialog. The request is stored before the answer is filled in, so dialogs_
    // shows what the program asked for, including any file name it set beforehand.
    previousPresenter_ = runtime::SetFileOpenPresenter([this](runtime::FileOpenRequest& request) {
      dialogs_.push_back(request);
      if (!confirmWith_.empty()) request.fileName = confirmWith_;
      return !confirmWith_.empty();
    });
    ledger::InitAllGlobals();
    Start();
  }
  void TearDown() override {
    // The fixture's own teardown runs before the globals are freed, the reverse of SetUp. The
    // previous presenter goes back last.
    LedgerWindowFixture::TearDown();
    ledger::FreeAllGlobals();
    runtime::SetFileOpenPresenter(previousPresenter_);
  }

  std::string PortraitPath() const { return Directory() + "\\tx.jpg"; }
  std::string WriteFile(const char* name, const std::string& bytes) {
    const std::string path = Directory() + "\\" + name;
    EXPECT_TRUE(runtime::WriteWholeFile(path, bytes));
    return path;
  }
  static std::string Resource(const char* name) {
    std::string bytes;
    EXPECT_TRUE(runtime::LoadResourceBytes(name, bytes)) << name;
    return bytes;
  }
  HWND Handle(const char* name) { return runtime::NativeHandle(Control(name)); }
  bool PickerVisible() { return runtime::IsVisible(Control(kPicker)); }

  // What the picker sends its parent when the user chooses a colour.
  void ChooseColour(COLORREF colour) {
    // The colour is set before the message is sent, so a handler that reads it from the picker
    // finds the new one.
    runtime::SetColour(Control(kPicker), colour);
    HWND picker = Handle(kPicker);
    // SendMessage returns only after the parent has handled the command, so callers can check the
    // stored value straight away.
    SendMessageA(GetParent(picker), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(picker), 1), reinterpret_cast<LPARAM>(picker));
  }

  // Being a member, it is constructed before SetUp runs, and so before the globals and the window
  // are started.
  PrivateMachineRegistry registry_{PrivateMachineRegistry::NewKeyPath(), true};
  std::vector<runtime::FileOpenRequest> dialogs_;
  std::string confirmWith_;  // the file the dialog confirms; empty: cancelled
  runtime::FileOpenPresenter previousPresenter_;
};

TEST_F(AppearanceTest, ChosenColourIsStoredAsDecimalText) {
  struct Case {
    COLORREF colour;
    const char* stored;
  };
  // A COLORREF holds red in the lowest byte and blue in the third. RGB(0x22, 0xCA, 0xDD) is
  // therefore 0xDDCA22, or 221 * 65536 + 202 * 256 + 34 = 14535202.
  const Case cases[] = {
      {RGB(255, 0, 0), "255"},
      {RGB(0, 0, 255), "16711680"},
      {RGB(0, 0, 0), "0"},
      {RGB(255, 255, 255), "16777215"},
      {RGB(0x22, 0xCA, 0xDD), "14535202"},
  };
  for (const Case& c : cases) {
    ChooseColour(c.colour);
    std::string text;
    ASSERT_TRUE(runtime::ReadRegistryText(kColourItem, text));
    EXPECT_EQ(text, c.stored);
    EXPECT_EQ(ledger::StoredBackgroundColour(), c.colour);
  }
}

TEST_F(AppearanceTest, StoredColourIsTheLeadingNumberOfTheStoredText) {
  EXPECT_FALSE(runtime::RegistryValueExists(kColourItem));
  // With no value stored the result is nullopt, which keeps "nothing chosen" apart from black,
  // stored as 0.
  EXPECT_EQ(ledger::StoredBackgroundColour(), std::nullopt);
  struct Case {
    const char* text;
    COLORREF colour;
  };
  // Leading blanks are skipped and reading ends where the whole number ends, so " 12.9px" gives
  // 12. Text without a number gives 0, and -1 wraps to 0xFFFFFFFF.
  const Case cases[] = {
      {"255", 255}, {"16711680", 0xFF0000}, {"abc", 0}, {"", 0}, {" 12.9px", 12}, {"-1", 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(runtime::WriteRegistryText(kColourItem, c.text));
    EXPECT_EQ(ledger::StoredBackgroundColour(), c.colour) << '"' << c.text << '"';
  }
}

TEST_F(AppearanceTest, PickerShowsFromMenuAndTitleButtonAndHidesWhenLeft) {
  ASSERT_FALSE(PickerVisible());
  ledger::OnMainMenuButton();
  EXPECT_TRUE(PickerVisible());

  // The picker hides when it loses the focus, so it must have it first; the ASSERT confirms that
  // before the focus moves on.
  SetFocus(Handle(kPicker));
  ASSERT_EQ(GetFocus(), Handle(kPicker));
  SetFocus(runtime::NativeHandle(Window()));
  EXPECT_FALSE(PickerVisible());

  ClickMenuEntry("更换皮肤(纯)");
  EXPECT_TRUE(PickerVisible());
}

TEST_F(AppearanceTest, ChosenPortraitIsCopiedByteForByteAndShown) {
  const std::string picture = Resource("Background");
  HWND portrait = Handle(kPortrait);
  // Taken before the change, as the picture's bytes alone would not show that the window was
  // repainted.
  const std::vector<DWORD> before = ClientPixels(portrait);
  confirmWith_ = WriteFile("chosen.jpg", picture);

  ledger::ChangePortrait();

  ASSERT_EQ(dialogs_.size(), 1u);
  EXPECT_EQ(dialogs_[0].filter, kPortraitFilter);
  EXPECT_EQ(FileBytes(PortraitPath()), picture);
  EXPECT_EQ(runtime::GetPicture(Control(kPortrait)), picture);
  EXPECT_NE(ClientPixels(portrait), before);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(AppearanceTest, DoubleClickOnThePortraitChangesIt) {
  const std::string picture = Resource("Background");
  confirmWith_ = WriteFile("chosen.jpg", picture);
  // Sent straight to the portrait's window and handled before the call returns, so the copied file
  // can be checked at once.
  SendMessageA(Handle(kPortrait), WM_LBUTTONDBLCLK, 0, MAKELPARAM(10, 10));
  EXPECT_EQ(dialogs_.size(), 1u);
  EXPECT_EQ(FileBytes(PortraitPath()), picture);
}

TEST_F(AppearanceTest, NonJpegFileIsCopiedAndThePortraitStaysWhole) {
  const std::string placeholder = Resource("Portrait");
  ASSERT_EQ(runtime::GetPicture(Control(kPortrait)), placeholder);
  HWND portrait = Handle(kPortrait);
  const std::vector<DWORD> before = ClientPixels(portrait);
  const std::string notAPicture = "plain text, not a picture\r\n";
  // The name ends in .jpg as the filter demands; only the content is wrong.
  confirmWith_ = WriteFile("notes.jpg", notAPicture);

  ledger::ChangePortrait();

  EXPECT_EQ(FileBytes(PortraitPath()), notAPicture);
  EXPECT_EQ(runtime::GetPicture(Control(kPortrait)), placeholder);
  // Forces a full repaint, so the comparison sees the portrait drawn anew and not pixels left over
  // from before the failed change.
  InvalidateRect(portrait, nullptr, TRUE);
  EXPECT_EQ(ClientPixels(portrait), before);
  EXPECT_TRUE(IsWindow(portrait));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(AppearanceTest, CancelledDialogCopiesTheEarlierChoiceAgain) {
  const std::string picture = Resource("Background");
  confirmWith_ = WriteFile("chosen.jpg", picture);
  ledger::ChangePortrait();
  // Removes the first copy, so a file found at the end must have been written by the second call.
  ASSERT_TRUE(runtime::DeleteFileAt(PortraitPath()));

  confirmWith_.clear();
  ledger::ChangePortrait();

  ASSERT_EQ(dialogs_.size(), 2u);
  // The second request already carries the earlier choice, and cancelling leaves it there, which
  // is why that file is copied again.
  EXPECT_EQ(dialogs_[1].fileName, Directory() + "\\chosen.jpg");
  EXPECT_EQ(FileBytes(PortraitPath()), picture);
}

TEST_F(AppearanceTest, UnreadableChoiceKeepsThePortraitFile) {
  const std::string picture = Resource("Background");
  // This is the file PortraitPath() names, so an existing portrait is in place before the change.
  WriteFile("tx.jpg", picture);
  // Nothing creates this file, so the dialog confirms a path that cannot be read.
  confirmWith_ = Directory() + "\\gone.jpg";

  ledger::ChangePortrait();

  EXPECT_EQ(FileBytes(PortraitPath()), picture);
}

TEST_F(AppearanceTest, AboutBoxShowsTheAboutSettingWithoutIcon) {
  ClickMenuEntry("关于");
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].caption, "\xB9\xD8\xD3\xDA");  // 关于
  EXPECT_EQ(Boxes()[0].text, runtime::AboutText());
  EXPECT_FALSE(Boxes()[0].text.empty());
  // The flags combine several fields, and MB_OK is zero, so the button type has to be masked out
  // before it can be compared.
  EXPECT_EQ(Boxes()[0].flags & MB_TYPEMASK, static_cast<UINT>(MB_OK));
  EXPECT_EQ(Boxes()[0].flags & MB_ICONMASK, 0u);
}

}  // namespace
}  // namespace ledger_test
