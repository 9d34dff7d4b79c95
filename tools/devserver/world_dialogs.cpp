/*
 * Runs the exchanges in which the server opens a window at the client and waits for the reply:
 * yes/no questions, storage passwords, event entries and player searches, besides item details,
 * map marks and two help pages built from the live world. An opening function stores in the Being
 * what was asked (ask, password_kind, search_kind, event_open) and sends the window; the matching
 * answer function checks the reply against that state before it acts. The answer functions return
 * a reason when a reply is refused and an empty string otherwise. LoadDialogs must run before
 * players can meet the guide, herald and arena master, since it puts them into w.beings.
 */
#include "world_dialogs.h"

#include <sodium.h>

#include <algorithm>
#include <limits>

#include "net/server_messages.h"
#include "platform/text.h"
#include "world_arts.h"
#include "world_combat.h"
#include "world_duels.h"
#include "world_items.h"
#include "world_people.h"
#include "world_shops.h"
#include "world_view.h"

namespace devserver {

namespace {

using platform::K;

// Storage password hashes: Argon2id with a random salt, as the account passwords.
constexpr unsigned long long kOpsLimit = 2;
// 19 * 1048576 = 19922944 bytes of memory for one hash. The limits are written into the hash
// string itself, so changing them here leaves stored passwords verifiable.
constexpr size_t kMemLimit = size_t{19} << 20;
// The identifier of the search window's question (sent with 42, answered with 26) is made
// unique per question from this base.
constexpr uint32_t kSearchBase = 0x53000000;
// Limits just the names offered in the window; SearchAnswer looks through the players beyond these
// 20 too.
constexpr size_t kSearchChoices = 20;

// A line said by one of the world's people to p alone (system yellow, the speaker's name first).
void SaysTo(Being& p, const Being& who, const char* utf8) {
  // The text arrives as UTF-8 and goes through K, while who.name was stored already converted and
  // must not be converted again.
  net::SChatLine m;
  m.colour = kSystemColour;
  m.text = who.name + ": " + K(utf8);
  Send(p, Bytes(m));
}

// A person who stands still by the plaza.
void PlacePerson(WorldState& w, Role role, int x, int y, const char* name, int body, int outfit,
                 const char* says) {
  Being b;
  // Ids come from the shared counter, so each person gets its own key in w.beings.
  b.id = w.next_npc++;
  b.role = role;
  b.name = K(name);
  b.map = 0;
  b.x = b.home_x = x;
  b.y = b.home_y = y;
  // PlaceNear gets pointers to x and y and can adjust them; home_x and home_y keep the cell asked
  // for, which is what the map marks and the village help page show.
  w.PlaceNear(0, &b.x, &b.y);
  b.dir = 4;
  b.feature = PersonFeature(w, body, outfit);
  b.says = K(says);
  // The latest time there is, so a move that waits for next_move does not come due.
  b.next_move = std::numeric_limits<int64_t>::max();
  w.beings[b.id] = b;
}

// Gives the first being of that role on p's map, or null. The pointer leads into w.beings, so use
// it at once and don't keep it.
const Being* FindRole(const WorldState& w, const Being& p, Role role) {
  for (const auto& [id, b] : w.beings)
    if (b.role == role && b.map == p.map) return &b;
  return nullptr;
}

// Returns an empty string when hashing fails, for example for lack of memory. Callers must check
// for that, because an empty storage_password means that the storage has no password.
std::string HashPassword(const std::string& password) {
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(hash, password.data(), password.size(), kOpsLimit, kMemLimit) != 0)
    return {};
  // The result is text ending in a zero byte and carries its own salt and limits, so
  // PasswordMatches needs nothing else. The stack copy is wiped once it has been copied out.
  std::string out(hash);
  sodium_memzero(hash, sizeof hash);
  return out;
}

// An empty stored hash matches nothing, not even an empty password. The library's check returns 0
// for a match.
bool PasswordMatches(const std::string& stored, const std::string& password) {
  return !stored.empty() &&
         crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0;
}

// The guide's offer, answered: a wash at the fountain heals, "no" gets the way.
void GuideAnswer(WorldState& w, Being& p, bool yes) {
  // Looked up again because the answer comes some time after the question: if the player has since
  // gone to a map without a guide, the answer is dropped silently.
  const Being* guide = FindRole(w, p, Role::kGuide);
  if (!guide) return;
  if (!yes) {
    SaysTo(p, *guide,
           "그럼 길을 알려 드리지요. 상점은 광장 서쪽, 창고는 동쪽에 있고, 숲속 야영지는 서쪽 "
           "길을 따라가다 남쪽입니다. 호수는 남동쪽입니다.");
    return;
  }
  if (p.hp >= p.hp_max) {
    SaysTo(p, *guide, "벌써 기운이 넘치시는군요. 다치면 다시 오세요.");
    return;
  }
  // Life must be set before the two sends, which tell of the new value.
  p.hp = p.hp_max;
  SendLife(p);
  SendVitals(p);
  SaysTo(p, *guide, "샘물로 상처를 씻어 드렸습니다. 한결 나으실 거예요.");
}

// A player's name typed in a window: blanks around it dropped.
std::string Trimmed(const std::string& s) {
  // For "  ab c " the first non-blank is at 2 and the last at 5, so 5 - 2 + 1 = 4 bytes are kept:
  // "ab c". A string of blanks gives an empty one. Tabs are not dropped.
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// The cast matters where char is signed: bytes of 128 and up, as in Korean text, would be negative
// there and count as control characters.
bool HasControl(const std::string& s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 32; });
}

