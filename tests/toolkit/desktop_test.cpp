// Input among windows: focus and Tab order, the active window, modal windows, and drag and drop
// with targets that accept or refuse by the kind of source.
#include "toolkit/desktop.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "toolkit/edit.h"

namespace toolkit {
namespace {

using Kind = platform::InputEvent::Kind;

// Only kind and position are set here. A kText event made this way carries no text until the test
// fills it in, so sending it as it is types nothing.
platform::InputEvent Ev(Kind kind, int x = 0, int y = 0) {
  platform::InputEvent e;
  e.kind = kind;
  e.x = x;
  e.y = y;
  return e;
}

platform::InputEvent Key(int vk, uint32_t shift = 0) {
  platform::InputEvent e = Ev(Kind::kKeyDown);
  e.key = vk;
  e.shift = shift;
  return e;
}

// Tab order is the order of the Add calls. Of the six controls the walk stops at a, b and c: label
// cannot take the focus, hidden is not visible and off is not enabled.
TEST(Focus, TabWalksFocusableControlsInTreeOrderSkippingHiddenAndDisabled) {
  TForm form(nullptr, 100, 100);
  auto* a = form.Add<TEdit>();
  auto* label = form.Add<TControl>();  // not focusable
  auto* b = form.Add<TEdit>();
  auto* hidden = form.Add<TEdit>();
  hidden->Visible = false;
  auto* off = form.Add<TEdit>();
  off->Enabled = false;
  auto* c = form.Add<TEdit>();
  (void)label;
  // Handlers sit only on a (enter and exit) and b (enter), so moves to and from c leave gaps in
  // the log. The five moves none to a, a to b, b to c, c to a, a to c give five entries, with the
  // exit logged before the enter of the same move.
  std::vector<std::string> log;
  a->OnEnter = [&] { log.push_back("enter a"); };
  a->OnExit = [&] { log.push_back("exit a"); };
  b->OnEnter = [&] { log.push_back("enter b"); };
  form.HandleInput(Key(platform::vk::kTab));
  EXPECT_EQ(form.ActiveControl(), a);
  form.HandleInput(Key(platform::vk::kTab));
  EXPECT_EQ(form.ActiveControl(), b);
  form.HandleInput(Key(platform::vk::kTab));
  EXPECT_EQ(form.ActiveControl(), c);
  form.HandleInput(Key(platform::vk::kTab));
  EXPECT_EQ(form.ActiveControl(), a) << "wraps round";
  form.HandleInput(Key(platform::vk::kTab, platform::kShift));
  EXPECT_EQ(form.ActiveControl(), c) << "Shift+Tab goes back";
  EXPECT_EQ(log, (std::vector<std::string>{"enter a", "exit a", "enter b", "enter a", "exit a"}));
  // Keys and text go to the focused control only.
  form.HandleInput(Ev(Kind::kText));
  platform::InputEvent t = Ev(Kind::kText);
  t.text = "x";
  form.HandleInput(t);
  EXPECT_EQ(c->Text(), "x");
  EXPECT_EQ(a->Text(), "");
}

TEST(Focus, ALeftPressFocusesTheControlAndHidingItDropsTheFocus) {
  TForm form(nullptr, 100, 100);
  auto* a = form.Add<TEdit>();
  a->SetBounds(0, 0, 50, 20);
  auto* b = form.Add<TEdit>();
  b->SetBounds(0, 50, 50, 20);
  // The point (10, 60) lies in b's rows 50 to 69 and below a's 0 to 19, so the position alone
  // decides which edit gets the focus.
  form.HandleInput(Ev(Kind::kMouseDown, 10, 60));
  form.HandleInput(Ev(Kind::kMouseUp, 10, 60));
  EXPECT_EQ(form.ActiveControl(), b);
  // The test only clears the flag and then sends text. It pins that b takes none of it, not what
  // ActiveControl() returns afterwards.
  b->Visible = false;
  platform::InputEvent t = Ev(Kind::kText);
  t.text = "x";
  form.HandleInput(t);
  EXPECT_EQ(b->Text(), "") << "a hidden control takes no keys";
}

struct Slot : TControl {
  int kind = 0;
};
// The drag handlers get a plain TDragObject and cast it down with static_cast, which is unchecked.
// That holds only while every source in the test hands out a Record.
struct Record : TDragObject {
  int source_kind = 0;
};

TEST(DragAndDrop, TargetsAcceptOrRefuseBySourceKindAcrossWindows) {
  TDesktop desktop;
  TForm left(nullptr, 100, 100), right(nullptr, 100, 100);
  right.Left = 200;
  desktop.AddBack(&left);
  desktop.AddBack(&right);
  auto* source = left.Add<Slot>();
  source->SetBounds(10, 10, 30, 30);
  // The record lives on the test's stack and OnStartDrag hands out its address, so it must outlast
  // the drags and whoever receives it must not delete it.
  Record record;
  record.source_kind = 1;
  source->OnStartDrag = [&]() -> TDragObject* { return &record; };
  // Starts as an address that is no control and is never dereferenced, so finding either a real
  // target or null later proves that OnEndDrag ran.
  TControl* ended_on = reinterpret_cast<TControl*>(1);
  source->OnEndDrag = [&](TControl* target) { ended_on = target; };
  auto* accepts = right.Add<Slot>();
  accepts->SetBounds(0, 0, 50, 50);
  auto* refuses = right.Add<Slot>();
  refuses->SetBounds(50, 50, 50, 50);
  int drops = 0;
  accepts->OnDragOver = [](TDragObject& s, int, int) {
    return static_cast<Record&>(s).source_kind == 1;
  };
  // Drop positions are relative to the target. Desktop (220, 20) less the right window's Left of
  // 200 and the slot's own 0 gives (20, 20).
  accepts->OnDragDrop = [&](TDragObject&, int x, int y) {
    ++drops;
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 20);
  };
  refuses->OnDragOver = [](TDragObject& s, int, int) {
    return static_cast<Record&>(s).source_kind == 7;
  };
  refuses->OnDragDrop = [&](TDragObject&, int, int) {
    ADD_FAILURE() << "dropped on a refusing slot";
  };

