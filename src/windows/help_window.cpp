/*
 * Shows help pages and carries out their links and commands. A page comes from the help files by
 * name or directly in a server message; either way its markup goes into markup_, and RenderPage
 * parses it into page_ and fills the controls. Clicks on buttons and body lines lead back to
 * OpenHelp for a link or to SendCommand for a command. LoadIndex reads the index from which
 * OpenHelp finds its pages, so it belongs before the first page opened by name.
 */
#include "windows/help_window.h"

#include "graphics/glyph_font.h"
#include "net/client_messages.h"
#include "net/layout.h"
#include "net/server_messages.h"
#include "shell/session.h"
#include "ui/a2_controls.h"
#include "ui/a2_listbox.h"

namespace windows {

using graphics::TA2Image;
using ui::TControlDesc;
using ui::TKind;

namespace {

const char* const kLabels[] = {"A2Label1", "A2Label2", "A2Label3", "A2Label4"};
const char* const kButtons[] = {"btnCommand0", "btnCommand1", "btnCommand2", "btnCommand3"};

// These places are only a start: Layout moves the four text lines and the list for each page, and
// RenderPage sizes and places the buttons.
const TControlDesc kControls[] = {
    {.kind = TKind::kLabel, .name = "lblTitle", .left = 74, .top = 21, .width = 240, .height = 40},
    {.kind = TKind::kLabel, .name = "A2Label1", .left = 104, .top = 68, .width = 270, .height = 12},
    {.kind = TKind::kLabel, .name = "A2Label2", .left = 104, .top = 82, .width = 270, .height = 12},
    {.kind = TKind::kLabel, .name = "A2Label3", .left = 104, .top = 96, .width = 270, .height = 12},
    {.kind = TKind::kLabel, .name = "A2Label4", .left = 12, .top = 110, .width = 362, .height = 12},
    {.kind = TKind::kLabel, .name = "imgImage", .left = 16, .top = 68, .width = 84, .height = 112},
    {.kind = TKind::kListBox,
     .name = "listContent",
     .left = 104,
     .top = 128,
     .width = 240,
     .height = 108},
    {.kind = TKind::kButton,
     .name = "btnCommand0",
     .left = 320,
     .top = 248,
     .width = 27,
     .height = 14},
    {.kind = TKind::kButton,
     .name = "btnCommand1",
     .left = 272,
     .top = 248,
     .width = 27,
     .height = 14,
     .visible = false},
    {.kind = TKind::kButton,
     .name = "btnCommand2",
     .left = 224,
     .top = 248,
     .width = 27,
     .height = 14,
     .visible = false},
    {.kind = TKind::kButton,
     .name = "btnCommand3",
     .left = 176,
     .top = 248,
     .width = 27,
     .height = 14,
     .visible = false},
};
const ui::TWindowDesc kWindow = {.name = "TfrmHelp",
                                 .left = 30,
                                 .top = 26,
                                 .width = 388,
                                 .height = 276,
                                 .image_file = ".\\ect\\base.bmp",
                                 .controls = kControls};

}  // namespace

TfrmHelp::TfrmHelp(shell::TSession& session, const ui::TUiContext& ctx,
                   const graphics::TA2ImageLib* view)
    : session_(session),
      window_(std::make_unique<ui::TWindow>(kWindow, ctx)),
      view_(view),
      title_(240, 40),
      picture_(84, 112) {
  list_ = &window_->Get<ui::TA2ListBox>("listContent");
  list_->ItemHeight = 12;
  list_->ItemMerginX = 3;
  list_->ItemMerginY = 3;
  list_->FontColor = 32767;
  list_->ScrollBarView = true;
  if (view_) {
    list_->SetThumbImages(view_->Images(4), view_->Images(5));
    list_->SetUpButtonImages(view_->Images(6), view_->Images(7));
    list_->SetDownButtonImages(view_->Images(8), view_->Images(9));
  }
  // Only the text after the tag is drawn, while the list item keeps the tag for ClickLine. The
  // second colour appears only on a selected line that begins with a tag, so plain lines do not
  // look clickable.
  list_->OnAdxDrawItem = [this](TA2Image& surface, int index, const std::string& text,
                                const toolkit::TRect& r, bool) {
    const bool tagged = !text.empty() && text[0] == '<';
    const uint16_t colour = tagged && index == list_->ItemIndex ? 255 : 32767;
    window_->Ui().Font().DrawText(surface, r.Left, r.Top, HelpLineShown(text), colour);
  };
  list_->OnMouseUp = [this](platform::MouseButton b, int, int) {
    // A click counts only if the button is released over the selected row. Letting go over another
    // row does nothing.
    if (b == platform::MouseButton::kLeft && list_->HoverIndex == list_->ItemIndex) ClickLine();
  };
  for (int i = 0; i < THelpPage::kCommands; ++i) {
    ui::TA2Button& b = Button(i);
    b.FontColor = 32767;
    b.FontSelColor = 255;
    b.Transparent = true;
    b.OnClick = [this, i] { ClickButton(i); };
  }
  // Every way of hiding the window passes through here, so the callers need not return the focus
  // to the chat line themselves.
  window_->Form().OnHide = [this] {
    if (FocusChat) FocusChat();
  };
  Layout(false);
}

TfrmHelp::~TfrmHelp() = default;

bool TfrmHelp::Visible() const { return window_->Form().Visible; }
ui::TA2Label& TfrmHelp::TextLine(int i) { return window_->Get<ui::TA2Label>(kLabels[i]); }
ui::TA2Button& TfrmHelp::Button(int i) { return window_->Get<ui::TA2Button>(kButtons[i]); }

void TfrmHelp::LoadIndex() {
  if (!help_.LoadIndex(session_.files, ".\\ect\\help.idx"))
    session_.ShowMessage("File Open Error", "Error", shell::TMessageButtons::kOk, nullptr);
}

// An unknown name changes nothing: the previous markup and page stay.
void TfrmHelp::OpenHelp(const std::string& name) {
  const data::THelpClass::Record* r = help_.FindPage(name);
  if (!r) return;
  markup_ = help_.ReadPage(session_.files, *r);
  RenderPage();
  if (BringToFront) BringToFront();
}

// A file name takes precedence over a page sent in the message. Walking stops and the list takes
// the focus in both cases, even if the name was not found.
void TfrmHelp::ShowHelpMessage(const net::SHelp& m) {
  if (!m.file.empty()) {
    OpenHelp(m.file);
  } else {
    markup_ = m.page;
    RenderPage();
    if (BringToFront) BringToFront();
  }
  if (StopWalking) StopWalking();
  list_->SetFocus();
}

// Chooses between two arrangements. With a picture, text and list move right to clear the 84
// pixels it takes from 16 on; without one they start at 12 and use the width. The background and
// track images are made for one arrangement each and must change along with it.
void TfrmHelp::Layout(bool narrow) {
  for (int i = 0; i < 4; ++i) {
    ui::TA2Label& l = TextLine(i);
    l.Left = narrow ? 108 : 12;
    l.Width = narrow ? 270 : 362;
  }
  if (narrow)
    list_->SetBounds(104, 128, 240, 108);
  else
    list_->SetBounds(12, 96, 364, 140);
  // The height of the list has just changed, so its row count has to be worked out again.
  list_->UpdateRowCount();
  if (view_) {
    list_->SetBackImage(view_->Images(narrow ? 1 : 0));
    list_->SetTrackImage(view_->Images(narrow ? 3 : 2));
  }
  window_->Get<ui::TA2Label>("imgImage").Visible = narrow;
}

// Rebuilds the window from markup_. Everything from the previous page is cleared first, since a
// page may lack any of the parts.
void TfrmHelp::RenderPage() {
  page_ = ParseHelpPage(markup_, window_->Ui().Text("닫기"));
  // The reset layout, then what the page has.
  for (int i = 0; i < 4; ++i) TextLine(i).Caption.clear();
  title_.Clear(0);
  picture_.Clear(0);
  list_->Clear();
  // This must come before the text is split, because the split uses the line widths set here.
  Layout(page_.has_image);
  if (page_.title) {
    // Centres the title across the 240 pixels and sets it 4 pixels above the middle. A text 100
    // wide and 12 high is drawn at 70, 10.
    const int x = (title_.Width() - window_->Ui().Font().TextWidth(*page_.title)) / 2;
    const int y = (title_.Height() - window_->Ui().Font().TextHeight(*page_.title) - 8) / 2;
    window_->Ui().Font().DrawText(title_, x, y, *page_.title, 32767);
  }
  // Set even when the page has no title, so that the title of the page before disappears.
  window_->Get<ui::TA2Label>("lblTitle").Picture = title_;
  if (page_.text) {
    std::string rest = *page_.text;
    for (int i = 0; i < 4; ++i) {
      const int width = TextLine(i).Width;
      // Each line may run a tenth over the label's width: 270 + 27 = 297 beside a picture, 362 +
      // 36 = 398 without one. Whatever is left after the fourth line is not shown.
      auto [head, tail] = window_->Ui().Font().SplitToWidth(rest, width + width / 10);
      TextLine(i).Caption = std::move(head);
      rest = std::move(tail);
    }
  }
  if (page_.has_image && SpriteImage) {
    // The picture is centred in the 84 by 112 area: one of 60 by 80 is drawn at 12, 16.
    if (const TA2Image* p = SpriteImage(page_.image_library + ".qln", page_.image_value))
      picture_.Draw(p, (picture_.Width() - p->Width()) / 2, (picture_.Height() - p->Height()) / 2,
                    true);
  }
  window_->Get<ui::TA2Label>("imgImage").Picture = picture_;
  if (page_.body)
    for (const std::string& line : *page_.body) list_->AddItem(line);
  int previous_left = 0;
  for (int i = 0; i < THelpPage::kCommands; ++i) {
    const THelpCommand& c = page_.commands[static_cast<size_t>(i)];
    ui::TA2Button& b = Button(i);
    b.Visible = c.shown;
    if (!c.shown) continue;
    b.Caption = c.caption;
    // An empty caption still gets a button at least one pixel in size.
    b.Width = std::max(window_->Ui().Font().TextWidth(c.caption), 1);
    b.Height = std::max(window_->Ui().Font().TextHeight(c.caption), 1);
    if (i == 0) b.Left = 320;
    if (i == 1) b.Left = 272;
    // The buttons run from right to left. The first two have fixed places, and each later one ends
    // 8 pixels before the one to its right: a third button 30 wide goes to 272 - 8 - 30 = 234.
    // This works because the parser fills the slots without gaps.
    if (i >= 2) b.Left = previous_left - 8 - b.Width;
    previous_left = b.Left;
  }
}

void TfrmHelp::SendCommand(const std::string& text) {
  net::CCommand m;
  m.text = text;
  session_.SendData(net::WriteMessage(m));
}

void TfrmHelp::ClickButton(int i) {
  if (i < 0 || i >= THelpPage::kCommands) return;
  // This has to be a copy: opening a link renders a new page and replaces page_ while the
  // command's text is still in use.
  const THelpCommand c = page_.commands[static_cast<size_t>(i)];
  // The window is hidden before the command runs, so a linked page is opened after the hide
  // handler has given the focus to the chat line.
  window_->Form().Hide();
  if (c.kind == THelpCommand::kLink)
    OpenHelp(c.text);
  else if (c.kind == THelpCommand::kSend)
    SendCommand(c.text);
}

void TfrmHelp::ClickLine() {
  // The list may have no selection, or an index that no longer fits its contents.
  if (list_->ItemIndex < 0 || list_->ItemIndex >= list_->ItemCount()) return;
  // The action holds its own text, so it outlives the list items that RenderPage clears when a
  // link is opened.
  const THelpLineAction a = HelpLineAction(list_->GetItem(list_->ItemIndex));
  if (a.kind == THelpCommand::kLink) {
    // Unlike a button, a link in the body leaves the window open and replaces the page in place.
    // Only a command closes it.
    OpenHelp(a.text);
  } else if (a.kind == THelpCommand::kSend) {
    SendCommand(a.text);
    window_->Form().Hide();
  }
}

}  // namespace windows