// Turns ".\South.map" into "South": a leading ".\" goes, then everything from the last dot. A name
// without a dot keeps its end.
std::string MapTitle(const std::string& file) {
  std::string t = file;
  if (t.rfind(".\\", 0) == 0) t = t.substr(2);
  const size_t dot = t.rfind('.');
  return dot == std::string::npos ? t : t.substr(0, dot);
}

// Item descriptions: what it is made of or for, then a coloured line of what it does.
struct Description {
  // Both strings are UTF-8 and pass through K before they are compared or sent.
  const char* name;
  const char* text;
};
// ItemDescription takes the first entry whose name is exactly the item's. The amounts are display
// text alone, so when an item's effect changes, its line here has to be changed by hand.
constexpr Description kDescriptions[] = {
    {"단검", "짧고 가벼운 칼. 처음 무기를 드는 사람에게 알맞다.<br><c4>손에 든다: 공격력 조금"},
    {"장검", "길고 곧은 칼. 철광석과 나무, 가죽으로 벼린다.<br><c4>손에 든다: 공격력 보통"},
    {"도끼", "나무꾼의 도끼. 무겁지만 힘이 실린다.<br><c4>손에 든다: 공격력 보통"},
    {"창", "긴 자루 끝에 날을 단 창. 멀리서 찌른다.<br><c4>손에 든다: 공격력 보통"},
    {"활", "사냥꾼이 쓰는 나무 활.<br><c4>손에 든다"},
    {"지팡이", "단단한 나무 지팡이. 술법을 쓰는 이들이 짚는다.<br><c4>손에 든다"},
    {"환도", "허리에 차는 휜 칼. 대장간에서 벼린다.<br><c4>손에 든다: 공격력 보통"},
    {"월도", "달처럼 휜 큰 칼. 다루기 어렵다.<br><c4>손에 든다: 공격력 높음"},
    {"철모", "쇠로 만든 투구.<br><c5>머리에 쓴다: 머리 방어력"},
    {"두건", "천을 둘러 만든 두건.<br><c5>머리에 쓴다"},
    {"삿갓", "대나무와 천으로 엮은 갓. 햇볕과 비를 막는다.<br><c5>머리에 쓴다"},
    {"갑옷", "쇠미늘을 엮은 갑옷. 무겁지만 든든하다.<br><c5>몸에 입는다: 몸 방어력 높음"},
    {"가죽갑옷", "질긴 가죽을 겹쳐 지은 갑옷.<br><c5>몸에 입는다: 몸 방어력 보통"},
    {"도복", "수련할 때 입는 무명 옷.<br><c5>몸에 입는다"},
    {"무사복", "무사들이 입는 튼튼한 옷.<br><c5>몸에 입는다: 몸 방어력 조금"},
    {"가죽신", "가죽으로 지은 신발.<br><c5>발에 신는다: 다리 방어력"},
    {"가죽장갑", "손을 지키는 가죽 장갑.<br><c5>손에 낀다: 팔 방어력"},
    {"방패", "나무에 쇠를 덧댄 방패.<br><c5>팔에 든다: 막기"},
    {"회복약", "약초를 달인 물약.<br><c4>먹으면 체력이 30 오른다."},
    {"해독약", "독을 푸는 약.<br><c4>먹으면 체력이 5 오른다."},
    {"기력환", "약초와 인삼, 꿀을 빚은 환약.<br><c4>먹으면 체력이 20 오른다."},
    {"청심환", "귀한 재료로 빚은 환약. 마음을 맑게 한다.<br><c6>연단술사의 솜씨가 깊어야 만든다."},
    {"인삼", "숲에서 캐는 귀한 뿌리.<br><c4>먹으면 체력이 50 오른다.<br>약의 재료가 된다."},
    {"꿀", "들꽃에서 모은 꿀.<br><c4>먹으면 체력이 10 오른다.<br>약의 재료가 된다."},
    {"사과", "붉게 익은 사과.<br><c4>먹으면 체력이 5 오른다."},
    {"빵", "갓 구운 빵.<br><c4>먹으면 체력이 8 오른다."},
    {"물", "맑은 샘물.<br><c4>마시면 체력이 3 오른다.<br>약을 달이는 데 쓴다."},
    {"철광석", "쇠를 품은 돌. 모루에서 무기와 갑옷이 된다.<br><c3>재료"},
    {"나무", "잘 마른 나무토막. 자루와 활이 된다.<br><c3>재료"},
    {"가죽", "늑대에게서 얻은 가죽. 갑옷과 신발이 된다.<br><c3>재료"},
    {"천", "무명을 짠 천. 베틀에서 옷이 된다.<br><c3>재료"},
    {"실", "질긴 실. 옷과 가죽을 꿰맨다.<br><c3>재료"},
    {"약초", "숲에서 나는 약초. 약탕관에서 약이 된다.<br><c3>재료"},
    {"독초", "독이 든 풀. 해독약의 재료가 된다.<br><c1>먹으면 안 된다."},
    {"금화", "누군가 떨어뜨린 금화.<br><c2>상인이 좋아한다."},
    {"전", "모르반의 돈.<br><c2>물건을 사고팔 때 쓴다."},
    {"열쇠", "어딘가의 문을 여는 열쇠."},
    {"두루마리", "글이 적힌 두루마리. 오래된 이야기가 적혀 있다."},
    {"반지", "작은 보석이 박힌 반지.<br><c7>장신구"},
    {"목걸이", "구슬을 꿴 목걸이.<br><c7>장신구"},
    {"모루", "연금술사의 모루. 무기를 벼린다.<br><c3>광장에 놓인 도구"},
    {"베틀", "복식가의 베틀. 옷과 갑옷을 짓는다.<br><c3>광장에 놓인 도구"},
    {"작업대", "장인의 작업대. 모자와 신발을 만든다.<br><c3>광장에 놓인 도구"},
    {"약탕관", "연단술사의 약탕관. 약을 달인다.<br><c3>광장에 놓인 도구"},
    {"안내판", "마을의 안내판.<br>두 번 누르면 도움말이 열린다."},
};