  desktop.HandleInput(Ev(Kind::kMouseDown, 20, 20));
  desktop.HandleInput(Ev(Kind::kMouseMove, 22, 21));
  EXPECT_FALSE(desktop.Dragging()) << "not before the pointer moved 4 pixels";
  // In the right window this is (60, 70), inside the refusing slot at 50 to 99. One long move both
  // starts the drag and finds its target in another window.
  desktop.HandleInput(Ev(Kind::kMouseMove, 260, 70));
  ASSERT_TRUE(desktop.Dragging());
  // The target is the control under the pointer even when it refuses; only DragAccepted() tells
  // whether a release would drop there.
  EXPECT_EQ(desktop.DragTarget(), refuses);
  EXPECT_FALSE(desktop.DragAccepted());
  desktop.HandleInput(Ev(Kind::kMouseMove, 220, 20));
  EXPECT_EQ(desktop.DragTarget(), accepts);
  EXPECT_TRUE(desktop.DragAccepted());
  desktop.HandleInput(Ev(Kind::kMouseUp, 220, 20));
  EXPECT_EQ(drops, 1);
  EXPECT_EQ(ended_on, accepts);
  EXPECT_FALSE(desktop.Dragging());

  // Released over the refusing slot: nothing dropped, the source is told.
  desktop.HandleInput(Ev(Kind::kMouseDown, 20, 20));
  desktop.HandleInput(Ev(Kind::kMouseMove, 270, 80));
  desktop.HandleInput(Ev(Kind::kMouseUp, 270, 80));
  EXPECT_EQ(drops, 1);
  // The value was accepts after the first drag, so null shows that the source was told again, this
  // time with no target.
  EXPECT_EQ(ended_on, nullptr);
}

// The program loses the focus with the button down (the player switched away): the release
// never comes. The control holding the mouse lets go without a click, a drag ends dropped
// nowhere, and a move afterwards is only a move.
TEST(Desktop, LosingTheFocusWithAButtonDownLetsGoOfTheMouse) {
  TDesktop desktop;
  TForm form(nullptr, 100, 100);
  desktop.AddBack(&form);
  auto* button = form.Add<Slot>();
  button->SetBounds(0, 0, 40, 40);
  int clicks = 0;
  button->OnClick = [&] { ++clicks; };
  desktop.HandleInput(Ev(Kind::kMouseDown, 10, 10));
  ASSERT_EQ(form.CaptureControl(), button);
  desktop.CancelMouse();
  EXPECT_EQ(form.CaptureControl(), nullptr);
  EXPECT_FALSE(button->Captured());
  desktop.HandleInput(Ev(Kind::kMouseMove, 12, 12));
  // The release is still over the button, so only the capture dropped by CancelMouse keeps it from
  // counting as a click.
  desktop.HandleInput(Ev(Kind::kMouseUp, 12, 12));
  EXPECT_EQ(clicks, 0);

  auto* source = form.Add<Slot>();
  source->SetBounds(50, 50, 40, 40);
  Record record;
  source->OnStartDrag = [&]() -> TDragObject* { return &record; };
  TControl* ended_on = button;
  source->OnEndDrag = [&](TControl* target) { ended_on = target; };
  // The button accepts any drag, so a drag that outlived CancelMouse would be dropped on it by the
  // release below and fail the test.
  button->OnDragOver = [](TDragObject&, int, int) { return true; };
  button->OnDragDrop = [&](TDragObject&, int, int) {
    ADD_FAILURE() << "dropped after the focus went";
  };
  desktop.HandleInput(Ev(Kind::kMouseDown, 60, 60));
  desktop.HandleInput(Ev(Kind::kMouseMove, 10, 10));
  ASSERT_TRUE(desktop.Dragging());
  desktop.CancelMouse();
  EXPECT_FALSE(desktop.Dragging());
  EXPECT_EQ(desktop.DragTarget(), nullptr);
  EXPECT_EQ(ended_on, nullptr);
  desktop.HandleInput(Ev(Kind::kMouseUp, 10, 10));
  EXPECT_EQ(form.CaptureControl(), nullptr);
}

TEST(Desktop, ModalWindowTakesAllInputAndTheFrontWindowGetsTheMouse) {
  TDesktop desktop;
  TForm back(nullptr, 300, 300), front(nullptr, 100, 100), modal(nullptr, 50, 50);
  // AddBack puts each form behind those already there: front, added first, lies over back where
  // they overlap and gets the first click.
  desktop.AddBack(&front);
  desktop.AddBack(&back);
  int back_clicks = 0, front_clicks = 0;
  back.Add<TControl>()->SetBounds(0, 0, 300, 300);
  back.Controls()[0]->OnClick = [&] { ++back_clicks; };
  front.Add<TControl>()->SetBounds(0, 0, 100, 100);
  front.Controls()[0]->OnClick = [&] { ++front_clicks; };
  desktop.HandleInput(Ev(Kind::kMouseDown, 10, 10));
  desktop.HandleInput(Ev(Kind::kMouseUp, 10, 10));
  EXPECT_EQ(front_clicks, 1);
  EXPECT_EQ(desktop.ActiveForm(), &front);
  desktop.BringToFront(&back);
  desktop.HandleInput(Ev(Kind::kMouseDown, 10, 10));
  desktop.HandleInput(Ev(Kind::kMouseUp, 10, 10));
  EXPECT_EQ(back_clicks, 1);
  // The modal window covers only 250 to 299 both ways, so the press at (10, 10) misses it. Being
  // in front would not stop that press from reaching back; the Modal setting does.
  modal.Left = 250;
  modal.Top = 250;
  desktop.AddBack(&modal);
  desktop.BringToFront(&modal);
  desktop.Modal = &modal;
  desktop.HandleInput(Ev(Kind::kMouseDown, 10, 10));
  desktop.HandleInput(Ev(Kind::kMouseUp, 10, 10));
  EXPECT_EQ(back_clicks, 1) << "nothing behind a modal window gets the mouse";
  modal.Hide();
  desktop.HandleInput(Ev(Kind::kMouseDown, 10, 10));
  desktop.HandleInput(Ev(Kind::kMouseUp, 10, 10));
  EXPECT_EQ(back_clicks, 2) << "a hidden modal window lets go";
}

TEST(Desktop, AFormGoneBeforeItsDesktopOrAfterItIsForgotten) {
  auto desktop = std::make_unique<TDesktop>();
  auto gone = std::make_unique<TForm>(nullptr, 100, 100);
  TForm stays(nullptr, 100, 100);
  desktop->AddBack(gone.get());
  desktop->AddBack(&stays);
  // Both forms cover this point and gone was added first, so the press makes it the active form.
  // With Modal set too, the desktop refers to it in three places that its destruction must clear.
  desktop->HandleInput(Ev(Kind::kMouseDown, 10, 10));
  desktop->Modal = gone.get();
  gone.reset();
  EXPECT_EQ(desktop->Forms(), std::vector<TForm*>{&stays});
  EXPECT_EQ(desktop->ActiveForm(), nullptr);
  EXPECT_EQ(desktop->Modal, nullptr);
  // The button went down on a form that no longer exists; its release must not be passed on to
  // freed memory.
  desktop->HandleInput(Ev(Kind::kMouseUp, 10, 10));
  desktop.reset();
  // The opposite order: stays is destroyed at the end of the test, after the desktop, so a pointer
  // left in it would dangle.
  EXPECT_EQ(stays.Desktop(), nullptr);
}

}  // namespace
}  // namespace toolkit
