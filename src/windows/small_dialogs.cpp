/*
 * Builds four small windows from static control tables and routes their buttons and keys to Ok
 * and, where there is one, Cancel. A show method remembers what a later reply needs, such as a
 * kind, a key or a list, then fills the controls and shows the form. Ok packs those remembered
 * values with the user's input into a client message, sends it through the shared session, hides
 * the form and gives the focus back to the chat; the local quit question calls a callback instead.
 * The owner sets the callbacks after construction, so each is tested before it is called.
 */
#include "windows/small_dialogs.h"

#include "data/word_filter.h"
#include "graphics/glyph_font.h"
#include "net/client_messages.h"
#include "net/layout.h"
#include "net/server_messages.h"
#include "platform/input.h"
#include "shell/session.h"
#include "shell/text_helpers.h"
#include "ui/a2_controls.h"
#include "ui/a2_edit.h"
#include "ui/pictures.h"

namespace windows {

using graphics::Pack;
using ui::TControlDesc;
using ui::TKind;

namespace {

constexpr uint16_t kInk = 1057;
constexpr uint32_t kInkEdit = 0x080808;  // the same dark ink as a toolkit colour

// Without a picture library the buttons keep the faces they already have, and the dialog still
// gets its click handlers. The numbers are picture indexes in that library: the first for the
// raised face, the second for the pressed one.
void GameFaces(ui::TA2Button& b, const graphics::TA2ImageLib* lib, int up, int down) {
  if (!lib) return;
  b.SetUpA2Image(lib->Images(up));
  b.SetDownA2Image(lib->Images(down));
}

// Enter in `from` moves the focus to `to`, or runs `action` when there is no `to`.
void OnEnterKey(ui::TA2Edit& from, std::function<void()> action) {
  // This replaces whatever key handler the field had, so a handler that must survive has to be
  // wrapped around this one afterwards, as the password window does for Escape.
  from.OnKeyDown = [action = std::move(action)](int& key, uint32_t) {
    if (key != platform::vk::kReturn) return;
    // The key is passed by reference; zeroing it marks Enter as used before the action moves the
    // focus or closes the window.
    key = 0;
    action();
  };
}

// The names are the keys by which the constructor and Present find the controls, so a name changed
// here must change there too. The caption's left and width are only placeholders, since Present
// computes both from the text. The three text lines are 17 pixels apart, and their width of 336 is
// the one Present passes to LayOutLines.
const TControlDesc kMessageBox[] = {
    {.kind = TKind::kLabel, .name = "A2LabelCaption", .left = 0, .top = 22, .width = 10, .height = 15},
    {.kind = TKind::kLabel, .name = "A2LabelText0", .left = 31, .top = 74, .width = 336, .height = 15, .font_color = kInk},
    {.kind = TKind::kLabel, .name = "A2LabelText1", .left = 31, .top = 91, .width = 336, .height = 15, .font_color = kInk},
    {.kind = TKind::kLabel, .name = "A2LabelText2", .left = 31, .top = 108, .width = 336, .height = 15, .font_color = kInk},
    {.kind = TKind::kButton, .name = "A2ButtonOK", .left = 276, .top = 129, .width = 48, .height = 25},
    {.kind = TKind::kButton, .name = "A2ButtonCanCel", .left = 325, .top = 129, .width = 48, .height = 25},
};
const ui::TWindowDesc kMessageBoxWindow = {.name = "TFrmcMessageBox", .left = 10, .top = 10, .width = 400,
                                           .height = 195, .image_file = "Mess.bmp", .transparent = true,
                                           .controls = kMessageBox};

// The tops of the two fields, 83 and 111, are repeated in the constructor's paint handler, which
// draws a box around each. The limit of 8 characters matches the cut that Ok makes before sending.
const TControlDesc kPassword[] = {
    {.kind = TKind::kLabel, .name = "A2ILabel1", .left = 0, .top = 22, .width = 400, .height = 15, .caption = "비밀번호",
     .centred = true},
    {.kind = TKind::kLabel, .name = "LbPass", .left = 60, .top = 82, .width = 96, .height = 15, .caption = "비밀번호",
     .font_color = kInk},
    {.kind = TKind::kLabel, .name = "LbConfirm", .left = 60, .top = 110, .width = 96, .height = 15,
     .caption = "비밀번호 확인", .font_color = kInk},
    {.kind = TKind::kEdit, .name = "EdPass", .left = 161, .top = 83, .width = 121, .height = 13, .max_length = 8,
     .pass_char = '*', .edit_color = kInkEdit},
    {.kind = TKind::kEdit, .name = "EdConfirm", .left = 161, .top = 111, .width = 121, .height = 13, .max_length = 8,
     .pass_char = '*', .edit_color = kInkEdit},
    {.kind = TKind::kLabel, .name = "A2Label1", .left = 32, .top = 136, .width = 241, .height = 15, .font_color = kInk},
    {.kind = TKind::kButton, .name = "A2ButtonOK", .left = 276, .top = 129, .width = 48, .height = 25},
    {.kind = TKind::kButton, .name = "A2ButtonCancel", .left = 325, .top = 129, .width = 48, .height = 25},
};
const ui::TWindowDesc kPasswordWindow = {.name = "TFrmPassEtc", .left = 10, .top = 10, .width = 400, .height = 195,
                                         .image_file = "mess.bmp", .transparent = true, .controls = kPassword};

// A2ILabel2 and A2ILabel3 are not texts but the rules under the two fields: a field at top 83 with
// height 13 ends at row 95, and its rule lies at row 97.
const TControlDesc kEvent[] = {
    {.kind = TKind::kLabel, .name = "A2Label0", .left = 0, .top = 22, .width = 400, .height = 15, .caption = "이벤트 응모",
     .centred = true},
    {.kind = TKind::kLabel, .name = "A2ILabel2", .left = 86, .top = 97, .width = 236, .height = 1},
    {.kind = TKind::kLabel, .name = "A2ILabel3", .left = 86, .top = 117, .width = 236, .height = 1},
    {.kind = TKind::kEdit, .name = "EdText1", .left = 88, .top = 83, .width = 232, .height = 13, .max_length = 60,
     .edit_color = kInkEdit},
    {.kind = TKind::kEdit, .name = "EdText2", .left = 88, .top = 103, .width = 232, .height = 13, .max_length = 60,
     .edit_color = kInkEdit},
    {.kind = TKind::kButton, .name = "A2ButtonOK", .left = 324, .top = 130, .width = 48, .height = 25},
};
// The position is fixed here, as ShowEventInput does not move the form. It works out to left 30
// and top 84, the same place CentreInGameView gives a 400 by 195 window while the attribute window
// shows.
const ui::TWindowDesc kEventWindow = {.name = "TfrmEventInput", .left = (640 - 180 - 400) / 2,
                                      .top = (480 - 117 - 195) / 2, .width = 400, .height = 195,
                                      .image_file = "mess.bmp", .transparent = true, .controls = kEvent};

const TControlDesc kSearch[] = {
    {.kind = TKind::kLabel, .name = "Lbshow", .left = 26, .top = 18, .width = 157, .height = 15},
    {.kind = TKind::kComboBox, .name = "A2ComboBox1", .left = 26, .top = 42, .width = 98, .height = 20,
     .picture = ui::pictures::TPictureKind::kComboArrow},
    {.kind = TKind::kEdit, .name = "A2Edit1", .left = 27, .top = 64, .width = 96, .height = 13, .max_length = 38},
    {.kind = TKind::kButton, .name = "BtnOk", .left = 146, .top = 40, .width = 46, .height = 18, .caption = "확인"},
    {.kind = TKind::kButton, .name = "BtnCancel", .left = 146, .top = 64, .width = 46, .height = 18, .caption = "취소"},
};
const ui::TWindowDesc kSearchWindow = {.name = "TFrmSearch", .left = 100, .top = 200, .width = 208, .height = 92,
                                       .image_file = "Search.bmp", .controls = kSearch};

}  // namespace

// The result has exactly `lines` entries, even for a short or empty text, because the loop runs on
// with an empty rest. Present depends on this when it indexes three lines without checking the
// size.
std::vector<std::string> LayOutLines(graphics::TA2FontClass& font, std::string_view text, int width, int lines) {
  std::vector<std::string> out;
  std::string rest(text);
  for (int i = 0; i < lines; ++i) {
    auto [head, tail] = font.SplitToWidth(rest, width);
    out.push_back(std::move(head));
    rest = std::move(tail);
  }
  return out;
}

void CentreInGameView(toolkit::TForm& form, bool attrib_visible) {
  // 181 is half of the view's 363 pixels, rounded down; 230 and 320 are half of 460 and 640. A
  // form of 400 by 195 thus goes to top 181 - 97 = 84, and to left 30 with the attribute window or
  // 120 without it.
  form.Top = 181 - form.Height / 2;
  form.Left = (attrib_visible ? 230 : 320) - form.Width / 2;
}

// ---- The message box ----

TFrmcMessageBox::TFrmcMessageBox(shell::TSession& session, const ui::TUiContext& ctx,
                                 const graphics::TA2ImageLib* munetc)
    : session_(session), window_(std::make_unique<ui::TWindow>(kMessageBoxWindow, ctx)) {
  ui::TA2Button& ok = window_->Get<ui::TA2Button>("A2ButtonOK");
  ui::TA2Button& cancel = window_->Get<ui::TA2Button>("A2ButtonCanCel");
  GameFaces(ok, munetc, 47, 48);
  GameFaces(cancel, munetc, 49, 50);
  // Capturing `this` holds because the object can be neither copied nor moved (it owns a
  // unique_ptr and declares a destructor), and the window with its handlers is a member that dies
  // with it.
  ok.OnClick = [this] { Ok(); };
  cancel.OnClick = [this] { Cancel(); };
  window_->Get<ui::TA2Label>("A2LabelCaption").Shadow = true;
  // The keys are handled on the form since this window has no edit field: Enter and Escape take
  // the same paths as the two buttons.
  window_->Form().OnKeyDown = [this](int& key, uint32_t) {
    if (key == platform::vk::kReturn) Ok();
    if (key == platform::vk::kEscape) Cancel();
  };
}

TFrmcMessageBox::~TFrmcMessageBox() = default;

bool TFrmcMessageBox::Visible() const { return window_->Form().Visible; }
const std::string& TFrmcMessageBox::Caption() const { return window_->Get<ui::TA2Label>("A2LabelCaption").Caption; }
// The index becomes part of the control's name, and the table holds A2LabelText0 to A2LabelText2,
// so i must be 0, 1 or 2.
const std::string& TFrmcMessageBox::Line(int i) const {
  return window_->Get<ui::TA2Label>("A2LabelText" + std::to_string(i)).Caption;
}

// Shared by the quit question and the server's questions. Callers set the mode before coming here,
// as this only lays out the texts, places the form and shows it.
void TFrmcMessageBox::Present(const std::string& caption, const std::string& text) {
  ui::TA2Label& c = window_->Get<ui::TA2Label>("A2LabelCaption");
  c.Caption = caption;
  // The label is shrunk to its text and then centred by hand. A caption 98 pixels wide gives a
  // width of 100 and, in the 400 pixel form, a left of 200 - 50 = 150.
  c.Width = window_->Ui().Font().TextWidth(caption) + 2;
  c.Left = window_->Form().Width / 2 - c.Width / 2;
  const std::vector<std::string> lines = LayOutLines(window_->Ui().Font(), text, 336, 3);
  for (int i = 0; i < 3; ++i)
    window_->Get<ui::TA2Label>("A2LabelText" + std::to_string(i)).Caption = lines[static_cast<size_t>(i)];
  // The place is worked out anew at each showing because the attribute window may have opened or
  // closed since. An unset callback counts as not visible.
  CentreInGameView(window_->Form(), AttribVisible && AttribVisible());
  window_->Form().Show();
}

void TFrmcMessageBox::AskQuit() {
  // The mode decides what Ok does, so it must be set before the question can be answered.
  quit_mode_ = true;
  Present(window_->Ui().Text("Morvane 종료"), window_->Ui().Text("종료하시겠습니까?"));
}

void TFrmcMessageBox::ShowQuestion(const net::SOpenWindow& m) {
  // Other window kinds are ignored before any state changes, so a question already on screen keeps
  // its own key.
  if (m.window != kWindowKind) return;
  kind_ = m.window;
  key_ = m.key;
  // A server question takes the window over from a pending quit question; with the mode left on,
  // OK would end the game instead of answering.
  quit_mode_ = false;
  Present(m.caption, m.text);
}

void TFrmcMessageBox::CloseQuestion() { window_->Form().Hide(); }

// Kind and key go back just as ShowQuestion stored them, so the reply names the question it
// belongs to. Ok passes 1 and Cancel passes 0.
void TFrmcMessageBox::Answer(uint8_t answer) {
  net::CWindowAnswer a;
  a.window = kind_;
  a.key = key_;
  a.answer = answer;
  session_.SendData(net::WriteMessage(a));
  window_->Form().Hide();
  if (FocusChat) FocusChat();
}

void TFrmcMessageBox::Ok() {
  // The quit question is local, so OK returns here before Answer and nothing is sent to the
  // server.
  if (quit_mode_) {
    quit_mode_ = false;
    if (Quit) Quit();
    return;
  }
  Answer(1);
}

void TFrmcMessageBox::Cancel() {
  if (quit_mode_) {
    window_->Form().Hide();
    quit_mode_ = false;
  }
  Answer(0);
}

// ---- The password window ----

TFrmPassEtc::TFrmPassEtc(shell::TSession& session, const ui::TUiContext& ctx, const graphics::TA2ImageLib* munetc)
    : session_(session), window_(std::make_unique<ui::TWindow>(kPasswordWindow, ctx)) {
  // The two fields are looked up once and kept as plain pointers; the window owns them and lives
  // as long as this object.
  pass_ = &window_->Get<ui::TA2Edit>("EdPass");
  confirm_ = &window_->Get<ui::TA2Edit>("EdConfirm");
  ui::TA2Button& ok = window_->Get<ui::TA2Button>("A2ButtonOK");
  ui::TA2Button& cancel = window_->Get<ui::TA2Button>("A2ButtonCancel");
  GameFaces(ok, munetc, 47, 48);
  GameFaces(cancel, munetc, 49, 50);
  ok.OnClick = [this] { Ok(); };
  cancel.OnClick = [this] { Cancel(); };
  window_->Get<ui::TA2Label>("A2ILabel1").Shadow = true;
  // Enter walks through the form: from the first field to the second, and from there to Ok. These
  // handlers must be in place before the loop below, which copies and wraps them.
  OnEnterKey(*pass_, [this] { confirm_->SetFocus(); });
  OnEnterKey(*confirm_, [this] { Ok(); });
  // Escape in either field is the cancel button.
  for (ui::TA2Edit* e : {pass_, confirm_}) {
    // The copy is needed because the field's handler is about to be replaced. The new one deals
    // with Escape and passes every other key on to the copy, so Enter keeps its meaning.
    auto enter = e->OnKeyDown;
    e->OnKeyDown = [this, enter](int& key, uint32_t shift) {
      if (key == platform::vk::kEscape) {
        key = 0;
        Cancel();
        return;
      }
      enter(key, shift);
    };
  }
  // Draws a one pixel edge with a lighter inside around each field. For the field at 161, 83 of
  // 121 by 13, the edge starts at 158, 81 and the inside covers 159, 82 with 125 by 15. Moving a
  // field in kPassword means changing these numbers too.
  window_->Painter().OnAdxPaintStart = [](graphics::TA2Image& image) {
    for (int top : {83, 111}) {
      ui::pictures::Fill(image, 158, top - 2, 127, 17, Pack(15, 11, 6));
      ui::pictures::Fill(image, 159, top - 1, 125, 15, Pack(30, 28, 23));
    }
  };
}

TFrmPassEtc::~TFrmPassEtc() = default;

bool TFrmPassEtc::Visible() const { return window_->Form().Visible; }
const std::string& TFrmPassEtc::Message() const { return window_->Get<ui::TA2Label>("A2Label1").Caption; }

void TFrmPassEtc::ShowPassword(const net::SPasswordWindow& m) {
  kind_ = m.kind;
  if (kind_ < 1 || kind_ > 4) return;
  // Clears the mismatch notice and the typed text of an earlier use, since the same controls serve
  // every showing.
  window_->Get<ui::TA2Label>("A2Label1").Caption.clear();
  pass_->SetText("");
  confirm_->SetText("");
  CentreInGameView(window_->Form(), AttribVisible && AttribVisible());
  window_->Form().Show();
  pass_->SetFocus();
  // Passwords are typed in Latin letters.
  shell::SetImeMode(session_.input, platform::ImeMode::kAlpha);
}

void TFrmPassEtc::Ok() {
  // On a mismatch nothing is sent and the window stays open: both fields are emptied, as the user
  // cannot see which one was mistyped, and typing starts again in the first.
  if (pass_->Text() != confirm_->Text()) {
    window_->Get<ui::TA2Label>("A2Label1").Caption = window_->Ui().Text("비밀번호가 일치하지 않습니다.");
    pass_->SetText("");
    confirm_->SetText("");
    pass_->SetFocus();
    return;
  }
  net::CPasswordEntry m;
  // The message carries a zero-ended text of at most 8 characters; the fields hold no more.
  m.password = pass_->Text().substr(0, 8);
  // The kind from the server's request goes back with the password, so the server can tell which
  // request this answers.
  m.kind = kind_;
  session_.SendData(net::WriteMessage(m));
  // The window is only hidden, not destroyed, so the password must be removed from its fields
  // explicitly.
  pass_->SetText("");
  confirm_->SetText("");
  window_->Form().Hide();
  if (FocusChat) FocusChat();
}

// Sends no message; it only wipes the fields, hides the window and returns the focus.
void TFrmPassEtc::Cancel() {
  pass_->SetText("");
  confirm_->SetText("");
  window_->Form().Hide();
  if (FocusChat) FocusChat();
}

// ---- The event entry ----

TfrmEventInput::TfrmEventInput(shell::TSession& session, const ui::TUiContext& ctx,
                               const graphics::TA2ImageLib* munetc)
    : session_(session), window_(std::make_unique<ui::TWindow>(kEventWindow, ctx)) {
  first_ = &window_->Get<ui::TA2Edit>("EdText1");
  second_ = &window_->Get<ui::TA2Edit>("EdText2");
  ui::TA2Button& ok = window_->Get<ui::TA2Button>("A2ButtonOK");
  GameFaces(ok, munetc, 47, 48);
  ok.OnClick = [this] { Ok(); };
  window_->Get<ui::TA2Label>("A2Label0").Shadow = true;
  for (const char* n : {"A2ILabel2", "A2ILabel3"}) {
    // The rule is a picture one pixel high, made at the size its label has in kEvent. It is moved
    // into the label, so each pass builds a new one.
    graphics::TA2Image line(236, 1);
    ui::pictures::Fill(line, 0, 0, 236, 1, Pack(15, 11, 6));
    window_->Get<ui::TA2Label>(n).Picture = std::move(line);
  }
  // Enter only switches between the two fields; the entry is sent by the OK button alone.
  OnEnterKey(*first_, [this] { second_->SetFocus(); });
  OnEnterKey(*second_, [this] { first_->SetFocus(); });
}

TfrmEventInput::~TfrmEventInput() = default;

bool TfrmEventInput::Visible() const { return window_->Form().Visible; }

void TfrmEventInput::ShowEventInput() {
  first_->SetText("");
  second_->SetText("");
  window_->Form().Show();
  first_->SetFocus();
}

void TfrmEventInput::Ok() {
  const std::string& first = first_->Text();
  // A line is refused when the word filter would change it at all. Both lines are checked before
  // the message is built, so a bad second line also holds back the first, and the window stays
  // open for correction.
  if (window_->Ui().Filter(first) != first) {
    session_.AddChat(window_->Ui().Text("불량단어는 사용할수 없습니다."), Pack(31, 31, 0));
    return;
  }
  const std::string& second = second_->Text();
  if (window_->Ui().Filter(second) != second) {
    session_.AddChat(window_->Ui().Text("불량단어는 사용할수 없습니다."), Pack(31, 12, 12));
    return;
  }
  net::CEventEntry m;
  m.first = first;
  m.second = second;
  // If sending fails the window stays open with both texts, so the user can press OK again.
  if (!session_.SendData(net::WriteMessage(m))) return;
  window_->Form().Hide();
  if (FocusChat) FocusChat();
}

// ---- The search window ----

TFrmSearch::TFrmSearch(shell::TSession& session, const ui::TUiContext& ctx)
    : session_(session), window_(std::make_unique<ui::TWindow>(kSearchWindow, ctx)) {
  choice_ = &window_->Get<ui::TA2ComboBox>("A2ComboBox1");
  edit_ = &window_->Get<ui::TA2Edit>("A2Edit1");
  // This window takes no picture library, so its buttons get drawn faces instead of the game
  // pictures used by the other dialogs.
  for (const char* n : {"BtnOk", "BtnCancel"}) ui::UseDrawnFaces(window_->Get<ui::TA2Button>(n));
  window_->Get<ui::TA2Button>("BtnOk").OnClick = [this] { Ok(); };
  window_->Get<ui::TA2Button>("BtnCancel").OnClick = [this] { Cancel(); };
  edit_->OnKeyDown = [this](int& key, uint32_t) {
    if (key == platform::vk::kReturn) {
      key = 0;
      Ok();
    } else if (key == platform::vk::kEscape) {
      key = 0;
      Cancel();
    }
  };
  window_->Get<ui::TA2Label>("Lbshow").Shadow = true;
  toolkit::TForm& form = window_->Form();
  // An OnShow handler that is already there is kept and runs first; Fill then loads the controls
  // on each showing.
  auto shown = form.OnShow;
  form.OnShow = [this, shown] {
    if (shown) shown();
    Fill();
  };
}

TFrmSearch::~TFrmSearch() = default;

bool TFrmSearch::Visible() const { return window_->Form().Visible; }
const std::string& TFrmSearch::Prompt() const { return window_->Get<ui::TA2Label>("Lbshow").Caption; }

void TFrmSearch::Fill() {
  edit_->SetText("");
  // Splitting uses up the string, so it works on a copy and list_ stays whole for the next
  // showing. The text is separated by commas, prompt first: "Find,red,blue" gives the prompt
  // "Find" and the choices "red" and "blue".
  std::string rest = list_;
  window_->Get<ui::TA2Label>("Lbshow").Caption = shell::SplitAtText(rest, ",");
  choice_->Items.clear();
  // The body runs before the test, so the list gets at least one entry even when nothing follows
  // the prompt.
  do {
    choice_->Items.push_back(shell::SplitAtText(rest, ","));
  } while (!rest.empty());
  choice_->SetText(choice_->Items.empty() ? std::string() : choice_->Items.front());
  edit_->SetFocus();
}

void TFrmSearch::ShowSearch(const net::SSearchWindow& m) {
  id_ = m.kind;
  list_ = m.text;
  // The id and the list are stored first because Fill reads the list. A hidden form fills itself
  // through OnShow; one already on screen is filled directly, so a second message replaces the
  // first.
  if (window_->Form().Visible) {
    Fill();
  } else {
    window_->Form().Show();
  }
}

void TFrmSearch::Ok() {
  // The reply carries the id of the latest request and the text of the edit field.
  net::CSearchAnswer a;
  a.kind = id_;
  a.text = edit_->Text();
  session_.SendData(net::WriteMessage(a));
  if (FocusChat) FocusChat();
  window_->Form().Hide();
}

void TFrmSearch::Cancel() {
  window_->Form().Hide();
  if (FocusChat) FocusChat();
}

}  // namespace windows