// A mark's name: the list splits at "," and ":".
std::string MarkName(std::string name) {
  // Without this a name such as "a:b,c" would break the list into wrong fields; it becomes "a b
  // c". The parameter is a copy, so the being's or item's own name stays as it is.
  for (char& c : name)
    if (c == ',' || c == ':') c = ' ';
  return name;
}

std::string Cell(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

}  // namespace

void LoadDialogs(WorldState& w) {
  // Without a store both lists start as they are, and event entries are kept in memory alone.
  if (w.options.store) {
    w.duel_results = w.options.store->DuelResults();
    w.event_entries = w.options.store->EventEntries();
  }
  // PlacePerson puts people on map 0, so at least one map must be loaded.
  if (w.maps.empty()) return;
  PlacePerson(w, Role::kGuide, kGuideX, kGuideY, "샘터지기", 1, 7, "샘물 맛이 참 좋지요.");
  PlacePerson(w, Role::kHerald, kHeraldX, kHeraldY, "전령", 0, 12, "행사에 응모하세요!");
  PlacePerson(w, Role::kArenaMaster, kArenaMasterX, kArenaMasterY, "결투사범", 0, 13,
              "실력을 겨루고 싶은가?");
}

// True means the click was dealt with here; false leaves a being of another role to the caller.
// The guide's question ends later, in QuestionAnswer and GuideAnswer.
bool UseDialogPerson(WorldState& w, Being& p, Being& who) {
  switch (who.role) {
    case Role::kGuide:
      AskQuestion(w, p, ServerQuestion::Kind::kGuide, who.id, who.name,
                  K("먼 길 오셨군요. 샘물로 상처를 씻어 드릴까요? 아니라면 길을 알려 드리지요."));
      return true;
    case Role::kHerald:
      SaysTo(p, who, "이름과 하고 싶은 말을 적어 응모하세요.");
      OpenEventEntry(p);
      return true;
    case Role::kArenaMaster:
      OpenDuelList(w, p);
      return true;
    default:
      return false;
  }
}

