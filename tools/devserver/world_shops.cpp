#include "world_shops.h"

#include "platform/text.h"
#include "world_items.h"
#include "world_view.h"

namespace devserver {

void OpenStorage(Being& p, const Being& keeper) {
  p.storage_open = true;
  net::SOpenWindow win;
  win.window = 7;
  win.key = 1;
  win.caption = keeper.name;
  win.text = platform::K("맡길 물건을 끌어다 놓으세요.");
  Send(p, Bytes(win));
  for (int s = 0; s < kStorageSlots; ++s) SendSlot(p, kStorageFirst + s);
}

void OpenShop(WorldState& w, Being& p, const Being& merchant) {
  net::SMerchantOnScreen m;
  m.id = merchant.id;
  m.text = platform::K("어서 오세요. 무엇을 찾으십니까?");
  Send(p, Bytes(m));
  net::SMerchantPrices prices;
  prices.price = 0;
  std::string goods;
  const char* wares[][2] = {{"사과", "5"}, {"빵", "8"}, {"회복약", "30"}, {"단검", "120"}};
  for (const auto& ware : wares) {
    if (!goods.empty()) goods += ',';
    goods += platform::K(ware[0]) + ":" + std::to_string(w.Picture(ware[0])) + ":0:" + ware[1] +
             platform::K("전") + ":" + "99" + ":" + "0";
  }
  prices.goods = goods;
  Send(p, Bytes(prices));
}

void Talk(Being& p, const Being& who, bool news) {
  net::SMerchantTalk m;
  m.text = "<talk><title>" + who.name + "</title><text>" +
           (news ? platform::K("북쪽 숲에 늑대가 늘었답니다.\r\n사냥꾼의 오두막에 가 보세요.")
                 : platform::K("좋은 하루 되세요.\r\n마을에 새로 오셨군요.")) +
           "</text>" + "<command send=\"news\">" + platform::K("소식") + "</command>" +
           "<command send=\"bye\">" + platform::K("안녕") + "</command></talk>";
  Send(p, Bytes(m));
}

void OpenHunterShop(WorldState& w, Being& p, const Being& hunter) {
  net::SMerchantWindow win;
  win.mode = 3;
  win.title = hunter.name;
  win.portrait_library = "z2";
  win.portrait = 0;
  win.text = platform::K("가죽과 인삼을 팝니다. 늑대를 조심하세요.");
  Send(p, Bytes(win));
  net::SMerchantPrices prices;
  std::string goods;
  const char* wares[][2] = {{"가죽", "40"}, {"인삼", "90"}, {"꿀", "25"}};
  for (const auto& ware : wares) {
    if (!goods.empty()) goods += ',';
    goods += platform::K(ware[0]) + ":" + std::to_string(w.Picture(ware[0])) + ":0:" + ware[1] +
             platform::K("전") + ":5:5";
  }
  prices.goods = goods;
  Send(p, Bytes(prices));
}

void TalkButton(WorldState& w, Being& p, const std::string& command) {
  if (command != "news") return;
  const Being* teller = nullptr;
  for (const auto& [oid, b] : w.beings)
    if (b.role == Role::kVillager && b.map == p.map && InView(p.x, p.y, b.x, b.y) &&
        (!teller || Chebyshev(p.x, p.y, b.x, b.y) < Chebyshev(p.x, p.y, teller->x, teller->y)))
      teller = &b;
  if (teller) Talk(p, *teller, true);
}

}  // namespace devserver