// A player has one open question at a time. A new one overwrites the old, whose late answer then
// fails on the key.
void AskQuestion(WorldState& w, Being& p, ServerQuestion::Kind kind, uint32_t other,
                 const std::string& caption, const std::string& text) {
  p.ask.kind = kind;
  p.ask.other = other;
  p.ask.key = w.next_ask_key;
  // 254 is followed by 255, and 255 by 1, since 255 % 255 + 1 = 1. The key thus skips 0 and fits a
  // byte.
  w.next_ask_key = static_cast<uint8_t>(w.next_ask_key % 255 + 1);  // 1..255
  net::SOpenWindow m;
  m.window = 9;
  m.key = p.ask.key;
  m.caption = caption.substr(0, 18);
  m.text = text;
  Send(p, Bytes(m));
}

std::string QuestionAnswer(WorldState& w, Being& p, const net::CWindowAnswer& answer) {
  if (p.ask.kind == ServerQuestion::Kind::kNone || answer.key != p.ask.key) {
    const std::string why = p.ask.kind == ServerQuestion::Kind::kNone
                                ? "an answer to the message box, but no question is open"
                                : "an answer to the message box with key " +
                                      std::to_string(answer.key) + ", but " +
                                      std::to_string(p.ask.key) + " was asked";
    // Only the first stray answer of a player gives a reason, so a client that repeats itself
    // can't fill the log.
    if (p.ask_refusal_logged) return {};
    p.ask_refusal_logged = true;
    return why + " (ignored; further ones are not logged)";
  }
  // The question is copied and cleared before its handler runs. A second copy of the same answer
  // then finds nothing open, and a question asked by the handler isn't wiped afterwards.
  const ServerQuestion ask = p.ask;
  p.ask = {};
  // Any answer other than 1 counts as no.
  const bool yes = answer.answer == 1;
  if (ask.kind == ServerQuestion::Kind::kGuide) GuideAnswer(w, p, yes);
  if (ask.kind == ServerQuestion::Kind::kDuel) DuelQuestionAnswered(w, p, ask.other, yes);
  return {};
}

void AskStorage(WorldState& w, Being& p, Being& keeper) {
  if (p.record.storage_password.empty()) {
    OpenStorage(p, keeper);
    return;
  }
  // Locks are kept in the world under the player's name, not in the Being. find is used so that
  // merely asking makes no entry.
  const auto lock = w.storage_locks.find(p.name);
  if (lock != w.storage_locks.end() && lock->second.until > w.now) {
    System(p, "비밀번호가 세 번 틀려 잠시 창고를 열 수 없습니다.");
    return;
  }
  // PasswordEntry accepts just the kind noted here. The keeper is remembered by id, because the
  // being has to be looked up afresh when the password arrives.
  p.password_kind = kOpenPassword;
  p.password_keeper = keeper.id;
  net::SPasswordWindow m;
  m.kind = kOpenPassword;
  Send(p, Bytes(m));
}

void PasswordCommand(WorldState& w, Being& p) {
  const auto lock = w.storage_locks.find(p.name);
  if (lock != w.storage_locks.end() && lock->second.until > w.now) {
    System(p, "비밀번호가 세 번 틀려 잠시 창고를 열 수 없습니다.");
    return;
  }
  // With no password yet, the new one is asked for directly. Otherwise the current one comes
  // first, and PasswordEntry moves on to kChangePassword when it is right.
  p.password_kind = p.record.storage_password.empty() ? kSetPassword : kCheckPassword;
  // No keeper takes part: this path sets or changes the password and doesn't open the storage.
  p.password_keeper = 0;
  net::SPasswordWindow m;
  m.kind = p.password_kind;
  Send(p, Bytes(m));
  if (p.password_kind == kCheckPassword)
    System(p, "지금 쓰는 창고 비밀번호를 넣으세요.");
  else
    System(p, "창고에 걸 비밀번호를 두 번 넣으세요. (4~8자)");
}

// One step of a small state machine: kSetPassword stores a first password, kCheckPassword leads to
// kChangePassword, and kOpenPassword opens the storage. The order of the checks matters: kind
// first, then lock, then the password itself.
std::string PasswordEntry(WorldState& w, Being& p, const net::CPasswordEntry& entry) {
  if (entry.kind < kSetPassword || entry.kind > kChangePassword)
    return "a password entry of kind " + std::to_string(entry.kind) + " (1..4 only)";
  if (p.password_kind == 0 || entry.kind != p.password_kind)
    return "a password entry of kind " + std::to_string(entry.kind) + " that was not asked";
  const uint8_t kind = p.password_kind;
  // Cleared at once, so one window yields one entry. Paths that want another entry set the kind
  // again and send a new window.
  p.password_kind = 0;
  const std::string& password = entry.password;
  // Makes an unlocked entry on first use; the reference is used below to count wrong passwords.
  WorldState::Lock& lock = w.storage_locks[p.name];
  // Checked here as well as when the window opens, since the lock may have begun in between.
  if (lock.until > w.now) {
    System(p, "비밀번호가 세 번 틀려 잠시 창고를 열 수 없습니다.");
    return "a password entry while the storage is locked";
  }
  if (kind == kSetPassword || kind == kChangePassword) {
    if (kind == kSetPassword && !p.record.storage_password.empty())
      return "a first storage password, but the storage has one";
    // An empty entry removes the password in the change step alone. That step is reached only
    // after the current password was given correctly; for a first password an empty entry is just
    // too short.
    if (kind == kChangePassword && password.empty()) {
      p.record.storage_password.clear();
      System(p, "창고 비밀번호를 지웠습니다.");
      return {};
    }
    // The length is counted in bytes, not in characters.
    if (password.size() < kShortestPassword || password.size() > kLongestPassword ||
        HasControl(password)) {
      System(p, "비밀번호는 4자에서 8자까지입니다.");
      p.password_kind = kind;  // the same window again
      net::SPasswordWindow again;
      again.kind = kind;
      Send(p, Bytes(again));
      return "a storage password of the wrong length";
    }
    // Hashed before the record is touched, so a failure leaves the old password in force.
    const std::string hash = HashPassword(password);
    if (hash.empty()) {
      System(p, "지금은 비밀번호를 정할 수 없습니다.");
      return "the password could not be hashed";
    }
    p.record.storage_password = hash;
    System(p, kind == kSetPassword ? "창고 비밀번호를 정했습니다." : "창고 비밀번호를 바꿨습니다.");
    return {};
  }
  // Opening the storage, or the first step of a change: the current password.
  if (!PasswordMatches(p.record.storage_password, password)) {
    // Opening and changing share this count. After a wrong entry no window is open, so the next
    // try starts again at the keeper or with the command.
    if (++lock.wrong >= kWrongPasswords) {
      // Reset so that the full number of tries is there again after the lock. With a lock of 60000
      // ms set at 500000, entries are refused up to 559999 and taken from 560000, as the test is
      // until > now.
      lock.wrong = 0;
      lock.until = w.now + kPasswordLockMs;
      System(p, "비밀번호가 세 번 틀렸습니다. 1분 동안 창고를 열 수 없습니다.");
      return "a wrong storage password, the third in a row: locked for a minute";
    }
    System(p, "비밀번호가 틀렸습니다.");
    return "a wrong storage password";
  }
  // A right password ends the run, so only wrong ones in a row add up to a lock.
  lock.wrong = 0;
  if (kind == kCheckPassword) {
    p.password_kind = kChangePassword;
    net::SPasswordWindow next;
    next.kind = kChangePassword;
    Send(p, Bytes(next));
    System(p, "새 비밀번호를 두 번 넣으세요. 비워 두면 비밀번호를 지웁니다.");
    return {};
  }
  // The player may have walked off or changed map while typing, so the keeper must still exist, be
  // on the same map and be in view. If not, the password has to be given again.
  auto keeper = w.beings.find(p.password_keeper);
  p.password_keeper = 0;
  if (keeper == w.beings.end() || keeper->second.map != p.map ||
      !InView(p.x, p.y, keeper->second.x, keeper->second.y)) {
    System(p, "창고지기가 너무 멀리 있습니다.");
    return {};
  }
  OpenStorage(p, keeper->second);
  return {};
}

void OpenEventEntry(Being& p) {
  p.event_open = true;
  Send(p, Bytes(net::SEventInputWindow{}));
}

// The second line may be empty, the first may not. On a refusal that shows the window again
// event_open stays set, so the next try is accepted.
std::string EventEntryAnswer(WorldState& w, Being& p, const net::CEventEntry& entry) {
  if (!p.event_open) return "an event entry, but no entry window was opened";
  const std::string first = Trimmed(entry.first), second = Trimmed(entry.second);
  if (first.empty()) {
    System(p, "첫 줄을 채워 주세요.");
    Send(p, Bytes(net::SEventInputWindow{}));  // the window again, to try once more
    return {};
  }
  if (HasControl(first) || HasControl(second)) {
    System(p, "응모할 수 없는 글자가 있습니다.");
    Send(p, Bytes(net::SEventInputWindow{}));
    return "an event entry with control characters";
  }
  // From here the window is used up, even if storing fails; the player then has to ask for it
  // again.
  p.event_open = false;
  EventEntry e{p.name, first, second};
  // Stored first and added to the list in memory after, so the list doesn't hold an entry that the
  // store refused.
  if (w.options.store && !w.options.store->AddEventEntry(e)) {
    System(p, "지금은 응모를 받을 수 없습니다.");
    return "the event entry could not be stored";
  }
  w.event_entries.push_back(std::move(e));
  System(p, "응모가 접수되었습니다. 고맙습니다.");
  return {};
}

void OpenSearch(WorldState& w, Being& p) {
  // The low 24 bits of the counter are added to the base: question 5 gives 0x53000005. The result
  // is never 0, which leaves 0 free to mean that no search is open.
  p.search_kind = kSearchBase + (w.next_question++ & 0xFFFFFF);
  std::string text = K("누구를 찾습니까?");
  // Rises only for players other than p, as the tests before n++ stop the others. The names follow
  // the question in one comma-separated text.
  size_t n = 0;
  for (const auto& [id, b] : w.beings)
    if (b.role == Role::kPlayer && id != p.id && n++ < kSearchChoices) text += "," + b.name;
  net::SSearchWindow m;
  m.kind = p.search_kind;
  m.text = text;
  Send(p, Bytes(m));
}

std::string SearchAnswer(WorldState& w, Being& p, const net::CSearchAnswer& answer) {
  if (p.search_kind == 0 || answer.kind != p.search_kind)
    return "a search answer of kind " + std::to_string(answer.kind) + " that was not asked";
  // One answer for each search window; an empty name just closes it.
  p.search_kind = 0;
  const std::string name = Trimmed(answer.text);
  if (name.empty()) return {};
  // Looks at players on every map, and p can find itself. Case is ignored, so "KIM" finds "Kim".
  for (const auto& [id, b] : w.beings) {
    if (b.role != Role::kPlayer || Lower(b.name) != Lower(name)) continue;
    net::SChatLine m;
    m.colour = kSystemColour;
    m.text = b.name + K("님은 ") + MapTitle(w.maps[static_cast<size_t>(b.map)].info.file) + " " +
             std::to_string(b.x) + ":" + std::to_string(b.y) + K("에 있습니다.");
    Send(p, Bytes(m));
    return {};
  }
  net::SChatLine m;
  m.colour = kSystemColour;
  // What the player typed is cut to 24 bytes before it is sent back, so a long entry can't swell
  // the line.
  m.text = name.substr(0, 24) + K(" - 그런 이름으로 접속한 사람이 없습니다.");
  Send(p, Bytes(m));
  return {};
}

std::string ItemDescription(const std::string& name) {
  for (const Description& d : kDescriptions)
    if (K(d.name) == name) return K(d.text);
  return {};
}

void ItemDetails(WorldState& w, Being& p, int window, int slot) {
  // Turns a window and its slot into the slot number under which the item is kept: slot 3 of
  // window 7 becomes kStorageFirst + 3. Other windows and slots out of range leave -1 and are
  // ignored.
  int kept = -1;
  if (window == 1 && slot >= 0 && slot < kInventory) kept = slot;
  if (window == 7 && slot >= 0 && slot < kStorageSlots) kept = kStorageFirst + slot;
  if (window == 19 && slot >= 0 && slot < kSkillSlots) kept = kSkillFirst + slot;
  if (kept < 0) return;
  const auto it = std::find_if(p.record.items.begin(), p.record.items.end(),
                               [&](const CarriedItem& c) { return c.slot == kept; });
  // An entry with count 0 is treated as an empty slot.
  if (it == p.record.items.end() || it->count == 0) return;
  // If several recipes make the item, the last one with a rank of 1 to 9 sets the grade. The price
  // is the first one above 0 found among the wares, cut to the largest signed 32-bit value.
  net::SItemDetails m;
  m.name = it->name;
  m.image = static_cast<int16_t>(it->picture);
  m.colour = it->colour;
  // What a crafter's book says of it: the grade rank needed to make it.
  for (const Recipe& r : w.recipes)
    if (r.goods == it->name && r.grade >= 1 && r.grade <= 9)
      m.grade = static_cast<uint8_t>(r.grade);
  // What the shops ask for it.
  for (const auto& [id, b] : w.beings)
    for (const Ware& ware : b.wares)
      if (ware.name == it->name && m.price == 0)
        m.price = static_cast<int32_t>(std::min<uint32_t>(ware.price, 0x7FFFFFFF));
  m.description = ItemDescription(it->name);
  if (m.description.empty()) m.description = K("흔히 보는 물건.");
  if (it->count > 1) m.description += "<br>" + K("가진 수: ") + std::to_string(it->count);
  Send(p, Bytes(m));
}

// The order of the loops is a priority: once kMostMarks are listed the rest are left out, so gates
// go first and other players last.
void SendMapMarks(WorldState& w, Being& p) {
  std::vector<std::string> marks;
  // Adds one mark as name:x:y. Two of them joined below read "Ann:10:12,Gate:40:7", which is why
  // MarkName clears both separators from names.
  auto mark = [&](const std::string& name, int x, int y) {
    if (marks.size() < kMostMarks)
      marks.push_back(MarkName(name) + ":" + std::to_string(x) + ":" + std::to_string(y));
  };
  // The other players first, then the places, the people who stay put, tools, signs, gates.
  for (const auto& [id, b] : w.beings)
    if (b.role == Role::kPlayer && id != p.id && b.map == p.map) mark(b.name, b.x, b.y);
  for (const Place& place : w.maps[static_cast<size_t>(p.map)].places)
    mark(place.name, place.x, place.y);
  // These are marked at their home cell, not where they stand now. Villagers are listed only if
  // they have wares.
  for (const auto& [id, b] : w.beings)
    if (b.map == p.map &&
        (b.role == Role::kMerchant || b.role == Role::kKeeper || b.role == Role::kElder ||
         b.role == Role::kGuide || b.role == Role::kHerald || b.role == Role::kArenaMaster ||
         (b.role == Role::kVillager && !b.wares.empty())))
      mark(b.name, b.home_x, b.home_y);
  for (const auto& [id, it] : w.items)
    if (it.map == p.map && (it.tool || it.sign)) mark(it.name, it.x, it.y);
  for (const auto& [id, s] : w.scenery)
    if (s.map == p.map && s.gate) mark(s.name, s.x, s.y);
  std::string text;
  for (const std::string& m : marks) text += (text.empty() ? "" : ",") + m;
  net::SMapMarks m;
  m.marks = text;
  Send(p, Bytes(m));
}

// Returns false for a page it doesn't build, so the caller can deal with it. The names tested here
// are also used in the "help tools" and "help village" links below and must stay the same in both.
bool ServerHelpPage(WorldState& w, Being& p, const std::string& page) {
  const std::string name = Lower(page);
  if (name != "village" && name != "tools") return false;
  std::string body;
  // Ends each entry with CR LF, so that it stands on a line of its own in the body.
  auto line = [&](const std::string& text) { body += text + "\r\n"; };
  std::string markup;
  if (name == "village") {
    for (const auto& [id, b] : w.beings)
      if (b.map == p.map && b.role != Role::kPlayer && b.role != Role::kMonster &&
          (b.role != Role::kVillager || !b.wares.empty()))
        line(b.name + " " + Cell(b.home_x, b.home_y));
    line("<a send=\"help tools\">" + K("도구가 있는 곳"));
    line("<a link=\"main\">" + K("도움말 처음으로"));
    markup = "<help><title>" + K("마을 안내") + "</title><text>" +
             K("지금 이 지도에서 만날 수 있는 사람들과 그 자리입니다. ") +
             K("작은 지도(Alt+M)에도 붉은 점으로 나옵니다.") + "</text><body>\r\n" + body +
             "</body><command send=\"help tools\">" + K("도구") +
             "</command><command send=\"where\">" + K("위치") +
             "</command><command link=\"main\">" + K("처음") + "</command></help>";
  } else {
    for (const auto& [id, it] : w.items)
      if (it.map == p.map && it.tool) line(it.name + " " + Cell(it.x, it.y));
    // Has to come before the links are added, because after them the body is no longer empty.
    if (body.empty()) line(K("이 지도에는 도구가 없습니다."));
    line("<a send=\"help village\">" + K("마을 안내"));
    line("<a link=\"craft\">" + K("물건 만들기"));
    markup = "<help><title>" + K("도구가 있는 곳") + "</title><text>" +
             K("도구를 두 번 누르면 기술 창이 열립니다. 도구 가까이에 서세요.") +
             "</text><body>\r\n" + body + "</body><command send=\"help village\">" + K("마을") +
             "</command><command link=\"craft\">" + K("만들기") + "</command></help>";
  }
  net::SHelp h;
  h.page = markup;
  Send(p, Bytes(h));
  return true;
}

}  // namespace devserver
